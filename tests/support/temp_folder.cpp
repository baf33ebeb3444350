/*
 * Makes a uniquely named folder, reads and writes files inside it for a test, and deletes it in
 * the destructor. The file helpers put path_ straight before a name, so they rely on its closing
 * slash.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

TempFolder::TempFolder() {
  std::string pattern = "/tmp/dock-test-XXXXXX";
  // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern + "/";
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Read-only marks set by a test must not keep the folder alive.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  // The walk above visits what is inside the folder, not the folder itself.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempFolder::Write(const std::string& name, const std::string& content) const {
  std::ofstream out(file(name), std::ios::binary);
  out << content;
}

std::string TempFolder::Read(const std::string& name) const {
  // A file that can't be opened reads as an empty string; Exists tells a missing file from an
  // empty one.
  std::ifstream in(file(name), std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

bool TempFolder::Exists(const std::string& name) const {
  struct stat st{};
  return ::stat(file(name).c_str(), &st) == 0;
}

}  // namespace testing_support
