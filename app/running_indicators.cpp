#include "app/running_indicators.h"

#include <algorithm>

#include "app/window_matching.h"
#include "imaging/bitmaps32_list.h"
#include "layers/indicator_layer_control.h"
#include "layers/layer_form.h"
#include "layers/stretch_button_layer_control.h"
#include "platform/windows/managed_windows.h"
#include "platform/windows/timers.h"
#include "platform/windows/window_system.h"
#include "resources/builtin_pictures.h"

namespace app {
namespace {

constexpr platform::UINT kWindowsChanged = platform::WM_USER + 1;
constexpr std::uintptr_t kBlinkTimer = 1;
// The mark's place: on the bar, between the screen edge and the button's picture, centred
// on the button's row.
constexpr int kMarkLeft = 3, kMarkWidth = 6, kMarkHeight = 18;
// A blink is a short fade, a few frames long.
constexpr std::uint8_t kFadeStep = 64;

}  // namespace

TRunningIndicators::TRunningIndicators(platform::TComponent& Owner, layers::TLayerForm& LayerForm,
                                       const std::array<TButtonSettings, ButtonCount>& Buttons)
    : FButtons(Buttons) {
  FPictures = platform::NewComponent<imaging::TBitmaps32List>(Owner);
  ScaleChanged(LayerForm.Scale());
  for (int i = 0; i < ButtonCount; ++i) {
    const layers::TCustomLayerControl* button = FButtons[static_cast<std::size_t>(i)].Control;
    auto* mark = platform::NewComponent<layers::TIndicatorLayerControl>(Owner);
    mark->SetBounds(kMarkLeft, button->Top() + (button->Height() - kMarkHeight) / 2, kMarkWidth, kMarkHeight);
    mark->SetImages(FPictures);
    mark->Effect()->SetImage(-1);
    mark->SetLayerForm(&LayerForm);
    // The first picture is shown at once, which gives the mark its size; later ones fade.
    mark->Loaded();
    mark->Effect()->SetEffect(true);
    mark->Effect()->SetEffectStyle(layers::efLine);
    mark->Effect()->SetEffectStep(kFadeStep);
    FMarks[static_cast<std::size_t>(i)] = mark;
  }
  platform::WindowParams params;
  params.kind = platform::WindowParams::Kind::Utility;
  FWindow = platform::CreateWindowHandle(params, [this](platform::TMessage& m) { WndProc(m); });
  platform::WatchManagedWindows(FWindow, kWindowsChanged);
  CommandsChanged();
}

void TRunningIndicators::CommandsChanged() {
  for (int i = 0; i < ButtonCount; ++i)
    FIdentities[static_cast<std::size_t>(i)] = IdentityOfCommand(FButtons[static_cast<std::size_t>(i)].Command.str());
  Update();
}

std::vector<TButtonIdentity> TRunningIndicators::Identities() const {
  std::vector<TButtonIdentity> ids(FIdentities.begin(), FIdentities.end());
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i].StartedGroups = FStarted[i];
  return ids;
}

TRunningIndicators::~TRunningIndicators() {
  if (!platform::WindowSystem::Exists()) return;
  platform::WatchManagedWindows(0, 0);
  platform::WatchManagedWindowStates({});
  if (FTimer) platform::KillTimer(FWindow, kBlinkTimer);
  platform::DestroyWindow(FWindow);
}

void TRunningIndicators::WndProc(platform::TMessage& Message) {
  if (Message.Msg == kWindowsChanged) Update();
}

void TRunningIndicators::ScaleChanged(double Scale) {
  if (Scale == FScale) return;
  FScale = Scale;
  imaging::TBitmap32Collection& images = *FPictures->Images();
  images.BeginUpdate();
  images.Clear();
  builtin_pictures::DrawRunningIndicator(*images.Add()->Bitmap32(), Scale);
  images.EndUpdate();
}

void TRunningIndicators::Launched(int Button, int ProcessGroup) {
  if (Button < 0 || Button >= ButtonCount || ProcessGroup <= 0) return;
  std::vector<int>& started = FStarted[static_cast<std::size_t>(Button)];
  started.push_back(ProcessGroup);
  if (started.size() > kStartsKept) started.erase(started.begin());
  // Without a window manager's list no window can be seen to appear: nothing blinks.
  const auto windows = platform::ManagedWindows();
  if (!windows) return;
  const auto matched = MatchWindows(Identities(), *windows)[static_cast<std::size_t>(Button)];
  Blink& b = FBlink[static_cast<std::size_t>(Button)];
  b.Before = std::set<std::uint64_t>(matched.begin(), matched.end());
  b.TicksLeft = kLaunchTicks;
  SyncBlinkTimer();
  Show(Button);
}

