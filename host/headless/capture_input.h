// The intro's standard input for --stdin FILE, read from the file as the intro asks for it,
// through a buffer of fixed size: an endless source such as /dev/zero or a pipe costs no
// more memory than a short file. Opening never waits, not even for a FIFO's writer; a read
// waits for its bytes until a stop signal comes (capture_signals.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CaptureInput {
 public:
  CaptureInput() = default;
  CaptureInput(const CaptureInput&) = delete;
  CaptureInput& operator=(const CaptureInput&) = delete;
  ~CaptureInput();

  // Opens the file; false with the reason in `error` when it can't be read (a directory
  // included).
  bool Open(const std::string& path, std::string& error);
  // The next byte, or pc::kEndOfInput at the end of the file or after a read error;
  // pc::kNoInputYet when a stop signal ended the wait for it.
  int ReadByte();

 private:
  int fd_ = -1;
  uint8_t buffer_[4096];
  size_t size_ = 0, position_ = 0;
  bool ended_ = false;
};
