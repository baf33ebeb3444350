/*
 * Links take themselves off their holder's list when destroyed, and forward calls to handlers that
 * may be unset.
 */
#include "layers/layer_links.h"

#include "layers/custom_layer_control.h"
#include "layers/layer_form.h"

namespace layers {

TLayerFormLink::~TLayerFormLink() {
  if (LayerForm) LayerForm->RemoveLink(this);
}

void TLayerFormLink::DoPaint() {
  if (OnPaint) OnPaint();
}

// With no handler the point misses, so ControlAtPoint goes on to the link below.
bool TLayerFormLink::DoHitTest(platform::TPoint APoint) { return OnHitTest ? OnHitTest(LayerForm, APoint) : false; }

TLayerControlLink::~TLayerControlLink() {
  if (Target) Target->RemoveControlLink(this);
  Target = nullptr;
}

void TLayerControlLink::DoChange() {
  if (OnChange) OnChange();
}

}  // namespace layers
