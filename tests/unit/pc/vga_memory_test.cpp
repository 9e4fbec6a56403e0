// Display memory: the generations that tell a host which rows changed.
#include <string>
#include <vector>

#include "tests/support/pc_fixture.h"

namespace {

using VgaMemoryTest = PcTest;

TEST_F(VgaMemoryTest, RowGenerationsGrowOnlyForTheRowsThatChanged) {
  SetMode(0x12);
  auto rows = [] {
    const uint64_t* g = pc::Display().row_generations;
    return std::vector<uint64_t>(g, g + pc::kGraphicsRows);
  };
  std::vector<uint64_t> before = rows();
  WriteDot(320, 407, 15);  // text row 25
  WriteDot(320, 407, 15);  // no change
  Teletype("A", 1);        // row 0
  WriteDac(1, 1, 2, 3);    // colours only
  std::vector<uint64_t> after = rows();
  for (int row = 0; row < pc::kGraphicsRows; ++row) {
    EXPECT_EQ(after[row] - before[row], row == 25 || row == 0 ? 1u : 0u) << row;
  }
  // A scroll moves every row.
  before = after;
  Teletype(std::string(30, '\n'), 1);
  after = rows();
  for (int row = 0; row < pc::kGraphicsRows; ++row) EXPECT_GT(after[row], before[row]) << row;
}

}  // namespace
