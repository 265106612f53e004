#pragma once

#include <cstddef>

#include <sys/types.h>

#include "console/platform_stream.h"

namespace velmorick {

// A standard stream on a POSIX file descriptor. Input is read in blocks as
// the platform's standard input would be, and translated as each block
// arrives; output goes straight to the descriptor, so it is unbuffered from
// the start. The descriptor is never closed.
class linux_stream final : public platform_stream {
 public:
  constexpr explicit linux_stream(int fd) : fd_(fd) {}
  // The read state points into the stream's own buffer.
  linux_stream(const linux_stream&) = delete;
  linux_stream& operator=(const linux_stream&) = delete;

  bool write_block(const char* data, std::size_t n) override;
  bool write_char(char c) override;
  bool is_regular_file() override;
  void make_unbuffered() override;

 private:
  static constexpr std::size_t block_size = 4096;

  int underflow() override;
  // One read of up to a block into block(): its length, 0 at the end of
  // input, below 0 when the read failed.
  ssize_t read_block();
  unsigned char* translate(unsigned char* begin, unsigned char* end);
  unsigned char* block() { return buffer_ + 1; }
  // Hands out the byte at first, the ones up to end after it.
  int hand_out(unsigned char* first, unsigned char* end);

  int fd_;
  // The end of input is sticky, as the platform's standard input keeps its
  // end-of-file indicator: one end-of-file key at a terminal ends the input.
  bool at_end_ = false;
  // The last block ended with a CR, not yet handed out: the next byte tells
  // whether it is half of a CR LF pair.
  bool cr_held_ = false;
  // A block, and in front of it room for a held CR that turns out to stand
  // alone.
  unsigned char buffer_[1 + block_size] = {};
};

}  // namespace velmorick
