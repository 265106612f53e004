#pragma once

#include <cstddef>

#include "console/platform_stream.h"

namespace velmorick {

// A standard stream on a POSIX file descriptor. Input is read in blocks as
// the platform's standard input would be; output goes straight to the
// descriptor, so it is unbuffered from the start. The descriptor is never
// closed.
class posix_stream final : public platform_stream {
 public:
  constexpr explicit posix_stream(int fd) : fd_(fd) {}

  int read_byte() override;
  bool unread_byte(int byte) override;
  bool write_block(const char* data, std::size_t n) override;
  bool write_char(char c) override;
  bool is_regular_file() override;
  void make_unbuffered() override;

 private:
  static constexpr int nothing_pushed = -3;
  static constexpr std::size_t block_size = 4096;

  int next_raw();
  int peek_raw();
  int fill();

  int fd_;
  int pushed_ = nothing_pushed;
  // The end of input is sticky, as the platform's standard input keeps its
  // end-of-file indicator: one end-of-file key at a terminal ends the input.
  bool at_end_ = false;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  unsigned char block_[block_size] = {};
};

}  // namespace velmorick
