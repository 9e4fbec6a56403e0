// The house's rules on who may include what, checked on the source tree. Each failure names
// the file and the line of the include that breaks the rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
const fs::path kRoot = ADINTRO_SOURCE_DIR;

struct Include {
  std::string file;  // relative to the root
  int line;
  std::string name;  // what is included
  bool angled;       // <...> rather than "..."
  std::string Where() const { return file + ":" + std::to_string(line) + ": " + name; }
};

// Every #include of the sources under `floor` (a folder of the root).
std::vector<Include> IncludesUnder(const std::string& floor) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> includes;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot / floor)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".h" && extension != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
      std::smatch m;
      if (std::regex_search(text, m, kInclude)) {
        includes.push_back(
            {fs::relative(entry.path(), kRoot).string(), number, m[2].str(), m[1].str() == "<"});
      }
    }
  }
  std::sort(includes.begin(), includes.end(), [](const Include& a, const Include& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  return includes;
}

std::string FirstFolder(const std::string& path) {
  return path.substr(0, path.find('/'));
}

std::set<std::string> IntroFolders() {
  std::set<std::string> folders;
  for (const auto& entry : fs::directory_iterator(kRoot / "src")) {
    if (entry.is_directory()) folders.insert(entry.path().filename().string());
  }
  return folders;
}

// The headers of the system and of libraries that only a host may include.
bool IsHostOnlySystemHeader(const std::string& name) {
  static const std::regex kHostOnly(
      R"(^(SDL.*|termios\.h|csignal|signal\.h|unistd\.h|poll\.h|fcntl\.h|sys/.*|png\.h|zlib\.h|gif_lib\.h|libav.*|libsw.*|emscripten.*)$)");
  return std::regex_match(name, kHostOnly);
}

// The kinds of the PC's headers, from the table in ARCHITECTURE.md: for the program, for
// hosts, or the PC's own.
std::map<std::string, std::string> PcHeaderKinds() {
  static const std::regex kRow(R"(^\|\s*`(pc/[a-z0-9_]+\.h)`\s*\|\s*(program|hosts|the PC)\s*\|)");
  std::map<std::string, std::string> kinds;
  std::ifstream in(kRoot / "ARCHITECTURE.md");
  std::string text;
  while (std::getline(in, text)) {
    std::smatch m;
    if (std::regex_search(text, m, kRow)) kinds[m[1].str()] = m[2].str();
  }
  return kinds;
}

TEST(IncludeRules, TheIntroIncludesOnlyTheStandardLibraryItselfAndThePcServices) {
  const std::set<std::string> folders = IntroFolders();
  for (const Include& include : IncludesUnder("src")) {
    if (include.angled) {
      // Standard C++ headers have no extension and no folder.
      EXPECT_TRUE(include.name.find_first_of("./") == std::string::npos) << include.Where();
    } else {
      EXPECT_TRUE(include.name == "pc/pc.h" || folders.count(FirstFolder(include.name)))
          << include.Where();
    }
  }
}

TEST(IncludeRules, NoIncludeCycleBetweenTheFoldersOfTheIntro) {
  const std::set<std::string> folders = IntroFolders();
  // One include that makes each edge, to name it in a failure.
  std::map<std::string, std::map<std::string, Include>> edges;
  for (const Include& include : IncludesUnder("src")) {
    const std::string from = FirstFolder(fs::path(include.file).lexically_relative("src").string());
    const std::string to = FirstFolder(include.name);
    if (!include.angled && folders.count(to) && to != from) edges[from].emplace(to, include);
  }
  // Depth-first search; a folder met again on the current path closes a cycle.
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& folder) {
    state[folder] = 1;
    path.push_back(folder);
    for (const auto& [to, include] : edges[folder]) {
      if (state[to] == 1) {
        std::string cycle;
        for (auto it = std::find(path.begin(), path.end(), to); it != path.end(); ++it) {
          cycle += *it + " -> ";
        }
        ADD_FAILURE() << "include cycle " << cycle << to << ", closed by " << include.Where();
      } else if (state[to] == 0) {
        visit(to);
      }
    }
    path.pop_back();
    state[folder] = 2;
  };
  for (const std::string& folder : folders) {
    if (state[folder] == 0) visit(folder);
  }
}

