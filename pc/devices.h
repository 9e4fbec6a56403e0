// How the devices of the emulated PC reach each other. Private to pc/.
#pragma once

#include <cstdint>

#include "pc/host.h"
#include "pc/machine.h"

namespace pc {

// machine.cpp: the host, and the stop request that ends the program at the next service.
Host& TheHost();
void CheckStop();

// timeline.cpp: the PC's clock. Every service first catches the clock up with the host's.
void ResetTimeline();
void BeginService();
uint8_t ReadInputStatus1();
// Waits until the next retrace begins or input arrives, whichever is first.
void WaitForRetraceOrInput();

// vga_dac.cpp
void ResetDac();
void LoadStandardDac();
void WriteDacIndex(uint8_t index);
void WriteDacData(uint8_t value);
const uint8_t* DacRegister(uint8_t index);

// vga_memory.cpp: display memory and what the display shows.
void ResetDisplay();
void SetDisplayMode(VideoMode mode, bool clear);
VideoMode CurrentMode();
uint8_t* Pixels();
uint8_t* TextCells();
// Fills `count` text cells with blanks in light grey on black (space, attribute 07h).
void BlankTextCells(uint8_t* cells, int count);
// A change of the pixels or cells of one row of the text grid, or of the whole screen.
void NoteRowChange(int row);
void NoteScreenChange();
uint8_t& CursorRow();
uint8_t& CursorColumn();
void AppendTextModeOutput(uint8_t character);

// vga_attribute.cpp: the attribute controller's map of colour indices to DAC registers.
void ResetAttributeController();
void LoadStandardAttributeMap();
uint8_t AttributeRegister(uint8_t index);
// A DAC register changed; the palette generation grows when a colour index shows it.
void NoteDacChange(uint8_t index);
uint64_t PaletteGeneration();

// bios_video.cpp: the teletype, also used by DOS console output.
void Teletype(uint8_t character, uint8_t colour);

// bios_keyboard.cpp
struct Keystroke {
  uint8_t scan_code, character;
};
void ResetKeyboard();
bool KeystrokeWaiting();
Keystroke PeekKeystroke();
Keystroke TakeKeystroke();

// dos.cpp
void ResetDos(const std::string& command_line);

}  // namespace pc
