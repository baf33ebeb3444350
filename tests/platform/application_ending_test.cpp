// How the application ends: when the session or a lost display ends it, errors reported on
// the way go to standard error and the ending hook instead of a box nobody can dismiss; an
// ordinary close of the main form still shows the box.
#include "platform/components/application.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/simulated_desktop.h"
#include "platform/runtime/errors.h"
#include "platform/windows/window_system.h"

namespace platform {
namespace {

const char kSaveError[] = "Unable to write to /read-only/config.ini";

// A running application with one form; what the ending hook and standard error receive is kept.
struct RunningApplication {
  RunningApplication() {
    auto owned = std::make_unique<SimulatedDesktop>();
    desktop = owned.get();
    app = std::make_unique<TApplication>(std::move(owned));
    app->OnEndingError = [this](const std::string& message) { logged.push_back(message); };
    form = app->CreateForm<TForm>();
    app->Run();
  }
  // Runs `step` and keeps what it wrote to standard error.
  void Capture(const std::function<void()>& step) {
    testing::internal::CaptureStderr();
    step();
    written += testing::internal::GetCapturedStderr();
  }

  SimulatedDesktop* desktop = nullptr;  // owned by app
  std::unique_ptr<TApplication> app;
  TForm* form = nullptr;
  std::vector<std::string> logged;
  std::string written;
};

struct EndCase {
  const char* name;
  std::function<void(RunningApplication&)> end;
  bool ending;
};

const EndCase kEndCases[] = {
    {"termination signal or logout", [](RunningApplication& r) { r.desktop->TriggerEndSession(); }, true},
    {"display lost", [](RunningApplication& r) { r.desktop->TriggerDisplayLost(); }, true},
    {"Close of the main form", [](RunningApplication& r) { r.form->Close(); }, false},
    {"WM_CLOSE to the main form",
     [](RunningApplication& r) {
       PostMessage(r.form->Handle(), WM_CLOSE, 0, 0);
       r.app->ProcessMessages();
     },
     false},
};

TEST(ApplicationEnding, ASaveErrorGoesToStandardErrorAndTheHookWhenTheSessionEndsAndToABoxOtherwise) {
  for (const EndCase& c : kEndCases) {
    SCOPED_TRACE(c.name);
    RunningApplication r;
    r.form->OnDestroy = TNotifyEvent([](TObject*) { throw EIniFileException(kSaveError); });
    r.Capture([&] {
      c.end(r);
      // The application's destructor destroys its forms the same way.
      r.app->DestroyForms();
    });
    EXPECT_TRUE(r.app->Terminated());
    EXPECT_EQ(r.app->Ending(), c.ending);
    if (c.ending) {
      EXPECT_TRUE(r.desktop->ErrorReports().empty());
      EXPECT_EQ(r.written, std::string("dock: ") + kSaveError + "\n");
      EXPECT_EQ(r.logged, std::vector<std::string>{kSaveError});
    } else {
      ASSERT_EQ(r.desktop->ErrorReports().size(), 1u);
      EXPECT_EQ(r.desktop->ErrorReports()[0].Caption, "dock");
      EXPECT_EQ(r.desktop->ErrorReports()[0].Text, kSaveError);
      EXPECT_EQ(r.written, "");
      EXPECT_TRUE(r.logged.empty());
    }
  }
}

TEST(ApplicationEnding, TheSessionEndsTheLoopWhatEverTheMainFormsOnCloseDoes) {
  const struct {
    const char* name;
    std::function<void(TObject*, TCloseAction&)> onClose;
    std::string written;
  } cases[] = {
      {"refuses", [](TObject*, TCloseAction& action) { action = caNone; }, ""},
      {"throws", [](TObject*, TCloseAction&) { throw Exception("Close failed"); }, "dock: Close failed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunningApplication r;
    r.form->OnClose = c.onClose;
    r.Capture([&] { r.desktop->TriggerEndSession(); });
    EXPECT_TRUE(r.app->Terminated());
    EXPECT_TRUE(r.desktop->ErrorReports().empty());
    EXPECT_EQ(r.written, c.written);
  }
}

TEST(ApplicationEnding, AHookThatFailsDoesNotStopTheEnding) {
  RunningApplication r;
  r.app->OnEndingError = [](const std::string&) { throw std::runtime_error("log full"); };
  r.form->OnDestroy = TNotifyEvent([](TObject*) { throw Exception(kSaveError); });
  r.Capture([&] {
    r.desktop->TriggerEndSession();
    r.app->DestroyForms();
  });
  EXPECT_EQ(r.app->ComponentCount(), 0);
  EXPECT_EQ(r.written, std::string("dock: ") + kSaveError + "\n");
}

}  // namespace
}  // namespace platform
