// The intro's command line from the page's address: adintro.html?4 runs it with the argument
// 4. The query is decoded as a form field is (%XX escapes, + for a blank) and split at blanks
// into arguments, which are then joined as on every other host.
#pragma once

#include <string>
#include <string_view>

// `query` is the address's search part, with or without its leading '?'. A '%' that does not
// start two hexadecimal digits stands for itself.
std::string CommandLineFromQuery(std::string_view query);
