// What the window host needs of X11 beyond SDL: pixels of 32 bits on a screen whose default
// visual has fewer, and a window that another client takes away. Everything here does
// nothing when SDL shows the window through another driver (Wayland).
#pragma once

#include <SDL.h>

#include <string>

// Before the window opens: where the X screen's default visual doesn't have 32-bit colour
// pixels (a 16-bit or 8-bit screen), asks SDL for a TrueColor visual of the screen that has
// them. False, with the reason in `error`, when the screen has none.
bool ChooseWindowVisual(std::string& error);

// While it exists, the window being destroyed by another client, or its connection being
// closed by the server (xdotool windowkill, xkill), is noted instead of Xlib's messages and
// exit(1): SDL's later requests on the window or the connection fail silently. It is to last
// until the window is destroyed, and to end before SDL_Quit; one at a time.
class X11WindowWatch {
 public:
  explicit X11WindowWatch(SDL_Window* window);
  ~X11WindowWatch();
  X11WindowWatch(const X11WindowWatch&) = delete;
  X11WindowWatch& operator=(const X11WindowWatch&) = delete;

  // True once the window or its connection is gone.
  bool WindowLost() const;
  // True once the connection is gone. SDL can then neither destroy the window nor quit: it
  // would wait forever for the server's answer.
  bool ConnectionLost() const;
};
