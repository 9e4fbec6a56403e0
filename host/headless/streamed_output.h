// An output of adintro-capture written through the run and put in place at its end: the
// GIF, the video, the cast. The file is begun before the run; at the end it is put in place,
// or removed when writing failed, and a recording that took its default length says on
// standard error what it holds.
#pragma once

#include <cstdint>
#include <string>

#include "host/headless/capture_output.h"
#include "host/headless/run_outputs.h"

class StreamedOutput : public RunOutput {
 public:
  explicit StreamedOutput(const std::string& path);

  bool Finish(uint32_t last_retrace, std::string& error) final;

 protected:
  // False when the file can't be written at all: nothing is to be written then.
  bool Begun() const { return begin_error_.empty(); }
  // Where the file is written until it is complete. Valid when Begun().
  const std::string& WritePath() const { return output_.WritePath(); }

 private:
  // Writes what is still held and closes the file, whether or not it was begun. False, with
  // why the file is not to be kept in `error`.
  virtual bool Close(uint32_t last_retrace, std::string& error) = 0;
  // For a recording that took its default length, what it recorded ("recorded retraces 757
  // to 1956 (20.0 s)"), which standard error gives with the file's name and size once it is
  // in place; nothing for one whose length was asked for.
  virtual std::string DefaultLengthNote(uint32_t last_retrace) const = 0;

  CaptureOutput output_;
  std::string begin_error_;  // why the file can't be written at all
};
