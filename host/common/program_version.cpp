#include "host/common/program_version.h"

// ADINTRO_VERSION comes from the version in the top-level CMakeLists.txt.
std::string VersionText(const std::string& program) {
  return program + " " ADINTRO_VERSION
                   "\n"
                   "License GPL-2.0-or-later: GNU GPL version 2 or later "
                   "<https://www.gnu.org/licenses/old-licenses/gpl-2.0.html>.\n"
                   "This is free software: you are free to change and redistribute it.\n"
                   "There is NO WARRANTY, to the extent permitted by law.\n";
}
