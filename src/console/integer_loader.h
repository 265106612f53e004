#pragma once

#include <cstddef>
#include <cstdint>

#include "console/text_stream.h"

namespace velmorick {

inline constexpr std::size_t field_capacity = 255;

// The characters of one integer field as they were taken from the input.
struct field_buffer {
  char text[field_capacity];  // only the first fill characters count
  std::size_t fill = 0;       // characters held, at most 255
  // Characters taken from the input, all counted: 64 bits, as a field can
  // be longer than 4 GiB on a 32-bit target too.
  std::uint64_t loaded = 0;
};

// Whether the field holds every character taken: a longer one cannot be
// held whole, and its value would be wrong.
inline bool held_whole(const field_buffer& field) { return field.loaded <= field_capacity; }

// Skips blanks and terminators, then takes from the input, one character
// at a time, every character that can continue an integer, and pushes back
// the first one that cannot. Returns the fill index.
std::size_t load_integer(text_stream* file, field_buffer& field);

}  // namespace velmorick
