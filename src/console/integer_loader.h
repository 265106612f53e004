#pragma once

#include <cstddef>

#include "console/text_stream.h"

namespace velmorick {

inline constexpr std::size_t field_capacity = 255;

// The characters of one integer field as they were taken from the input.
struct field_buffer {
  char text[field_capacity];  // only the first fill characters count
  std::size_t fill = 0;       // characters held, at most 255
  std::size_t loaded = 0;     // characters taken from the input, all counted
};

// Skips blanks and terminators, then takes from the input, one character
// at a time, every character that can continue an integer, and pushes back
// the first one that cannot. Returns the fill index.
std::size_t load_integer(text_stream* file, field_buffer& field);

}  // namespace velmorick
