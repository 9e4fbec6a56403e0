// make_icon SIZE FILE [SIZE FILE]...: draws the program's icon from its own picture. The
// intro runs headless with object 4 to an animation frame that shows the picture in its
// tints and the cloud of dots; the frame, centred on a black square, is scaled down to SIZE x
// SIZE pixels. Each pixel takes the brightest of the screen pixels it covers, so that strokes
// one pixel wide stay visible at small sizes. Run at build time; the icons are not kept in
// the repository.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/common/frame_rgb.h"
#include "host/common/ibm_keys.h"
#include "host/common/program.h"
#include "host/headless/headless_host.h"
#include "host/headless/png_writer.h"
#include "pc/machine.h"

namespace {

constexpr uint32_t kFrameRetrace = 860;  // the object grown to about its full size

RgbImage Scale(const RgbImage& frame, int size) {
  const int side = std::max(frame.width, frame.height);
  const int left = (side - frame.width) / 2, top = (side - frame.height) / 2;
  RgbImage icon{size, size, std::vector<uint8_t>(size_t(size) * size * 3, 0)};
  for (int y = 0; y < side; ++y) {
    const int fy = y - top;
    if (fy < 0 || fy >= frame.height) continue;
    for (int x = 0; x < frame.width; ++x) {
      const uint8_t* in = &frame.rgb[(size_t(fy) * frame.width + x) * 3];
      uint8_t* out = &icon.rgb[(size_t(y * size / side) * size + (x + left) * size / side) * 3];
      for (int c = 0; c < 3; ++c) out[c] = std::max(out[c], in[c]);
    }
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: make_icon SIZE FILE [SIZE FILE]...\n");
    return 2;
  }
  HeadlessHost host;
  std::string output;
  host.CaptureStandardOutput(&output);
  host.SetStartTime({12, 0, 0, 0});
  host.AddInput(kFrameRetrace + 1, *NamedKeystroke("Esc"));
  RgbImage frame;
  host.SetRetraceObserver([&](uint32_t retrace) {
    if (retrace == kFrameRetrace) frame = RenderRgb(pc::Display());
  });
  RunIntro(host, "4");
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string error;
    if (!WritePng(argv[i + 1], Scale(frame, std::atoi(argv[i])), error)) {
      std::fprintf(stderr, "make_icon: cannot write %s: %s\n", argv[i + 1], error.c_str());
      return 1;
    }
  }
  return 0;
}
