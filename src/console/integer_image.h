#pragma once

#include <cstddef>
#include <cstdint>

namespace velmorick {

inline constexpr int max_field_width = 255;

// The work area an integer image is built in: max(width, 255) characters.
struct image_buffer {
  char text[max_field_width];
  std::size_t length;
};

// "-123": decimal, no blanks.
void set_image_integer(std::int32_t value, image_buffer& image);
// The decimal image right-aligned in width characters; never cut.
void set_image_width_integer(std::int32_t value, int width, image_buffer& image);
// "16#FF#" or "-2#101#", right-aligned in width characters; never cut.
void set_image_based_integer(std::int32_t value, int width, int base, image_buffer& image);

// The field put writes: based for a base other than 10, else the decimal
// image, bare for width 0.
void set_image(std::int32_t value, int width, int base, image_buffer& image);

}  // namespace velmorick
