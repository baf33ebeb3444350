/*
 * Turns a dialog's filter text into description and pattern pairs, and maps a 1-based choice onto
 * them. ReadFileFilter cuts twice with Split, first at '|' and then at ';', and completes or drops
 * deficient pairs before storing them.
 */
#include "platform/components/file_filter.h"

namespace platform {
namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    // For the last part end is npos, so the count is huge and substr stops at the text's end;
    // after a trailing separator this adds an empty part.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string Trimmed(const std::string& s) {
  const char* blanks = " \t\r\n";
  const std::size_t first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::vector<FileFilter> ReadFileFilter(const std::string& text) {
  std::vector<FileFilter> out;
  if (text.empty()) return out;
  const std::vector<std::string> parts = Split(text, '|');
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    FileFilter filter;
    filter.Description = parts[i];
    for (const std::string& pattern : Split(parts[i + 1], ';'))
      if (std::string p = Trimmed(pattern); !p.empty()) filter.Patterns.push_back(std::move(p));
    if (filter.Patterns.empty() && Trimmed(filter.Description).empty()) continue;
    if (filter.Patterns.empty()) filter.Patterns.push_back("*");
    if (Trimmed(filter.Description).empty()) {
      // For "|*.png; *.bmp" this builds "*.png;*.bmp" from the trimmed patterns.
      filter.Description.clear();
      for (std::size_t k = 0; k < filter.Patterns.size(); ++k)
        filter.Description += (k ? ";" : "") + filter.Patterns[k];
    }
    out.push_back(std::move(filter));
  }
  return out;
}

std::size_t SelectedFilterIndex(int filterIndex, std::size_t count) {
  // An empty list also gives 0, so a caller must check count before indexing.
  if (filterIndex < 1 || static_cast<std::size_t>(filterIndex) > count) return 0;
  return static_cast<std::size_t>(filterIndex - 1);
}

}  // namespace platform