TEST(IncludeRules, ThePcIncludesNothingOfTheIntroOrTheHosts) {
  for (const Include& include : IncludesUnder("pc")) {
    if (include.angled) continue;
    EXPECT_EQ(FirstFolder(include.name), "pc") << include.Where();
  }
}

TEST(IncludeRules, TheDosLayerIncludesOnlyThePcServicesItselfAndStandardHeaders) {
  for (const Include& include : IncludesUnder("dos")) {
    if (include.angled) {
      EXPECT_TRUE(include.name.find_first_of("./") == std::string::npos) << include.Where();
    } else {
      EXPECT_TRUE(include.name == "pc/pc.h" || FirstFolder(include.name) == "dos")
          << include.Where();
    }
  }
}

// src/ is one source for the emulated PC and for DOS: nothing in it is compiled for only one.
TEST(IncludeRules, TheIntroHasNoConditionalCompilation) {
  static const std::regex kConditional(R"(^\s*#\s*(if|ifdef|ifndef|elif)\b)");
  for (const auto& entry : fs::recursive_directory_iterator(kRoot / "src")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
      EXPECT_FALSE(std::regex_search(text, kConditional))
          << fs::relative(entry.path(), kRoot).string() << ":" << number << ": " << text;
    }
  }
}

TEST(IncludeRules, EveryPcHeaderIsOfOneKindAndOnlyThePcIncludesItsOwn) {
  const std::map<std::string, std::string> kinds = PcHeaderKinds();
  for (const auto& entry : fs::directory_iterator(kRoot / "pc")) {
    if (entry.path().extension() != ".h") continue;
    const std::string header = "pc/" + entry.path().filename().string();
    EXPECT_TRUE(kinds.count(header)) << header << " is missing from ARCHITECTURE.md's table";
  }
  for (const std::string floor : {"src", "host", "tools", "tests", "bench"}) {
    for (const Include& include : IncludesUnder(floor)) {
      const auto kind = kinds.find(include.name);
      if (include.angled || kind == kinds.end()) continue;
      EXPECT_NE(kind->second, "the PC") << include.Where();
    }
  }
}

TEST(IncludeRules, OnlyTheHostsIncludeSdlTermiosSignalsOrUnistd) {
  for (const std::string floor : {"src", "pc", "dos"}) {
    for (const Include& include : IncludesUnder(floor)) {
      EXPECT_FALSE(include.angled && IsHostOnlySystemHeader(include.name)) << include.Where();
    }
  }
}

TEST(IncludeRules, TheSharedHostPiecesForEveryHostNeedNoOperatingSystem) {
  const std::set<std::string> folders = IntroFolders();
  for (const Include& include : IncludesUnder("host/common")) {
    if (include.angled) {
      EXPECT_TRUE(include.name.find_first_of("./") == std::string::npos) << include.Where();
    } else {
      const std::string first = FirstFolder(include.name);
      EXPECT_TRUE(first == "pc" || folders.count(first) ||
                  include.name.rfind("host/common/", 0) == 0)
          << include.Where();
    }
  }
}

TEST(IncludeRules, TheTerminalImagesAreComputationWithNoTerminalDevice) {
  // The image protocols work on the PC's display alone: the terminal host includes them, never
  // the other way round, and they reach no terminal, file or signal of the system.
  for (const Include& include : IncludesUnder("host/terminal_image")) {
    if (include.angled) {
      EXPECT_TRUE(include.name.find_first_of("./") == std::string::npos ||
                  include.name == "zlib.h" || include.name == "png.h")
          << include.Where();
    } else {
      EXPECT_TRUE(include.name == "pc/machine.h" ||
                  include.name.rfind("host/terminal_image/", 0) == 0)
          << include.Where();
    }
  }
}

}  // namespace
