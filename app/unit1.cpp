#include "app/unit1.h"

#include <cmath>
#include <limits>

#include "platform/components/class_info.h"
#include "platform/runtime/ini_file.h"
#include "platform/runtime/sysutils.h"

namespace app {
namespace {

// The keys of a section, in the order they are read and written, with their defaults.
struct FloatKey {
  const char* Name;
  float TButtonSettings::*Field;
  double Default;
};
struct IntegerKey {
  const char* Name;
  std::int32_t TButtonSettings::*Field;
  std::int32_t Default;
};
struct TextKey {
  const char* Name;
  platform::ShortString<255> TButtonSettings::*Field;
};

constexpr FloatKey kFloatKeys[] = {
    {"Normal_state", &TButtonSettings::Normal_state, 0.7},
    {"Elevated_state", &TButtonSettings::Elevated_state, 0.8},
    {"Raised_state", &TButtonSettings::Raised_state, 1.0},
};
constexpr IntegerKey kIntegerKeys[] = {
    {"Effect_count_step", &TButtonSettings::Effect_count_step, 20},
    {"Interpolation_Style", &TButtonSettings::Interpolation_Style, 8},  // isInterpolationModeHighQualityBicubic
};
constexpr TextKey kTextKeys[] = {
    {"Picture", &TButtonSettings::Picture},
    {"Command", &TButtonSettings::Command},
    {"Hint", &TButtonSettings::Hint},
};

std::string SectionName(int index) { return "button" + std::to_string(index); }

// A number that has no 32-bit float (1E39, say) reads as unreadable rather than infinite.
float NarrowOrDefault(double value, double def) {
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) value = def;
  return static_cast<float>(value);
}

}  // namespace

const platform::ClassInfo& TForm1::StaticClass() {
  static const platform::ClassInfo info = platform::ClassBuilder<TForm1>("TForm1", &platform::TForm::StaticClass())
                                              .Method("FormCreate", &TForm1::FormCreate)
                                              .Method("FormDestroy", &TForm1::FormDestroy)
                                              .Build();
  return info;
}

TForm1::TForm1(platform::TComponent* AOwner) : platform::TForm(AOwner) {}

std::string TForm1::ConfigFileName() { return platform::ExeFolder() + "config.ini"; }

void TForm1::FormCreate(platform::TObject*) {
  // The zoom buttons take their records once the window holds them.
  for (TButtonSettings& b : FButtons) b.Control = nullptr;
  FNeighbour1 = nullptr;
  FNeighbour2 = nullptr;
  ReadConfig();
}

void TForm1::FormDestroy(platform::TObject*) { WriteConfig(); }

void TForm1::ReadConfig() {
  const platform::TIniFile ini(ConfigFileName());
  for (int i = 0; i < ButtonCount; ++i) {
    const std::string section = SectionName(i);
    TButtonSettings& b = FButtons[static_cast<size_t>(i)];
    for (const FloatKey& k : kFloatKeys) b.*k.Field = NarrowOrDefault(ini.ReadFloat(section, k.Name, k.Default), k.Default);
    for (const IntegerKey& k : kIntegerKeys) b.*k.Field = ini.ReadInteger(section, k.Name, k.Default);
    for (const TextKey& k : kTextKeys) b.*k.Field = ini.ReadString(section, k.Name, "");
  }
}

void TForm1::WriteConfig() {
  platform::TIniFile ini(ConfigFileName());
  for (int i = 0; i < ButtonCount; ++i) {
    const std::string section = SectionName(i);
    const TButtonSettings& b = FButtons[static_cast<size_t>(i)];
    for (const FloatKey& k : kFloatKeys) ini.WriteFloat(section, k.Name, static_cast<double>(b.*k.Field));
    for (const IntegerKey& k : kIntegerKeys) ini.WriteInteger(section, k.Name, b.*k.Field);
    for (const TextKey& k : kTextKeys) ini.WriteString(section, k.Name, (b.*k.Field).str());
  }
  ini.UpdateFile();
}

void RegisterLauncherClasses() { platform::RegisterClass(TForm1::StaticClass()); }

}  // namespace app
