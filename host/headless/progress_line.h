// A line on standard error that shows how far a long run has got, redrawn in place. It is
// written only when standard error is a terminal, so logs and pipes get none of it.
#pragma once

#include <string>

class ProgressLine {
 public:
  ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { Clear(); }

  void Show(const std::string& text);
  // Erases the line, so that later messages start on a clean one.
  void Clear();

 private:
  bool terminal_;
  bool shown_ = false;
};
