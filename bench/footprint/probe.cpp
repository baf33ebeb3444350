// The measuring side of scripts/footprint: reads what a user would see and what the dock
// costs, from outside the dock's process. It links Xlib only, never the dock.
//   probe cpu PID                     the process's CPU time so far, in ms (3 decimals)
//   probe pixel X Y                   the screen's colour at (X, Y) as RRGGBB
//   probe compositor TIMEOUT_MS       waits until a compositor owns the screen
//   probe settle PID QUIET_MS MAX_MS  waits until PID has neither used nor waited for a CPU
//                                     for QUIET_MS; prints the CPU time (ms) at which it
//                                     went quiet
//   probe active-then-settle PID QUIET_MS MAX_MS
//                                     the same, but first waits for PID to use some CPU
//   probe first-frame X Y RRGGBB TIMEOUT_MS PROGRAM [ARG...]
//                                     starts PROGRAM and prints the ms from the fork until
//                                     (X, Y) first changes (the first frame), the CPU ms
//                                     PROGRAM had used by then, and the ms until (X, Y)
//                                     shows RRGGBB (the fade-in done); then ends PROGRAM
//                                     with SIGTERM
//   probe icons X Y W H COUNT         finds COUNT pictures stacked in a column inside the
//                                     screen rectangle: the column of (X, Y, W, H) whose
//                                     pixels differ from the colour at (X + W + 20, Y) in
//                                     exactly COUNT runs of 16 rows or more; prints each
//                                     picture's centre "CX CY", top to bottom
//   probe glide X Y0 Y1 SECONDS STEP_MS STEP_PX
//                                     moves the pointer up and down the column X between Y0
//                                     and Y1, STEP_PX at a time every STEP_MS, for SECONDS
//
// CPU time is the process clock (clock_getcpuclockid): the same user + system time that
// /proc/PID/stat reports in 10 ms ticks, to the nanosecond and summed over all threads.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "probe: %s\n", what.c_str());
  std::exit(2);
}

double MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void SleepMs(double ms) {
  const long long ns = static_cast<long long>(ms * 1e6);
  const timespec ts{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
  nanosleep(&ts, nullptr);
}

// Nanoseconds of CPU the process has used; none once it has gone.
std::optional<long long> CpuNs(pid_t pid) {
  clockid_t clock{};
  if (clock_getcpuclockid(pid, &clock) != 0) return std::nullopt;
  timespec ts{};
  if (clock_gettime(clock, &ts) != 0) return std::nullopt;
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

long long CpuNsOrFail(pid_t pid) {
  const auto ns = CpuNs(pid);
  if (!ns) Fail("no process " + std::to_string(pid));
  return *ns;
}

// Nanoseconds the process's threads have waited, runnable, for a CPU (the second field of
// each thread's schedstat): on a busy machine a process can be held up that long without
// its CPU clock moving, which must not pass for quiet.
long long WaitedNs(pid_t pid) {
  long long sum = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
    long long ran = 0, waited = 0;
    if (in >> ran >> waited) sum += waited;
  }
  closedir(dir);
  return sum;
}

struct Activity {
  long long Cpu = 0;
  long long Waited = 0;
  bool operator==(const Activity&) const = default;
};

Activity ActivityOf(pid_t pid) { return {CpuNsOrFail(pid), WaitedNs(pid)}; }

// Polls every ms. Quiet means that over `quietMs` the process neither used CPU nor waited
// for one: between the dock's timer ticks and frames its threads sleep in poll().
int Settle(pid_t pid, double quietMs, double maxMs, bool waitForActivity) {
  const double start = MonotonicMs();
  Activity last = ActivityOf(pid);
  if (waitForActivity) {
    for (;;) {
      if (MonotonicMs() - start > maxMs) Fail("the process used no CPU within the time allowed");
      SleepMs(0.5);
      const Activity now = ActivityOf(pid);
      if (now.Cpu != last.Cpu) {
        last = now;
        break;
      }
    }
  }
  double quietSince = MonotonicMs();
  for (;;) {
    SleepMs(1);
    const Activity now = ActivityOf(pid);
    const double t = MonotonicMs();
    if (now != last) {
      last = now;
      quietSince = t;
    } else if (t - quietSince >= quietMs) {
      std::printf("%.3f\n", static_cast<double>(last.Cpu) / 1e6);
      return 0;
    }
    if (t - start > maxMs) Fail("the process did not go quiet within the time allowed");
  }
}

Display* OpenDisplay() {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) Fail("cannot open the display");
  return dpy;
}

