#include "platform/linux/stream.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmorick {

namespace {

// A descriptor left in non-blocking mode by whoever started us: wait for it
// instead of taking "try again" for a failure.
void wait_for(int fd, short events) {
  pollfd p{fd, events, 0};
  while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

bool would_block() { return errno == EAGAIN || errno == EWOULDBLOCK; }

// What is left of a block after a write that did not take it all.
[[gnu::noinline]] bool write_rest(int fd, const char* data, std::size_t n, ssize_t written) {
  for (;;) {
    if (written > 0) {
      data += written;
      n -= static_cast<std::size_t>(written);
      if (n == 0) return true;
    } else if (written == 0 || (errno != EINTR && !would_block())) {
      return false;
    } else if (errno != EINTR) {
      wait_for(fd, POLLOUT);
    }
    written = ::write(fd, data, n);
  }
}

constinit linux_stream standard_input_stream{STDIN_FILENO};
constinit linux_stream standard_output_stream{STDOUT_FILENO};
constinit linux_stream standard_error_stream{STDERR_FILENO};

}  // namespace

int linux_stream::read_byte() {
  if (pushed_ != nothing_pushed) {
    const int byte = pushed_;
    pushed_ = nothing_pushed;
    ready_end_ = ready_until_;
    return byte;
  }
  if (ready_ != ready_until_) return *ready_++;
  if (ready_ == filled_) {
    const int status = fill();
    if (status < 0) return status;
    if (ready_ != ready_until_) return *ready_++;
  }
  // Text mode: a CR LF pair arrives as one LF, a lone CR as itself. The
  // LF may be the first byte of the next block.
  ++ready_;
  int c = '\r';
  if (ready_ != filled_ || fill() == 0) {
    if (*ready_ == '\n') {
      c = '\n';
      ++ready_;
    }
  }
  open_ready();
  return c;
}

bool linux_stream::unread_byte(int byte) {
  if (pushed_ != nothing_pushed || byte < 0) return false;
  if (given_back_at_ != nullptr && ready_ == given_back_at_) return false;  // nothing read since
  pushed_ = byte;
  ready_end_ = ready_;  // the pushed byte comes first, through read_byte
  return true;
}

void linux_stream::open_ready() {
  const auto n = static_cast<std::size_t>(filled_ - ready_);
  const void* cr = n == 0 ? nullptr : std::memchr(ready_, '\r', n);
  ready_until_ = cr == nullptr ? filled_ : static_cast<const unsigned char*>(cr);
  ready_end_ = ready_until_;
}

int linux_stream::fill() {
  if (at_end_) return end_of_input;
  for (;;) {
    const ssize_t n = ::read(fd_, block_, block_size);
    if (n > 0) {
      ready_ = block_;
      ready_begin_ = block_;
      given_back_at_ = nullptr;
      filled_ = block_ + n;
      open_ready();
      return 0;
    }
    if (n == 0) {
      at_end_ = true;
      return end_of_input;
    }
    if (errno == EINTR) continue;
    if (would_block()) {
      wait_for(fd_, POLLIN);
      continue;
    }
    return read_failed;
  }
}

bool linux_stream::write_block(const char* data, std::size_t n) {
  if (n == 0) return true;
  // Almost always the whole block goes out at once.
  const ssize_t written = ::write(fd_, data, n);
  if (written == static_cast<ssize_t>(n)) return true;
  return write_rest(fd_, data, n, written);
}

bool linux_stream::write_char(char c) { return write_block(&c, 1); }

bool linux_stream::is_regular_file() {
  struct stat status {};
  return ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode);
}

void linux_stream::make_unbuffered() {
  // Nothing to do: writes go straight to the descriptor.
}

platform_streams platform_standard_streams() {
  return {&standard_input_stream, &standard_output_stream, &standard_error_stream};
}

void report_write_failures() {
  (void)std::signal(SIGPIPE, SIG_IGN);
  (void)std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace velmorick
