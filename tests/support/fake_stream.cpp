#include "fake_stream.h"

#include <algorithm>

namespace velmorick::testing {

int fake_stream::read_byte() {
  if (pushed_ != -3) {
    const int byte = pushed_;
    pushed_ = -3;
    return byte;
  }
  if (pos_ == fail_read_at) return read_failed;
  if (pos_ >= input_.size()) return end_of_input;
  return static_cast<unsigned char>(input_[pos_++]);
}

bool fake_stream::unread_byte(int byte) {
  if (refuse_unread || pushed_ != -3) return false;
  pushed_ = byte;
  return true;
}

bool fake_stream::write_block(const char* data, std::size_t n) {
  // Like a descriptor: the bytes before the failing offset still go out.
  const std::size_t room = fail_write_at > bytes_written_ ? fail_write_at - bytes_written_ : 0;
  const std::size_t taken = std::min(n, room);
  writes.emplace_back(data, taken);
  bytes_written_ += taken;
  return taken == n;
}

bool fake_stream::write_char(char c) { return write_block(&c, 1); }

std::string fake_stream::unread() const {
  std::string rest = pushed_ == -3 ? std::string() : std::string(1, static_cast<char>(pushed_));
  return rest + input_.substr(std::min(pos_, input_.size()));
}

std::string fake_stream::written() const {
  std::string all;
  for (const auto& w : writes) all += w;
  return all;
}

}  // namespace velmorick::testing
