// The --cast recording of adintro-capture: what the terminal host sends a terminal of the
// chosen size, in 24-bit colour, as an asciicast on the PC's clock. The frames are the
// terminal renderer's own bytes, the grid centred as the terminal host centres it; then,
// when the program sets text mode, the view given back, the text screen and the intro's
// standard output as they reach the terminal. Everything sent from one retrace up to the
// next is one event at that retrace's time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/headless/capture_options.h"
#include "host/headless/cast_writer.h"
#include "host/headless/streamed_output.h"
#include "host/posix/text_mode_console.h"
#include "host/terminal/terminal_renderer.h"

class CastCapture : public StreamedOutput {
 public:
  // `command_line`: the intro's arguments, joined; the recording's title names them.
  CastCapture(const CaptureOptions::Cast& cast, const std::string& command_line);
  ~CastCapture() override;

  bool AtRetrace(uint32_t retrace, std::string& error) override;
  // The terminal shows the intro's standard output after the text screen.
  void AddStandardOutput(std::string_view bytes) override;

 private:
  // The last event. A run that ended at the cast's default length
  // (CaptureOptions::Cast::end_retrace) is said on standard error.
  bool Close(uint32_t last_retrace, std::string& error) override;
  std::string DefaultLengthNote(uint32_t last_retrace) const override;

  void FollowScreen();
  void WriteEvent(bool last);
  void Write(const std::string& line);

  const CaptureOptions::Cast& cast_;
  FILE* file_ = nullptr;
  std::string error_;  // why the file can't be written

  TerminalRenderer renderer_;
  TextModeStream text_;
  CastEvents events_;
  uint64_t mode_generation_ = 0;  // the display's, when last looked at
  bool holding_ = false;          // the terminal shows the graphics view
  std::string pending_;           // what the terminal got since the last event
  uint32_t pending_retrace_ = 0;  // the retrace it is timed at
};
