// Loads the intro into a freshly powered-on PC and runs it to its end on a host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/host.h"

class ClockHolds;

// Joins the arguments of the intro by single blanks, as DOS hands a program its command line.
std::string JoinArguments(const std::vector<std::string>& arguments);

// Runs the intro once on `host` and returns its exit code. `end_after_seconds` other than 0
// ends the intro as an Esc would, that long after the start (ending_host.h); adintro reads it
// from ADINTRO_END_AFTER. A host that holds the PC's clock still at times passes itself as
// `holds`, so that an end after a time counts that time.
int RunIntro(pc::Host& host, const std::string& command_line, uint32_t end_after_seconds = 0,
             ClockHolds* holds = nullptr);
