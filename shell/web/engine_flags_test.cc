#include "web/engine_flags.h"

#include <gtest/gtest.h>

namespace loupewise::shell {
namespace {

TEST(EngineFlags, AddedOnceAfterTheOnesGiven) {
  struct Case {
    const char* given;
    const char* expected;
  };
  const Case cases[] = {
      {"", "--enable-low-end-device-mode"},
      {"--disable-gpu", "--disable-gpu --enable-low-end-device-mode"},
      {"  --disable-gpu ", "--disable-gpu --enable-low-end-device-mode"},
      {"--enable-low-end-device-mode --disable-gpu", "--enable-low-end-device-mode --disable-gpu"},
  };
  for (const Case& c : cases) EXPECT_EQ(with_engine_flags(c.given), QByteArray(c.expected)) << c.given;
}

}  // namespace
}  // namespace loupewise::shell
