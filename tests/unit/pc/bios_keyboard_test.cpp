// The BIOS keyboard: the status test leaves a keystroke waiting; the type-ahead buffer holds
// fifteen.
#include "tests/support/pc_fixture.h"

namespace {

using BiosKeyboardTest = PcTest;

void Type(uint8_t scan, uint8_t character) {
  pc::KeyboardInterrupt(scan, character);
}

TEST_F(BiosKeyboardTest, KeyPressedDoesNotConsume) {
  EXPECT_FALSE(KeyStatus());
  Type(0x01, 27);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(KeyStatus());
  EXPECT_EQ(DirectInput(), 27);
  EXPECT_FALSE(KeyStatus());
}

TEST_F(BiosKeyboardTest, TheTypeAheadBufferHoldsFifteenKeystrokes) {
  for (int i = 0; i < 20; ++i) EXPECT_EQ(pc::KeyboardInterrupt(0x1E, uint8_t('a' + i)), i < 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(DirectInput(), 'a' + i);
  EXPECT_FALSE(KeyStatus());
  // A keystroke read makes room for one more, which its interrupt reports taken.
  for (int i = 0; i < 15; ++i) Type(0x1E, 'b');
  EXPECT_FALSE(pc::KeyboardInterrupt(0x01, 27));
  EXPECT_EQ(DirectInput(), 'b');
  EXPECT_TRUE(pc::KeyboardInterrupt(0x01, 27));
}

}  // namespace
