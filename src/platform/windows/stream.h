#pragma once

#include <cstddef>
#include <cstdio>

#include "console/platform_stream.h"

namespace velmorick {

// A standard stream on a stream of the Windows C runtime, left in the text
// mode the runtime gives it: the runtime itself turns CR LF into LF on
// input and LF into CR LF on output, so this layer passes every byte
// through untouched. Bytes come one at a time from the runtime's own
// buffer. The stream is never closed.
class windows_stream final : public platform_stream {
 public:
  explicit windows_stream(std::FILE* file) : file_(file) {}
  // The read state points into the stream itself.
  windows_stream(const windows_stream&) = delete;
  windows_stream& operator=(const windows_stream&) = delete;

  bool write_block(const char* data, std::size_t n) override;
  bool write_char(char c) override;
  // WriteFile on the descriptor's handle, LF written as CR LF as the
  // runtime's text mode would: never the runtime's FILE, whose lock the
  // code the fault interrupted may hold half way through a write.
  bool write_direct(const char* data, std::size_t n) override;
  bool is_regular_file() override;
  void make_unbuffered() override;

 private:
  int underflow() override;

  std::FILE* file_;
  // The byte handed out last: a push-back is written back here.
  unsigned char byte_ = 0;
};

}  // namespace velmorick
