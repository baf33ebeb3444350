// The in-memory error log: repeat suppression, line format, OnAdd and its failure.
#include <gtest/gtest.h>

#include <stdexcept>

#include "imaging/custom_log.h"
#include "platform/runtime/sysutils.h"

namespace {

using imaging::TCustomLogClass;

// The line must be one of the date-time texts seen around the call, a tab, the message.
void ExpectLine(const std::string& line, const std::string& msg, platform::TDateTime before, platform::TDateTime after) {
  // The displayed time can change between the two readings, so either text is right for a line
  // written in between. The failure message shows only the earlier one.
  const std::string a = platform::DateTimeToStr(before) + "\t" + msg;
  const std::string b = platform::DateTimeToStr(after) + "\t" + msg;
  EXPECT_TRUE(line == a || line == b) << "line: [" << line << "] expected [" << a << "]";
}

TEST(CustomLogTest, RepeatedMessageIsLoggedOnceUntilAnotherComes) {
  TCustomLogClass log;
  EXPECT_EQ(log.LastMessage(), "");
  const auto before = platform::Now();
  // The second A equals the message just before it and is dropped. The last A is logged again
  // because B came in between, which makes three lines: only the latest message counts, not the
  // earlier lines.
  for (const char* m : {"A", "A", "B", "A"}) log.AddMessage(m);
  const auto after = platform::Now();
  ASSERT_EQ(log.Lines().size(), 3u);
  ExpectLine(log.Lines()[0], "A", before, after);
  ExpectLine(log.Lines()[1], "B", before, after);
  ExpectLine(log.Lines()[2], "A", before, after);
  EXPECT_EQ(log.LastMessage(), "A");
  log.AddMessage("a");  // case matters
  EXPECT_EQ(log.Lines().size(), 4u);
}

TEST(CustomLogTest, MessageIsKeptUnchangedWithItsTrailingBlankAfterOneTab) {
  TCustomLogClass log;
  const std::string msg = "StretchBitmap32_  two  blanks\tand a tab ";
  const auto before = platform::Now();
  log.AddMessage(msg);
  const auto after = platform::Now();
  ASSERT_EQ(log.Lines().size(), 1u);
  ExpectLine(log.Lines()[0], msg, before, after);
  // The first tab is the separator, and the message's own tab comes later. Cutting after the first
  // one must therefore give back the whole message with its double blanks and its trailing blank.
  const auto tab = log.Lines()[0].find('\t');
  ASSERT_NE(tab, std::string::npos);
  EXPECT_EQ(log.Lines()[0].substr(tab + 1), msg);
}

TEST(CustomLogTest, OnAddRunsAfterEachLineWithTheLogAsSender) {
  TCustomLogClass log;
  std::vector<std::size_t> sizes;
  log.OnAdd = [&](TCustomLogClass* sender) {
    EXPECT_EQ(sender, &log);
    sizes.push_back(sender->Lines().size());
  };
  log.AddMessage("one");
  log.AddMessage("one");
  log.AddMessage("two");
  // The repeated message calls no handler, so there are two entries for three calls. The first
  // entry is 1, not 0, because the line is already stored when the handler runs.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2}));
}

TEST(CustomLogTest, FailingOnAddEmptiesTheLinesAndIsSwallowed) {
  TCustomLogClass log;
  log.AddMessage("first");
  log.OnAdd = [](TCustomLogClass*) { throw std::runtime_error("host failed"); };
  EXPECT_NO_THROW(log.AddMessage("second"));
  // Both lines are gone, the one from before the failure as well, while the last message is still
  // remembered.
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(log.LastMessage(), "second");
  // Without removing the throwing handler the next message would empty the log again.
  log.OnAdd = nullptr;
  log.AddMessage("third");
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(CustomLogTest, LoggedWritesPrefixAndMessageAndAnswersFalse) {
  auto& log = imaging::CustomLog();
  // The lambda only throws, so its return type must be written out; it would otherwise be deduced
  // as void. The prefix brings its own trailing blank, as the message is joined directly to it.
  const bool ok = imaging::Logged("TEffectList.AddEffect ", []() -> bool { throw std::runtime_error("boom"); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(log.LastMessage(), "TEffectList.AddEffect boom");
  EXPECT_TRUE(imaging::Logged("x ", [] { return true; }));
  EXPECT_EQ(&imaging::CustomLog(), &log) << "one log per process";
}

}  // namespace
