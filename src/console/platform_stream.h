#pragma once

#include <cstddef>
#include <span>

namespace velmorick {

// The one seam between the console layer and the operating system: a
// standard stream as the platform's text-mode standard I/O offers it.
class platform_stream {
 public:
  static constexpr int end_of_input = -1;
  static constexpr int read_failed = -2;

  // The next byte (0 to 255) with the platform's text-mode translation
  // (a CR LF pair arrives as one LF), end_of_input, or read_failed.
  virtual int read_byte() = 0;
  // The same byte as read_byte, taken without a call while the back end
  // has bytes ready that need no translation.
  int next_byte() {
    if (ready_ != ready_end_) return *ready_++;
    return read_byte();
  }
  // The bytes that next_byte would hand out next without a call, for a
  // reader that takes a run of them at once; take_ready(n) hands out the
  // first n of them, as n calls of next_byte would.
  std::span<const unsigned char> ready_bytes() const {
    return {ready_, static_cast<std::size_t>(ready_end_ - ready_)};
  }
  void take_ready(std::size_t n) { ready_ += n; }
  // Gives back the byte just read; false when the stream refuses it.
  virtual bool unread_byte(int byte) = 0;
  // The same as unread_byte, without a call while the byte just read is
  // the ready byte before the next one: it is then simply read again.
  bool give_back(int byte) {
    if (ready_ != ready_end_ && ready_ != ready_begin_ && ready_[-1] == byte) {
      if (ready_ == given_back_at_) return false;  // one byte, until the next read
      given_back_at_ = --ready_;
      return true;
    }
    return unread_byte(byte);
  }
  // True only when all n bytes went out.
  virtual bool write_block(const char* data, std::size_t n) = 0;
  virtual bool write_char(char c) = 0;
  // The stream's descriptor is a regular disk file.
  virtual bool is_regular_file() = 0;
  // From now on every byte written reaches the operating system before the
  // write returns.
  virtual void make_unbuffered() = 0;

 protected:
  constexpr platform_stream() = default;
  ~platform_stream() = default;

  // The bytes that next_byte may hand out as they are, from ready_ up to
  // ready_end_; read_byte and unread_byte keep them in step with the stream,
  // and keep ready_end_ at ready_ while a byte is given back some other way.
  // The bytes from ready_begin_ up to ready_ are the ones handed out, each
  // one as it stands there. given_back_at_ is where give_back last stepped
  // back to. A back end that never sets them is read one call per byte.
  const unsigned char* ready_ = nullptr;
  const unsigned char* ready_end_ = nullptr;
  const unsigned char* ready_begin_ = nullptr;
  const unsigned char* given_back_at_ = nullptr;
};

struct platform_streams {
  platform_stream* input;
  platform_stream* output;
  platform_stream* error;
};

// The platform's standard input, output and error.
platform_streams platform_standard_streams();

// Makes a write that the platform cannot complete come back as a failed
// write, where the platform would otherwise end the process with a signal
// (a pipe whose reader has gone, a file past its size limit).
void report_write_failures();

}  // namespace velmorick
