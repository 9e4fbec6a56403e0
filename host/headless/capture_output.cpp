#include "host/headless/capture_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/headless/capture_signals.h"

namespace {

// The folder part of a path, "." when it has none.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// `path` with the symbolic links it ends in followed, even to a target that doesn't exist
// yet (the folders on the way stay as they are written). At most 40 links, as the kernel.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::vector<char> link(size_t(info.st_size) + 256);
    const ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length <= 0 || size_t(length) >= link.size()) break;
    const std::string target(link.data(), size_t(length));
    path = target[0] == '/' ? target : FolderOf(path) + "/" + target;
  }
  return path;
}

// Opens the FIFO `path` for writing once a reader has it open, without blocking in open():
// inotify tells of each open of it, and the wait ends at a stop signal. -1 with the reason.
int OpenFifo(const std::string& path, std::string& error) {
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch >= 0 && inotify_add_watch(watch, path.c_str(), IN_OPEN) < 0) {
    close(watch);
    watch = -1;
  }
  const bool watched = watch >= 0;
  int fd;
  for (;;) {
    // Without a watch, open() waits as it always does.
    fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | (watched ? O_NONBLOCK : 0));
    if (fd >= 0 || errno != ENXIO || !watched) {
      if (fd < 0) error = std::strerror(errno);
      break;
    }
    if (!WaitForFile(watch, POLLIN)) {
      error = kStoppedWaiting;
      break;
    }
    char events[4096];
    while (read(watch, events, sizeof events) > 0) {
    }
  }
  if (watched) close(watch);
  return fd;
}

// The permissions a new file gets: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool CaptureOutput::Begin(std::string& error) {
  struct stat info;
  const bool exists = stat(path_.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    // Held open until the end: the writer's own open finds the reader there, and the reader
    // sees no end between the two.
    if (S_ISFIFO(info.st_mode) && (held_fd_ = OpenFifo(path_, error)) < 0) return false;
    write_path_ = path_;  // the kernel follows the links to the device
    return true;
  }
  if (exists && access(path_.c_str(), W_OK) != 0) {
    error = std::strerror(errno);  // a file its owner made read-only stays as it is
    return false;
  }
  if (char* real = exists ? realpath(path_.c_str(), nullptr) : nullptr) {
    target_ = real;
    std::free(real);
  } else {
    target_ = FollowLinks(path_);  // a link to a file still to be made names that file
  }
  // The new file keeps the permissions of the one it replaces.
  const mode_t mode = exists ? info.st_mode & 07777 : NewFileMode();
  // Where the file system allows, a file without a name, which vanishes with the process
  // however it ends; the writers reach it through /proc, which links it at the end.
  int fd = open(FolderOf(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    const std::string proc_path = "/proc/self/fd/" + std::to_string(fd);
    if (access(proc_path.c_str(), W_OK) == 0) {
      fchmod(fd, mode);
      held_fd_ = fd;
      write_path_ = proc_path;
      temporary_ = true;
      return true;
    }
    close(fd);
  }
  std::string name = FolderOf(target_) + "/.adintro-capture-XXXXXX";
  fd = mkstemp(name.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  fchmod(fd, mode);
  close(fd);
  write_path_ = name;
  temporary_ = true;
  return true;
}

bool CaptureOutput::Commit(std::string& error) {
  if (!temporary_) {
    Abandon();  // lets go of a FIFO
    return true;
  }
  bool placed;
  if (held_fd_ >= 0) {
    // A file that exists is replaced in one step: linked under a name of its own beside it,
    // then renamed over it.
    placed =
        linkat(AT_FDCWD, write_path_.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0;
    for (int n = 0; !placed && errno == EEXIST && n < 100; ++n) {
      const std::string name = FolderOf(target_) + "/.adintro-capture-" + std::to_string(getpid()) +
                               "-" + std::to_string(n);
      if (linkat(AT_FDCWD, write_path_.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        continue;
      }
      placed = rename(name.c_str(), target_.c_str()) == 0;
      if (!placed) {
        const int rename_errno = errno;
        unlink(name.c_str());
        errno = rename_errno;
        break;
      }
    }
  } else {
    placed = rename(write_path_.c_str(), target_.c_str()) == 0;
  }
  if (!placed) {
    error = std::strerror(errno);
    Abandon();
    return false;
  }
  temporary_ = false;
  Abandon();
  return true;
}

void CaptureOutput::Abandon() {
  if (temporary_ && held_fd_ < 0) unlink(write_path_.c_str());
  temporary_ = false;
  if (held_fd_ >= 0) close(held_fd_);
  held_fd_ = -1;
}

std::string StandardHandleAt(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
  static const char* const kHandles[] = {"standard output", "standard error"};
  for (int fd = 1; fd <= 2; ++fd) {
    struct stat handle;
    if (fstat(fd, &handle) == 0 && handle.st_dev == info.st_dev && handle.st_ino == info.st_ino) {
      return kHandles[fd - 1];
    }
  }
  return "";
}

std::string UnseekableKind(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return "";  // a new file; or Begin says why not
  if (S_ISFIFO(info.st_mode)) return "a FIFO";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  if (!S_ISCHR(info.st_mode)) return "";
  // A device: /dev/null seeks, a terminal doesn't. Opened without waiting, and closed.
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return "";
  const bool seeks = lseek(fd, 0, SEEK_CUR) >= 0;
  close(fd);
  return seeks ? "" : "a device";
}

bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string& error) {
  CaptureOutput output(path);
  if (!output.Begin(error)) return false;
  FILE* file = std::fopen(output.WritePath().c_str(), "wb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int write_errno = errno;
  if (std::fclose(file) != 0 || !written) {
    error = std::strerror(written ? errno : write_errno);
    return false;
  }
  return output.Commit(error);
}

std::string FileSizeText(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return "size unknown";
  char text[32];
  const double bytes = double(info.st_size);
  if (bytes >= 1e6) {
    std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.0f kB", bytes / 1e3);
  }
  return text;
}
