#include "host/headless/capture_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// The permissions a new file gets: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// True when `info` is the file that one of the process's standard handles writes to: a
// rename would leave the handle on the old file.
bool IsStandardHandle(const struct stat& info) {
  for (int fd = 1; fd <= 2; ++fd) {
    struct stat handle;
    if (fstat(fd, &handle) == 0 && handle.st_dev == info.st_dev && handle.st_ino == info.st_ino) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool CaptureOutput::Begin(std::string& error) {
  struct stat info;
  const bool exists = stat(path_.c_str(), &info) == 0;
  if (exists && (!S_ISREG(info.st_mode) || IsStandardHandle(info))) {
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
  std::string name = FolderOf(target_) + "/.adintro-capture-XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // The new file keeps the permissions of the one it replaces.
  fchmod(fd, exists ? info.st_mode & 07777 : NewFileMode());
  close(fd);
  write_path_ = name;
  temporary_ = true;
  return true;
}

bool CaptureOutput::Commit(std::string& error) {
  if (!temporary_) return true;
  if (rename(write_path_.c_str(), target_.c_str()) != 0) {
    error = std::strerror(errno);
    Abandon();
    return false;
  }
  temporary_ = false;
  return true;
}

void CaptureOutput::Abandon() {
  if (temporary_) unlink(write_path_.c_str());
  temporary_ = false;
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
