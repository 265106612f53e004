/*
 * Serves input from a string byte by byte and records output in memory, failing at planned
 * offsets.
 */
#include "fake_stream.h"

#include <algorithm>
#include <span>

namespace velmorick::testing {

int fake_stream::underflow() {
  // Tested before the end of input, so a failure can also be planned just past the last byte.
  if (pos_ == fail_read_at) return read_failed;
  if (pos_ >= input_.size()) return end_of_input;
  byte_ = static_cast<unsigned char>(input_[pos_++]);
  next_ = &byte_ + 1;
  end_ = next_;
  floor_ = refuse_unread ? next_ : &byte_;
  return byte_;
}

bool fake_stream::write_block(const char* data, std::size_t n) {
  // Like a descriptor: the bytes before the failing offset still go out.
  const std::size_t room = fail_write_at > bytes_written_ ? fail_write_at - bytes_written_ : 0;
  // With fail_write_at 5 and 3 bytes written, a block of 4 records 2 bytes and returns false.
  const std::size_t taken = std::min(n, room);
  writes.emplace_back(data, taken);
  bytes_written_ += taken;
  return taken == n;
}

bool fake_stream::write_char(char c) { return write_block(&c, 1); }

std::string fake_stream::unread() const {
  const std::span<const unsigned char> pushed = ready();
  std::string rest(pushed.begin(), pushed.end());
  return rest + input_.substr(std::min(pos_, input_.size()));
}

std::string fake_stream::written() const {
  std::string all;
  for (const auto& w : writes) all += w;
  return all;
}

}  // namespace velmorick::testing
