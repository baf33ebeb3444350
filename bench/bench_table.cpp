/*
 * Runs the registered benchmarks and prints one comparison line per row, then summary figures for
 * the run. Measurements and rows are registered separately and meet only through their key
 * strings: the collector files each median under the benchmark's name, and RunAndPrint looks up a
 * row's own key and its baselines' keys there. Both registrations must therefore come before
 * RunAndPrint. Medians exist only when the benchmarks run with repetitions, so without them no row
 * is printed.
 */
#include "bench_table.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace bench {

namespace {

// A function-local static is built on the first call, so rows can be added however early
// registration happens.
std::vector<Row>& Rows() {
  static std::vector<Row> rows;
  return rows;
}

std::set<std::string>& Keys() {
  static std::set<std::string> keys;
  return keys;
}

// Collects the median CPU time of every benchmark (in microseconds); quiet except for a
// progress mark per finished benchmark.
class MedianCollector : public benchmark::BenchmarkReporter {
 public:
  std::map<std::string, double> medians;      // process CPU time, all threads
  std::map<std::string, double> wallMedians;  // real time
  std::map<std::string, std::string> errors;
  std::map<std::string, std::map<std::string, double>> counters;  // medians

  // Returning false here would make the library skip the benchmarks.
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // The bare function name equals the key given to AddMeasurement; the full run name would
      // carry suffixes such as the one for process time and match no row.
      const std::string name = run.run_name.function_name;
      if (run.error_occurred) {
        errors[name] = run.error_message;
        continue;
      }
      // Single repetitions and the other aggregates are passed over, so each map holds one value
      // per key.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        // The adjusted times are per iteration in the run's own unit; a median of 2.5 in
        // milliseconds is stored as 2500.
        medians[name] = run.GetAdjustedCPUTime() * ToMicroseconds(run.time_unit);
        wallMedians[name] = run.GetAdjustedRealTime() * ToMicroseconds(run.time_unit);
        for (const auto& [counter, value] : run.counters) counters[name][counter] = value.value;
        std::fputc('.', stderr);
      }
    }
  }
  // Ends the line of progress dots, which go to stderr and so stay out of a redirected table.
  void Finalize() override { std::fputc('\n', stderr); }

 private:
  static double ToMicroseconds(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond: return 1e-3;
      case benchmark::kMicrosecond: return 1.0;
      case benchmark::kMillisecond: return 1e3;
      case benchmark::kSecond: return 1e6;
    }
    return 1.0;
  }
};

std::string Fixed(double v, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

}  // namespace

void AddMeasurement(const std::string& key, std::function<void(benchmark::State&)> body) {
  // The first body registered under a key wins; a later one with the same key is dropped without a
  // message, so shared baselines must mean the same work.
  if (!Keys().insert(key).second) return;
  // Process CPU time: a library that hands work to a thread pool (QImage's smooth scaling
  // does) is charged for all of it, not only for its calling thread's share.
  benchmark::RegisterBenchmark(key.c_str(), [body](benchmark::State& state) { body(state); })
      ->Unit(benchmark::kMicrosecond)
      ->MeasureProcessCPUTime();
}

void AddRow(Row row) { Rows().push_back(std::move(row)); }

