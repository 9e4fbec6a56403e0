#include "host/headless/output_refusal.h"

#include "host/common/message_quote.h"
#include "host/headless/capture_output.h"
#include "host/headless/video_writer.h"

bool CheckOutputs(const CaptureOptions& options, std::string& error) {
  struct Output {
    const char* option;
    const std::string& path;
    bool needs_seeking;
  };
  std::vector<Output> outputs;
  for (const CaptureOptions::Snapshot& png : options.pngs)
    outputs.push_back({"--png", png.path, false});
  if (!options.text_path.empty()) outputs.push_back({"--text", options.text_path, false});
  if (options.gif) outputs.push_back({"--gif", options.gif->path, false});
  if (options.video) {
    outputs.push_back(
        {"--video", options.video->path, VideoNeedsSeeking(*VideoFormatOf(options.video->path))});
  }
  if (options.cast) outputs.push_back({"--cast", options.cast->path, false});
  for (const Output& output : outputs) {
    const std::string named = std::string(output.option) + " " + QuoteForMessage(output.path);
    if (const std::string handle = StandardHandleAt(output.path); handle == "standard output") {
      error = named + ": it is the tool's standard output, where the intro's closing text goes";
      return false;
    } else if (!handle.empty()) {
      error = named + ": it is the tool's standard error, where its messages go";
      return false;
    }
    if (const std::string kind = output.needs_seeking ? UnseekableKind(output.path) : "";
        !kind.empty()) {
      error = named + ": " + kind +
              ", which can't seek back as an .mp4 video must (a .webm or .mkv one needn't)";
      return false;
    }
  }
  return true;
}
