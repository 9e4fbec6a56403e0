#include "host/headless/cast_capture.h"

#include <cerrno>
#include <cstring>

#include "host/terminal/terminal_view.h"
#include "pc/machine.h"
#include "pc/timeline.h"

namespace {

// Text mode is printed on a terminal given back to its usual modes, where the line
// discipline sends each line feed as CR LF (ONLCR); the graphics view's raw mode sends the
// frames as they are.
void AppendCooked(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
}

}  // namespace

CastCapture::CastCapture(const CaptureOptions::Cast& cast, const std::string& command_line)
    : StreamedOutput(cast.path), cast_(cast), renderer_(ColourMode::kTrueColour, false) {
  if (!Begun()) return;
  file_ = std::fopen(WritePath().c_str(), "wb");
  if (!file_) {
    error_ = std::strerror(errno);
    return;
  }
  Write(CastHeader(cast.columns, cast.rows,
                   command_line.empty() ? "adintro" : "adintro " + command_line));
}

CastCapture::~CastCapture() {
  if (file_) std::fclose(file_);
}

void CastCapture::Write(const std::string& line) {
  if (!file_ || !error_.empty()) return;
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) {
    error_ = std::strerror(errno);
  }
}

void CastCapture::WriteEvent(bool last) {
  if (pending_.empty() && !last) return;
  Write(events_.Output(pending_retrace_, pending_, last));
  pending_.clear();
}

// What the terminal host sends when the program sets a video mode and, in text mode, as the
// teletype writes.
void CastCapture::FollowScreen() {
  const pc::DisplayView view = pc::Display();
  if (view.mode_generation != mode_generation_) {
    mode_generation_ = view.mode_generation;
    if (view.mode == pc::VideoMode::kGraphics12h) {
      pending_ += kEnterGraphicsView;
      holding_ = true;
      const GridLayout layout = LayOutGrid(cast_.columns, cast_.rows);
      renderer_.SetStripRows(layout.strip_rows);
      renderer_.Place(layout.origin.top, layout.origin.left);
    } else {
      if (holding_) pending_ += kLeaveGraphicsView;
      holding_ = false;
      text_.Begin(pending_);
    }
  }
  std::string text;
  text_.AppendNew(text);
  AppendCooked(pending_, text);
}

// A write error is said once, when the run ends (Close).
bool CastCapture::AtRetrace(uint32_t retrace, std::string& /*error*/) {
  if (pending_retrace_ != 0) WriteEvent(false);
  pending_retrace_ = retrace;
  FollowScreen();
  if (holding_) renderer_.Render(pc::Display(), pending_);
  return true;
}

void CastCapture::AddStandardOutput(std::string_view bytes) {
  FollowScreen();
  AppendCooked(pending_, bytes);
}

bool CastCapture::Close(uint32_t /*last_retrace*/, std::string& error) {
  FollowScreen();
  if (holding_) pending_ += kLeaveGraphicsView;
  holding_ = false;
  WriteEvent(true);
  if (file_) {
    const bool flushed = std::fflush(file_) == 0;
    if (!flushed && error_.empty()) error_ = std::strerror(errno);
    if (std::fclose(file_) != 0 && error_.empty()) error_ = std::strerror(errno);
    file_ = nullptr;
  }
  error = error_;
  return error_.empty();
}

std::string CastCapture::DefaultLengthNote(uint32_t last_retrace) const {
  if (cast_.end_retrace == 0 || last_retrace != cast_.end_retrace) return "";
  const double seconds = double(pc::ClocksToNanoseconds(pc::RetraceStart(last_retrace))) / 1e9;
  char note[120];
  std::snprintf(note, sizeof note,
                "ended the run at retrace %u, the first 20 s of the animation, and recorded its "
                "%.1f s",
                last_retrace, seconds);
  return note;
}