void TRunningIndicators::SetAttentionRequest(int Button, bool On) {
  if (Button < 0 || Button >= ButtonCount) return;
  const std::size_t i = static_cast<std::size_t>(Button);
  if (FRequested[i] == On) return;
  FRequested[i] = On;
  SyncBlinkTimer();
  Show(Button);
}

std::vector<platform::TManagedWindow> TRunningIndicators::Windows(int Button) const {
  if (Button < 0 || Button >= ButtonCount) return {};
  const auto windows = platform::ManagedWindows();
  if (!windows) return {};
  const auto matched = MatchWindows(Identities(), *windows)[static_cast<std::size_t>(Button)];
  std::vector<platform::TManagedWindow> mine;
  for (const platform::TManagedWindow& w : *windows)
    if (std::find(matched.begin(), matched.end(), w.Id) != matched.end()) mine.push_back(w);
  return mine;
}

void TRunningIndicators::Update() {
  const auto windows = platform::ManagedWindows();
  std::vector<std::vector<std::uint64_t>> matched(ButtonCount);
  if (windows) matched = MatchWindows(Identities(), *windows);
  for (int i = 0; i < ButtonCount; ++i) {
    const auto& mine = matched[static_cast<std::size_t>(i)];
    // The active window has the user's eyes already: its asking has been answered.
    FAttention[static_cast<std::size_t>(i)] =
        windows && std::any_of(windows->begin(), windows->end(), [&mine](const platform::TManagedWindow& w) {
          return w.Attention && !w.Active && std::find(mine.begin(), mine.end(), w.Id) != mine.end();
        });
    Blink& b = FBlink[static_cast<std::size_t>(i)];
    // The launch is answered by a window that was not there at the click.
    if (b.TicksLeft > 0 && (!windows || std::any_of(mine.begin(), mine.end(), [&b](std::uint64_t id) { return !b.Before.count(id); })))
      b.TicksLeft = 0;
    FRunning[static_cast<std::size_t>(i)] = !mine.empty();
  }
  // Only the buttons' own windows are followed: another window's changes wake nobody.
  std::vector<std::uint64_t> watched;
  for (const auto& mine : matched) watched.insert(watched.end(), mine.begin(), mine.end());
  std::sort(watched.begin(), watched.end());
  if (watched != FWatched) {
    FWatched = watched;
    platform::WatchManagedWindowStates(FWatched);
  }
  SyncBlinkTimer();
  for (int i = 0; i < ButtonCount; ++i) Show(i);
}

void TRunningIndicators::BlinkTick() {
  FBlinkOn = !FBlinkOn;
  for (int i = 0; i < ButtonCount; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (!Flashing(k)) continue;
    Blink& b = FBlink[k];
    if (b.TicksLeft > 0) --b.TicksLeft;
    Show(i);
  }
  SyncBlinkTimer();
}

void TRunningIndicators::Show(int Button) {
  const std::size_t i = static_cast<std::size_t>(Button);
  const bool on = Flashing(i) ? FBlinkOn : FRunning[i];
  // The image setter starts a fade only on a change.
  FMarks[i]->Effect()->SetImage(on ? 0 : -1);
}

// The timer runs only while a mark blinks: an idle dock is woken by nothing.
void TRunningIndicators::SyncBlinkTimer() {
  bool wanted = false;
  for (std::size_t i = 0; i < ButtonCount; ++i) wanted = wanted || Flashing(i);
  if (wanted == FTimer || !FWindow) return;
  if (wanted) {
    FBlinkOn = true;  // the mark answers the click at once
    FTimer = platform::SetTimer(FWindow, kBlinkTimer, kBlinkMs,
                                [this](platform::HWND, platform::UINT, std::uintptr_t, std::uint32_t) { BlinkTick(); }) != 0;
  } else {
    platform::KillTimer(FWindow, kBlinkTimer);
    FTimer = false;
  }
}

}  // namespace app
