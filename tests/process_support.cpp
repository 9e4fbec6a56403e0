#include "process_support.h"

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
