#pragma once
// Settings files in the initialisation-file format with private-profile semantics: section
// and key names compared without case, blanks around names and values ignored, the first
// of duplicated sections or keys wins, values read into a 2048-character buffer. A write
// replaces a value in place, adds a new key at the end of its section and a new section at
// the end of the file, and keeps every other line as it was.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class TIniFile {
 public:
  // A missing or unreadable file reads as empty.
  explicit TIniFile(std::string fileName);

  const std::string& FileName() const { return FFileName; }

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const;
  double ReadFloat(const std::string& section, const std::string& key, double def) const;

  // Changes are kept until UpdateFile.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
  void WriteFloat(const std::string& section, const std::string& key, double value);

  // Writes the file beside itself and renames it into place, so the file on disk is either
  // the old one or the complete new one. Throws EIniFileException "Unable to write to <path>".
  void UpdateFile();

  // The longest value a read returns: the buffer holds 2048 characters with its terminator.
  static constexpr std::size_t MaxValueLength = 2047;

 private:
  struct Key {
    std::string name;  // lower case
    std::size_t line;
  };
  struct Section {
    std::string name;  // lower case
    std::size_t header;
    std::size_t lastContent;  // last non-blank line of the section
    std::vector<Key> keys;
  };

  void Index() const;
  const Section* FindSection(const std::string& name) const;
  std::string NewLine(std::string text) const;

  std::string FFileName;
  std::vector<std::string> FLines;  // without '\n'; a '\r' stays with its line
  bool FCrLf = false;
  bool FFinalNewline = true;
  mutable bool FIndexed = false;
  mutable std::vector<Section> FSections;
};

}  // namespace platform
