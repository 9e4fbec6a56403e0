#include "host/window/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace {

// Xlib's handlers are the process's; they look at the one window being watched.
Display* watched_display = nullptr;
Window watched_window = 0;
bool window_lost = false, connection_lost = false;
XErrorHandler previous_error_handler = nullptr;
XIOErrorHandler previous_io_error_handler = nullptr;

// A request on the window after it was destroyed; any other error goes on to the handler
// before (SDL's, then Xlib's, which prints it and exits).
int NoteError(Display* display, XErrorEvent* error) {
  if (display == watched_display && error->resourceid == watched_window &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    window_lost = true;
    return 0;
  }
  return previous_error_handler(display, error);
}

// The connection is gone. For the watched one, Xlib then calls KeepRunning instead of exit(1)
// and fails every later request on it.
int NoteConnectionLost(Display* display) {
  if (display != watched_display) return previous_io_error_handler(display);
  window_lost = connection_lost = true;
  return 0;
}

void KeepRunning(Display*, void*) {}

// The server tells the window's own client when the window is destroyed, whether or not a
// request fails afterwards (the picture may not change for a while).
int NoteDestroyNotify(void*, SDL_Event* event) {
  if (event->type == SDL_SYSWMEVENT && event->syswm.msg->subsystem == SDL_SYSWM_X11) {
    const XEvent& x = event->syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == watched_window) window_lost = true;
  }
  return 0;
}

// The bits per pixel of the screen's images of `depth`, 0 if it has none.
int BitsPerPixel(Display* display, int depth) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  int bits = 0;
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
  }
  if (formats) XFree(formats);
  return bits;
}

}  // namespace

bool ChooseWindowVisual(std::string& error) {
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) return true;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return true;  // SDL reached it; what SDL makes of it, SDL says
  const int screen = DefaultScreen(display);
  const int depth = DefaultDepth(display, screen);
  bool found = BitsPerPixel(display, depth) == 32;  // SDL takes a visual of the default depth
  if (!found) {
    XVisualInfo wanted{};
    wanted.screen = screen;
    wanted.c_class = TrueColor;
    int count = 0;
    XVisualInfo* visuals =
        XGetVisualInfo(display, VisualScreenMask | VisualClassMask, &wanted, &count);
    VisualID chosen = 0;
    // Depth 24 first: a depth-32 visual has an alpha channel, which the window doesn't need.
    for (const int visual_depth : {24, 32}) {
      for (int i = 0; i < count && !chosen; ++i) {
        if (visuals[i].depth == visual_depth && BitsPerPixel(display, visual_depth) == 32) {
          chosen = visuals[i].visualid;
        }
      }
    }
    if (visuals) XFree(visuals);
    if (chosen) {
      SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(chosen).c_str());
      found = true;
    } else {
      error = "the X screen has " + std::to_string(depth) +
              "-bit pixels and no TrueColor visual with 32-bit pixels";
    }
  }
  XCloseDisplay(display);
  return found;
}

X11WindowWatch::X11WindowWatch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  watched_display = info.info.x11.display;
  watched_window = info.info.x11.window;
  window_lost = connection_lost = false;
  previous_error_handler = XSetErrorHandler(NoteError);
  previous_io_error_handler = XSetIOErrorHandler(NoteConnectionLost);
  XSetIOErrorExitHandler(watched_display, KeepRunning, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_AddEventWatch(NoteDestroyNotify, nullptr);
}

X11WindowWatch::~X11WindowWatch() {
  if (!watched_display) return;
  SDL_DelEventWatch(NoteDestroyNotify, nullptr);
  XSync(watched_display, False);  // the answers to the window's last requests, errors included
  // SDL_Quit has put back the error handler it found when it started; that one stays.
  if (XErrorHandler current = XSetErrorHandler(previous_error_handler); current != NoteError) {
    XSetErrorHandler(current);
  }
  XSetIOErrorHandler(previous_io_error_handler);
  watched_display = nullptr;
  watched_window = 0;
}

bool X11WindowWatch::WindowLost() const {
  return window_lost;
}

bool X11WindowWatch::ConnectionLost() const {
  return connection_lost;
}
