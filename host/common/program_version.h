// What --version prints for each program: its name, the version and the licence.
#pragma once

#include <string>

// "PROGRAM VERSION" and the licence lines, each ended by a newline.
std::string VersionText(const std::string& program);
