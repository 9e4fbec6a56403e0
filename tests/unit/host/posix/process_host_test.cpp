// ProcessHost's wait: the host's own wait and its wake-up take turns until the host says the
// PC's wait is over, and each wake-up sees the steady clock as it was after that wait.
#include "host/posix/process_host.h"

#include <gtest/gtest.h>
#include <time.h>

#include <string>
#include <vector>

namespace {

constexpr int64_t kSleptNs = 2'000'000;

// Sleeps kSleptNs each time; its wait is over at the wake-up numbered `last` (from 1).
class SleepingHost : public ProcessHost {
 public:
  explicit SleepingHost(int last) : last_(last) {}

  void OnRetrace(uint32_t) override {}

  std::string calls;                              // S for a sleep, W for a wake-up, in order
  std::vector<uint64_t> deadlines;                // as each call was given it
  std::vector<int64_t> before_sleep, at_wake_up;  // the clock as last read

 protected:
  void Sleep(uint64_t deadline) override {
    calls += 'S';
    deadlines.push_back(deadline);
    before_sleep.push_back(ClockNanoseconds());
    const timespec t{0, long(kSleptNs)};
    nanosleep(&t, nullptr);
  }
  bool OnWakeUp(uint64_t deadline) override {
    calls += 'W';
    deadlines.push_back(deadline);
    at_wake_up.push_back(ClockNanoseconds());
    return int(at_wake_up.size()) == last_;
  }

 private:
  int last_;
};

TEST(ProcessHost, WaitUntilSleepsAndWakesInTurnReadingTheClockAfterEachSleep) {
  for (const int last : {1, 3}) {
    SleepingHost host(last);
    const uint64_t now_before = host.Now();
    host.WaitUntil(12345);
    std::string expected;
    for (int i = 0; i < last; ++i) expected += "SW";
    EXPECT_EQ(host.calls, expected) << last;
    EXPECT_EQ(host.deadlines, std::vector<uint64_t>(size_t(2 * last), 12345)) << last;
    ASSERT_EQ(host.at_wake_up.size(), size_t(last));
    for (int i = 0; i < last; ++i) {
      // The clock was read after the sleep, not before it nor only once.
      EXPECT_GE(host.at_wake_up[size_t(i)] - host.before_sleep[size_t(i)], kSleptNs)
          << "wake-up " << i + 1 << " of " << last;
    }
    EXPECT_GT(host.Now(), now_before) << last;
  }
}

}  // namespace
