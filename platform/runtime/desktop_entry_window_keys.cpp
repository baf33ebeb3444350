/*
 * Reads a desktop entry file line by line and keeps two keys of its main group: the window class
 * as written and the program name drawn from the Exec line. A value is decoded in two passes whose
 * order matters: UnescapeValue first undoes the escapes of the file format, then ExecWords undoes
 * the quoting of the command line. ExecProgramBaseName runs only that second pass, so it expects a
 * value that is already unescaped.
 */
#include "platform/runtime/desktop_entry_window_keys.h"

#include <fstream>
#include <vector>

namespace platform {
namespace {

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The escapes every string value may hold (\s \n \t \r \\).
std::string UnescapeValue(const std::string& v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // A backslash at the very end has nothing to pair with and is kept as it is.
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    const char c = v[++i];
    switch (c) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      // An unknown escape keeps its backslash, so that \" or \$ reaches ExecWords intact.
      default: out += '\\'; out += c; break;
    }
  }
  return out;
}

// The Exec line's words: blanks separate, "..." quotes with \" \` \$ \\ inside.
std::vector<std::string> ExecWords(const std::string& exec) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < exec.size()) {
    while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) ++i;
    if (i == exec.size()) break;
    std::string word;
    if (exec[i] == '"') {
      // A quote that is never closed takes the rest of the line as one word.
      for (++i; i < exec.size() && exec[i] != '"'; ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
        word += exec[i];
      }
      ++i;  // the closing quote
    } else {
      while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') word += exec[i++];
    }
    words.push_back(word);
  }
  return words;
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ExecProgramBaseName(const std::string& exec) {
  const std::vector<std::string> words = ExecWords(exec);
  std::size_t k = 0;
  if (k < words.size() && BaseName(words[k]) == "env") {
    ++k;
    while (k < words.size() && (words[k].find('=') != std::string::npos || words[k].starts_with("-"))) ++k;
  }
  // "env LANG=C /usr/bin/foo %U" gives "foo"; an empty line, or "env" with settings alone, gives
  // "".
  return k < words.size() ? BaseName(words[k]) : "";
}

std::optional<TDesktopEntryWindowKeys> ReadDesktopEntryWindowKeys(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  TDesktopEntryWindowKeys keys;
  bool inGroup = false, sawGroup = false;
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line == "[Desktop Entry]";
      // Stays true once the group was seen, even when other groups follow it.
      sawGroup = sawGroup || inGroup;
      continue;
    }
    if (!inGroup) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, eq));
    // Trimmed before unescaping, so that a blank written as \s at either end survives.
    const std::string value = UnescapeValue(Trim(line.substr(eq + 1)));
    // The whole key is compared, which is why "Exec[de]" does not match. When a key is repeated in
    // the group, the last one wins.
    if (key == "StartupWMClass") keys.StartupWMClass = value;
    else if (key == "Exec") keys.ExecProgram = ExecProgramBaseName(value);
  }
  if (!sawGroup) return std::nullopt;
  return keys;
}

}  // namespace platform
