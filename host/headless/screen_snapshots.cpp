#include "host/headless/screen_snapshots.h"

#include "host/common/frame_rgb.h"
#include "host/common/text_screen.h"
#include "host/headless/capture_output.h"
#include "host/headless/png_writer.h"
#include "pc/machine.h"

std::string PngSnapshot::Save() const {
  CaptureOutput output(Path());
  std::string error;
  if (!output.Begin(error) || !WritePng(output.WritePath(), RenderRgb(pc::Display()), error) ||
      !output.Commit(error)) {
    return error;
  }
  return "";
}

std::string PngSnapshot::AtRetrace(uint32_t retrace) {
  return retrace_ == retrace ? Save() : "";
}

std::string PngSnapshot::Finish(uint32_t last_retrace) {
  if (!retrace_) return Save();
  return *retrace_ > last_retrace ? RunEndedBefore(last_retrace, *retrace_) : "";
}

std::string TextScreenFile::Finish(uint32_t /*last_retrace*/) {
  std::string error;
  if (!WriteOutputFile(Path(), TextScreenUtf8(pc::Display()), error)) return error;
  return "";
}
