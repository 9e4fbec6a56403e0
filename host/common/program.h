// Loads the intro into a freshly powered-on PC and runs it to its end on a host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/host.h"

class ClockHolds;

// Joins the arguments of the intro by single blanks, as DOS hands a program its command line.
std::string JoinArguments(const std::vector<std::string>& arguments);

// Every later RunIntro of this process ends its intro as an Esc would, `seconds` after the
// start (ending_host.h); 0, the default, never. The programs for people set it from
// ADINTRO_END_AFTER before they choose a host.
void EndIntroAfter(uint32_t seconds);

// Runs the intro once on `host` and returns its exit code. A host that holds the PC's clock
// still at times passes itself as `holds`, so that an end after a time counts that time.
int RunIntro(pc::Host& host, const std::string& command_line, ClockHolds* holds = nullptr);
