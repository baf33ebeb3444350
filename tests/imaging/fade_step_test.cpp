#include "imaging/fade_step.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

using namespace imaging;

namespace {

struct Curve {
  const char* name;
  TFadeStep fade;
};
const Curve kCurves[] = {{"FadeLine", FadeLine},
                         {"FadeSinCos", FadeSinCos},
                         {"FadeLineCoherent", FadeLineCoherent},
                         {"FadeSinCoherent", FadeSinCoherent},
                         {"FadeCosCoherent", FadeCosCoherent}};

// A whole run from phase 0 as "old/new old/new ...", as long as the curve says more follow.
// Gives up after 2000 steps so that a curve that never ends fails instead of hanging.
std::string FadeRun(TFadeStep fade, std::uint8_t A, std::int32_t step, int* count = nullptr) {
  std::ostringstream out;
  std::int32_t phase = 0;
  int n = 0;
  bool more = true;
  while (more && n < 2000) {
    std::uint8_t o = 0xEE, nw = 0xEE;
    more = fade(phase, step, A, o, nw);
    out << (n++ ? " " : "") << int{o} << '/' << int{nw};
  }
  if (count) *count = n;
  return out.str();
}

}  // namespace

// Written out from an independent model of the curve table (round half to even in double).
TEST(FadeStep, AlphaSequencesAtFullAlphaAndStepTen) {
  const std::pair<TFadeStep, const char*> cases[] = {
      {FadeLine,
       "255/0 245/10 235/20 225/30 215/40 205/50 195/60 185/70 175/80 165/90 155/100 145/110 135/120 125/130 "
       "115/140 105/150 95/160 85/170 75/180 65/190 55/200 45/210 35/220 25/230 15/240 5/250 0/255"},
      // 128 at 30 degrees and 127 at 60: 255 * sin 30 lies a hair below 127.5 in binary
      // floating point, 255 * cos 60 a hair above, so neither is a tie.
      {FadeSinCos, "255/0 211/4 168/15 128/34 91/60 60/91 34/127 15/168 4/211 0/255"},
      {FadeLineCoherent,
       "255/0 255/10 255/20 255/30 255/40 255/50 255/60 255/70 255/80 255/90 255/100 255/110 255/120 255/130 "
       "255/140 255/150 255/160 255/170 255/180 255/190 255/200 255/210 255/220 255/230 255/240 255/250 "
       "250/255 240/255 230/255 220/255 210/255 200/255 190/255 180/255 170/255 160/255 150/255 140/255 "
       "130/255 120/255 110/255 100/255 90/255 80/255 70/255 60/255 50/255 40/255 30/255 20/255 10/255 0/255"},
      {FadeSinCoherent,
       "255/0 255/44 255/87 255/127 255/164 255/195 255/221 255/240 255/251 255/255 "
       "251/255 240/255 221/255 195/255 164/255 128/255 87/255 44/255 0/255"},
      {FadeCosCoherent,
       "255/0 255/4 255/15 255/34 255/60 255/91 255/127 255/168 255/211 255/255 "
       "211/255 168/255 128/255 91/255 60/255 34/255 15/255 4/255 0/255"},
  };
  for (const auto& [fade, expected] : cases) EXPECT_EQ(FadeRun(fade, 255, 10), expected);
}

TEST(FadeStep, AlphaSequencesAtAnotherMaximum) {
  const std::pair<TFadeStep, const char*> cases[] = {
      {FadeLine, "100/0 70/30 40/60 10/90 0/100"},
      {FadeSinCos, "100/0 50/13 13/50 0/100"},
      {FadeLineCoherent, "100/0 100/30 100/60 100/90 80/100 50/100 20/100 0/100"},
      {FadeSinCoherent, "100/0 100/50 100/87 100/100 87/100 50/100 0/100"},
      {FadeCosCoherent, "100/0 100/13 100/50 100/100 50/100 13/100 0/100"},
  };
  for (const auto& [fade, expected] : cases) EXPECT_EQ(FadeRun(fade, 100, 30), expected);
}

