#pragma once
// A layer control that shows its caption in its font. It keeps no picture and runs no
// effect: at every composed frame it draws the text straight into the layer form's surface,
// placed in its own rectangle, with its constant alpha; every change only asks for a frame.
#include "imaging/draw_string.h"
#include "layers/custom_layer_control.h"

namespace layers {

class TCustomTextLayerControl : public TCustomLayerControl {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }

  using TCustomLayerControl::TCustomLayerControl;

  // Each setter asks for a frame when the value changes.
  imaging::TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(imaging::TAlignment Value);
  imaging::TTextLayout Layout() const { return FLayout; }
  void SetLayout(imaging::TTextLayout Value);
  imaging::TTextRendering TextRendering() const { return FTextRendering; }
  void SetTextRendering(imaging::TTextRendering Value);

  // Only asks for a frame: no run is ever made for text.
  void StartEffect() override;
  // Draws the caption into the form's surface at the control's bounds while the form is
  // active and the control visible; the text routine logs its own errors.
  void Paint() override;

 protected:
  void CaptionChanged() override { StartEffect(); }
  void FontChanged() override { StartEffect(); }

 private:
  imaging::TAlignment FAlignment = imaging::taLeftJustify;
  imaging::TTextLayout FLayout = imaging::tlTop;
  imaging::TTextRendering FTextRendering = imaging::trHintSystemDefault;
};

// The class placed on forms; it publishes the properties for the stored forms.
class TTextLayerControl : public TCustomTextLayerControl {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }
  using TCustomTextLayerControl::TCustomTextLayerControl;
};

}  // namespace layers
