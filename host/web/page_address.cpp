/*
 * Decodes the query in one pass, growing the last argument character by character.
 */
#include "host/web/page_address.h"

#include <vector>

#include "host/common/program.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string CommandLineFromQuery(std::string_view query) {
  if (!query.empty() && query[0] == '?') query.remove_prefix(1);
  std::vector<std::string> arguments(1);
  for (size_t i = 0; i < query.size(); ++i) {
    char c = query[i];
    if (c == '+') {
      c = ' ';
    } else if (c == '%' && i + 2 < query.size() && HexDigit(query[i + 1]) >= 0 &&
               HexDigit(query[i + 2]) >= 0) {
      c = char(HexDigit(query[i + 1]) << 4 | HexDigit(query[i + 2]));
      i += 2;
    }
    // Tested after decoding, so an escaped blank splits too: 4%20x gives 4 and x, as 4+x does.
    if (c != ' ') {
      arguments.back() += c;
    } else if (!arguments.back().empty()) {
      arguments.emplace_back();
    }
  }
  // A trailing blank or an empty query leaves an empty last entry, which is no argument.
  if (arguments.back().empty()) arguments.pop_back();
  return JoinArguments(arguments);
}