TEST(FadeStep, StepCounts) {
  struct Row {
    std::int32_t step;
    int line, sinCos, lineCoherent, sinCoherent, cosCoherent;
  };
  const Row rows[] = {
      {1, 256, 91, 511, 181, 181},
      {10, 27, 10, 52, 19, 19},
      {255, 2, 2, 3, 2, 2},
      // A step below 1 advances by 1.
      {0, 256, 91, 511, 181, 181},
      {-7, 256, 91, 511, 181, 181},
      // Larger than any end: the first step and the one at the end.
      {INT_MAX, 2, 2, 2, 2, 2},
  };
  for (const Row& r : rows) {
    const int expected[] = {r.line, r.sinCos, r.lineCoherent, r.sinCoherent, r.cosCoherent};
    for (int c = 0; c < 5; ++c) {
      int count = 0;
      FadeRun(kCurves[c].fade, 255, r.step, &count);
      EXPECT_EQ(count, expected[c]) << kCurves[c].name << " step " << r.step;
    }
  }
}

// Maximum alpha 0: the linear curves end at phase 0 (one step); the angular ones still run
// their course, every alpha 0.
TEST(FadeStep, MaximumAlphaZero) {
  EXPECT_EQ(FadeRun(FadeLine, 0, 10), "0/0");
  EXPECT_EQ(FadeRun(FadeLineCoherent, 0, 10), "0/0");
  EXPECT_EQ(FadeRun(FadeSinCos, 0, 45), "0/0 0/0 0/0");
  EXPECT_EQ(FadeRun(FadeSinCoherent, 0, 90), "0/0 0/0 0/0");
  EXPECT_EQ(FadeRun(FadeCosCoherent, 0, 90), "0/0 0/0 0/0");
}

// Over every maximum and a spread of steps: alphas within 0 .. A, the phase moves by the
// step and stops at the end, the first step shows only the old picture and the last only
// the new one, and (coherent curves) one of the two is always at full alpha.
TEST(FadeStep, EveryMaximumKeepsTheCurveRules) {
  const std::int32_t ends[] = {-1, 90, -2, 180, 180};  // -1: A, -2: 2 * A
  for (int c = 0; c < 5; ++c)
    for (int A = 0; A <= 255; ++A)
      for (std::int32_t step : {1, 3, 10, 37, 90, 200}) {
        const std::int32_t end = ends[c] == -1 ? A : ends[c] == -2 ? 2 * A : ends[c];
        std::int32_t phase = 0;
        std::uint8_t o = 0, n = 0;
        bool more = true;
        bool first = true;
        while (more) {
          const std::int32_t before = phase;
          more = kCurves[c].fade(phase, step, static_cast<std::uint8_t>(A), o, n);
          const auto where = [&] {
            return std::string(kCurves[c].name) + " A " + std::to_string(A) + " step " + std::to_string(step) +
                   " phase " + std::to_string(before);
          };
          ASSERT_LE(o, A) << where();
          ASSERT_LE(n, A) << where();
          ASSERT_EQ(more, before < end) << where();
          ASSERT_EQ(phase, std::min(end, before + step)) << where();
          if (first) {
            ASSERT_EQ(o, A) << where();
            ASSERT_EQ(n, 0) << where();
          }
          if (c >= 2) {
            ASSERT_TRUE(o == A || n == A) << where();
          }
          first = false;
        }
        EXPECT_EQ(o, 0) << kCurves[c].name << " A " << A << " step " << step;
        EXPECT_EQ(n, A) << kCurves[c].name << " A " << A << " step " << step;
      }
}

// A phase set from outside the curve's range still gives alphas within 0 .. A, and the end
// clamps it back; adding a huge step to a huge phase does not overflow.
TEST(FadeStep, PhaseOutsideTheRange) {
  struct Row {
    const char* name;
    TFadeStep fade;
    std::int32_t phase, step;
    int old, neu;
    bool more;
    std::int32_t after;
  };
  const Row rows[] = {
      {"line below", FadeLine, -5, 10, 255, 0, true, 5},
      {"line beyond", FadeLine, 300, 10, 0, 255, false, 255},
      {"coherent line beyond", FadeLineCoherent, 600, 1, 0, 255, false, 510},
      {"sin cos beyond a quarter", FadeSinCos, 200, 1, 255, 255, false, 90},
      {"huge phase and step", FadeLineCoherent, INT_MAX, INT_MAX, 0, 255, false, 510},
  };
  for (const Row& r : rows) {
    std::int32_t phase = r.phase;
    std::uint8_t o = 0xEE, n = 0xEE;
    EXPECT_EQ(r.fade(phase, r.step, 255, o, n), r.more) << r.name;
    EXPECT_EQ(int{o}, r.old) << r.name;
    EXPECT_EQ(int{n}, r.neu) << r.name;
    EXPECT_EQ(phase, r.after) << r.name;
  }
}
