// The advertisement picture: a logo drawn with line-drawing characters over the board's
// details, printed character by character in random colours 1 to 3. The table is made at
// build time from assets/adscreen.txt by tools/make_adscreen.cpp.
#pragma once

#include <cstdint>

constexpr int kAdScreenRows = 21;
constexpr int kAdScreenColumns = 80;
constexpr int kAdScreenCells = kAdScreenRows * kAdScreenColumns;

// Row-major text-screen cells: code page 437 character, then the attribute (0Fh, unused).
extern const uint8_t AdScreen[kAdScreenCells][2];

// Reseeds the random generator from the time of day, then prints every cell at the cursor in
// colour 1, 2 or 3 at random. The teletype's wrap after column 79 ends each row, so the
// cursor is left at row 21, column 0.
void ShowAdScreen();
