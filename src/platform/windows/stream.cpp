#include "platform/windows/stream.h"

#include <cstdint>
#include <cstdlib>

#include <sys/stat.h>
#include <sys/types.h>

#include <io.h>
#include <windows.h>

namespace velmorick {

namespace {

windows_stream standard_input_stream{stdin};
windows_stream standard_output_stream{stdout};
windows_stream standard_error_stream{stderr};

// The runtime reports a failed or refused call as an invalid parameter (a
// descriptor that is not open, for one); by default that ends the process.
// Ignoring it lets the call come back with its error instead.
void ignore_invalid_parameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned int, std::uintptr_t) {}

}  // namespace

int windows_stream::underflow() {
  const int c = std::fgetc(file_);
  if (c == EOF) return std::ferror(file_) != 0 ? read_failed : end_of_input;
  byte_ = static_cast<unsigned char>(c);
  floor_ = &byte_;
  next_ = &byte_ + 1;
  end_ = next_;
  return c;
}

bool windows_stream::write_block(const char* data, std::size_t n) {
  // Each write stands on its own: an earlier failure does not fail it.
  std::clearerr(file_);
  return std::fwrite(data, 1, n, file_) == n && std::ferror(file_) == 0;
}

bool windows_stream::write_char(char c) {
  std::clearerr(file_);
  return std::fputc(static_cast<unsigned char>(c), file_) != EOF;
}

bool windows_stream::write_direct(const char* data, std::size_t n) {
  // _fileno and _get_osfhandle read the runtime's tables and take no lock.
  const int fd = _fileno(file_);
  if (fd < 0) return false;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return false;
  char block[512];
  while (n > 0) {
    std::size_t filled = 0;
    for (; n > 0 && filled + 2 <= sizeof block; ++data, --n) {
      if (*data == '\n') block[filled++] = '\r';
      block[filled++] = *data;
    }
    for (std::size_t sent = 0; sent < filled;) {
      DWORD written = 0;
      const auto left = static_cast<DWORD>(filled - sent);
      if (WriteFile(handle, block + sent, left, &written, nullptr) == 0 || written == 0) return false;
      sent += written;
    }
  }
  return true;
}

bool windows_stream::is_regular_file() {
  struct _stat64 status = {};
  return _fstat64(_fileno(file_), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}

void windows_stream::make_unbuffered() { (void)std::setvbuf(file_, nullptr, _IONBF, 0); }

platform_streams platform_standard_streams() {
  return {&standard_input_stream, &standard_output_stream, &standard_error_stream};
}

void report_write_failures() { (void)_set_invalid_parameter_handler(&ignore_invalid_parameter); }

}  // namespace velmorick
