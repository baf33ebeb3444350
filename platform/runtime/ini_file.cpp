#include "platform/runtime/ini_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/runtime/errors.h"
#include "platform/runtime/sysutils.h"
#include "platform/runtime/utf16_text.h"

namespace platform {
namespace {

using std::size_t;
using std::string_view;
constexpr size_t npos = string_view::npos;

// Positions in the text are kept in 32 bits, which bounds the text we index.
constexpr size_t kMaxText = UINT32_MAX - 1;
constexpr string_view kUtf8Mark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

string_view TrimView(string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Lower(string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

bool SameName(string_view a, string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

std::uint64_t HashName(string_view s) {
  std::uint64_t h = 14695981039346656037ull;
  for (char c : s) {
    h ^= static_cast<unsigned char>(LowerAscii(c));
    h *= 1099511628211ull;
  }
  return h ^ (h >> 29);
}

// A line of the text: from `begin` to its '\n' (or the end of the text) at `end`.
struct Line {
  size_t begin;
  size_t end;
};

Line LineAt(string_view text, size_t at) {
  const void* nl = std::memchr(text.data() + at, '\n', text.size() - at);
  return {at, nl ? static_cast<size_t>(static_cast<const char*>(nl) - text.data()) : text.size()};
}

size_t NextLine(string_view text, Line line) { return line.end < text.size() ? line.end + 1 : text.size(); }

// The line as the profile rules see it: no '\r' before its end, no byte-order mark, no blanks.
string_view ContentOf(string_view text, Line line) {
  string_view s = text.substr(line.begin, line.end - line.begin);
  if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  if (line.begin == 0 && s.starts_with(kUtf8Mark)) s.remove_prefix(kUtf8Mark.size());
  return TrimView(s);
}

bool IsHeader(string_view content) { return !content.empty() && content[0] == '['; }

// "[name]", or up to the line's end when ']' is missing.
string_view HeaderName(string_view content) {
  content.remove_prefix(1);
  return TrimView(content.substr(0, content.find(']')));
}

// The key a line holds, or nothing for blank, comment, header and lines without '='.
string_view KeyName(string_view content) {
  if (content.empty() || content[0] == ';' || IsHeader(content)) return {};
  const size_t eq = content.find('=');
  return eq == npos ? string_view() : TrimView(content.substr(0, eq));
}

string_view ValueOf(string_view content) { return TrimView(content.substr(content.find('=') + 1)); }

bool IsQuote(char c) { return c == '"' || c == '\''; }

// A matching pair of quotes around a value is not part of it.
string_view Unquoted(string_view value) {
  if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// Line breaks inside a value would add lines (even sections) to the file.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

// Quoted when reading would otherwise lose blanks at its ends or a pair of quotes.
std::string Quoted(std::string value) {
  if (value.empty()) return value;
  const bool changedByReading = IsBlank(value.front()) || IsBlank(value.back()) || Unquoted(value).size() != value.size();
  return changedByReading ? '"' + value + '"' : value;
}

// Open addressing over positions in the text: a slot holds a position (relative to `base`,
// plus one; 0 marks a free slot) and the name's hash, and names are read back from the text
// only when the hashes agree, so a table costs a few bytes per distinct name however long
// its lines are, and growing it or missing in it never touches the text (which, for a large
// file, is a cache miss per name). `nameAt(position)` gives the name found there.
class PositionTable {
 public:
  explicit PositionTable(size_t base = 0) : base_(base) {}

  template <class NameAt>
  std::optional<size_t> Find(string_view name, const NameAt& nameAt) const {
    if (slots_.empty()) return std::nullopt;
    const size_t mask = slots_.size() - 1;
    const std::uint32_t hash = Hash32(name);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      if (slots_[i].at == 0) return std::nullopt;
      const size_t at = base_ + slots_[i].at - 1;
      if (slots_[i].hash == hash && SameName(nameAt(at), name)) return at;
    }
  }

  // Adds the name at `at` unless the table holds that name already: the first one wins.
  template <class NameAt>
  void AddFirst(size_t at, string_view name, const NameAt& nameAt) {
    if ((count_ + 1) * 4 > slots_.size() * 3) Grow();
    const size_t mask = slots_.size() - 1;
    const std::uint32_t hash = Hash32(name);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      if (slots_[i].at == 0) {
        slots_[i] = {static_cast<std::uint32_t>(at - base_ + 1), hash};
        ++count_;
        return;
      }
      if (slots_[i].hash == hash && SameName(nameAt(base_ + slots_[i].at - 1), name)) return;
    }
  }

 private:
  struct Slot {
    std::uint32_t at;
    std::uint32_t hash;
  };
  static std::uint32_t Hash32(string_view name) { return static_cast<std::uint32_t>(HashName(name)); }

  void Grow() {
    std::vector<Slot> old(std::max<size_t>(16, slots_.size() * 2), Slot{0, 0});
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot slot : old) {
      if (slot.at == 0) continue;
      size_t i = slot.hash & mask;
      while (slots_[i].at != 0) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  size_t base_;
  size_t count_ = 0;
  std::vector<Slot> slots_;
};

// Key lines of our own (new keys of a section of the file, or every key of a new section),
// in the order they were first written.
struct OwnLines {
  std::vector<std::string> lines;
  std::unordered_map<std::string, size_t> byName;  // lower-case name -> index in lines

  const std::string* Find(const std::string& name) const {
    const auto it = byName.find(Lower(name));
    return it == byName.end() ? nullptr : &lines[it->second];
  }
  void Set(const std::string& name, std::string line) {
    const auto [it, added] = byName.try_emplace(Lower(name), lines.size());
    if (added) lines.push_back(std::move(line));
    else lines[it->second] = std::move(line);
  }
};

bool WriteAll(int fd, string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A large file's text is touched page by page as it is read; in huge pages that is a fault
// per 2 MB instead of one per 4 KB, which is most of the time a large file takes to read.
void AskForHugePages(char* data, size_t size) {
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (size < 2 * kHuge) return;
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The new file as it goes out: through a small buffer, in the file's encoding, keeping
// track of where its last line stands.
class Output {
 public:
  // A UTF-16 file starts with its byte-order mark.
  Output(int fd, std::optional<TByteOrder> utf16)
      : fd_(fd), utf16_(utf16), buffer_(!utf16 ? "" : *utf16 == TByteOrder::LittleEndian ? "\xFF\xFE" : "\xFE\xFF") {}

  void Put(string_view text) {
    if (text.empty()) return;
    Track(text);
    if (!utf16_) {
      if (text.size() >= kChunk) {
        Flush();
        ok_ = ok_ && WriteAll(fd_, text);
      } else {
        buffer_.append(text);
        if (buffer_.size() >= kChunk) Flush();
      }
      return;
    }
    while (!text.empty()) {
      // Cut between characters.
      size_t cut = std::min(text.size(), kChunk);
      while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
      AppendUtf16(buffer_, text.substr(0, cut), *utf16_);
      text.remove_prefix(cut);
      if (buffer_.size() >= kChunk) Flush();
    }
  }
  // Bytes that go out as they are, outside the text.
  void PutBytes(string_view bytes) {
    Flush();
    ok_ = ok_ && WriteAll(fd_, bytes);
  }
  bool Finish() {
    Flush();
    return ok_;
  }

  bool Empty() const { return !any_; }
  bool AtLineStart() const { return !any_ || atLineStart_; }
  bool EndsWithCr() const { return endsWithCr_; }
  // Whether the last complete line is blank.
  bool LastLineBlank() const { return lastLineBlank_; }

 private:
  static constexpr size_t kChunk = 64 * 1024;

  static bool HasContent(string_view s) { return s.find_first_not_of(" \t\r") != npos; }

  void Track(string_view text) {
    const size_t last = text.rfind('\n');
    if (last == npos) {
      openLineHasContent_ = openLineHasContent_ || HasContent(text);
    } else {
      const size_t previous = last == 0 ? npos : text.rfind('\n', last - 1);
      const size_t from = previous == npos ? 0 : previous + 1;
      const bool content = HasContent(text.substr(from, last - from)) || (previous == npos && openLineHasContent_);
      lastLineBlank_ = !content;
      openLineHasContent_ = HasContent(text.substr(last + 1));
    }
    atLineStart_ = text.back() == '\n';
    endsWithCr_ = text.back() == '\r';
    any_ = true;
  }
  void Flush() {
    ok_ = ok_ && WriteAll(fd_, buffer_);
    buffer_.clear();
  }

  int fd_;
  std::optional<TByteOrder> utf16_;
  std::string buffer_;
  bool ok_ = true;
  bool any_ = false;
  bool atLineStart_ = true;
  bool endsWithCr_ = false;
  bool openLineHasContent_ = false;
  bool lastLineBlank_ = false;
};

// The file that a write replaces: symbolic links are followed to the file they name, also
// when it does not exist yet, so that a link stays a link. False for a loop or a bad link.
bool FollowLinks(const std::string& path, std::string& target) {
  target = path;
  for (int hops = 0; hops < 40; ++hops) {  // the system's own limit for a path
    struct stat st{};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) return false;
    link.resize(static_cast<size_t>(n));
    target = link[0] == '/' ? link : ExtractFilePath(target) + link;
  }
  return false;
}

// Gives the unnamed file open as `fd` a free name "<prefix>XXXXXX" in its folder.
bool LinkUnnamed(int fd, const std::string& prefix, std::string& name) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  std::uint64_t bits = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                       static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&name));
  for (int attempt = 0; attempt < 100; ++attempt) {
    bits = bits * 6364136223846793005ull + 1442695040888963407ull;
    name = prefix;
    for (int i = 0; i < 6; ++i) name += kLetters[(bits >> (10 + 6 * i)) % (sizeof kLetters - 1)];
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) break;
  }
  name.clear();
  return false;
}

// A program killed between naming its new file and the rename leaves that file: the next
// write removes it. Only names of exactly our pattern are touched.
void RemoveLeftovers(const std::string& folder, const std::string& prefix) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const string_view name(e->d_name);
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
    const string_view tail = name.substr(prefix.size());
    if (std::all_of(tail.begin(), tail.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
      ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

}  // namespace

struct TIniFile::Content {
  std::string text;                     // as read; UTF-8 when the file is UTF-16
  std::optional<TByteOrder> utf16;      // the file's encoding when it is UTF-16
  std::string oddByte;                  // a UTF-16 file's odd last byte, kept for the write
  bool tooLarge = false;                // read as empty and never replaced
  std::string lineEnd = "\n";           // of lines we add: as the file's first line ends

  struct Section {
    explicit Section(size_t header) : keys(header) {}
    size_t insertAt = 0;  // just past its last non-blank line
    PositionTable keys;   // its key lines, the first of each name
    OwnLines added;
  };
  struct NewSection {
    std::string header;
    OwnLines keys;
  };

  bool indexed = false;
  PositionTable headers;                          // header lines, the first of each name
  std::unordered_map<size_t, Section> sections;   // those looked up so far, by header position
  std::map<size_t, std::string> replaced;         // key line position -> its new line
  std::vector<NewSection> created;
  std::unordered_map<std::string, size_t> createdByName;  // lower-case name -> index

  void Load(const std::string& path) {
    // O_NONBLOCK: a FIFO in the file's place must not hold the program up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return;
    std::string raw;
    const bool read = ReadAll(fd, raw);
    ::close(fd);
    if (!read) return;
    if (raw.starts_with("\xFF\xFE")) utf16 = TByteOrder::LittleEndian;
    if (raw.starts_with("\xFE\xFF")) utf16 = TByteOrder::BigEndian;
    if (utf16) {
      string_view units = string_view(raw).substr(2);
      if (units.size() % 2) {
        oddByte = units.back();
        units.remove_suffix(1);
      }
      text = Utf16ToUtf8(units, *utf16);
      if (text.size() > kMaxText) {
        tooLarge = true;
        text = std::string();
      }
    } else {
      text = std::move(raw);
    }
    const size_t nl = text.find('\n');
    if (nl != npos && nl > 0 && text[nl - 1] == '\r') lineEnd = "\r\n";
  }

  bool ReadAll(int fd, std::string& raw) {
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (static_cast<std::uint64_t>(st.st_size) > kMaxText) {
      tooLarge = true;
      return false;
    }
    raw.reserve(static_cast<size_t>(st.st_size));
    AskForHugePages(raw.data(), raw.capacity());
    raw.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < raw.size()) {
      const ssize_t n = ::read(fd, raw.data() + done, raw.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    raw.resize(done);
    // A file that grew since it was opened: take the rest as well, without first growing the
    // whole text in advance.
    char more[65536];
    for (;;) {
      const ssize_t n = ::read(fd, more, sizeof more);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      if (raw.size() + static_cast<size_t>(n) > kMaxText) {
        tooLarge = true;
        return false;
      }
      raw.append(more, static_cast<size_t>(n));
    }
  }

  string_view HeaderNameAt(size_t at) const { return HeaderName(ContentOf(text, LineAt(text, at))); }
  // Only for lines known to hold a key: the name ends at the first '='.
  string_view KeyNameAt(size_t at) const {
    size_t eq = at;
    while (text[eq] != '=') ++eq;
    return TrimView(string_view(text).substr(at, eq - at));
  }

  // Headers are found by their '[': the lines without one are never looked at.
  void Index() {
    if (indexed) return;
    indexed = true;
    const auto nameAt = [this](size_t at) { return HeaderNameAt(at); };
    const char* const data = text.data();
    for (size_t at = 0; at < text.size();) {  // `at` starts a line
      const void* bracket = std::memchr(data + at, '[', text.size() - at);
      if (!bracket) break;
      const size_t found = static_cast<size_t>(static_cast<const char*>(bracket) - data);
      const void* nl = ::memrchr(data + at, '\n', found - at);
      const size_t begin = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) + 1 : at;
      const Line line = LineAt(text, begin);
      const string_view content = ContentOf(text, line);
      if (IsHeader(content)) headers.AddFirst(line.begin, HeaderName(content), nameAt);
      at = NextLine(text, line);
    }
  }

  // The first section of this name in the file, or null.
  Section* FindSection(const std::string& name) {
    Index();
    const auto header = headers.Find(name, [this](size_t at) { return HeaderNameAt(at); });
    if (!header) return nullptr;
    const auto [it, added] = sections.try_emplace(*header, *header);
    if (added) ReadSection(*header, it->second);
    return &it->second;
  }

  void ReadSection(size_t header, Section& section) {
    const auto nameAt = [this](size_t at) { return KeyNameAt(at); };
    Line last = LineAt(text, header);  // its last non-blank line so far
    for (size_t at = NextLine(text, last); at < text.size();) {
      // Runs of empty lines cost a byte each, not a line each.
      if (text[at] == '\n' || (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) {
        ++at;
        continue;
      }
      const Line line = LineAt(text, at);
      const string_view content = ContentOf(text, line);
      if (!content.empty()) {
        if (IsHeader(content)) break;
        last = line;
        const string_view key = KeyName(content);
        if (!key.empty()) section.keys.AddFirst(line.begin, key, nameAt);
      }
      at = NextLine(text, line);
    }
    section.insertAt = NextLine(text, last);
  }

  NewSection* FindCreated(const std::string& name) {
    const auto it = createdByName.find(Lower(name));
    return it == createdByName.end() ? nullptr : &created[it->second];
  }

  // The key's line as it stands now (in the file, replaced, or our own), or nothing.
  std::optional<string_view> FindKey(const std::string& section, const std::string& key) {
    if (Section* s = FindSection(section)) {
      if (const auto at = s->keys.Find(key, [this](size_t p) { return KeyNameAt(p); })) {
        const auto r = replaced.find(*at);
        return r != replaced.end() ? string_view(r->second) : ContentOf(text, LineAt(text, *at));
      }
      if (const std::string* own = s->added.Find(key)) return *own;
      return std::nullopt;
    }
    if (const NewSection* n = FindCreated(section))
      if (const std::string* own = n->keys.Find(key)) return *own;
    return std::nullopt;
  }

  void SetKey(const std::string& section, const std::string& key, std::string line) {
    if (Section* s = FindSection(section)) {
      if (const auto at = s->keys.Find(key, [this](size_t p) { return KeyNameAt(p); })) {
        replaced[*at] = std::move(line);
      } else {
        s->added.Set(key, std::move(line));
      }
      return;
    }
    NewSection* n = FindCreated(section);
    if (!n) {
      createdByName.emplace(Lower(section), created.size());
      n = &created.emplace_back(NewSection{"[" + section + "]", {}});
    }
    n->keys.Set(key, std::move(line));
  }

  // Ends a last line that has no line end of its own; a '\r' it ends with is the first half
  // of a "\r\n" (doubling it would leave a stray '\r' in the line).
  void EndOpenLine(Output& out) const {
    if (out.AtLineStart()) return;
    out.Put(lineEnd == "\r\n" && out.EndsWithCr() ? string_view("\n") : string_view(lineEnd));
  }

  void PutLine(Output& out, string_view line) const {
    EndOpenLine(out);
    out.Put(line);
    out.Put(lineEnd);
  }

  // The text with every change in its place, in one pass.
  bool WriteTo(int fd) const {
    Output out(fd, utf16);
    struct Change {
      size_t at;
      const std::string* line;    // a replaced key line, or
      const OwnLines* added;      // new keys at the end of a section
    };
    std::vector<Change> changes;
    for (const auto& [at, line] : replaced) changes.push_back({at, &line, nullptr});
    for (const auto& [header, s] : sections)
      if (!s.added.lines.empty()) changes.push_back({s.insertAt, nullptr, &s.added});
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.at < b.at; });

    const string_view all(text);
    size_t done = 0;
    for (const Change& c : changes) {
      out.Put(all.substr(done, c.at - done));
      if (c.line) {
        // The line keeps its own line end.
        out.Put(*c.line);
        const Line line = LineAt(all, c.at);
        done = line.end > c.at && all[line.end - 1] == '\r' ? line.end - 1 : line.end;
      } else {
        for (const std::string& line : c.added->lines) PutLine(out, line);
        done = c.at;
      }
    }
    out.Put(all.substr(done));
    for (const NewSection& n : created) {
      EndOpenLine(out);
      if (!out.Empty() && !out.LastLineBlank()) out.Put(lineEnd);
      PutLine(out, n.header);
      for (const std::string& line : n.keys.lines) PutLine(out, line);
    }
    if (!oddByte.empty()) out.PutBytes(oddByte);
    return out.Finish();
  }
};

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)), FContent(std::make_unique<Content>()) {
  FContent->Load(FFileName);
}

