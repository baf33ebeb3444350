/*
 * Checks the conversions between numbers and text, the folder functions and the date text against
 * tables of exact results. The float functions read the decimal separator from the global
 * FormatSettings(), so their tests set it first through a scope guard that puts the old value
 * back. The parsing tests pass a default that marks refused input. The folder test also changes
 * global state and has to undo it before it ends.
 */
#include "platform/runtime/sysutils.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Sets the global separator for one scope. The old value is saved before the constructor body
// overwrites it, and the destructor restores it even when an assertion leaves the test early.
class DecimalSeparator {
 public:
  explicit DecimalSeparator(char c) : saved_(FormatSettings().DecimalSeparator) { FormatSettings().DecimalSeparator = c; }
  ~DecimalSeparator() { FormatSettings().DecimalSeparator = saved_; }

 private:
  char saved_;
};

// Fifteen significant digits expose the float's rounding: 0.7f widened to double prints as
// 0.699999988079071. Exponent form starts below 0.0001 and at 1E15, where the integer part would
// need sixteen digits.
TEST(FloatToStr, GeneralFormatWithFifteenDigits) {
  DecimalSeparator dot('.');
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {static_cast<double>(0.7f), "0.699999988079071"},
      {static_cast<double>(0.8f), "0.800000011920929"},
      {static_cast<double>(1.2f), "1.20000004768372"},
      {0.75, "0.75"},
      {1.0, "1"},
      {0.0, "0"},
      {-2.5, "-2.5"},
      {1e-5, "1E-5"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {1e15, "1E15"},
      {123456789012345.0, "123456789012345"},
      {1.5e20, "1.5E20"},
      {-3e-7, "-3E-7"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
}

TEST(FloatToStr, UsesTheLocaleSeparatorAndReadsBackExactly) {
  DecimalSeparator comma(',');
  EXPECT_EQ(FloatToStr(static_cast<double>(0.7f)), "0,699999988079071");
  for (float f : {0.7f, 0.8f, 1.2f, 0.011f, 3.14159f, 1e-6f, 12345.678f}) {
    // Fifteen digits are more than the nine that identify a float, so narrowing the parsed double
    // gives back the same value.
    const double back = StrToFloatDef(FloatToStr(static_cast<double>(f)), -1);
    EXPECT_EQ(static_cast<float>(back), f) << f;
  }
}

TEST(FloatToStrFixed, TwoDecimalsAtMostFourSignificantDigits) {
  DecimalSeparator dot('.');
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.7, "0.70"},         {1, "1.00"},           {static_cast<double>(0.755f), "0.75"},  // just below 0.755
      {0.125, "0.13"},       {-0.125, "-0.13"},     {123.456, "123.50"},  {9999.4, "9999.00"},
      {9999.9, "1.000E+04"}, {12345, "1.235E+04"},  {-1e30, "-1.000E+30"}, {0, "0.00"},
      {-0.001, "0.00"},      {0.005, "0.01"},       {0.994, "0.99"},        {0.996, "1.00"},
      {99.996, "100.00"},    {1e-30, "0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStrFixed(c.value, 4, 2), c.text) << c.value;
  // Guards are destroyed in reverse order: this one restores the dot, then the first restores the
  // original separator.
  DecimalSeparator comma(',');
  EXPECT_EQ(FloatToStrFixed(0.7, 4, 2), "0,70");
  EXPECT_EQ(FloatToStrFixed(12345, 4, 2), "1,235E+04");
}

TEST(StrToFloatDef, AcceptsOnlyWholeNumbersInTheLocaleFormat) {
  DecimalSeparator dot('.');
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {"1.5", 1.5},   {"  2.25 ", 2.25}, {"-0.5", -0.5}, {"+3", 3},      {"1e3", 1000},  {"1.5E-2", 0.015},
      {".5", 0.5},    {"5.", 5},         {"", -1},     {"abc", -1},    {"1,5", -1},    {"1.5x", -1},
      {"e5", -1},     {"1e", -1},        {"--1", -1},  {"1e999", -1},  {"0x10", -1},   {".", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToFloatDef(c.text, -1), c.expected) << '"' << c.text << '"';
  DecimalSeparator comma(',');
  EXPECT_EQ(StrToFloatDef("1,5", -1), 1.5);
  EXPECT_EQ(StrToFloatDef("1.5", -1), -1);
}

// Decimal input must fit a signed 32-bit integer, but hexadecimal may use all 32 bits: 0xFFFFFFFF
// gives -1, while 2147483648 gives the default.
TEST(StrToIntDef, DecimalOrHexadecimal) {
  const struct {
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {"20", 20},          {"0x1E", 30},         {"0X1e", 30},           {"-7", -7},
      {" 12 ", 12},        {"abc", 99},          {"", 99},               {"0x", 99},
      {"12abc", 99},       {"1.5", 99},          {"2147483647", 2147483647}, {"2147483648", 99},
      {"-2147483648", INT32_MIN}, {"0xFFFFFFFF", -1}, {"0x100000000", 99}, {"0xG", 99},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToIntDef(c.text, 99), c.expected) << '"' << c.text << '"';
}

TEST(Paths, ExeFolderEndsWithSeparator) {
  const std::string folder = ExeFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(ExtractFilePath("/a/b/c.ini"), "/a/b/");
  EXPECT_EQ(ExtractFilePath("c.ini"), "");
  // The override lasts for the whole process, so later tests would see this folder if it were not
  // undone below.
  OverrideExeFolder("/tmp/stage/");
  EXPECT_EQ(ExeFolder(), "/tmp/stage/");
  OverrideExeFolder("");
  EXPECT_EQ(ExeFolder(), folder);
}

TEST(DateTimeToStr, LeavesOutTheTimeAtMidnight) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 11;
  local.tm_mday = 15;
  // Lets mktime work out daylight saving. A wrong fixed value could move the result an hour away
  // from midnight.
  local.tm_isdst = -1;
  const auto midnight = std::chrono::system_clock::from_time_t(std::mktime(&local));
  const std::string date = DateTimeToStr(midnight);
  EXPECT_EQ(date.find(' '), std::string::npos) << date;
  const std::string later = DateTimeToStr(midnight + std::chrono::hours(13) + std::chrono::seconds(5));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(later.rfind(date + " ", 0), 0u) << later;
  EXPECT_GT(later.size(), date.size() + 1);
}

}  // namespace
}  // namespace platform
