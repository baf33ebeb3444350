#include "platform/runtime/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/runtime/errors.h"
#include "platform/runtime/sysutils.h"

namespace platform {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The line as the profile rules see it: no trailing '\r', no byte-order mark, no blanks.
std::string Content(const std::string& raw, bool first) {
  std::string s = raw;
  if (!s.empty() && s.back() == '\r') s.pop_back();
  if (first && s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);
  return Trim(s);
}

// Line breaks inside a value would add lines (even sections) to the file.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)) {
  struct stat st{};
  if (::stat(FFileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  std::ifstream in(FFileName, std::ios::binary);
  if (!in) return;
  std::ostringstream buf;
  buf << in.rdbuf();
  const std::string text = buf.str();
  if (text.empty()) return;
  size_t start = 0;
  while (start < text.size()) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      FLines.push_back(text.substr(start));
      FFinalNewline = false;
      break;
    }
    FLines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  FCrLf = !FLines.empty() && !FLines[0].empty() && FLines[0].back() == '\r';
}

void TIniFile::Index() const {
  if (FIndexed) return;
  FSections.clear();
  Section* current = nullptr;
  for (size_t i = 0; i < FLines.size(); ++i) {
    const std::string s = Content(FLines[i], i == 0);
    if (s.empty()) continue;
    if (s[0] == '[') {
      const size_t close = s.find(']');
      std::string name = Trim(s.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      FSections.push_back({Lower(name), i, i, {}});
      current = &FSections.back();
      continue;
    }
    if (!current) continue;  // keys before the first section belong to none
    current->lastContent = i;
    if (s[0] == ';') continue;
    const size_t eq = s.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trim(s.substr(0, eq));
    if (!key.empty()) current->keys.push_back({Lower(key), i});
  }
  FIndexed = true;
}

const TIniFile::Section* TIniFile::FindSection(const std::string& name) const {
  Index();
  const std::string wanted = Lower(Trim(name));
  for (const Section& s : FSections)
    if (s.name == wanted) return &s;
  return nullptr;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  std::string value = def;
  if (const Section* s = FindSection(section)) {
    const std::string wanted = Lower(Trim(key));
    for (const Key& k : s->keys) {
      if (k.name != wanted) continue;
      const std::string line = Content(FLines[k.line], k.line == 0);
      value = Trim(line.substr(line.find('=') + 1));
      break;
    }
  }
  if (value.size() > MaxValueLength) value.resize(MaxValueLength);
  return value;
}

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const {
  return StrToIntDef(ReadString(section, key, ""), def);
}

double TIniFile::ReadFloat(const std::string& section, const std::string& key, double def) const {
  return StrToFloatDef(ReadString(section, key, ""), def);
}

std::string TIniFile::NewLine(std::string text) const { return FCrLf ? text + '\r' : text; }

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  const std::string line = NewLine(Trim(key) + "=" + OneLine(value));
  if (const Section* s = FindSection(section)) {
    const std::string wanted = Lower(Trim(key));
    for (const Key& k : s->keys) {
      if (k.name == wanted) {
        FLines[k.line] = line;  // same number of lines: the index stays valid
        return;
      }
    }
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(s->lastContent + 1), line);
  } else {
    if (!FLines.empty() && !Content(FLines.back(), FLines.size() == 1).empty()) FLines.push_back(NewLine(""));
    FLines.push_back(NewLine("[" + Trim(section) + "]"));
    FLines.push_back(line);
  }
  FIndexed = false;
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
  WriteString(section, key, IntToStr(value));
}

void TIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  WriteString(section, key, FloatToStr(value));
}

void TIniFile::UpdateFile() {
  // A link is followed so that the file it names is the one replaced.
  std::string target = FFileName;
  char resolved[PATH_MAX];
  if (::realpath(FFileName.c_str(), resolved)) target = resolved;
  const auto fail = [this] { throw EIniFileException::UnableToWrite(FFileName); };

  std::string folder = ExtractFilePath(target);
  if (folder.empty()) folder = "./";
  struct stat st{};
  // Read-only marks are honoured even for a user whom the system would let through.
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) fail();
  mode_t mode = 0;
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) fail();
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  std::string text;
  for (size_t i = 0; i < FLines.size(); ++i) {
    text += FLines[i];
    if (i + 1 < FLines.size() || FFinalNewline) text += '\n';
  }

  std::string temp = folder + "." + target.substr(target.find_last_of('/') + 1) + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) fail();
  const bool written = WriteAll(fd, text) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    fail();
  }
}

}  // namespace platform
