// The capture tool's stop signals: SIGINT, SIGTERM and SIGHUP become a stop request, as in
// the hosts that run in real time, so the intro ends with exit code 255 and every output is
// finished or removed. A wait of the tool's own for a file (a FIFO's other end, input that
// hasn't come) ends at a stop signal too, and after one nothing waits any more.
#pragma once

class CaptureSignals {
 public:
  // Catches the signals until destroyed.
  CaptureSignals();
  CaptureSignals(const CaptureSignals&) = delete;
  CaptureSignals& operator=(const CaptureSignals&) = delete;
  ~CaptureSignals();

  // True once a stop signal has come since the last call.
  bool TakeStopRequest();
};

// Waits until `fd` is ready for poll's `events` (POLLIN, POLLOUT) or at its end: true; false
// when a stop signal has come, before the wait or during it, and `fd` isn't ready. Without
// CaptureSignals it only waits.
bool WaitForFile(int fd, short events);
