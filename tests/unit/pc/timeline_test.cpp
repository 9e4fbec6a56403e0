// The retrace timeline: the sync pulse of bit 3 of 3DAh, and waits that end at its edges
// however late the host wakes.
#include "pc/timeline.h"

#include "tests/support/pc_fixture.h"

namespace {

using TimelineTest = PcTest;

TEST_F(TimelineTest, PollingReturnsAtTheStartOfTheNextRetrace) {
  SetMode(0x12);
  PollForRetrace();
  EXPECT_EQ(pc::Clock(), pc::RetraceStart(1));
  PollForRetrace();  // called during retrace 1: waits for retrace 2
  EXPECT_EQ(pc::Clock(), pc::RetraceStart(2));
  // Called in the middle of a frame: up to one frame.
  host_.WaitUntil(pc::RetraceStart(2) + pc::kClocksPerFrame / 2);
  PollForRetrace();
  EXPECT_EQ(pc::Clock(), pc::RetraceStart(3));
  EXPECT_EQ(host_.LastRetrace(), 3u);
}

// A real-time host wakes up late, here after the sync pulse is already over. The PC must
// still see every retrace: each wait ends exactly at its edge.
class LateHost : public HeadlessHost {
 public:
  uint64_t Now() override { return now_; }
  void WaitUntil(uint64_t deadline) override {
    if (deadline > now_) now_ = deadline + 2 * pc::kClocksPerSync;
  }

 private:
  uint64_t now_ = 0;
};

class LateHostTest : public PcTest {
 protected:
  void SetUp() override { pc::PowerOn(late_, ""); }
  LateHost late_;
};

TEST_F(LateHostTest, NoRetraceIsMissedWhenTheHostWakesLate) {
  for (uint64_t n = 1; n <= 10; ++n) {
    PollForRetrace();
    ASSERT_EQ(pc::Clock(), pc::RetraceStart(n));
  }
  EXPECT_EQ(late_.LastRetrace(), 10u);
}

TEST(Timeline, SyncPulseIsTwoLinesAtEachFrameStart) {
  EXPECT_FALSE(pc::InVerticalSync(0));
  EXPECT_FALSE(pc::InVerticalSync(pc::kClocksPerFrame - 1));
  EXPECT_TRUE(pc::InVerticalSync(pc::kClocksPerFrame));
  EXPECT_TRUE(pc::InVerticalSync(pc::kClocksPerFrame + 1599));
  EXPECT_FALSE(pc::InVerticalSync(pc::kClocksPerFrame + 1600));
  // 59.94 Hz: 1001/60000 s per frame.
  EXPECT_EQ(pc::ClocksToNanoseconds(pc::kClocksPerFrame), 16'683'217u);
}

}  // namespace
