#include "layers/effect_object.h"

#include "layers/custom_layer_control.h"
#include "layers/layer_form.h"
#include "platform/runtime/errors.h"

namespace layers {

TEffectObject::TEffectObject(TCustomLayerControl* AOwner) : FControl(AOwner) {
  if (!AOwner) throw platform::Exception("AOwner must be not nil");
  FControl->InitEffect(this);
}

TEffectObject::~TEffectObject() {
  // The scheduler lets go of its runs through Release, where errors are logged; a run that
  // never reached it has nobody to report to.
  try {
    Release();
  } catch (...) {
  }
}

void TEffectObject::Release() {
  if (FReleased) return;
  FReleased = true;
  FControl->DoneEffect(this);
}

void TEffectObject::SetRunning(bool Value) {
  if (!platform::SetField(FRunning, Value) || FReleased) return;
  TCustomLayerForm* form = FControl->LayerForm();
  if (!form) return;
  if (Value)
    form->PostEffectBegin(FControl);
  else
    form->PostEffectEnd(FControl);
}

bool TEffectObject::Step() {
  if (!FRunning || FReleased) return false;
  return FControl->DoPaintEffect(this);
}

}  // namespace layers