TIniFile::~TIniFile() = default;

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  std::string value = def;
  if (const auto line = FContent->FindKey(Trim(section), Trim(key))) value = std::string(Unquoted(ValueOf(*line)));
  if (value.size() > MaxValueLength) value.resize(MaxValueLength);
  return value;
}

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const {
  return StrToIntDef(ReadString(section, key, ""), def);
}

double TIniFile::ReadFloat(const std::string& section, const std::string& key, double def) const {
  return StrToFloatDef(ReadString(section, key, ""), def);
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  const std::string name = Trim(key);
  FContent->SetKey(Trim(section), name, name + "=" + Quoted(OneLine(value)));
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
  WriteString(section, key, IntToStr(value));
}

void TIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  WriteString(section, key, FloatToStr(value));
}

void TIniFile::UpdateFile() {
  const auto fail = [this] { throw EIniFileException::UnableToWrite(FFileName); };
  // What could not be read whole is not replaced by what was.
  if (FContent->tooLarge) fail();
  std::string target;
  if (!FollowLinks(FFileName, target)) fail();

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

  const std::string tempPrefix = folder + "." + target.substr(target.find_last_of('/') + 1) + ".";
  // The new file is written without a name, so that a write cut short (the program killed
  // on its way out) leaves nothing behind; it gets its name once it is complete, for the
  // moment of the rename. Where the file system has no unnamed files (or /proc is missing)
  // it is written under its name from the start.
  RemoveLeftovers(folder, tempPrefix.substr(folder.size()));
  std::string temp;
  bool written = false;
  if (const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); fd >= 0) {
    written = FContent->WriteTo(fd) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0 && LinkUnnamed(fd, tempPrefix, temp);
    written = ::close(fd) == 0 && written;
  }
  if (!written) {
    if (!temp.empty()) ::unlink(temp.c_str());
    temp = tempPrefix + "XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) fail();
    written = FContent->WriteTo(fd) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
  }
  if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    fail();
  }
}

}  // namespace platform
