#include "host/headless/streamed_output.h"

#include <cstdio>

#include "host/common/message_quote.h"

StreamedOutput::StreamedOutput(const std::string& path) : RunOutput(path), output_(path) {
  output_.Begin(begin_error_);
}

std::string StreamedOutput::Finish(uint32_t last_retrace) {
  std::string error = Close(last_retrace);
  if (!Begun()) return begin_error_;
  if (!error.empty()) {
    output_.Abandon();
    return error;
  }
  const std::string note = DefaultLengthNote(last_retrace);
  const std::string size = note.empty() ? "" : FileSizeText(output_.WritePath());
  if (!output_.Commit(error)) return error;
  if (!note.empty()) {
    const std::string line =
        "adintro-capture: " + note + " to " + QuoteForMessage(Path()) + ", " + size + "\n";
    std::fputs(line.c_str(), stderr);
  }
  return "";
}
