#include "app/program.h"

#include "app/unit1.h"
#include "imaging/custom_log.h"

namespace app {

void InitApplication(platform::TApplication& application) {
  RegisterLauncherClasses();
  application.OnEndingError = [](const std::string& message) { imaging::CustomLog().AddMessage(message); };
}

}  // namespace app
