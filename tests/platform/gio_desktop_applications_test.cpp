/*
 * Asks the GIO-backed application list questions on a desktop built from files in a temporary
 * folder and compares the answers as plain text. SetUp writes the entries, the type index and the
 * user's choices; a test may change them before it asks. Ask then forks a child that points its
 * environment at that folder, creates the object and sends the answer back through a pipe. Listed
 * runs inside the child, so only text has to cross between the processes.
 */
#include "platform/desktop/gio_desktop_applications.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace platform {
namespace {

// A desktop of the test's own: entries, the index of the types they open (as the system's
// trigger writes it), the user's choices and two programs.
class GioApplicationsTest : public ::testing::Test {
 protected:
  // Six entries claim https, five of them each with another reason to be hidden; under GNOME
  // web.desktop alone stays visible. settings-other.desktop carries one of the two settings
  // categories, so it must not match a question for both.
  void SetUp() override {
    Entry("web.desktop", "Name=Web\nName[de]=Netz\nMimeType=x-scheme-handler/https;\n");
    Entry("web-nodisplay.desktop", "Name=Web NoDisplay\nNoDisplay=true\nMimeType=x-scheme-handler/https;\n");
    Entry("web-hidden.desktop", "Name=Web Hidden\nHidden=true\nMimeType=x-scheme-handler/https;\n");
    Entry("web-tryexec.desktop", "Name=Web TryExec\nTryExec=/nonexistent/web\nMimeType=x-scheme-handler/https;\n");
    Entry("web-kde.desktop", "Name=Web KDE\nOnlyShowIn=KDE;\nMimeType=x-scheme-handler/https;\n");
    Entry("web-notgnome.desktop", "Name=Web NotGNOME\nNotShowIn=GNOME;\nMimeType=x-scheme-handler/https;\n");
    Entry("files.desktop", "Name=Files\nMimeType=inode/directory;\n");
    Entry("edit.desktop", "Name=Edit\nMimeType=text/plain;audio/mpeg;\n");
    Entry("edit2.desktop", "Name=Edit Two\nMimeType=text/plain;\n");
    Entry("term.desktop", "Name=Term\nName[de]=Terminal\nCategories=System;TerminalEmulator;\n");
    Entry("term2.desktop", "Name=Term Two\nCategories=TerminalEmulator;\nExec=" + dir_.path() + "bin/term-two\n");
    Entry("term3.desktop", "Name=Term Three\nNoDisplay=true\nCategories=TerminalEmulator;\n");
    Entry("settings.desktop", "Name=Settings\nCategories=GTK;Settings;DesktopSettings;\n");
    Entry("settings-other.desktop", "Name=Other Settings\nCategories=Settings;\n");
    // text/plain names edit2.desktop first here while the choices below name edit.desktop, so an
    // answer that starts with Edit shows that the default was moved ahead of the index order.
    Write("share/applications/mimeinfo.cache",
          "[MIME Cache]\n"
          "x-scheme-handler/https=web.desktop;web-nodisplay.desktop;web-hidden.desktop;web-tryexec.desktop;"
          "web-kde.desktop;web-notgnome.desktop;\n"
          "inode/directory=files.desktop;\n"
          "text/plain=edit2.desktop;edit.desktop;\n"
          "audio/mpeg=edit.desktop;\n");
    Write("config/mimeapps.list",
          "[Default Applications]\n"
          "x-scheme-handler/https=web-hidden.desktop;web-nodisplay.desktop;\n"
          "text/plain=edit.desktop\n");
    Write("bin/term-two", "#!/bin/sh\n");
    std::filesystem::permissions(dir_.path() + "bin/term-two", std::filesystem::perms::owner_all);
    // The link leads to the program in term2.desktop's Exec line, which is how Term Two gets ahead
    // of Term although its entry name sorts after it.
    std::filesystem::create_symlink(dir_.path() + "bin/term-two", dir_.path() + "bin/x-terminal-emulator");
  }