int RunAndPrint(int argc, char** argv) {
  // Initialize removes the flags it knows from argv, so whatever is left counts as a mistake and
  // ends the run before anything is measured.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  std::printf("times: median CPU time per call of the whole process (all threads), microseconds\n");
  std::printf("%-48s %10s  %-24s %10s %7s  %s\n", "row", "ours us", "best baseline", "its us", "ratio", "notes");
  double worstScale = 0.0, frameRatio = 0.0, redrawRatio = 0.0, zoomFrameRatio = 0.0, slowestSettings = 0.0, mostSettingsHeap = 0.0;
  double zoomStepRatio = 0.0, zoomRunMs = 0.0;
  bool sawScale = false, sawFrame = false, sawRedraw = false, sawZoomFrame = false, sawSettings = false, sawZoomStep = false,
       sawZoomRun = false;
  for (const Row& row : Rows()) {
    // A benchmark that failed in every repetition has no median either: its row is left out and
    // only its error line appears below.
    const auto ours = collector.medians.find(row.oursKey);
    if (ours == collector.medians.end()) continue;  // filtered out
    std::string notes;
    for (const std::string& n : row.notes) notes += (notes.empty() ? "" : "; ") + n;
    if (row.kind == RowKind::Settings || row.kind == RowKind::SettingsFloor) {
      const double wall = collector.wallMedians[row.oursKey];
      auto& counters = collector.counters[row.oursKey];
      // The subscripts yield 0 for a counter that was not reported, and the test keeps that from
      // becoming a division by zero.
      const double heapRatio = counters["file_bytes"] > 0 ? counters["peak_heap_bytes"] / counters["file_bytes"] : 0.0;
      // A peak of 3145728 bytes for a file of 2097152 reads "3.0 MB = 1.50 x file". The row's own
      // notes follow these figures.
      notes = "wall " + Fixed(wall / 1e6, 3) + " s; peak heap " + Fixed(counters["peak_heap_bytes"] / (1 << 20), 1) +
              " MB = " + Fixed(heapRatio, 2) + " x file" + (notes.empty() ? "" : "; ") + notes;
      std::printf("%-48s %10s  %-24s %10s %7s  %s\n", row.name.c_str(), Fixed(ours->second, 1).c_str(), "-", "-",
                  "-", notes.c_str());
      if (row.kind == RowKind::Settings) {
        // The larger of wall and CPU time counts, so neither waiting nor work on other threads is
        // hidden. Floor rows are printed but stay out of both maxima.
        slowestSettings = std::max(slowestSettings, std::max(wall, ours->second) / 1e6);
        mostSettingsHeap = std::max(mostSettingsHeap, heapRatio);
        sawSettings = true;
      }
      continue;
    }
    // Only notes the figure for the closing line; the next block prints the row.
    if (row.kind == RowKind::ZoomRun) {
      zoomRunMs = ours->second / 1000.0;
      sawZoomRun = true;
    }
    if (row.kind == RowKind::Floor || row.kind == RowKind::ZoomRun) {
      std::printf("%-48s %10s  %-24s %10s %7s  %s\n", row.name.c_str(), Fixed(ours->second, 1).c_str(), "-", "-",
                  "-", notes.c_str());
      continue;
    }
    // The dash doubles as the mark for "no baseline measured yet", so the first one found is taken
    // whatever its time. Baselines without a median are skipped, and if none remains the row
    // prints dashes.
    std::string bestLabel = "-";
    double best = 0.0;
    for (const auto& [label, key] : row.baselines) {
      const auto it = collector.medians.find(key);
      if (it == collector.medians.end()) continue;
      if (bestLabel == "-" || it->second < best) {
        best = it->second;
        bestLabel = label;
      }
    }
    if (const auto note = row.baselineNotes.find(bestLabel); note != row.baselineNotes.end())
      notes = note->second + (notes.empty() ? "" : "; ") + notes;
    for (const auto& [label, key] : row.baselines) {
      // Work spread over several threads shows as wall-clock time well below CPU time.
      if (label != bestLabel) continue;
      const double wall = collector.wallMedians[key];
      // With a best CPU time of 100 us the limit is 80: a wall time of 30 adds the note, one of 85
      // does not.
      if (wall > 0 && wall < 0.8 * best)
        notes += (notes.empty() ? "" : "; ") + std::string("baseline uses threads (wall ") + Fixed(wall, 1) + " us)";
    }
    // Above 1 means ours is slower: 50 us against 40 gives 1.25.
    const double ratio = best > 0 ? ours->second / best : 0.0;
    std::printf("%-48s %10s  %-24s %10s %7s  %s\n", row.name.c_str(), Fixed(ours->second, 1).c_str(),
                bestLabel.c_str(), best > 0 ? Fixed(best, 1).c_str() : "-", best > 0 ? Fixed(ratio, 2).c_str() : "-",
                notes.c_str());
    if (best <= 0 || row.kind == RowKind::Present) continue;
    // Scale rows keep their worst ratio, while for the other kinds a later row replaces an earlier
    // one. By this point the last branch is reached by Frame rows alone.
    if (row.kind == RowKind::Scale) {
      worstScale = std::max(worstScale, ratio);
      sawScale = true;
    } else if (row.kind == RowKind::Redraw) {
      redrawRatio = ratio;
      sawRedraw = true;
    } else if (row.kind == RowKind::ZoomFrame) {
      zoomFrameRatio = ratio;
      sawZoomFrame = true;
    } else if (row.kind == RowKind::ZoomStep) {
      zoomStepRatio = ratio;
      sawZoomStep = true;
    } else {
      frameRatio = ratio;
      sawFrame = true;
    }
  }
  for (const auto& [name, message] : collector.errors) std::printf("error in %s: %s\n", name.c_str(), message.c_str());
  // The flags keep a filtered run from printing a ratio of 0.00 for a kind that was not measured.
  if (sawScale) std::printf("worst scale ratio: %.2f\n", worstScale);
  if (sawFrame) std::printf("frame ratio: %.2f\n", frameRatio);
  if (sawRedraw) std::printf("redraw ratio: %.2f\n", redrawRatio);
  if (sawZoomFrame) std::printf("zoom frame ratio: %.2f\n", zoomFrameRatio);
  if (sawSettings)
    std::printf("settings file: slowest %.3f s, most heap %.2f x file\n", slowestSettings, mostSettingsHeap);
  // The zoom lines close the output.
  if (sawZoomStep) std::printf("zoom step ratio: %.2f\n", zoomStepRatio);
  if (sawZoomRun) std::printf("zoom run ms: %.2f\n", zoomRunMs);
  benchmark::Shutdown();
  // An error in any benchmark, baselines included, makes the exit code 1 even though the table was
  // printed.
  return collector.errors.empty() ? 0 : 1;
}

}  // namespace bench
