// DOS: character input (extended keys, Ctrl-C, redirected input), the time of day, the command
// tail, console output's Ctrl-C and Ctrl-Break check, and stop requests.
#include "pc/timeline.h"
#include "tests/support/pc_fixture.h"

namespace {

using DosTest = PcTest;

void Type(uint8_t scan, uint8_t character) {
  pc::KeyboardInterrupt(scan, character);
}

TEST_F(DosTest, RightArrowThenAHoldsTheScanCodeInsideDos) {
  Type(0x4D, 0);  // Right arrow
  EXPECT_TRUE(KeyStatus());
  EXPECT_EQ(DirectInput(), 0);
  EXPECT_FALSE(KeyStatus());  // the scan code is held by DOS, not the buffer
  Type(0x1E, 'A');
  EXPECT_TRUE(KeyStatus());
  EXPECT_EQ(DirectInput(), 77);
  EXPECT_TRUE(KeyStatus());
  EXPECT_EQ(DirectInput(), 'A');
}

TEST_F(DosTest, TwoExtendedKeysComeInTheOrderTyped) {
  Type(0x48, 0);
  Type(0x3B, 0);
  const uint8_t expected[] = {0, 0x48, 0, 0x3B};
  for (uint8_t e : expected) EXPECT_EQ(DirectInput(), e);
}

TEST_F(DosTest, CtrlCIsAnOrdinaryCharacterForReadKey) {
  Type(0x2E, 3);
  EXPECT_TRUE(KeyStatus());
  EXPECT_EQ(DirectInput(), 3);
}

TEST_F(DosTest, ReadKeyWaitsRetraceByRetraceForAKey) {
  host_.AddInput(5, BiosKeystroke{0x32, 'M'});
  EXPECT_EQ(DirectInput(), 'M');
  EXPECT_EQ(pc::Clock(), pc::RetraceStart(5));
}

TEST_F(DosTest, RedirectedInputComesFirstThenTheKeyboard) {
  host_.SetStandardInput("xy");
  PowerOn("");
  Type(0x1E, 'a');
  EXPECT_EQ(DirectInput(), 'x');
  EXPECT_TRUE(KeyStatus());  // the keyboard is still asked by the status test
  EXPECT_EQ(DirectInput(), 'y');
  EXPECT_EQ(DirectInput(), 'a');  // input exhausted: the keyboard
}

TEST_F(DosTest, GetTimeGivesTheStartTimeAdvancedByTheRun) {
  host_.SetStartTime({23, 59, 59, 95});
  pc::Registers r;
  r.ah = 0x2C;
  pc::Int21h(r);
  EXPECT_EQ(r.ch, 23);
  EXPECT_EQ(r.cl, 59);
  EXPECT_EQ(r.dh, 59);
  EXPECT_EQ(r.dl, 95);
  host_.WaitUntil(pc::RetraceStart(6));  // 0.1 s later: past midnight
  r.ah = 0x2C;
  pc::Int21h(r);
  EXPECT_EQ(r.ch, 0);
  EXPECT_EQ(r.cl, 0);
  EXPECT_EQ(r.dh, 0);
  EXPECT_EQ(r.dl, 5);
}

TEST_F(DosTest, CommandTailIsTheArgumentsAsDosHandsThem) {
  PowerOn("4 extra");
  const uint8_t* psp = pc::ProgramSegmentPrefix();
  EXPECT_EQ(psp[0x80], 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(psp + 0x81), 8), " 4 extra");
  EXPECT_EQ(psp[0x89], 0x0D);
  PowerOn(std::string(300, 'x'));
  EXPECT_EQ(pc::ProgramSegmentPrefix()[0x80], 126);
}

// Standard output on the console: DOS looks for Ctrl-C before it writes.
class ConsoleHost : public HeadlessHost {
 public:
  bool StandardOutputIsConsole() override { return true; }
};

int WriteToStandardOutput() {
  pc::Registers r;
  r.ah = 0x40;
  r.SetBx(1);
  r.SetCx(2);
  static const uint8_t text[] = "ok";
  r.ds_dx = text;
  try {
    pc::Int21h(r);
  } catch (const pc::ProgramExit& exit) {
    return exit.code;
  }
  return r.cf ? -1 : 0;
}

TEST(DosConsole, CtrlCOrCtrlBreakEndsTheProgramOnConsoleOutput) {
  const struct {
    bool console;
    bool ctrl_c;
    bool ctrl_break;
    int result;
  } cases[] = {
      {true, false, false, 0}, {true, true, false, 255}, {true, false, true, 255},
      {false, true, false, 0}, {false, false, true, 0},
  };
  for (const auto& c : cases) {
    ConsoleHost console;
    HeadlessHost redirected;
    std::string out;
    HeadlessHost& host = c.console ? console : redirected;
    host.CaptureStandardOutput(&out);
    pc::PowerOn(host, "");
    if (c.ctrl_c) pc::KeyboardInterrupt(0x2E, 3);
    if (c.ctrl_break) pc::PressCtrlBreak();
    EXPECT_EQ(WriteToStandardOutput(), c.result) << c.console << c.ctrl_c << c.ctrl_break;
    EXPECT_EQ(out, c.result == 0 ? "ok" : "");
  }
}

TEST_F(DosTest, StopRequestEndsTheProgramAtItsNextService) {
  pc::RequestStop();
  EXPECT_THROW(KeyStatus(), pc::ProgramExit);
  host_.AddInput(3, HeadlessHost::CtrlBreak{});  // while the program waits
  try {
    DirectInput();
    FAIL() << "ReadKey returned";
  } catch (const pc::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 255);
    EXPECT_EQ(pc::Clock(), pc::RetraceStart(3));
  }
}

}  // namespace
