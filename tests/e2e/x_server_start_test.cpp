// Every X server that the scripts, tests and benchmarks start is started with -noreset. Without
// it, Xvfb regenerates when its last client disconnects, and a client that connects during
// that moment is refused: tests that take turns on one display then fail now and then.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(XServerStart, EveryXvfbStartedByTheTreeHasNoReset) {
  // A start: a shell line that runs Xvfb, or Xvfb as the program of an exec or argv list.
  static const std::regex kStart(
      R"((^|\n)[ \t]*(exec[ \t]+)?Xvfb[ \t]|execl?p?\("Xvfb"|Start\(\{"Xvfb")");
  int starts = 0;
  for (const char* folder : {"scripts", "tests", "bench", ".ci"}) {
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(ADINTRO_SOURCE_DIR) / folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".sh" && extension != ".cpp" && extension != ".h" && extension != ".mjs") {
        continue;
      }
      if (entry.path().filename() == "x_server_start_test.cpp") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string source = text.str();
      for (std::sregex_iterator m(source.begin(), source.end(), kStart), end; m != end; ++m) {
        ++starts;
        // The start's own arguments: up to the end of the statement.
        const size_t from = size_t(m->position());
        const size_t to = source.find_first_of(";&", from);
        const std::string start = source.substr(from, to == std::string::npos ? to : to - from);
        EXPECT_NE(start.find("-noreset"), std::string::npos)
            << fs::relative(entry.path(), ADINTRO_SOURCE_DIR).string() << ": " << start;
      }
    }
  }
  // The scan must see the starts it guards, or it proves nothing.
  EXPECT_GE(starts, 4);
}

}  // namespace
