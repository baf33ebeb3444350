#pragma once
// The records by which a layer control registers with a layer form (TLayerFormLink) and
// with another layer control it follows (TLayerControlLink). The control owns its links;
// the form and the followed control only list them.
#include <functional>

#include "platform/windows/messages.h"

namespace layers {

class TCustomLayerControl;
class TCustomLayerForm;

class TLayerFormLink {
 public:
  explicit TLayerFormLink(TCustomLayerControl* AControl) : Control(AControl) {}
  // Leaves the form's list first.
  ~TLayerFormLink();
  TLayerFormLink(const TLayerFormLink&) = delete;
  TLayerFormLink& operator=(const TLayerFormLink&) = delete;

  // The only ways a form reaches a control's drawing and hit testing.
  void DoPaint();
  bool DoHitTest(platform::TPoint APoint);

  TCustomLayerControl* Control;
  // The form whose list holds the link; null while not registered.
  TCustomLayerForm* LayerForm = nullptr;
  // Where the control was last reported to draw on the form's surface (device pixels).
  platform::TRect Painted;
  std::function<void()> OnPaint;
  std::function<bool(TCustomLayerForm* ALayerForm, platform::TPoint APoint)> OnHitTest;
};

class TLayerControlLink {
 public:
  explicit TLayerControlLink(TCustomLayerControl* AControl) : Control(AControl) {}
  // Leaves Target's list first.
  ~TLayerControlLink();
  TLayerControlLink(const TLayerControlLink&) = delete;
  TLayerControlLink& operator=(const TLayerControlLink&) = delete;

  void DoChange();

  TCustomLayerControl* Control;
  // The control whose list holds the link; null while not registered.
  TCustomLayerControl* Target = nullptr;
  std::function<void()> OnChange;
};

}  // namespace layers
