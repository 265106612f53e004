#pragma once

#include <cstddef>
#include <span>

namespace velmorick {

// The one seam between the console layer and the operating system: a
// standard stream as the platform's text-mode standard I/O offers it.
//
// Input comes through one buffer that the back end fills: getc hands out
// its bytes inline and calls the back end only when they are all gone;
// ungetc writes the byte back in front of the read position.
class platform_stream {
 public:
  static constexpr int end_of_input = -1;
  static constexpr int read_failed = -2;

  // The next byte (0 to 255) with the platform's text-mode translation
  // (a CR LF pair arrives as one LF), end_of_input, or read_failed.
  int getc() { return next_ != end_ ? *next_++ : underflow(); }
  // Gives back one byte, so that getc returns it next: one byte until the
  // next getc; false when the stream refuses it, or it is not a byte
  // (end_of_input, read_failed).
  bool ungetc(int byte) {
    if (byte < 0 || next_ == floor_) return false;
    unsigned char* const at = next_ - 1;
    *at = static_cast<unsigned char>(byte);
    next_ = at;
    floor_ = at;
    return true;
  }
  // The bytes that getc hands out next without a call, for a loop that
  // takes a run of them at once; take(n) hands out the first n, as n calls
  // of getc would.
  std::span<const unsigned char> ready() const { return {next_, static_cast<std::size_t>(end_ - next_)}; }
  void take(std::size_t n) { next_ += n; }

  // True only when all n bytes went out.
  virtual bool write_block(const char* data, std::size_t n) = 0;
  virtual bool write_char(char c) = 0;
  // A write straight to the operating system, past any library stream and
  // its lock: what the end of a run writes, which may run in the fault
  // handler on top of a write of that library. The same text mode.
  virtual bool write_direct(const char* data, std::size_t n) { return write_block(data, n); }
  // The stream's descriptor is a regular disk file.
  virtual bool is_regular_file() = 0;
  // From now on every byte written reaches the operating system before the
  // write returns.
  virtual void make_unbuffered() = 0;

 protected:
  constexpr platform_stream() = default;
  ~platform_stream() = default;

  // Called by getc when next_ has reached end_. Either hands out a new
  // byte, setting floor_ to where it stands, next_ just past it and end_ to
  // the end of the bytes that follow it; or returns end_of_input or
  // read_failed and leaves the three as they are.
  virtual int underflow() = 0;

  // The read state: floor_ <= next_ <= end_, in the back end's buffer
  // (all null before the first byte). The bytes from next_ up to end_ are
  // translated and are handed out as they stand. The bytes from floor_ up
  // to next_ were handed out; each push-back steps next_ back over one of
  // them and raises floor_ to next_, so a second one before the next read
  // is refused.
  unsigned char* floor_ = nullptr;
  unsigned char* next_ = nullptr;
  unsigned char* end_ = nullptr;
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
