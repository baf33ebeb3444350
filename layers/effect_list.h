#pragma once
// The effect scheduler of one layer form: it owns the runs, steps all of them once per pass
// and posts the next pass (LM_EFFECTSTEP), so one chain of passes goes on until a pass finds
// the list empty; the steps report what they drew, and the form makes one frame of each
// pass. A run started with AStart takes its first step at once and then joins the chain
// (at most one pass waits), so runs started together move together, one step a frame.
// After each pass the mouse messages waiting for the host window are handed straight to
// the form.
//
// Passes nest: a pass can start inside another one. While a pass is stepping its runs, a
// start (AddEffect with AStart) is deferred to the posted LM_EFFECTSTEP, and a run
// freed (FreeEffect, ClearEffect) is let go of at once (its control's DoneEffect runs) but
// stays in the list, skipped, until the stepping ends. So no run is touched after its
// control let go of it, and the stepping pass steps every listed run in order. A run added
// while stepping (a follower restarted by a step) is stepped in the same pass unless its
// control was stepped in it already; then it waits for the deferred pass.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "layers/effect_object.h"

namespace layers {

class TCustomLayerForm;

class TEffectList {
 public:
  // Fails with "AOwner must be not nil".
  explicit TEffectList(TCustomLayerForm* AOwner);
  // Frees the list only; the form calls ClearEffect first.
  ~TEffectList();
  TEffectList(const TEffectList&) = delete;
  TEffectList& operator=(const TEffectList&) = delete;

  TCustomLayerForm* LayerForm() const { return FLayerForm; }
  // Listed runs that are not yet freed, in list order.
  int Count() const;
  TEffectObject* Items(int Index) const;
  bool HasEffect(const TCustomLayerControl* AControl) const;

  // Frees every run (their controls' DoneEffect); no end events.
  void ClearEffect();
  // Takes the run; with AStart it takes its first step at once (deferred when a pass is
  // stepping) and a pass is asked for.
  void AddEffect(std::unique_ptr<TEffectObject> AEffectObject, bool AStart);
  // Frees the listed run; a run that is not listed is left alone.
  void FreeEffect(TEffectObject* AEffectObject);
  // Frees the earliest listed run of the control; later runs of it stay.
  void FreeEffect(const TCustomLayerControl* ACustomLayerControl);
  // One pass over the runs.
  void PrepareEffect();

 private:
  // A pass over the runs from index First (a start steps only its own run).
  void Pass(std::size_t First);
  // Steps every listed run from index First once, in order; runs that end are let go of.
  void StepRuns(std::size_t First);
  void Sweep();
  void PumpMouse();
  // Frees the earliest listed run that `matches`.
  void FreeFirst(const std::function<bool(const TEffectObject&)>& matches);

  std::vector<std::unique_ptr<TEffectObject>> FList;
  TCustomLayerForm* FLayerForm;
  int FStepping = 0;  // passes currently stepping their runs (nested ones included)
};

}  // namespace layers
