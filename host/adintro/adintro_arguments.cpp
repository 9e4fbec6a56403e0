#include "host/adintro/adintro_arguments.h"

#include "host/common/message_quote.h"
#include "host/common/program.h"

namespace {

constexpr uint32_t kMaxEndAfter = 86400;  // a day

}  // namespace

AdintroCommand ReadAdintroArguments(std::vector<std::string> arguments) {
  if (!arguments.empty() && arguments[0] == "--help") return {AdintroCommand::Action::kHelp, ""};
  if (!arguments.empty() && arguments[0] == "--version") {
    return {AdintroCommand::Action::kVersion, ""};
  }
  if (!arguments.empty() && arguments[0] == "--") arguments.erase(arguments.begin());
  return {AdintroCommand::Action::kPlay, JoinArguments(arguments)};
}

bool ReadEndAfter(const char* value, uint32_t& seconds, std::string& error) {
  seconds = 0;
  if (value == nullptr || *value == '\0') return true;
  uint32_t n = 0;
  for (const char* c = value; *c; ++c) {
    if (*c < '0' || *c > '9' || n > kMaxEndAfter) {
      n = 0;
      break;
    }
    n = n * 10 + uint32_t(*c - '0');
  }
  if (n >= 1 && n <= kMaxEndAfter) {
    seconds = n;
    return true;
  }
  error = "ADINTRO_END_AFTER must be a whole number of seconds from 1 to " +
          std::to_string(kMaxEndAfter) + ", not \"" + QuoteForMessage(value) + "\"";
  return false;
}

std::string AdintroHelpText() {
  return "Usage: adintro [OBJECT]\n"
         "       adintro --help | --version\n"
         "Plays a DOS advertisement intro: a text-art picture, palette fades and a turning,\n"
         "morphing cloud of 50 dots, in a window when there is a desktop, else in the\n"
         "terminal. It ends in the terminal with the picture and two lines of text.\n"
         "\n"
         "OBJECT chooses the dots' object: 1, 2, 3 or 4 (its low 8 bits count; other values\n"
         "show no shape). Without it the object is 1, 2 or 3 at random. --help and --version\n"
         "count only as the whole first argument; a first argument -- is dropped, and\n"
         "everything else is the intro's, as DOS passes a command line.\n"
         "\n"
         "Keys: any key cuts the fades short; Esc ends the animation; a capital M\n"
         "(Shift+M) shows the credits and waits for a key; Alt+Enter toggles the window's\n"
         "fullscreen. A Ctrl-Break (Ctrl+Pause), or a Ctrl-C still waiting when standard\n"
         "output is the terminal, ends it with 255, and so does a second Ctrl-C within two\n"
         "seconds of the first.\n"
         "\n"
         "Environment:\n"
         "  ADINTRO_HOST=window|terminal  force a host\n"
         "  ADINTRO_SCALE=N               the window's scale, 1 to 16 (default: the largest\n"
         "                                that fits the desktop)\n"
         "  ADINTRO_FULLSCREEN=1          start the window fullscreen\n"
         "  ADINTRO_COLOURS=palette|24bit|256\n"
         "                                force the terminal's colour mode\n"
         "  ADINTRO_GRAPHICS=kitty|sixel|braille\n"
         "                                force how the terminal draws the dots: as an image\n"
         "                                (kitty graphics protocol or sixel) or as braille;\n"
         "                                unset, images where the terminal draws them\n"
         "  ADINTRO_END_AFTER=SECONDS     end as if Esc was pressed that many seconds\n"
         "                                after the start, 1 to 86400, for callers who may\n"
         "                                never press a key (a paused terminal's time\n"
         "                                counts too: the intro always ends by then)\n"
         "\n"
         "Exit status: 0; 255 after Ctrl-Break or a stop (Ctrl-C twice, SIGINT, SIGTERM,\n"
         "SIGHUP, the window closed, Esc or Ctrl-C while a too small terminal waits); 1\n"
         "when a forced window can't open or there is no terminal (or TERM=dumb); 2 for a\n"
         "bad ADINTRO_HOST, ADINTRO_COLOURS, ADINTRO_GRAPHICS or ADINTRO_END_AFTER; the\n"
         "system's error number when the closing text can't be written.\n";
}
