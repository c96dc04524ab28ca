/*
 * Tables of accepted and refused strings pin which characters a header value or name may hold,
 * with an empty value allowed but an empty name refused.
 */
#include "platform/http/header_check.h"

#include <gtest/gtest.h>

#include <string>

namespace orvek::platform::http {
namespace {

TEST(HeaderCheckTest, Values) {
  struct Case {
    // A std::string with an explicit length keeps the embedded nul: 3 + 1 + 4 makes 8 bytes. A
    // plain C string would end at `nul` and pass as valid.
    std::string value;
    bool valid;
  };
  const Case cases[] = {
      {"Bearer abc.def-ghi", true},
      {"", true},
      {"tab\tinside", true},
      {"caf\xC3\xA9", true},  // bytes of 128 and above travel as they are
      {"line\nfeed", false},
      {"carriage\rreturn", false},
      {std::string("nul\0byte", 8), false},
      {"bell\x07", false},
      {"del\x7F", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(is_valid_header_value(row.value), row.valid);
  }
}

TEST(HeaderCheckTest, Names) {
  EXPECT_TRUE(is_valid_header_name("Content-Type"));
  EXPECT_TRUE(is_valid_header_name("X-a!#$%&'*+.^_`|~9"));
  for (const char* bad : {"", "Bad Name", "Colon:", "Brace{", "Line\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(is_valid_header_name(bad));
  }
}

}  // namespace
}  // namespace orvek::platform::http
