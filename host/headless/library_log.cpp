#include "host/headless/library_log.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

// Encoders' threads may log too.
std::mutex message_lock;
std::string last_message;

void KeepMessage(std::string message) {
  while (!message.empty() && std::isspace(uint8_t(message.back()))) message.pop_back();
  const size_t line_start = message.rfind('\n');
  if (line_start != std::string::npos) message.erase(0, line_start + 1);
  if (message.empty()) return;
  const std::lock_guard<std::mutex> hold(message_lock);
  last_message = message;
}

void KeepErrorMessage(void* object, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_ERROR) return;
  char line[512];
  int print_prefix = 0;
  av_log_format_line2(object, level, format, arguments, line, sizeof line, &print_prefix);
  KeepMessage(line);
}

// Where standard error goes during a call: a file in memory, read and emptied as the error
// text is made and after the call.
int kept_error = -2;  // -2: not made yet; -1: none could be

// Keeps the last line written there so far; the last is what counts, and a codec that wrote
// much more says nothing more useful.
void TakeKeptLines() {
  struct stat info;
  if (kept_error < 0 || fstat(kept_error, &info) != 0 || info.st_size == 0) return;
  char text[1024];
  const off_t from = std::max<off_t>(0, info.st_size - off_t(sizeof text));
  const ssize_t n = pread(kept_error, text, sizeof text, from);
  if (n > 0) KeepMessage(std::string(text, size_t(n)));
  if (ftruncate(kept_error, 0) == 0) lseek(kept_error, 0, SEEK_SET);
}

}  // namespace

LibraryCall::LibraryCall() {
  av_log_set_callback(KeepErrorMessage);
  if (kept_error == -2) kept_error = memfd_create("adintro-capture-stderr", MFD_CLOEXEC);
  if (kept_error < 0) return;
  std::fflush(stderr);
  saved_error_ = fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (saved_error_ >= 0 && dup2(kept_error, 2) < 0) {
    close(saved_error_);
    saved_error_ = -1;
  }
}

LibraryCall::~LibraryCall() {
  if (saved_error_ < 0) return;
  std::fflush(stderr);
  dup2(saved_error_, 2);
  close(saved_error_);
  TakeKeptLines();
}

void ForgetLibraryMessages() {
  const std::lock_guard<std::mutex> hold(message_lock);
  last_message.clear();
}

std::string LibraryErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE];
  av_strerror(code, text, sizeof text);
  TakeKeptLines();
  const std::lock_guard<std::mutex> hold(message_lock);
  return last_message.empty() ? text : std::string(text) + " (" + last_message + ")";
}
