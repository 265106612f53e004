#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "console/platform_stream.h"

namespace velmorick::testing {

// An in-memory standard stream: input from a string, handed out one byte
// per call of underflow, output recorded one entry per write, with failures
// at a chosen byte.
class fake_stream final : public platform_stream {
 public:
  static constexpr std::size_t never = std::numeric_limits<std::size_t>::max();

  explicit fake_stream(std::string input = {}) : input_(std::move(input)) {}

  bool write_block(const char* data, std::size_t n) override;
  bool write_char(char c) override;
  bool is_regular_file() override { return regular_file; }
  void make_unbuffered() override { unbuffered = true; }

  // What the reader has not taken yet, a pushed-back byte first.
  std::string unread() const;
  std::string written() const;

  bool regular_file = false;
  bool unbuffered = false;
  bool refuse_unread = false;         // no byte is kept to step back over
  std::size_t fail_read_at = never;   // the read of this input byte fails
  std::size_t fail_write_at = never;  // output byte offset that cannot be written
  std::vector<std::string> writes;    // one entry per write, as it went out

 private:
  int underflow() override;

  std::string input_;
  std::size_t pos_ = 0;
  unsigned char byte_ = 0;  // the byte handed out last
  std::size_t bytes_written_ = 0;
};

}  // namespace velmorick::testing
