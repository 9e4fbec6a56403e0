// The PC's clock and the vertical retrace. The clock counts pixel clocks since power-on and
// follows the host's clock, except that a wait for an edge of the sync pulse ends exactly at
// that edge however late the host woke up; the clock catches up at the next service. So no
// retrace is ever missed, and a polling program never spins: a read of 3DAh that repeats the
// previous read's answer waits for the edge that changes it.
#include "pc/timeline.h"

#include "pc/devices.h"

namespace pc {
namespace {

uint64_t epoch;  // the host's clock at power-on
uint64_t clock;
uint64_t retraces_offered;
bool polling;  // the previous service was a read of 3DAh
bool last_sync;

uint64_t HostClock() {
  return TheHost().Now() - epoch;
}

// Moves the clock forward, offering the host every retrace that begins on the way.
void AdvanceClock(uint64_t to) {
  if (to <= clock) return;
  clock = to;
  const uint64_t begun = RetracesBegunBy(clock);
  while (retraces_offered < begun) TheHost().OnRetrace(uint32_t(++retraces_offered));
  CheckStop();
}

void CatchUp() {
  AdvanceClock(HostClock());
}

void WaitForClock(uint64_t deadline) {
  while (HostClock() < deadline) {
    TheHost().WaitUntil(deadline + epoch);
    CheckStop();
  }
  AdvanceClock(deadline);
}

}  // namespace

void ResetTimeline() {
  epoch = TheHost().Now();
  clock = 0;
  retraces_offered = 0;
  polling = false;
  last_sync = false;
}

uint64_t Clock() {
  return clock;
}

void BeginService() {
  CheckStop();
  CatchUp();
  polling = false;
}

uint8_t ReadInputStatus1() {
  CheckStop();
  CatchUp();
  bool sync = InVerticalSync(clock);
  if (polling && sync == last_sync) {
    WaitForClock(NextSyncEdge(clock));
    sync = InVerticalSync(clock);
  }
  polling = true;
  last_sync = sync;
  return sync ? 0x08 : 0x00;
}

void WaitForRetraceOrInput() {
  const uint64_t next_retrace = RetraceStart(RetracesBegunBy(clock) + 1);
  TheHost().WaitUntil(next_retrace + epoch);
  CheckStop();
  CatchUp();
}

}  // namespace pc
