#pragma once

#include <cstddef>
#include <cstdint>

namespace velmorick {

inline constexpr int max_field_width = 255;

// The work area an integer image is built in: the widest field, which is
// wider than any image.
struct image_buffer {
  char text[max_field_width];
  std::size_t length;
};

// The field put writes, right-aligned in width characters and never cut:
// based ("16#FF#", "-2#101#") for a base other than 10, else the decimal
// image ("-123"), bare for width 0.
void set_image(std::int32_t value, int width, int base, image_buffer& image);

}  // namespace velmorick
