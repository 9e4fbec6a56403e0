#include "host/headless/capture_signals.h"

#include <csignal>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[3];
volatile std::sig_atomic_t stop_signal = 0;

void NoteStopSignal(int) {
  stop_signal = 1;
}

}  // namespace

CaptureSignals::CaptureSignals() {
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  action.sa_flags = SA_RESTART;  // a write in progress goes on; the run stops at a retrace
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous[i]);
}

CaptureSignals::~CaptureSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous[i], nullptr);
}

bool CaptureSignals::TakeStopRequest() {
  if (!stop_signal) return false;
  stop_signal = 0;
  return true;
}
