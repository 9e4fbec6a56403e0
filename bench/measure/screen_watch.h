// Looks at a band down the middle of an X display's screen, an eighth of its width, through
// shared memory (MIT-SHM). A centred window showing the picture has text in that band, and
// the band is small enough that looking at it often barely holds up the X server.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <string>

class ScreenWatch {
 public:
  ScreenWatch() = default;
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;
  ~ScreenWatch();

  // False, with the reason in `error`, when the display or its shared memory can't be had.
  bool Open(const std::string& display, std::string& error);
  // True when any pixel of the band is not black. Returns once the server has copied it.
  bool Lit();

 private:
  Display* x_ = nullptr;
  XImage* image_ = nullptr;
  int left_ = 0;  // the band's left edge
  XShmSegmentInfo segment_{};
  bool attached_ = false;
};
