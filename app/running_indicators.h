#pragma once
// The marks beside the buttons whose applications have a window: one mark per button, on the
// bar at the screen edge beside the button's cell, so it shows on the narrow strip as on the
// wide panel. The marks follow the window manager's list of windows as it changes (nothing
// is polled). After a click that started something, the button's mark blinks until a new
// window of the application appears, or for kLaunchTicks blinks at most. While one of the
// application's windows demands attention (and is not the active one), or an attention
// request is set for the button, the mark pulses the same way, without end.
#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "app/button_settings.h"
#include "app/window_matching.h"
#include "platform/windows/messages.h"

namespace imaging {
class TBitmaps32List;
}
namespace layers {
class TCustomLayerControl;
class TIndicatorLayerControl;
class TLayerForm;
}  // namespace layers
namespace platform {
class TComponent;
}

namespace app {

class TRunningIndicators {
 public:
  // Places the marks (components of `Owner`, on top of the form's controls) beside the
  // buttons of `Buttons` and begins to watch the windows. `Buttons` is read at every update:
  // it must outlive this object; its commands are read at CommandsChanged.
  TRunningIndicators(platform::TComponent& Owner, layers::TLayerForm& LayerForm, const std::array<TButtonSettings, ButtonCount>& Buttons);
  ~TRunningIndicators();
  TRunningIndicators(const TRunningIndicators&) = delete;
  TRunningIndicators& operator=(const TRunningIndicators&) = delete;

  // The mark is drawn for the screen's scale.
  void ScaleChanged(double Scale);
  // The buttons' commands may have changed: what they tell of their windows is worked out
  // again (their desktop entries read), and the windows are paired again. Changes of the
  // window list only pair anew with what was worked out here.
  void CommandsChanged();
  // The button's click started a program in `ProcessGroup`: its windows count for the button,
  // and the mark blinks until one appears.
  void Launched(int Button, int ProcessGroup);

  // An extra reason for the button's mark to pulse, besides its windows demanding attention;
  // it pulses while either holds.
  void SetAttentionRequest(int Button, bool On);
  // The button's windows as the window manager lists them now (any workspace); none
  // without a list.
  std::vector<platform::TManagedWindow> Windows(int Button) const;

  // Whether the button's application has a window (the mark is on, or blinks towards on).
  bool Running(int Button) const { return FRunning[static_cast<std::size_t>(Button)]; }
  bool Blinking(int Button) const { return FBlink[static_cast<std::size_t>(Button)].TicksLeft > 0; }
  // Whether the mark pulses for attention (a window asks, or a request is set).
  bool Pulsing(int Button) const {
    const std::size_t i = static_cast<std::size_t>(Button);
    return FAttention[i] || FRequested[i];
  }
  layers::TIndicatorLayerControl* Mark(int Button) const { return FMarks[static_cast<std::size_t>(Button)]; }

  // A blink: the mark fades out or in once per tick; the feedback ends after this many.
  static constexpr unsigned kBlinkMs = 400;
  static constexpr int kLaunchTicks = 25;  // 10 s
  // How many of a button's latest starts are remembered.
  static constexpr std::size_t kStartsKept = 8;

 private:
  struct Blink {
    int TicksLeft = 0;
    std::set<std::uint64_t> Before;  // the button's windows when it was clicked
  };

  void WndProc(platform::TMessage& Message);
  // The identities with the groups each button started.
  std::vector<TButtonIdentity> Identities() const;
  void Update();
  void BlinkTick();
  void Show(int Button);
  void SyncBlinkTimer();
  bool Flashing(std::size_t Button) const { return FBlink[Button].TicksLeft > 0 || FAttention[Button] || FRequested[Button]; }

  const std::array<TButtonSettings, ButtonCount>& FButtons;
  std::array<TButtonIdentity, ButtonCount> FIdentities{};  // of the commands; StartedGroups empty
  imaging::TBitmaps32List* FPictures = nullptr;  // owned by the owner, as the marks are
  std::array<layers::TIndicatorLayerControl*, ButtonCount> FMarks{};
  std::array<std::vector<int>, ButtonCount> FStarted{};
  std::array<bool, ButtonCount> FRunning{};
  std::array<Blink, ButtonCount> FBlink{};
  std::array<bool, ButtonCount> FAttention{};  // a window of the button's asks
  std::array<bool, ButtonCount> FRequested{};  // SetAttentionRequest
  std::vector<std::uint64_t> FWatched;         // the buttons' windows, whose states are followed
  bool FBlinkOn = false;  // the blink's phase: marks that blink show now
  platform::HWND FWindow = 0;
  bool FTimer = false;
  double FScale = 0;
};

}  // namespace app
