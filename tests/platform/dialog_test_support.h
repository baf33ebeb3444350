#pragma once
// The test dialog (tests/support/dialog_form.h) read from its stored form, in an
// application on the simulated desktop, for the control and dialog tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/components/application.h"
#include "platform/components/form_resource.h"
#include "platform/desktop/simulated_desktop.h"
#include "platform/windows/window_system.h"
#include "tests/support/dialog_form.h"

namespace dialog_test {

using namespace platform;

// An application on the simulated desktop (1920 x 1080), its main window (a visible,
// frameless 100 x 600 window at the left edge that notes the mouse input it gets) and the
// dialog above, owned by the main window.
class DialogFixture : public ::testing::Test {
 protected:
  DialogFixture() {
    RegisterClass(TDialogForm::StaticClass());
    RegisterStandardControls();
    auto desktop = std::make_unique<SimulatedDesktop>();
    desktop_ = desktop.get();
    app_ = std::make_unique<TApplication>(std::move(desktop));
    main_ = app_->CreateForm<TForm>();
    main_->SetBorderStyle(bsNone);
    main_->SetFormStyle(fsStayOnTop);
    main_->SetBounds(0, 240, 100, 600);
    main_->WindowProc = [this](TMessage& m) {
      if (IsMouseMessage(m.Msg)) mainInput_.push_back(m.Msg);
      main_->WndProc(m);
    };
    main_->Show();
    dialog_ = NewComponent<TDialogForm>(*main_);
    ReadComponentText(*dialog_, kDialogText);
  }

  SimulatedDesktop& desktop() { return *desktop_; }
  SimulatedControls& controls() { return desktop_->controls(); }
  const SimulatedControls::Record& Native(const TWinControl* c) {
    const SimulatedControls::Record* r = controls().Find(c->Handle());
    if (!r) throw std::logic_error("no native control for " + c->Name());
    return *r;
  }
  int Pump() { return desktop_->Pump(); }

  SimulatedDesktop* desktop_ = nullptr;
  std::unique_ptr<TApplication> app_;
  TForm* main_ = nullptr;
  std::vector<UINT> mainInput_;
  TDialogForm* dialog_ = nullptr;
};

}  // namespace dialog_test
