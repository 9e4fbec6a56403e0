#include "screen_watch.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

ScreenWatch::~ScreenWatch() {
  if (attached_) XShmDetach(x_, &segment_);
  if (image_) XDestroyImage(image_);
  if (segment_.shmaddr) shmdt(segment_.shmaddr);
  if (x_) XCloseDisplay(x_);
}

bool ScreenWatch::Open(const std::string& display, std::string& error) {
  x_ = XOpenDisplay(display.c_str());
  if (!x_) {
    error = "cannot open display " + display;
    return false;
  }
  const int screen = DefaultScreen(x_);
  if (!XShmQueryExtension(x_)) {
    error = "display " + display + " has no MIT-SHM";
    return false;
  }
  const int width = DisplayWidth(x_, screen) / 8;
  left_ = (DisplayWidth(x_, screen) - width) / 2;
  image_ =
      XShmCreateImage(x_, DefaultVisual(x_, screen), unsigned(DefaultDepth(x_, screen)), ZPixmap,
                      nullptr, &segment_, unsigned(width), unsigned(DisplayHeight(x_, screen)));
  if (!image_) {
    error = "cannot make a shared image";
    return false;
  }
  segment_.shmid = shmget(IPC_PRIVATE, size_t(image_->bytes_per_line) * size_t(image_->height),
                          IPC_CREAT | 0600);
  if (segment_.shmid < 0) {
    error = std::string("shmget: ") + std::strerror(errno);
    return false;
  }
  segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
  shmctl(segment_.shmid, IPC_RMID, nullptr);  // gone once both sides have detached
  segment_.readOnly = False;
  attached_ = XShmAttach(x_, &segment_);
  XSync(x_, False);
  if (!attached_) error = "cannot attach the shared image";
  return attached_;
}

bool ScreenWatch::Lit() {
  if (!XShmGetImage(x_, DefaultRootWindow(x_), image_, left_, 0, AllPlanes)) return false;
  const size_t words = size_t(image_->bytes_per_line) * size_t(image_->height) / 8;
  for (size_t i = 0; i < words; ++i) {
    uint64_t word;
    std::memcpy(&word, image_->data + i * 8, 8);
    if (word != 0) return true;
  }
  return false;
}
