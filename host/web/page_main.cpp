// The web page: the intro in a browser tab, on a PacedHost whose animation frames are the
// browser's. Keys, taps, the two touch buttons and the page's visibility come in through
// html5.h; page.js draws the screen, writes the status and suspends the program (Asyncify)
// until the next animation frame. Standard output is the console, as under DOS without
// redirection: it lands on the text screen and in the page's status; the text screen the
// program ends on is also handed to the page as text.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/common/frame_rgb.h"
#include "host/common/program.h"
#include "host/common/text_screen.h"
#include "host/web/dom_keys.h"
#include "host/web/paced_host.h"
#include "host/web/page_address.h"
#include "pc/machine.h"
#include "pc/timeline.h"

// page.js
extern "C" {
double adintro_next_animation_frame();  // suspends
void adintro_wait_for_replay();         // suspends until "play again"
// Shows a screen of 640 x `height` colour indices, of which the 16-row bands whose bits are
// set in `changed_bands` changed, in the 16 colours (r, g, b each) at `colours`.
void adintro_show(int height, const uint8_t* indices, uint32_t changed_bands,
                  const uint8_t* colours, uint32_t retrace);
void adintro_write(int handle, const uint8_t* data, int size);
// The program has ended with `exit_code`; `text` (UTF-8, `size` bytes) is its text screen, or
// empty when it ended in graphics mode.
void adintro_finish(int exit_code, const char* text, int size);
void adintro_toggle_fullscreen();
void adintro_local_time(uint8_t* hours_minutes_seconds_hundredths);
int adintro_query(char* buffer, int size);
}

namespace {

class PageHost final : public PacedHost {
 public:
  using PacedHost::PacedHost;

  int WriteStandardOutput(const uint8_t* data, size_t size) override {
    adintro_write(1, data, int(size));
    return 0;
  }
  int WriteStandardError(const uint8_t* data, size_t size) override {
    adintro_write(2, data, int(size));
    return 0;
  }
  bool StandardOutputIsConsole() override { return true; }
  // The program has ended: the screen as it left it.
  void ShowEnd(uint32_t retrace) { Show(retrace); }

 protected:
  double NextAnimationFrame() override { return adintro_next_animation_frame(); }
  void ShowRetrace(uint32_t number) override { Show(number); }

 private:
  void Show(uint32_t retrace);

  uint64_t mode_generation_ = ~uint64_t(0);
  std::array<uint64_t, pc::kGraphicsRows> row_generations_{};
  std::vector<uint8_t> text_indices_;
};

// Passes on the screen with the rows of the text grid that changed since the last time (the
// page compares the colours itself); the text screen is turned into indices here, the
// graphics screen's are the PC's own.
void PageHost::Show(uint32_t retrace) {
  const pc::DisplayView view = pc::Display();
  const bool graphics = view.mode == pc::VideoMode::kGraphics12h;
  const int rows = graphics ? pc::kGraphicsRows : pc::kTextRows;
  const bool all = view.mode_generation != mode_generation_;
  uint32_t changed = 0;
  for (int row = 0; row < rows; ++row) {
    if (all || view.row_generations[row] != row_generations_[size_t(row)]) changed |= 1u << row;
    row_generations_[size_t(row)] = view.row_generations[row];
  }
  mode_generation_ = view.mode_generation;
  if (!graphics && changed) text_indices_ = TextScreenIndices(view);
  adintro_show(rows * pc::kCellHeight, graphics ? view.pixels : text_indices_.data(), changed,
               &view.colours[0].r, retrace);
}

PageHost* running;  // the host of the run in progress, for the event handlers

void Press(double ms, const DomKeyInput& input) {
  if (input.keystroke) running->KeyArrived(ms, *input.keystroke);
  if (input.ctrl_break) running->CtrlBreakArrived(ms);
  if (input.toggle_fullscreen) adintro_toggle_fullscreen();
}

// AltGr reaches the page as Ctrl and Alt together on some systems: then it is neither, and
// the layout's character counts. With the Meta (Command) key the browser keeps the key.
EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
  if (!running || e->metaKey) return EM_FALSE;
  const bool alt_gr = e->ctrlKey && e->altKey;
  const DomKeyInput input =
      TranslateKeyDown({e->code, e->key, e->ctrlKey && !alt_gr, e->altKey && !alt_gr,
                        bool(e->repeat), bool(e->shiftKey)});
  Press(e->timestamp, input);
  return input.taken;
}

// A key that a touch or a button stands for: its code and its key.
using KeyNames = std::array<const char*, 2>;
const KeyNames kSpace{"Space", " "}, kEsc{"Escape", "Escape"}, kM{"KeyM", "M"};

// A tap on the screen is the Space bar; the buttons under it are Esc and M (capital, as the
// intro wants it for the credits).
template <typename Event>
EM_BOOL OnTouchKey(int, const Event* e, void* names) {
  if (!running) return EM_FALSE;
  const KeyNames& key = *static_cast<const KeyNames*>(names);
  Press(e->timestamp, TranslateKeyDown({key[0], key[1]}));
  return EM_TRUE;
}

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (!running) return EM_FALSE;
  const double ms = emscripten_performance_now();
  e->hidden ? running->Hidden(ms) : running->Shown(ms);
  return EM_FALSE;
}

void ListenToThePage() {
  const auto names = [](const KeyNames& key) { return const_cast<KeyNames*>(&key); };
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, false, OnKeyDown);
  emscripten_set_touchend_callback("#screen", names(kSpace), false, OnTouchKey);
  emscripten_set_click_callback("#key-esc", names(kEsc), false, OnTouchKey);
  emscripten_set_click_callback("#key-m", names(kM), false, OnTouchKey);
  emscripten_set_visibilitychange_callback(nullptr, false, OnVisibilityChange);
}

pc::TimeOfDay LocalTimeOfDay() {
  uint8_t t[4];
  adintro_local_time(t);
  return {t[0], t[1], t[2], t[3]};
}

}  // namespace

// Each run is a freshly powered-on PC with the same command line; the page offers another
// run once one has ended.
int main() {
  char query[512];
  const int length = adintro_query(query, sizeof query);
  const std::string command_line = CommandLineFromQuery(std::string_view(query, size_t(length)));
  ListenToThePage();
  for (;;) {
    const double start_ms = emscripten_performance_now();
    PageHost host(start_ms, LocalTimeOfDay());
    // A page opened in a tab behind others starts hidden, with no animation frames.
    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS &&
        visibility.hidden) {
      host.Hidden(start_ms);
    }
    running = &host;
    const int exit_code = RunIntro(host, command_line);
    running = nullptr;
    host.ShowEnd(pc::RetracesBegunBy(pc::Clock()));
    const pc::DisplayView end = pc::Display();
    const std::string text = end.mode == pc::VideoMode::kText03h ? TextScreenUtf8(end) : "";
    adintro_finish(exit_code, text.data(), int(text.size()));
    adintro_wait_for_replay();
  }
}
