#include "tests/support/golden_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "pc/cp437.h"

namespace {

namespace fs = std::filesystem;

void AppendHex(std::string& out, uint8_t byte) {
  constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

// The length of the escape sequence at the start of `s` (which begins with ESC): a CSI up to
// its final byte, an OSC up to its string terminator, else ESC and the byte after it.
size_t SequenceLength(std::string_view s) {
  if (s.size() < 2) return s.size();
  if (s[1] == '[') {
    size_t i = 2;
    while (i < s.size() && (s[i] < 0x40 || s[i] > 0x7E)) ++i;
    return std::min(i + 1, s.size());
  }
  if (s[1] == ']') {
    const size_t end = s.find("\x1b\\", 2);
    return end == std::string_view::npos ? s.size() : end + 2;
  }
  return 2;
}

bool IsCursorForward(std::string_view sequence) {
  return sequence.size() >= 3 && sequence[1] == '[' && sequence.back() == 'C';
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of `produced` that are not in `golden` (+) and those of `golden` that are not in
// `produced` (-), each run of them with two lines around it and the golden file's line
// number, from a longest common subsequence of the lines between the common beginning and
// end. Stops after about 60 lines.
std::string LineDiff(const std::string& golden, const std::string& produced) {
  const std::vector<std::string> a = Lines(golden), b = Lines(produced);
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
    ++tail;
  }
  const size_t n = a.size() - head - tail, m = b.size() - head - tail;
  // common[i][j]: the longest common subsequence of a's and b's middle lines from i and j on.
  // Too large a middle is shown as all removed, then all added.
  const bool match = n * m <= 4'000'000;
  std::vector<std::vector<uint32_t>> common(match ? n + 1 : 1, std::vector<uint32_t>(m + 1));
  for (size_t i = n; match && i-- > 0;) {
    for (size_t j = m; j-- > 0;) {
      common[i][j] = a[head + i] == b[head + j] ? common[i + 1][j + 1] + 1
                                                : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  // Every line with ' ', '-' or '+' and the golden line it stands at.
  struct Marked {
    char mark;
    const std::string* line;
    size_t golden_line;
  };
  std::vector<Marked> marked;
  for (size_t i = 0; i < head; ++i) marked.push_back({' ', &a[i], i});
  for (size_t i = 0, j = 0; i < n || j < m;) {
    if (match && i < n && j < m && a[head + i] == b[head + j]) {
      marked.push_back({' ', &a[head + i], head + i});
      ++i, ++j;
    } else if (i < n && (j == m || !match || common[i + 1][j] >= common[i][j + 1])) {
      marked.push_back({'-', &a[head + i], head + i});
      ++i;
    } else {
      marked.push_back({'+', &b[head + j], head + i});
      ++j;
    }
  }
  for (size_t i = a.size() - tail; i < a.size(); ++i) marked.push_back({' ', &a[i], i});

  std::string out;
  int shown = 0;
  bool skipped = true;
  for (size_t k = 0; k < marked.size(); ++k) {
    bool near_change = false;
    for (size_t d = k < 2 ? 0 : k - 2; d <= k + 2 && d < marked.size(); ++d) {
      near_change = near_change || marked[d].mark != ' ';
    }
    if (!near_change) {
      skipped = true;
      continue;
    }
    if (++shown > 60) {
      out += "... (more lines differ)\n";
      break;
    }
    if (skipped) out += "@@ golden line " + std::to_string(marked[k].golden_line + 1) + " @@\n";
    skipped = false;
    out += marked[k].mark;
    out += *marked[k].line;
    out += '\n';
  }
  return out.empty() ? "(the lines are the same; their ends differ)\n" : out;
}

fs::path GoldenPath(const std::string& name) {
  return fs::path(ADINTRO_SOURCE_DIR) / "tests" / "golden" / name;
}

}  // namespace

std::string VisibleBytes(std::string_view bytes) {
  std::string out;
  // A space that would end a line is written \x20, so that no editor's trim can change it.
  const auto protect_line_end = [&out] {
    if (out.empty() || out.back() != ' ') return;
    out.pop_back();
    AppendHex(out, ' ');
  };
  bool line_start = true;
  for (size_t i = 0; i < bytes.size();) {
    if (bytes[i] == '\x1b') {
      const std::string_view sequence = bytes.substr(i, SequenceLength(bytes.substr(i)));
      if (!line_start && !IsCursorForward(sequence)) {
        protect_line_end();
        out += '\n';
      }
      out += "\\e";
      for (const char c : sequence.substr(1)) {
        if (c == '\x1b') {
          out += "\\e";
        } else if (c == '\\') {
          out += "\\\\";
        } else if (uint8_t(c) < 0x20 || uint8_t(c) >= 0x7F) {
          AppendHex(out, uint8_t(c));
        } else {
          out += c;
        }
      }
      i += sequence.size();
      line_start = false;
      continue;
    }
    const uint8_t byte = uint8_t(bytes[i]);
    char32_t code_point;
    const int length = byte >= 0x80 ? pc::DecodeUtf8(bytes.substr(i), code_point) : 1;
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F || length <= 0 || (byte == '#' && line_start)) {
      AppendHex(out, byte);
    } else {
      out.append(bytes.substr(i, size_t(length)));
    }
    i += length <= 0 ? 1 : size_t(length);
    line_start = false;
  }
  protect_line_end();
  return out;
}

void ExpectGolden(const std::string& name, const std::string& text) {
  const fs::path path = GoldenPath(name);
  const char* write = std::getenv("ADINTRO_WRITE_GOLDEN");
  if (write != nullptr && *write != '\0') {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    ASSERT_TRUE(out) << "cannot write " << path;
    std::printf("wrote %s\n", path.c_str());
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden file " << path << ": scripts/make-goldens.sh writes it";
  const std::string golden{std::istreambuf_iterator<char>(in), {}};
  if (golden == text) return;
  ADD_FAILURE() << "the output differs from " << path
                << " (- golden, + produced); if the change is meant, scripts/make-goldens.sh "
                   "writes the file anew and git diff shows all of it\n"
                << LineDiff(golden, text);
}