unsigned long PixelAt(Display* dpy, int x, int y) {
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) Fail("XGetImage failed");
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFUL;
  XDestroyImage(image);
  return pixel;
}

int WaitForCompositor(double timeoutMs) {
  Display* dpy = OpenDisplay();
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(dpy));
  const Atom selection = XInternAtom(dpy, name.c_str(), False);
  const double start = MonotonicMs();
  while (XGetSelectionOwner(dpy, selection) == 0) {
    if (MonotonicMs() - start > timeoutMs) Fail("no compositor within the time allowed");
    SleepMs(10);
  }
  XCloseDisplay(dpy);
  return 0;
}

int FirstFrame(int x, int y, unsigned long colour, double timeoutMs, char** program) {
  Display* dpy = OpenDisplay();
  // A dock ended just before may still show until the compositor repaints.
  const double waitStart = MonotonicMs();
  while (PixelAt(dpy, x, y) == colour) {
    if (MonotonicMs() - waitStart > 5000) Fail("the colour is on the screen before the start");
    SleepMs(1);
  }
  const unsigned long before = PixelAt(dpy, x, y);
  const double start = MonotonicMs();
  const pid_t child = fork();
  if (child < 0) Fail("fork failed");
  if (child == 0) {
    execv(program[0], program);
    std::_Exit(127);
  }
  // The first frame is the first read that shows the pixel changed (the strip fading in);
  // the read that shows the strip's own colour ends the fade-in.
  double elapsed = -1, complete = -1;
  long long cpuNs = 0;
  for (;;) {
    const double t = MonotonicMs();
    const unsigned long now = PixelAt(dpy, x, y);
    if (elapsed < 0 && now != before) {
      elapsed = t - start;  // the moment of the read that saw it
      cpuNs = CpuNs(child).value_or(0);
    }
    if (now == colour) {
      complete = t - start;
      break;
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) Fail("the program ended before its first frame");
    if (t - start > timeoutMs) break;
    SleepMs(1);
  }
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  XCloseDisplay(dpy);
  if (complete < 0) Fail("no first frame within the time allowed");
  std::printf("%.1f %.1f %.1f\n", elapsed, static_cast<double>(cpuNs) / 1e6, complete);
  return 0;
}

// The screen's pixels of a rectangle as RRGGBB words, row by row.
std::vector<unsigned long> Grab(Display* dpy, int x, int y, int w, int h) {
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, w, h, AllPlanes, ZPixmap);
  if (!image) Fail("XGetImage failed");
  std::vector<unsigned long> out(static_cast<std::size_t>(w) * h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out[static_cast<std::size_t>(j) * w + i] = XGetPixel(image, i, j) & 0xFFFFFFUL;
  XDestroyImage(image);
  return out;
}

bool Differs(unsigned long a, unsigned long b) {
  const auto channel = [](unsigned long v, int shift) { return static_cast<int>((v >> shift) & 0xFF); };
  for (int shift : {0, 8, 16})
    if (std::abs(channel(a, shift) - channel(b, shift)) > 12) return true;
  return false;
}

// Runs [first, last) of indices where `differs` holds; gaps of up to 3 are bridged (a
// gradient may cross the background's colour for a row), runs shorter than 16 dropped.
template <typename F>
std::vector<std::pair<int, int>> Runs(int count, F differs) {
  std::vector<std::pair<int, int>> runs;
  int start = -1, lastHit = -10;
  for (int i = 0; i <= count; ++i) {
    const bool hit = i < count && differs(i);
    if (hit) {
      if (start < 0 || i - lastHit > 4) {
        if (start >= 0 && lastHit + 1 - start >= 16) runs.emplace_back(start, lastHit + 1);
        start = i;
      }
      lastHit = i;
    }
  }
  if (start >= 0 && lastHit + 1 - start >= 16) runs.emplace_back(start, lastHit + 1);
  return runs;
}

