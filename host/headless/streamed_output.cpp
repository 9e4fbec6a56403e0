#include "host/headless/streamed_output.h"

#include <cstdio>

#include "host/common/message_quote.h"

StreamedOutput::StreamedOutput(const std::string& path) : RunOutput(path), output_(path) {
  output_.Begin(begin_error_);
}

bool StreamedOutput::Finish(uint32_t last_retrace, std::string& error) {
  const bool closed = Close(last_retrace, error);
  if (!Begun()) {
    error = begin_error_;
    return false;
  }
  if (!closed) {
    output_.Abandon();
    return false;
  }
  const std::string note = DefaultLengthNote(last_retrace);
  const std::string size = note.empty() ? "" : FileSizeText(output_.WritePath());
  if (!output_.Commit(error)) return false;
  if (!note.empty()) {
    const std::string line =
        "adintro-capture: " + note + " to " + QuoteForMessage(Path()) + ", " + size + "\n";
    std::fputs(line.c_str(), stderr);
  }
  return true;
}
