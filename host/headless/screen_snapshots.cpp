#include "host/headless/screen_snapshots.h"

#include "host/common/frame_rgb.h"
#include "host/common/text_screen.h"
#include "host/headless/capture_output.h"
#include "host/headless/png_writer.h"
#include "pc/machine.h"

bool PngSnapshot::Save(std::string& error) const {
  CaptureOutput output(Path());
  return output.Begin(error) && WritePng(output.WritePath(), RenderRgb(pc::Display()), error) &&
         output.Commit(error);
}

bool PngSnapshot::AtRetrace(uint32_t retrace, std::string& error) {
  return retrace_ != retrace || Save(error);
}

bool PngSnapshot::Finish(uint32_t last_retrace, std::string& error) {
  if (!retrace_) return Save(error);
  if (*retrace_ > last_retrace) {
    error = RunEndedBefore(last_retrace, *retrace_);
    return false;
  }
  return true;
}

bool TextScreenFile::Finish(uint32_t /*last_retrace*/, std::string& error) {
  return WriteOutputFile(Path(), TextScreenUtf8(pc::Display()), error);
}
