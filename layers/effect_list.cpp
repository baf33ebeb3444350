#include "layers/effect_list.h"

#include <algorithm>

#include "imaging/custom_log.h"
#include "layers/custom_layer_control.h"
#include "layers/layer_form.h"
#include "platform/runtime/errors.h"
#include "platform/windows/window_system.h"

namespace layers {

TEffectList::TEffectList(TCustomLayerForm* AOwner) : FLayerForm(AOwner) {
  if (!AOwner) throw platform::Exception("AOwner must be not nil");
}

TEffectList::~TEffectList() = default;

int TEffectList::Count() const {
  return static_cast<int>(std::count_if(FList.begin(), FList.end(), [](const auto& r) { return !r->Released(); }));
}

TEffectObject* TEffectList::Items(int Index) const {
  int live = 0;
  for (const auto& r : FList)
    if (!r->Released() && live++ == Index) return r.get();
  throw platform::EListError::IndexOutOfBounds(Index);
}

bool TEffectList::HasEffect(const TCustomLayerControl* AControl) const {
  return std::any_of(FList.begin(), FList.end(),
                     [AControl](const auto& r) { return !r->Released() && r->Control() == AControl; });
}

void TEffectList::ClearEffect() {
  imaging::Logged("TEffectList.ClearEffect ", [&] {
    while (!FList.empty()) {
      if (FStepping > 0) {
        // The stepping pass still holds the entries: let go of the runs, delete them later.
        for (std::size_t i = 0; i < FList.size(); ++i) FList[i]->Release();
        return true;
      }
      std::unique_ptr<TEffectObject> run = std::move(FList.front());
      FList.erase(FList.begin());
      run->Release();
    }
    return true;
  });
}

void TEffectList::AddEffect(std::unique_ptr<TEffectObject> AEffectObject, bool AStart) {
  if (!AEffectObject) return;
  imaging::Logged("TEffectList.AddEffect ", [&] {
    FList.push_back(std::move(AEffectObject));
    // The new run takes its first step at once; from then on it moves with every other run,
    // one step in each pass of the one chain.
    if (AStart) Pass(FList.size() - 1);
    return true;
  });
}

void TEffectList::FreeEffect(TEffectObject* AEffectObject) {
  imaging::Logged("TEffectList.FreeEffect(AEffectObject: TEffectObject) ", [&] {
    FreeFirst([AEffectObject](const TEffectObject& r) { return &r == AEffectObject; });
    return true;
  });
}

void TEffectList::FreeEffect(const TCustomLayerControl* ACustomLayerControl) {
  imaging::Logged("TEffectList.FreeEffect(ACustomLayerControl: TCustomLayerControl) ", [&] {
    FreeFirst([ACustomLayerControl](const TEffectObject& r) { return r.Control() == ACustomLayerControl; });
    return true;
  });
}

// While a pass steps, the run is only let go of (it stays listed, skipped, until the sweep),
// so the indices of the stepping pass never change under it.
void TEffectList::FreeFirst(const std::function<bool(const TEffectObject&)>& matches) {
  const auto it = std::find_if(FList.begin(), FList.end(), [&](const auto& r) { return !r->Released() && matches(*r); });
  if (it == FList.end()) return;
  if (FStepping > 0) {
    (*it)->Release();
    return;
  }
  std::unique_ptr<TEffectObject> run = std::move(*it);
  FList.erase(it);
  run->Release();
}

void TEffectList::PrepareEffect() { Pass(0); }

void TEffectList::Pass(std::size_t First) {
  imaging::Logged("TEffectList.PrepareEffect ", [&] {
    if (FStepping > 0) {
      // Asked for from inside a step: the stepping pass must not see its list change under
      // it, so this pass becomes the next posted one.
      FLayerForm->RequestEffectStep();
      return true;
    }
    if (FList.empty()) return true;
    StepRuns(First);
    FLayerForm->RequestEffectStep();
    PumpMouse();
    return true;
  });
}

void TEffectList::StepRuns(std::size_t First) {
  struct SteppingScope {
    TEffectList& list;
    explicit SteppingScope(TEffectList& l) : list(l) { ++list.FStepping; }
    ~SteppingScope() {
      if (--list.FStepping == 0) list.Sweep();
    }
  } scope(*this);
  // Runs freed while stepping stay in place (released), so the index and the order hold.
  // The size is read anew, so a run started by a step (a follower) is stepped in this same
  // pass, unless its control was stepped in it already: controls that restart each other
  // would otherwise hold the pass for ever. That run waits for the pass its start posted.
  const std::size_t listed = FList.size();
  std::vector<const TCustomLayerControl*> stepped;
  for (std::size_t i = First; i < FList.size(); ++i) {
    TEffectObject* run = FList[i].get();
    if (run->Released()) continue;
    if (i >= listed && std::find(stepped.begin(), stepped.end(), run->Control()) != stepped.end()) continue;
    stepped.push_back(run->Control());
    const bool more = run->Step();
    if (run->Released()) continue;  // freed by its own step
    run->SetRunning(more);
    if (!run->Running()) run->Release();
  }
}

void TEffectList::Sweep() {
  std::erase_if(FList, [](const auto& r) { return r->Released(); });
}

void TEffectList::PumpMouse() {
  const platform::HWND host = FLayerForm->HostForm() ? FLayerForm->HostForm()->Handle() : 0;
  platform::TMessage message;
  while (host && platform::IsWindow(host) &&
         platform::PeekMessage(message, host, platform::WM_MOUSEMOVE, platform::WM_MBUTTONDBLCLK))
    FLayerForm->HostWindowProc(message);
}

}  // namespace layers
