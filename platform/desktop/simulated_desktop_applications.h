#pragma once
// The applications of a simulated desktop: what each question answers is set by the test,
// and every question asked is kept for it to read.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/desktop_applications.h"

namespace platform {

class SimulatedDesktopApplications : public DesktopApplications {
 public:
  std::vector<InstalledApplication> ForType(const std::string& contentType) override {
    asked_.push_back(contentType);
    const auto it = forType_.find(contentType);
    return it == forType_.end() ? std::vector<InstalledApplication>{} : it->second;
  }
  std::vector<InstalledApplication> Terminals() override {
    asked_.push_back("terminal");
    return terminals_;
  }
  std::vector<InstalledApplication> InCategories(const std::vector<std::string>& categories) override {
    std::string key;
    for (const std::string& c : categories) key += (key.empty() ? "" : ";") + c;
    asked_.push_back(key);
    const auto it = inCategories_.find(key);
    return it == inCategories_.end() ? std::vector<InstalledApplication>{} : it->second;
  }
  std::vector<std::string> TakeProblems() override { return std::exchange(problems_, {}); }

  // Categories are joined by ';' in the order asked ("Settings;DesktopSettings").
  void SetForType(const std::string& contentType, std::vector<InstalledApplication> apps) { forType_[contentType] = std::move(apps); }
  void SetTerminals(std::vector<InstalledApplication> apps) { terminals_ = std::move(apps); }
  void SetInCategories(const std::string& categories, std::vector<InstalledApplication> apps) {
    inCategories_[categories] = std::move(apps);
  }
  void SetProblems(std::vector<std::string> problems) { problems_ = std::move(problems); }
  // The content types, "terminal" and category lists asked for, in order.
  const std::vector<std::string>& Asked() const { return asked_; }

 private:
  std::map<std::string, std::vector<InstalledApplication>> forType_;
  std::vector<InstalledApplication> terminals_;
  std::map<std::string, std::vector<InstalledApplication>> inCategories_;
  std::vector<std::string> problems_;
  std::vector<std::string> asked_;
};

}  // namespace platform
