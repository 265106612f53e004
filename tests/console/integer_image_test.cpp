#include "console/integer_image.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

namespace velmorick {
namespace {

std::string image(std::int32_t value, int width, int base) {
  image_buffer buffer{};
  set_image(value, width, base, buffer);
  return {buffer.text, buffer.length};
}

TEST(integer_image, fields) {
  const struct {
    std::int32_t value;
    int width;
    int base;
    const char* field;
  } cases[] = {
      {0, 11, 10, "          0"},
      {5, 11, 10, "          5"},
      {-1, 11, 10, "         -1"},
      {2147483647, 11, 10, " 2147483647"},
      {INT_MIN, 11, 10, "-2147483648"},
      {123456, 3, 10, "123456"},
      {-7, 0, 10, "-7"},
      {0, 0, 10, "0"},
      {INT_MIN, 0, 10, "-2147483648"},
      {255, 0, 16, "16#FF#"},
      {-5, 9, 2, "  -2#101#"},
      {INT_MIN, 0, 2, "-2#10000000000000000000000000000000#"},
      {0, 0, 8, "8#0#"},
      // Around the widths that take the image in place (11 and more) and
      // lay their blanks in one go (up to 16).
      {INT_MIN, 10, 10, "-2147483648"},
      {-42, 10, 10, "       -42"},
      {-42, 12, 10, "         -42"},
      {INT_MIN, 12, 10, " -2147483648"},
      {2147483647, 16, 10, "      2147483647"},
      {-3, 16, 10, "              -3"},
      {0, 17, 10, "                0"},
      {INT_MIN, 17, 10, "      -2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(image(c.value, c.width, c.base), c.field)
        << c.value << " width " << c.width << " base " << c.base;
  }
}

TEST(integer_image, widest_field_is_all_blanks_but_the_digit) {
  // Built in place: GCC 12's link-time optimiser takes operator+ on a
  // temporary for an overflow.
  EXPECT_EQ(image(9, 255, 10), std::string(254, ' ').append("9"));
}

}  // namespace
}  // namespace velmorick
