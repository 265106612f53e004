#pragma once

#include <cstddef>
#include <cstdint>

namespace velmorick {

// Converts text[ptr, last) to a 32-bit value and moves ptr past what the
// conversion used. Every failure raises constraint_error.
std::int32_t scan_integer(const char* text, std::size_t& ptr, std::size_t last);

}  // namespace velmorick
