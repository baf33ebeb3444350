// The dock: one launcher window, run until it closes.
#include <iostream>

#include "app/program.h"
#include "app/unit1.h"
#include "platform/components/application.h"
#include "platform/desktop/qt_desktop.h"

int main(int argc, char** argv) {
  if (const auto status = app::HandleCommandLine(argc, argv, std::cout, std::cerr)) return *status;
  app::StartClaim claim;  // the lock is held until the program ends
  if (const auto status = app::ClaimStart(claim, std::cout, std::cerr)) return *status;
  platform::TApplication application(platform::CreateQtDesktop(argc, argv));
  claim.display.reset();
  app::InitApplication(application);
  application.CreateForm<app::TForm1>();
  application.Run();
  return 0;
}
