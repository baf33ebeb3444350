// Reading a dialog's Filter text into the pairs the dialog lists, and which pair FilterIndex
// selects: the written forms, the malformed ones, and indexes outside the pairs.
#include "platform/components/file_filter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace platform {

// How a failure shows a pair: {'Icons (*.ico)': '*.ico'}.
void PrintTo(const FileFilter& f, std::ostream* out) {
  *out << "{'" << f.Description << "':";
  // The patterns are printed one by one in quotes, so a stray blank or a wrongly split pattern can
  // be seen in a failure.
  for (const std::string& p : f.Patterns) *out << " '" << p << "'";
  *out << "}";
}

namespace {

// Descriptions and pattern lists alternate between the bars, sixteen parts for eight pairs. The
// semicolons inside a description are plain text; they separate patterns only in the second part
// of a pair.
const char kPictureFilter[] =
    "All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf;*.png)|*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf;*.png|"
    "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
    "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|Portable network graphics (*.png)|*.png";

// Parts are taken two at a time, and blanks and empty patterns are dropped from the second.
// "Everything|" has a second part, though an empty one, and so lists "*"; the final "Bitmaps" in
// "Icons|*.ico|Bitmaps" has no second part and is left out.
TEST(FileFilter, TextReadsIntoThePairsTheDialogLists) {
  const struct {
    const char* name;
    std::string text;
    std::vector<FileFilter> expected;
  } cases[] = {
      {"the picture dialog's filter",
       kPictureFilter,
       {{"All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf;*.png)",
         {"*.jpg", "*.jpeg", "*.bmp", "*.ico", "*.emf", "*.wmf", "*.png"}},
        {"JPEG Image File (*.jpg)", {"*.jpg"}},
        {"JPEG Image File (*.jpeg)", {"*.jpeg"}},
        {"Bitmaps (*.bmp)", {"*.bmp"}},
        {"Icons (*.ico)", {"*.ico"}},
        {"Enhanced Metafiles (*.emf)", {"*.emf"}},
        {"Metafiles (*.wmf)", {"*.wmf"}},
        {"Portable network graphics (*.png)", {"*.png"}}}},
      {"one pair", "Bitmaps|*.bmp", {{"Bitmaps", {"*.bmp"}}}},
      {"blanks and empty patterns", "Pictures| *.png ;;*.bmp ;", {{"Pictures", {"*.png", "*.bmp"}}}},
      {"empty text", "", {}},
      {"trailing bar", "Icons|*.ico|", {{"Icons", {"*.ico"}}}},
      {"description without patterns at the end", "Icons|*.ico|Bitmaps", {{"Icons", {"*.ico"}}}},
      {"patterns alone", "*.png;*.bmp", {}},
      {"empty patterns list every file", "Everything|", {{"Everything", {"*"}}}},
      {"blank patterns list every file", "Everything| ; |Icons|*.ico", {{"Everything", {"*"}}, {"Icons", {"*.ico"}}}},
      {"empty description shows the patterns", "|*.png; *.bmp", {{"*.png;*.bmp", {"*.png", "*.bmp"}}}},
      {"empty pair in the middle", "A|*.a|||B|*.b", {{"A", {"*.a"}}, {"B", {"*.b"}}}},
      {"bars only", "|||", {}},
      {"a lone bar", "|", {}},
  };
  // A pair with both parts empty is skipped without shifting the rest: "A|*.a|||B|*.b" splits into
  // A, *.a, two empty parts, B and *.b, so B still meets its own pattern.
  for (const auto& c : cases) {
    EXPECT_EQ(ReadFileFilter(c.text), c.expected) << c.name << ": '" << c.text << "'";
  }
}

// FilterIndex starts at one and the result at zero, so 3 of 8 gives 2, while 0, -1 and 9 of 8 all
// give 0. No pairs at all also gives 0, which is then not a valid position in the list.
TEST(FileFilter, FilterIndexCountsFromOneAndFallsBackToTheFirstPair) {
  const struct {
    int filterIndex;
    std::size_t count;
    std::size_t expected;
  } cases[] = {
      {1, 8, 0}, {3, 8, 2}, {8, 8, 7}, {9, 8, 0}, {0, 8, 0}, {-1, 8, 0}, {1, 0, 0}, {2, 1, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SelectedFilterIndex(c.filterIndex, c.count), c.expected)
        << "FilterIndex " << c.filterIndex << " of " << c.count << " pairs";
}

}  // namespace
}  // namespace platform