int Icons(int x, int y, int w, int h, int count) {
  Display* dpy = OpenDisplay();
  const unsigned long background = PixelAt(dpy, x + w + 20, y);
  const std::vector<unsigned long> px = Grab(dpy, x, y, w, h);
  XCloseDisplay(dpy);
  // The column with COUNT runs whose shortest run is longest: the middle of the pictures,
  // not the panel's border or a reflection below them.
  int bestColumn = -1, bestShortest = 0;
  std::vector<std::pair<int, int>> best;
  for (int i = 0; i < w; ++i) {
    auto runs = Runs(h, [&](int j) { return Differs(px[static_cast<std::size_t>(j) * w + i], background); });
    if (static_cast<int>(runs.size()) != count) continue;
    int shortest = h;
    for (const auto& [a, b] : runs) shortest = std::min(shortest, b - a);
    if (shortest > bestShortest) {
      bestShortest = shortest;
      bestColumn = i;
      best = runs;
    }
  }
  if (bestColumn < 0) Fail("no column shows " + std::to_string(count) + " pictures");
  // The pictures' horizontal middle: the median over their rows a quarter down (a
  // picture's middle row may match the background), they stand in one column.
  std::vector<int> middles;
  for (const auto& [a, b] : best) {
    const int row = a + (b - a) / 4;
    const auto runs = Runs(w, [&](int i) { return Differs(px[static_cast<std::size_t>(row) * w + i], background); });
    for (const auto& [l, r] : runs)
      if (l <= bestColumn && bestColumn < r) middles.push_back((l + r) / 2);
  }
  std::sort(middles.begin(), middles.end());
  const int cx = middles.empty() ? bestColumn : middles[middles.size() / 2];
  for (const auto& [a, b] : best) std::printf("%d %d\n", x + cx, y + (a + b) / 2);
  return 0;
}

int Glide(int x, int y0, int y1, double seconds, double stepMs, int stepPx) {
  Display* dpy = OpenDisplay();
  const Window root = DefaultRootWindow(dpy);
  const double start = MonotonicMs();
  int y = y0, direction = y1 >= y0 ? 1 : -1;
  const int low = std::min(y0, y1), high = std::max(y0, y1);
  for (long step = 0;; ++step) {
    // Each step at its own time from the start, so that late steps do not add up.
    const double due = start + static_cast<double>(step) * stepMs;
    const double now = MonotonicMs();
    if (now - start >= seconds * 1e3) break;
    if (due > now) SleepMs(due - now);
    XWarpPointer(dpy, None, root, 0, 0, 0, 0, x, y);
    XFlush(dpy);
    y += direction * stepPx;
    if (y > high || y < low) {
      direction = -direction;
      y = std::clamp(y, low, high);
    }
  }
  XCloseDisplay(dpy);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "cpu" && argc == 3) {
    std::printf("%.3f\n", static_cast<double>(CpuNsOrFail(std::atoi(argv[2]))) / 1e6);
    return 0;
  }
  if (command == "pixel" && argc == 4) {
    Display* dpy = OpenDisplay();
    std::printf("%06lX\n", PixelAt(dpy, std::atoi(argv[2]), std::atoi(argv[3])));
    XCloseDisplay(dpy);
    return 0;
  }
  if (command == "compositor" && argc == 3) return WaitForCompositor(std::atof(argv[2]));
  if ((command == "settle" || command == "active-then-settle") && argc == 5)
    return Settle(std::atoi(argv[2]), std::atof(argv[3]), std::atof(argv[4]), command == "active-then-settle");
  if (command == "first-frame" && argc >= 7)
    return FirstFrame(std::atoi(argv[2]), std::atoi(argv[3]), std::strtoul(argv[4], nullptr, 16), std::atof(argv[5]),
                      argv + 6);
  if (command == "icons" && argc == 7)
    return Icons(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
  if (command == "glide" && argc == 8)
    return Glide(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atof(argv[5]), std::atof(argv[6]),
                 std::atoi(argv[7]));
  std::fprintf(stderr,
               "usage: probe cpu PID | pixel X Y | compositor TIMEOUT_MS | settle PID QUIET_MS MAX_MS | active-then-settle PID QUIET_MS MAX_MS"
               " | first-frame X Y RRGGBB TIMEOUT_MS PROGRAM [ARG...] | icons X Y W H COUNT"
               " | glide X Y0 Y1 SECONDS STEP_MS STEP_PX\n");
  return 2;
}
