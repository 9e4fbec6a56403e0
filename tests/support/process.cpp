#include "tests/support/process.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

ProcessResult RunProcess(const std::vector<std::string>& argv, Handle out) {
  ChildOptions options;
  options.input = Handle::kNull;
  options.output = out;
  options.error = Handle::kPipe;
  Child child;
  if (!child.Start(argv, options)) return {};
  ProcessResult result;
  result.exit_code = child.Wait().value_or(-1);
  result.standard_output = child.Output();
  result.standard_error = child.Error();
  return result;
}

std::string ShellOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[65536];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

bool Have(const std::string& program) {
  return system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

std::vector<std::string> FileNamesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool CatchesSignals(pid_t pid, const std::vector<int>& signals) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    const uint64_t caught = std::stoull(line.substr(7), nullptr, 16);
    return std::all_of(signals.begin(), signals.end(),
                       [&](int signal) { return caught >> (signal - 1) & 1; });
  }
  return false;
}

size_t FilesOpenIn(pid_t pid, const std::string& dir) {
  const std::string folder = std::filesystem::path(dir + "/").lexically_normal().string();
  size_t files = 0;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.rfind(folder, 0) == 0) ++files;
  }
  return files;
}

bool IsSleeping(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t name_end = line.rfind(')');  // the name in parentheses may hold blanks
  return name_end != std::string::npos && line.substr(name_end + 1, 3) == " S ";
}
