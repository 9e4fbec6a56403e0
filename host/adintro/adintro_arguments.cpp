#include "host/adintro/adintro_arguments.h"

#include "host/common/program.h"

AdintroCommand ReadAdintroArguments(std::vector<std::string> arguments) {
  if (!arguments.empty() && arguments[0] == "--help") return {AdintroCommand::Action::kHelp, ""};
  if (!arguments.empty() && arguments[0] == "--version") {
    return {AdintroCommand::Action::kVersion, ""};
  }
  if (!arguments.empty() && arguments[0] == "--") arguments.erase(arguments.begin());
  return {AdintroCommand::Action::kPlay, JoinArguments(arguments)};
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
         "Keys: any key cuts the fades short; Esc ends the animation; M shows the credits\n"
         "and waits for a key; Alt+Enter toggles the window's fullscreen. A Ctrl-Break\n"
         "(Ctrl+Pause), or a Ctrl-C still waiting when standard output is the terminal, ends\n"
         "it with 255, and so does a second Ctrl-C within two seconds of the first.\n"
         "\n"
         "Environment:\n"
         "  ADINTRO_HOST=window|terminal  force a host\n"
         "  ADINTRO_SCALE=N               the window's scale, 1 to 16 (default: the largest\n"
         "                                that fits the desktop)\n"
         "  ADINTRO_FULLSCREEN=1          start the window fullscreen\n"
         "  ADINTRO_COLOURS=palette|24bit|256\n"
         "                                force the terminal's colour mode\n"
         "\n"
         "Exit status: 0; 255 after Ctrl-Break or a stop (Ctrl-C twice, SIGINT, SIGTERM,\n"
         "SIGHUP, the window closed, Esc or Ctrl-C while a too small terminal waits); 1\n"
         "when a forced window can't open or there is no terminal (or TERM=dumb); 2 for a\n"
         "bad ADINTRO_HOST or ADINTRO_COLOURS; the system's error number when the closing\n"
         "text can't be written.\n";
}
