#pragma once
// A layer control that behaves as a button: the mouse moves it between normal, over and
// pressed, every change of state restarts its effect, and while pressed its picture is drawn
// shifted by DownSize pixels in the DownStyle direction. It builds no picture of its own;
// the zoom button does.
#include <cstdint>

#include "layers/custom_layer_control.h"

namespace layers {

enum TLayerButtonState : std::uint8_t { lbNormal, lbDown, lbOver };

class TCustomButtonLayerControl : public TCustomLayerControl {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TCustomButtonLayerControl(platform::TComponent* AOwner);

  TLayerButtonState ButtonState() const { return FButtonState; }
  // On a change: store, then StartEffect.
  void SetButtonState(TLayerButtonState Value);
  // Pixels of the pressed shift along each axis; on a change a run starts.
  std::int32_t DownSize() const { return FDownSize; }
  void SetDownSize(std::int32_t Value);
  // The press direction of this value's row of the anchoring table; on a change a run starts.
  TImageState DownStyle() const { return FDownStyle; }
  void SetDownStyle(TImageState Value);

  // Sets the state, then the base fires the event.
  void DoMouseEnter() override;
  void DoMouseLeave() override;
  // The base's anchoring plus the pressed shift while ButtonState is lbDown; unlike the
  // base it draws even when clearing Dest failed. Drawing into LayerBitmap again, it clears
  // only where the last picture stood (the rest is clear) and reports that and the new
  // place as the step's area.
  bool DrawImage(const imaging::TBitmap32& Source, imaging::TBitmap32& Dest) override;
  // At design time there is no frame to ask for.
  void UpdateLayer() override;

 protected:
  // Every button of the mouse presses (also the second press of a double click); a release
  // goes back to over or normal by MouseOver. The state and its run are in place before the
  // control's own mouse event fires.
  void MouseDown(platform::TMouseButton Button, platform::TShiftState Shift, int X, int Y) override;
  void MouseUp(platform::TMouseButton Button, platform::TShiftState Shift, int X, int Y) override;
  void EnabledChanged() override;

 private:
  TLayerButtonState FButtonState = lbNormal;
  std::int32_t FDownSize = 2;
  TImageState FDownStyle = isRightBottom;
  // Where the last DrawImage into LayerBitmap put the picture (or tried to: a draw writes
  // nowhere else), and into which image of which size: outside that rectangle LayerBitmap
  // is clear.
  const void* FDrawnImage = nullptr;
  platform::TPoint FDrawnSize;
  platform::TRect FDrawn;
};

}  // namespace layers
