/*
 * Reads the type, icon and name out of a desktop entry, choosing the name that best fits a
 * language. MessagesLanguage takes such a language from the environment, ReadDesktopEntry loads a
 * file within a size limit, and ParseDesktopEntry works on the text alone. LocaleSuffixes ranks
 * the locales and the parser keeps the best-ranked name seen so far, so the order of the name
 * lines matters only between equal ranks.
 */
#include "platform/runtime/desktop_entry.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t kMaxEntryBytes = 1 << 20;

// The returned view points into the caller's text. A trailing \r goes too, so files with CRLF line
// ends parse alike.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string Unescape(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    switch (v[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: out += '\\', out += v[i]; break;
    }
  }
  return out;
}

// The locale suffixes a localized key may carry, best first: "de_DE@euro", "de_DE",
// "de@euro", "de"; none for "C", "POSIX" or an empty name.
std::vector<std::string> LocaleSuffixes(const std::string& language) {
  std::string lang = language, country, modifier;
  // The modifier is cut off before the codeset, or erasing from the dot would take it along:
  // "de_DE.UTF-8@euro" yields de, DE and euro.
  if (const auto at = lang.find('@'); at != std::string::npos) modifier = lang.substr(at + 1), lang.erase(at);
  if (const auto dot = lang.find('.'); dot != std::string::npos) lang.erase(dot);
  if (const auto bar = lang.find('_'); bar != std::string::npos) country = lang.substr(bar + 1), lang.erase(bar);
  if (lang.empty() || lang == "C" || lang == "POSIX") return {};
  std::vector<std::string> out;
  if (!country.empty() && !modifier.empty()) out.push_back(lang + "_" + country + "@" + modifier);
  if (!country.empty()) out.push_back(lang + "_" + country);
  if (!modifier.empty()) out.push_back(lang + "@" + modifier);
  out.push_back(lang);
  return out;
}

}  // namespace

std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text, const std::string& language) {
  const std::vector<std::string> suffixes = LocaleSuffixes(language);
  bool inGroup = false, seenGroup = false;
  DesktopEntry entry;
  std::string name;
  // For "de_DE" the suffixes are de_DE and de, so those names rank 0 and 1, the plain key ranks 2,
  // and 3 means no name yet.
  std::size_t nameRank = suffixes.size() + 1;  // 0 best; suffixes.size() the plain key
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(at, end - at));
    at = end + 1;
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Only the first [Desktop Entry] counts; keys of other groups (actions) are not the entry's.
      if (inGroup) break;
      inGroup = line == "[Desktop Entry]";
      seenGroup = seenGroup || inGroup;
      continue;
    }
    if (!inGroup) continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string value = Unescape(Trim(line.substr(eq + 1)));
    // The first non-empty Type and Icon win; later ones are ignored.
    if (key == "Type" && entry.Type.empty()) entry.Type = value;
    else if (key == "Icon" && entry.Icon.empty()) entry.Icon = value;
    else if (key == "Name" && nameRank > suffixes.size()) name = value, nameRank = suffixes.size();
    else if (key.substr(0, 5) == "Name[" && key.back() == ']') {
      // The 6 covers "Name[" and "]": "Name[de]" has 8 characters, which leaves 2 for "de".
      const std::string_view locale = key.substr(5, key.size() - 6);
      // Stopping below nameRank lets only a strictly better locale replace the name already held.
      for (std::size_t r = 0; r < suffixes.size() && r < nameRank; ++r)
        if (locale == suffixes[r]) {
          name = value;
          nameRank = r;
          break;
        }
    }
  }
  if (!seenGroup || entry.Type.empty()) return std::nullopt;
  entry.Name = name;
  return entry;
}

std::optional<DesktopEntry> ReadDesktopEntry(const std::string& path, const std::string& language) {
  // Only a regular file: a pipe of that name would block the dock.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > kMaxEntryBytes)
    return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  char chunk[16384];
  // The last read usually comes up short and fails the stream, yet gcount still tells of bytes to
  // take.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
    // Checked again while reading, because the file may have grown since stat.
    if (text.size() > kMaxEntryBytes) return std::nullopt;
  }
  return ParseDesktopEntry(text, language);
}

std::string MessagesLanguage() {
  // Listed in order of precedence; a variable that is set but empty is passed over.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return {};
}

}  // namespace platform
