#include "host/terminal/terminal_settings.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "host/common/message_quote.h"

namespace {

template <typename Mode>
struct NamedMode {
  const char* name;
  Mode mode;
};

constexpr NamedMode<ColourMode> kColourModes[] = {{"palette", ColourMode::kPalette},
                                                  {"24bit", ColourMode::kTrueColour},
                                                  {"256", ColourMode::kCube256}};

constexpr NamedMode<GraphicsMode> kGraphicsModes[] = {{"kitty", GraphicsMode::kKitty},
                                                      {"sixel", GraphicsMode::kSixel},
                                                      {"braille", GraphicsMode::kBraille}};

// The mode `variable` names in `table`; unset or empty, none. False, with the reason in
// `error`, for a name that is not in the table.
template <typename Mode, size_t n>
bool ReadMode(const char* variable, const NamedMode<Mode> (&table)[n], std::optional<Mode>& mode,
              std::string& error) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == 0) return true;
  std::string names;
  for (size_t i = 0; i < n; ++i) {
    if (std::strcmp(value, table[i].name) == 0) {
      mode = table[i].mode;
      return true;
    }
    names += std::string(i == 0 ? "" : i + 1 < n ? ", " : " or ") + table[i].name;
  }
  error = std::string(variable) + " must be " + names + ", not \"" + QuoteForMessage(value) + "\"";
  return false;
}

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

bool InMultiplexer(const char* term, const char* tmux, const char* sty) {
  const std::string_view name = term ? term : "";
  return (tmux && *tmux) || (sty && *sty) || name.rfind("screen", 0) == 0 ||
         name.rfind("tmux", 0) == 0;
}

bool ReadTerminalSettings(TerminalSettings& settings, std::string& error) {
  if (!ReadMode("ADINTRO_COLOURS", kColourModes, settings.colours, error)) return false;
  if (!ReadMode("ADINTRO_GRAPHICS", kGraphicsModes, settings.graphics, error)) return false;
  const char* term = std::getenv("TERM");
  settings.dumb = term && std::strcmp(term, "dumb") == 0;
  settings.multiplexer = InMultiplexer(term, std::getenv("TMUX"), std::getenv("STY"));
  settings.ascii = !LocaleIsUtf8();
  return true;
}
