#pragma once
// The rows of the printed table: each row is measured for our routine ("ours") and for one
// or more baselines in the same run; the table shows medians and ours / best baseline.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Settings rows have no baseline: they show wall time and peak heap against the file's size
// (the counters "peak_heap_bytes" and "file_bytes" of their measurement); their floors are
// shown the same way. ZoomStep is compared like a scale row; ZoomRun has no baseline and is
// shown in ms at the end.
// Present rows are shown with their ratio and take no part in the closing lines.
enum class RowKind { Scale, Frame, Redraw, ZoomFrame, Floor, Settings, SettingsFloor, ZoomStep, ZoomRun, Present };

constexpr const char* kOurs = "ours";

// Registers the benchmark "<key>" (once per key; rows may share baselines).
void AddMeasurement(const std::string& key, std::function<void(benchmark::State&)> body);

// A row of the table: our measurement and the baselines it is compared with.
struct Row {
  std::string name;
  RowKind kind;
  std::string oursKey;
  std::vector<std::pair<std::string, std::string>> baselines;  // (label, key)
  std::vector<std::string> notes;
  std::map<std::string, std::string> baselineNotes;  // shown for the best baseline
};
void AddRow(Row row);

// Runs everything and prints the table. Returns the process exit code.
int RunAndPrint(int argc, char** argv);

void RegisterScaleRows();
void RegisterFrameRows();
void RegisterZoomRows();
void RegisterSettingsFileRows();
void RegisterPresentRows();

}  // namespace bench
