#pragma once
// The launcher window: the table of six button records and the settings file beside the
// executable.
#include <array>
#include <string>

#include "app/button_settings.h"
#include "platform/components/form.h"

namespace app {

class TForm1 : public platform::TForm {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TForm1(platform::TComponent* AOwner);

  void FormCreate(platform::TObject* Sender);
  void FormDestroy(platform::TObject* Sender);

  void ReadConfig();
  void WriteConfig();
  // The folder of the executable + "config.ini".
  static std::string ConfigFileName();

  std::array<TButtonSettings, ButtonCount> FButtons{};
  layers::TStretchButtonLayerControl* FNeighbour1 = nullptr;
  layers::TStretchButtonLayerControl* FNeighbour2 = nullptr;
};

// The classes the launcher's stored forms name.
void RegisterLauncherClasses();

}  // namespace app
