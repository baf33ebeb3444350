// The layer form's tray icon and display states.
#include <algorithm>
#include <cstring>

#include "layers/layer_form.h"
#include "platform/windows/window_system.h"

namespace layers {

namespace {
constexpr std::size_t kTipLength = sizeof(platform::NOTIFYICONDATAA::szTip) - 1;  // 127

// The first `limit` bytes of a UTF-8 text, without a character cut in half.
std::size_t CutLength(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}
}  // namespace

void TCustomLayerForm::FillTrayData() {
  FTrayData.hIcon = FIcon ? FIcon->Handle() : nullptr;
  std::memset(FTrayData.szTip, 0, sizeof FTrayData.szTip);
  if (!FHint.empty() && FShowHint) std::memcpy(FTrayData.szTip, FHint.data(), CutLength(FHint, kTipLength));
}

bool TCustomLayerForm::AddTrayIcon() {
  FillTrayData();
  if (FDisplayState == TDisplayState::Normal) RecordNormalSize();
  const bool added = platform::Shell_NotifyIconA(platform::NIM_ADD, &FTrayData);
  // Without an icon there would be no way back to a hidden window: it stays shown.
  if (added) HideHostForm();
  return added;
}

bool TCustomLayerForm::DeleteTrayIcon() {
  ShowHostForm();
  FillTrayData();
  return platform::Shell_NotifyIconA(platform::NIM_DELETE, &FTrayData);
}

bool TCustomLayerForm::ModifyTrayIcon() {
  FillTrayData();
  return platform::Shell_NotifyIconA(platform::NIM_MODIFY, &FTrayData);
}

void TCustomLayerForm::HideHostForm() {
  if (!FHostForm) return;
  FHostForm->SetVisible(false);
  platform::ShowWindow(FHostForm->Handle(), platform::SW_HIDE);
}

void TCustomLayerForm::ShowHostForm() {
  if (!FHostForm) return;
  platform::ShowWindow(FHostForm->Handle(), platform::SW_RESTORE);
  FHostForm->SetVisible(true);
  FHostForm->SetWindowState(platform::wsNormal);
}

void TCustomLayerForm::RecordNormalSize() { FNormalSize = FClientSize; }

void TCustomLayerForm::Minimize() {
  if (FDisplayState == TDisplayState::Minimized) return;
  RecordNormalSize();
  FDisplayState = TDisplayState::Minimized;
  RequestReposition();
  RequestRedraw();
}

void TCustomLayerForm::RestoreFromTray() {
  FDisplayState = TDisplayState::Normal;
  if (FHostForm) FMinimizedPos = {FHostForm->Left(), FHostForm->Top()};
  // Nothing recorded: the surface still has the size it had before the window went away.
  if (FNormalSize.X > 0 && FNormalSize.Y > 0) SetClientSize(FNormalSize);
  SetIconVisible(false);
  RequestReposition();
  RequestRedraw();
}

}  // namespace layers
