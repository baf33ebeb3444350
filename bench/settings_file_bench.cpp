// The settings file at 50 MB: the launcher's reads (48 keys) and its write (48 keys, then
// the file), on a file of many ordinary sections and keys and on a file of nothing but line
// ends, with the floors of reading and rewriting such a file. Each row also reports the peak
// heap of one call against the file's size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "alloc_counter.h"
#include "bench_table.h"
#include "platform/runtime/ini_file.h"

namespace bench {
namespace {

constexpr std::size_t kFileBytes = std::size_t{50} << 20;
const char* const kKeys[] = {"Normal_state", "Elevated_state", "Raised_state", "Effect_count_step",
                             "Interpolation_Style", "Picture", "Command", "Hint"};

// Ordinary sections of twenty keys, with the six button sections in the middle of the file
// holding the first four of their keys (so a write both replaces and adds keys); button3
// also holds a long run of keys of its own, so that looking its keys up is not free.
std::string SectionsAndKeys() {
  std::string text;
  text.reserve(kFileBytes + 4096);
  std::size_t section = 0;
  const auto filler = [&](std::size_t until) {
    while (text.size() < until) {
      text += "[section" + std::to_string(section) + "]\n";
      for (int k = 0; k < 20; ++k)
        text += "key" + std::to_string(k) + "=value " + std::to_string(k) + " of section " + std::to_string(section) + "\n";
      text += "\n";
      ++section;
    }
  };
  filler(kFileBytes / 2);
  for (int b = 0; b < 6; ++b) {
    text += "[button" + std::to_string(b) + "]\n";
    for (int k = 0; k < 4; ++k) text += std::string(kKeys[k]) + "=0.5\n";
    if (b == 3)
      for (std::size_t extra = 0; text.size() < kFileBytes * 3 / 5; ++extra)
        text += "extra" + std::to_string(extra) + "=x\n";
    text += "\n";
  }
  filler(kFileBytes);
  return text;
}

std::string LineEnds() { return std::string(kFileBytes, '\n'); }

struct Shape {
  const char* name;
  std::string (*make)();
};
const Shape kShapes[] = {{"keys", SectionsAndKeys}, {"line ends", LineEnds}};

// The files live in a folder of their own for the length of the run.
struct Files {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("dock_bench_settings_" + std::to_string(::getpid()));
  Files() { std::filesystem::create_directories(folder); }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string Source(const Shape& shape) {
    const std::filesystem::path path = folder / (std::string(shape.name) + ".ini");
    if (!std::filesystem::exists(path)) {
      const std::string text = shape.make();
      std::FILE* f = std::fopen(path.c_str(), "wb");
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    return path;
  }
};

Files& TheFiles() {
  static Files files;
  return files;
}

void ReadAll(const std::string& path) {
  const platform::TIniFile ini(path);
  for (int b = 0; b < 6; ++b)
    for (const char* key : kKeys) {
      std::string value = ini.ReadString("button" + std::to_string(b), key, "");
      benchmark::DoNotOptimize(value);
    }
}

void WriteAll(const std::string& path) {
  platform::TIniFile ini(path);
  for (int b = 0; b < 6; ++b)
    for (const char* key : kKeys) ini.WriteString("button" + std::to_string(b), key, "0.699999988079071");
  ini.UpdateFile();
}

// The floors: what reading the file, and writing it back whole the way UpdateFile does
// (beside it, flushed to disk, renamed into place), cost by themselves.
std::string ReadFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st{};
  std::string text;
  if (fd < 0 || ::fstat(fd, &st) != 0) return text;
  text.resize(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(done);
  return text;
}

void RewriteFile(const std::string& path) {
  const std::string text = ReadFile(path);
  const std::string temp = path + ".floor";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  ::rename(temp.c_str(), path.c_str());
}

enum class Op { Read, Write, FloorRead, FloorWrite };

// Times `op` and records the most heap one call held beyond what was live before it.
void Measure(benchmark::State& state, const std::string& path, Op op) {
  const std::string work = path + ".work";
  const bool writes = op == Op::Write || op == Op::FloorWrite;
  std::size_t peak = 0;
  for (auto _ : state) {
    if (writes) {
      // Every call writes the same file: a fresh copy, outside the timing.
      state.PauseTiming();
      std::filesystem::copy_file(path, work, std::filesystem::copy_options::overwrite_existing);
      state.ResumeTiming();
    }
    const std::size_t before = LiveHeapBytes();
    ResetPeakHeap();
    switch (op) {
      case Op::Read: ReadAll(path); break;
      case Op::Write: WriteAll(work); break;
      case Op::FloorRead: benchmark::DoNotOptimize(ReadFile(path)); break;
      case Op::FloorWrite: RewriteFile(work); break;
    }
    peak = std::max(peak, PeakHeapBytes() - before);
  }
  state.counters["peak_heap_bytes"] = static_cast<double>(peak);
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void AddSettingsRow(const std::string& name, RowKind kind, const Shape& shape, Op op, const std::string& key) {
  AddMeasurement(key, [&shape, op](benchmark::State& state) { Measure(state, TheFiles().Source(shape), op); });
  Row row;
  row.name = name;
  row.kind = kind;
  row.oursKey = key;
  if (kind == RowKind::SettingsFloor) row.notes.push_back("floor");
  AddRow(std::move(row));
}

}  // namespace

void RegisterSettingsFileRows() {
  for (const Shape& shape : kShapes) {
    const std::string prefix = std::string("settings file 50 MB of ") + shape.name;
    const std::string key = std::string("settings|") + shape.name;
    AddSettingsRow(prefix + ": read 48 keys", RowKind::Settings, shape, Op::Read, key + "|read");
    AddSettingsRow(prefix + ": write 48 keys", RowKind::Settings, shape, Op::Write, key + "|write");
  }
  AddSettingsRow("floor: read the 50 MB file", RowKind::SettingsFloor, kShapes[0], Op::FloorRead, "settings|floor|read");
  AddSettingsRow("floor: rewrite the 50 MB file (fsync, rename)", RowKind::SettingsFloor, kShapes[0], Op::FloorWrite,
                 "settings|floor|write");
}

}  // namespace bench
