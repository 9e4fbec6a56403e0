// A file the capture tool writes, put in place only when complete. A target that is a
// regular file or doesn't exist yet is written to a file without a name in its folder
// (O_TMPFILE), which is linked in its place at the end, so a failed write leaves no partial
// file and the old one stands, and a process killed by SIGKILL leaves nothing. Where the file
// system has no such files, a hidden temporary file beside it is renamed over it instead. Any
// other target (a device such as /dev/full, a FIFO, a terminal) is written to directly, as
// renaming over it would replace the node itself; a FIFO is waited for until it has a reader,
// a wait that a stop signal ends. A symbolic link is followed: its target is what gets
// replaced, and the link stays. A file that can't be written to stays as it is.
#pragma once

#include <string>

class CaptureOutput {
 public:
  explicit CaptureOutput(std::string path) : path_(std::move(path)) {}
  CaptureOutput(const CaptureOutput&) = delete;
  CaptureOutput& operator=(const CaptureOutput&) = delete;
  ~CaptureOutput() { Abandon(); }

  // Makes the temporary file where one is used, or waits for a FIFO's reader. False with the
  // reason in `error`, which is kStoppedWaiting when a stop signal ended the wait.
  bool Begin(std::string& error);
  // Where the writer writes: the temporary file or the target itself. Valid after Begin.
  const std::string& WritePath() const { return write_path_; }
  // The file was written in full: renames it into place. False with the reason.
  bool Commit(std::string& error);
  // Writing failed or nothing was written: removes the temporary file.
  void Abandon();

 private:
  std::string path_;
  std::string target_;      // path_ with its symbolic links followed
  std::string write_path_;  // where the writer writes
  bool temporary_ = false;  // write_path_ is a temporary file still to be put in place
  int held_fd_ = -1;        // the file without a name, or the FIFO, held open to the end
};

// Begin's reason when a stop signal ended its wait; the run stops with 255 and says nothing.
inline constexpr char kStoppedWaiting[] = "stopped while waiting for a reader";

// "standard output" or "standard error" when `path` is the file that the tool's handle
// writes to (a regular file: its offset and a writer's own would write over each other),
// else nothing.
std::string StandardHandleAt(const std::string& path);
// "a FIFO", "a socket" or "a device" when the file at `path` can't seek, else nothing.
std::string UnseekableKind(const std::string& path);

// Writes `bytes` to the output in full, then puts it in place. False with the reason.
bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string& error);

// The size of the file at `path` as a message gives it: "1.8 MB", "412 kB".
std::string FileSizeText(const std::string& path);
