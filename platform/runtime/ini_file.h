#pragma once
// Settings files in the initialisation-file format with private-profile semantics: section
// and key names compared without case, blanks around names and values ignored, a value in a
// matching pair of single or double quotes read without them, the first of duplicated
// sections or keys wins, values read into a 2048-character buffer. A write replaces a value
// in place, adds a new key at the end of its section and a new section at the end of the
// file, and keeps every other line as it was.
//
// A file in UTF-16 with a byte-order mark (either byte order) is read and written back in
// UTF-16; texts are UTF-8 in the program either way. Reading and writing take time and memory
// in proportion to the file: the text is kept as it was read, sections and keys are found
// through tables of positions in it, and changes are kept apart until UpdateFile streams the
// result out.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class TIniFile {
 public:
  // A missing or unreadable file reads as empty, and so does one of 4 GiB or more (which
  // UpdateFile then refuses to replace).
  explicit TIniFile(std::string fileName);
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const std::string& FileName() const { return FFileName; }

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const;
  double ReadFloat(const std::string& section, const std::string& key, double def) const;

  // Changes are kept until UpdateFile. A value that reading would change (blanks at either
  // end, or a matching pair of quotes around it) is written in double quotes, so that it
  // reads back as written; line breaks in a value are written as blanks.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
  void WriteFloat(const std::string& section, const std::string& key, double value);

  // Writes the file beside itself and renames it into place, so the file on disk is either
  // the old one or the complete new one. A symbolic link is followed to the file it names
  // (made if it does not exist yet); the link stays. Throws EIniFileException
  // "Unable to write to <path>".
  void UpdateFile();

  // The longest value a read returns: the buffer holds 2048 characters with its terminator.
  static constexpr std::size_t MaxValueLength = 2047;

 private:
  struct Content;  // the text as read, its tables and the pending changes

  std::string FFileName;
  std::unique_ptr<Content> FContent;
};

}  // namespace platform
