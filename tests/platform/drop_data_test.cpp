// The items a drag's address list stands for: files of this machine as paths, other
// addresses as they are, relative references left out.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QSysInfo>
#include <QUrl>

#include <optional>
#include <string>

#include "platform/desktop/qt_drop_data.h"

namespace {

TEST(DropDataTest, AddressesBecomeLocalPathsOnlyForThisMachine) {
  const std::string self = QSysInfo::machineHostName().toStdString();
  const struct {
    std::string address;
    std::optional<std::string> item;
  } cases[] = {
      {"file:///home/u/a%20b.txt", "/home/u/a b.txt"},
      {"file://localhost/home/u/x", "/home/u/x"},
      {"file://LocalHost/home/u/x", "/home/u/x"},
      {"file://otherhost/x", "file://otherhost/x"},  // no file here, and not "/otherhost/x"
      {"file://otherhost/home/u/x", "file://otherhost/home/u/x"},
      {"file:////server/share/x", "file:////server/share/x"},  // a share, not "//server/share/x"
      {"https://example.org/a?b=c", "https://example.org/a?b=c"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {"notes.txt", std::nullopt},  // relative references name nothing
      {"../up/notes.txt", std::nullopt},
      {"//host/share", std::nullopt},
      {"c:/notes.txt", std::nullopt},  // one letter is no scheme to the shell
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(platform::DropItemOfUrl(QUrl(QString::fromStdString(c.address))), c.item);
  }
  if (!self.empty() && self != "localhost") {
    SCOPED_TRACE(self);
    EXPECT_EQ(platform::DropItemOfUrl(QUrl(QString::fromStdString("file://" + self + "/home/u/x"))),
              std::optional<std::string>("/home/u/x"));
  }
}

TEST(DropDataTest, AListKeepsItsOrderAndLeavesOutRelativeReferences) {
  QMimeData mime;
  mime.setData("text/uri-list", "file:///a\r\nrelative/b\r\n# a comment\r\nhttps://example.org/\r\nfile://far/c\r\n");
  const platform::DropData data = platform::ToDropData(&mime, true);
  EXPECT_TRUE(data.Control);
  EXPECT_EQ(data.Items, (std::vector<std::string>{"/a", "https://example.org/", "file://far/c"}));
  QMimeData text;
  text.setText("/etc/passwd");
  EXPECT_TRUE(platform::ToDropData(&text, false).Items.empty());
  EXPECT_TRUE(platform::ToDropData(nullptr, false).Items.empty());
}

}  // namespace
