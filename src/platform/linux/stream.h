#pragma once

#include <cstddef>

#include "console/platform_stream.h"

namespace velmorick {

// A standard stream on a POSIX file descriptor. Input is read in blocks as
// the platform's standard input would be; output goes straight to the
// descriptor, so it is unbuffered from the start. The descriptor is never
// closed.
class linux_stream final : public platform_stream {
 public:
  constexpr explicit linux_stream(int fd) : fd_(fd) {}
  // The ready bytes point into the stream's own block.
  linux_stream(const linux_stream&) = delete;
  linux_stream& operator=(const linux_stream&) = delete;

  int read_byte() override;
  bool unread_byte(int byte) override;
  bool write_block(const char* data, std::size_t n) override;
  bool write_char(char c) override;
  bool is_regular_file() override;
  void make_unbuffered() override;

 private:
  static constexpr int nothing_pushed = -3;
  static constexpr std::size_t block_size = 4096;

  int fill();
  // Ends the ready bytes at the next CR, which read_byte translates.
  void open_ready();

  int fd_;
  int pushed_ = nothing_pushed;
  // The end of input is sticky, as the platform's standard input keeps its
  // end-of-file indicator: one end-of-file key at a terminal ends the input.
  bool at_end_ = false;
  // ready_ (the next byte of the block) up to ready_until_ needs no
  // translation; ready_end_ is ready_until_ except while a byte is pushed
  // back, when no byte is ready. filled_ ends what the last read gave.
  const unsigned char* ready_until_ = nullptr;
  const unsigned char* filled_ = nullptr;
  unsigned char block_[block_size] = {};
};

}  // namespace velmorick
