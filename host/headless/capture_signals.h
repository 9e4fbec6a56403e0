// The capture tool's stop signals: SIGINT, SIGTERM and SIGHUP become a stop request, as in
// the hosts that run in real time, so the intro ends with exit code 255 and every output is
// finished or removed.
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
