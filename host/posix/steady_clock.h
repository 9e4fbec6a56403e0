// The one steady clock of the real-time hosts: nanoseconds since an arbitrary start that no
// change of the wall clock moves.
#pragma once

#include <cstdint>

int64_t SteadyNanoseconds();