  // Replaces a file that exists. The folders are made first because a stream does not create them,
  // and the temporary stream is closed at the end of its statement, so a child forked later reads
  // the whole text.
  void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(dir_.path() + name).parent_path());
    std::ofstream(dir_.path() + name, std::ios::binary) << text;
  }
  void Entry(const std::string& name, const std::string& keys) {
    const std::string exec = keys.find("Exec=") == std::string::npos ? "Exec=true\n" : "";
    Write("share/applications/" + name, "[Desktop Entry]\nType=Application\n" + exec + keys);
  }

  // GIO reads its folders once per process: each question is asked in a child of its own,
  // on this desktop with `env` added, and answers what it wrote.
  std::string Ask(const std::vector<std::pair<std::string, std::string>>& env,
                  const std::function<std::string(DesktopApplications&)>& question) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      // LANGUAGE, LC_ALL and LC_MESSAGES outrank LANG when messages are translated, so they are
      // emptied and LANG picks the language. A case's own values are set after these and win: KDE
      // replaces GNOME.
      const std::pair<std::string, std::string> base[] = {
          {"HOME", dir_.path() + "home"}, {"XDG_DATA_HOME", dir_.path() + "home/share"},
          {"XDG_DATA_DIRS", dir_.path() + "share"}, {"XDG_CONFIG_HOME", dir_.path() + "config"},
          {"XDG_CONFIG_DIRS", dir_.path() + "etc"}, {"XDG_CURRENT_DESKTOP", "GNOME"},
          {"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "C.UTF-8"}};
      for (const auto& [name, value] : base) ::setenv(name.c_str(), value.c_str(), 1);
      for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
      auto apps = CreateGioDesktopApplications(dir_.path() + "bin/x-terminal-emulator");
      const std::string answer = question(*apps);
      // A short write counts as failure. _exit skips destructors and exit handlers, so the child
      // does not remove the folder or report test results in the parent's place.
      const bool written = ::write(fds[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
      ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    std::string answer;
    char buffer[4096];
    // Read to the end before waiting: a child whose answer overfills the pipe blocks until someone
    // reads. The end comes only because the parent has closed its own writing end above.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The mark keeps a crashed child from passing for an empty answer, which the video/mp4 case
    // expects.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) answer += "[the child failed]";
    return answer;
  }

  // "Name (file); …" with the entries' folder left out.
  std::string Listed(const std::vector<InstalledApplication>& apps) {
    std::string text;
    for (const InstalledApplication& a : apps) {
      const std::string folder = dir_.path() + "share/applications/";
      // Searching from position 0 only makes this a prefix test; an entry from any other folder
      // keeps its full path and so fails the comparison.
      const std::string file = a.Path.rfind(folder, 0) == 0 ? a.Path.substr(folder.size()) : a.Path;
      text += a.Name + " (" + file + "); ";
    }
    return text;
  }

  testing_support::TempFolder dir_;
};

TEST_F(GioApplicationsTest, OnlyShownEntriesDefaultFirst) {
  using Env = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* name;
    Env env;
    std::function<std::vector<InstalledApplication>(DesktopApplications&)> ask;
    std::string expected;
  } cases[] = {
      {"the default before the other entries that open the type", {},
       [](DesktopApplications& a) { return a.ForType("text/plain"); }, "Edit (edit.desktop); Edit Two (edit2.desktop); "},
      {"no default: the entries that open the type", {},
       [](DesktopApplications& a) { return a.ForType("inode/directory"); }, "Files (files.desktop); "},
      {"defaults that name hidden entries, entries hidden in every way: none of them", {},
       [](DesktopApplications& a) { return a.ForType("x-scheme-handler/https"); }, "Web (web.desktop); "},
      {"another desktop: what it shows and hides", {{"XDG_CURRENT_DESKTOP", "KDE"}},
       [](DesktopApplications& a) { return a.ForType("x-scheme-handler/https"); },
       "Web (web.desktop); Web KDE (web-kde.desktop); Web NotGNOME (web-notgnome.desktop); "},
      {"no application opens it", {}, [](DesktopApplications& a) { return a.ForType("video/mp4"); }, ""},
      {"names in the user's language", {{"LANG", "de_DE.UTF-8"}},
       [](DesktopApplications& a) { return a.ForType("x-scheme-handler/https"); }, "Netz (web.desktop); "},
      {"the terminal the system's link leads to, then the category's by entry name", {},
       [](DesktopApplications& a) { return a.Terminals(); }, "Term Two (term2.desktop); Term (term.desktop); "},
      {"categories carried together", {},
       [](DesktopApplications& a) { return a.InCategories({"Settings", "DesktopSettings"}); },
       "Settings (settings.desktop); "},
  };
  for (const Case& c : cases) {
    const std::string answer = Ask(c.env, [&](DesktopApplications& apps) { return Listed(c.ask(apps)); });
    EXPECT_EQ(answer, c.expected) << c.name;
  }
}

TEST_F(GioApplicationsTest, TerminalOnlyByCategoryWhenTheLinkLeadsToNoEntry) {
  // Removes the link itself, not bin/term-two, so term2.desktop still has its program;
  // create_symlink would fail on a name in use.
  std::filesystem::remove(dir_.path() + "bin/x-terminal-emulator");
  std::filesystem::create_symlink("/nonexistent/terminal", dir_.path() + "bin/x-terminal-emulator");
  EXPECT_EQ(Ask({}, [&](DesktopApplications& apps) { return Listed(apps.Terminals()); }),
            "Term (term.desktop); Term Two (term2.desktop); ");
}

TEST_F(GioApplicationsTest, ABrokenChoicesFileIsToldAndLeftOut) {
  Write("config/mimeapps.list", "[Default Applications]\ntext/plain=edit.desktop\nthis is no key file [\n");
  // Both calls to TakeProblems are made in the same child because the problems belong to its
  // object; the second must find none, as taking them empties the list.
  const std::string answer = Ask({}, [&](DesktopApplications& apps) {
    std::string text = Listed(apps.ForType("inode/directory"));
    for (const std::string& problem : apps.TakeProblems()) text += "\n" + problem;
    text += "\nagain: " + std::to_string(apps.TakeProblems().size());
    return text;
  });
  const std::string file = dir_.path() + "config/mimeapps.list";
  EXPECT_EQ(answer.substr(0, answer.find('\n')), "Files (files.desktop); ");
  // The reason in the parentheses is not compared, only the text on both sides of it.
  EXPECT_NE(answer.find("\ncannot read " + file + " ("), std::string::npos) << answer;
  EXPECT_NE(answer.find("); its default applications are left out\nagain: 0"), std::string::npos) << answer;
}

}  // namespace
}  // namespace platform
