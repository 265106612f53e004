#pragma once

#include <cstdint>
#include <string_view>

#include "console/text_stream.h"

namespace velmorick {

// The width and base the dialogue passes to the integer put: 11 is the
// length of "-2147483648".
inline constexpr int default_width = 11;
inline constexpr int default_base = 10;

void put(text_stream* file, std::string_view text);
void put(std::string_view text);

void put_line(text_stream* file, std::string_view text);
void put_line(std::string_view text);

void new_line(text_stream* file, count spacing = 1);
void new_line(count spacing = 1);

// The integer field: width 0 to 255, base 2 to 16.
void put(text_stream* file, std::int32_t item, int width, int base);
void put(std::int32_t item, int width, int base);

// Hand bytes to the stream's handle; neither moves a counter.
void putc(char c, text_stream* file);
// putc on a channel itself.
void put_char(platform_stream& channel, char c);
// The block write under put; the program itself writes through put alone.
void write_buf(text_stream* file, const char* data, std::size_t n);

}  // namespace velmorick
