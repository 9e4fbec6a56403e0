// The web page's command line from its address.
#include <gtest/gtest.h>

#include "host/web/page_address.h"

TEST(WebPageAddress, TheQueryIsDecodedAsAFormFieldAndSplitAtBlanks) {
  const struct {
    const char* query;
    const char* command_line;
  } cases[] = {
      {"", ""},
      {"?", ""},
      {"?4", "4"},
      {"4", "4"},
      {"?%2B2", "+2"},
      {"?%244", "$4"},
      {"?-1", "-1"},
      {"?4+x", "4 x"},
      {"?+++4++x+", "4 x"},
      {"?4%20%20x", "4 x"},
      {"?%C3%A9", "\xC3\xA9"},
      {"?%", "%"},
      {"?%4", "%4"},
      {"?%zz4", "%zz4"},
      {"?100%25", "100%"},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandLineFromQuery(c.query), c.command_line) << c.query;
}
