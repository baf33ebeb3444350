#pragma once
// What the program's entry point does with the application object before it creates the
// launcher window.
#include "platform/components/application.h"

namespace app {

// Registers the launcher's classes and sends the errors reported while the session ends the
// program to the error log as well (they cannot be shown in a box then).
void InitApplication(platform::TApplication& application);

}  // namespace app
