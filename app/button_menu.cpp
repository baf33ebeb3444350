/*
 * Turns windows and actions into plain menu entries. Titles and action names are first cut to
 * kTitleChars characters and only then get their '&' doubled, so a cut never splits a doubled
 * pair. The brackets of a minimised window come last and don't count towards the limit.
 */
#include "app/button_menu.h"

#include <algorithm>

namespace app {
namespace {

// The first `chars` characters of UTF-8 text, never parting a character's bytes; "…" marks
// a cut.
std::string CutText(const std::string& text, std::size_t chars) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // a continuation byte
    // Reached only when one more character starts past the limit: with `chars` 3, "abcd" gives
    // "abc…" while "abc" comes back whole.
    if (count == chars) return text.substr(0, i) + "\u2026";
    ++count;
  }
  return text;
}

}  // namespace

std::string MenuText(const std::string& Text) {
  std::string out;
  for (const char ch : Text) {
    out += ch;
    if (ch == '&') out += '&';
  }
  return out;
}

std::string WindowCaption(const platform::TManagedWindow& Window) {
  std::string title = Window.Title;
  // A title of nothing but spaces counts as none; without a class either, Instance stands in.
  if (title.find_first_not_of(' ') == std::string::npos) title = Window.Class.empty() ? Window.Instance : Window.Class;
  title = MenuText(CutText(title, kTitleChars));
  return Window.Minimized ? "[" + title + "]" : title;
}

std::vector<TButtonMenuEntry> ButtonMenuEntries(const std::vector<platform::TManagedWindow>& Windows,
                                                const std::vector<platform::DesktopAction>& Actions) {
  using Kind = TButtonMenuEntry::Kind;
  std::vector<TButtonMenuEntry> entries;
  for (const platform::TManagedWindow& w : Windows) entries.push_back({Kind::Window, WindowCaption(w), w.Id, 0});
  for (std::size_t i = 0; i < Actions.size(); ++i)
    entries.push_back({Kind::Action, MenuText(CutText(Actions[i].Name, kTitleChars)), 0, i});
  // Also true for an empty list, so a button without actions gets "New Window".
  if (std::none_of(Actions.begin(), Actions.end(), [](const platform::DesktopAction& a) { return a.Id == "new-window"; }))
    entries.push_back({Kind::NewWindow, "New Window", 0, 0});
  if (!Windows.empty()) entries.push_back({Kind::CloseAll, "Close All", 0, 0});
  entries.push_back({Kind::Separator, "-", 0, 0});
  return entries;
}

}  // namespace app
