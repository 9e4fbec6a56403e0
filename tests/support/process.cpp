#include "tests/support/process.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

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

std::vector<std::string> FileNamesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
