// The C library's strerror for DOS's error numbers, those that a write to a handle can give.
// The closing text's error message ends with it.
#include <cstdint>

namespace {

struct ErrorText {
  uint8_t number;
  const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {0x01, "Invalid function"},        {0x05, "Access denied"},   {0x06, "Invalid handle"},
    {0x13, "Disk write-protected"},    {0x15, "Drive not ready"}, {0x19, "Seek error"},
    {0x1C, "Printer out of paper"},    {0x1D, "Write fault"},     {0x1F, "General failure"},
    {0x27, "Insufficient disk space"},
};

}  // namespace

extern "C" char* strerror(int number) {
  for (const ErrorText& e : kErrorTexts) {
    if (e.number == number) return const_cast<char*>(e.text);
  }
  return const_cast<char*>("Unknown error");
}
