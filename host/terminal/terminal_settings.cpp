#include "host/terminal/terminal_settings.h"

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "host/common/message_quote.h"

namespace {

constexpr struct {
  const char* name;
  ColourMode mode;
} kColourModes[] = {{"palette", ColourMode::kPalette},
                    {"24bit", ColourMode::kTrueColour},
                    {"256", ColourMode::kCube256}};

// Whether the locale's character set is UTF-8. A locale that is not installed still names
// its character set.
bool LocaleIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "")) {
    utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  } else {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(name);
      if (value == nullptr || *value == 0) continue;
      const std::string_view v = value;
      utf8 = v.find("UTF-8") != v.npos || v.find("utf8") != v.npos || v.find("utf-8") != v.npos;
      break;
    }
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

}  // namespace

bool ReadTerminalSettings(TerminalSettings& settings) {
  if (const char* value = std::getenv("ADINTRO_COLOURS"); value && *value) {
    for (const auto& m : kColourModes) {
      if (std::strcmp(value, m.name) == 0) settings.colours = m.mode;
    }
    if (!settings.colours) {
      std::fprintf(stderr, "adintro: ADINTRO_COLOURS must be palette, 24bit or 256, not \"%s\"\n",
                   QuoteForMessage(value).c_str());
      return false;
    }
  }
  const char* term = std::getenv("TERM");
  settings.dumb = term && std::strcmp(term, "dumb") == 0;
  settings.ascii = !LocaleIsUtf8();
  return true;
}
