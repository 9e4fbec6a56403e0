// What FFmpeg's libraries and the codecs under them say, kept for the capture tool's one line
// about a video instead of printed: av_log's messages through its callback, and the lines a
// codec prints on standard error by itself (libx264 does when an allocation fails), caught
// while the tool is in a call to the libraries.
#pragma once

#include <string>

// One call into the libraries: while it lasts, what is written to standard error is kept
// instead (the tool itself writes nothing then). Not nested.
class LibraryCall {
 public:
  LibraryCall();
  LibraryCall(const LibraryCall&) = delete;
  LibraryCall& operator=(const LibraryCall&) = delete;
  ~LibraryCall();

 private:
  int saved_error_ = -1;  // the tool's standard error while it is kept away
};

// A new file begins: what was said before is not about it.
void ForgetLibraryMessages();

// The text of the libraries' error `code`, with their last message of an error or the last
// line a codec printed, which say more than a code such as "Invalid argument" does (a muxer
// that needs to seek, say).
std::string LibraryErrorText(int code);
