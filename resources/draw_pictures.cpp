// dock_draw_pictures FORM: redraws the built-in pictures and puts them into the
// "object Bitmaps32List1: TBitmaps32List ... end" block of the stored form FORM, written as
// the form writer writes the list. Every other line of the file stays as it was.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/bitmaps32_list.h"
#include "platform/components/component.h"
#include "platform/components/form_resource.h"
#include "resources/builtin_pictures.h"

namespace {

const std::string kName = "Bitmaps32List1";
const std::string kHeader = "object " + kName + ": TBitmaps32List";

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string IndentOf(const std::string& line) { return line.substr(0, line.find_first_not_of(' ')); }

// The [first, last] lines of the list's block, or false when there is not exactly one.
bool FindBlock(const std::vector<std::string>& lines, std::size_t& first, std::size_t& last) {
  int found = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string indent = IndentOf(lines[i]);
    if (lines[i].compare(indent.size(), std::string::npos, kHeader) != 0) continue;
    std::size_t j = i + 1;
    while (j < lines.size() && lines[j] != indent + "end") ++j;
    if (j == lines.size()) return false;
    first = i;
    last = j;
    ++found;
  }
  return found == 1;
}

// The freshly drawn list as the form writer prints it, at the indent of `indent`.
std::vector<std::string> DrawnBlock(const std::string& indent) {
  auto root = platform::MakeComponent<platform::TComponent>(nullptr);
  root->SetName("Form1");
  auto* list = platform::NewComponent<imaging::TBitmaps32List>(*root);
  list->SetName(kName);
  builtin_pictures::DrawBuiltinPictures(*list);
  const std::vector<std::string> written = SplitLines(platform::WriteComponentText(*root));
  std::size_t first = 0, last = 0;
  if (!FindBlock(written, first, last)) return {};
  const std::size_t written_indent = IndentOf(written[first]).size();
  std::vector<std::string> block;
  for (std::size_t i = first; i <= last; ++i) block.push_back(indent + written[i].substr(written_indent));
  return block;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FORM\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Unable to read %s\n", path.c_str());
    return 1;
  }
  std::stringstream read;
  read << in.rdbuf();
  const std::string text = read.str();
  const std::vector<std::string> lines = SplitLines(text);

  std::size_t first = 0, last = 0;
  if (!FindBlock(lines, first, last)) {
    std::fprintf(stderr, "%s holds no single \"%s ... end\" block\n", path.c_str(), kHeader.c_str());
    return 1;
  }
  const std::vector<std::string> block = DrawnBlock(IndentOf(lines[first]));
  if (block.empty()) {
    std::fprintf(stderr, "The form writer gave no %s block\n", kName.c_str());
    return 1;
  }

  std::string out;
  for (std::size_t i = 0; i < first; ++i) out += lines[i] + '\n';
  for (const std::string& line : block) out += line + '\n';
  for (std::size_t i = last + 1; i < lines.size(); ++i) out += lines[i] + '\n';
  if (!text.empty() && text.back() != '\n') out.pop_back();

  // Written beside the form and renamed over it, so a failed write leaves the form whole.
  const std::string temporary = path + ".new";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << out;
    if (!file.flush()) {
      std::fprintf(stderr, "Unable to write to %s\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "Unable to write to %s\n", path.c_str());
    std::remove(temporary.c_str());
    return 1;
  }
  std::printf("Drew the built-in pictures into %s\n", path.c_str());
  return 0;
}
