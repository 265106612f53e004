#include "platform/linux/stream.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace velmorick {

namespace {

// A descriptor left in non-blocking mode by whoever started us: wait for it
// instead of taking "try again" for a failure. Where the kernel will not
// wait with us (poll refused by a sandbox or past the descriptor limit),
// sleep a pause that grows to a tenth of a second and try again: never a
// loop that cannot sleep. False when neither way to wait is left, and the
// call then fails.
class readiness_wait {
 public:
  bool wait(int fd, short events) {
    pollfd p{fd, events, 0};
    if (::poll(&p, 1, -1) >= 0 || errno == EINTR) return true;
    const timespec pause{0, pause_ns_};
    if (::nanosleep(&pause, nullptr) != 0 && errno != EINTR) return false;
    pause_ns_ = pause_ns_ < longest_pause_ns / 2 ? pause_ns_ * 2 : longest_pause_ns;
    return true;
  }

 private:
  static constexpr long longest_pause_ns = 100'000'000;
  long pause_ns_ = 1'000'000;
};

bool would_block() { return errno == EAGAIN || errno == EWOULDBLOCK; }

// What is left of a block after a write that did not take it all. Out of
// line, so that the write of every put stays one inlined system call
// (the benchmark's "complete run, instructions" row).
[[gnu::noinline]] bool write_rest(int fd, const char* data, std::size_t n, ssize_t written) {
  readiness_wait ready;
  for (;;) {
    if (written > 0) {
      data += written;
      n -= static_cast<std::size_t>(written);
      if (n == 0) return true;
    } else if (written == 0 || (errno != EINTR && (!would_block() || !ready.wait(fd, POLLOUT)))) {
      return false;
    }
    written = ::write(fd, data, n);
  }
}

constinit linux_stream standard_input_stream{STDIN_FILENO};
constinit linux_stream standard_output_stream{STDOUT_FILENO};
constinit linux_stream standard_error_stream{STDERR_FILENO};

}  // namespace

int linux_stream::underflow() {
  for (;;) {
    if (at_end_) return end_of_input;
    const ssize_t n = read_block();
    // A failed read fails now, even behind a held CR: the byte after the
    // CR was never read.
    if (n < 0) return read_failed;
    if (n == 0) {
      at_end_ = true;
      // A CR just before the end of input stands alone.
      if (!cr_held_) return end_of_input;
      cr_held_ = false;
      buffer_[0] = '\r';
      return hand_out(buffer_, buffer_ + 1);
    }
    unsigned char* first = block();
    if (cr_held_ && first[0] != '\n') {
      buffer_[0] = '\r';
      first = buffer_;
    }
    cr_held_ = false;
    unsigned char* const end = translate(block(), block() + n);
    // A block of one CR leaves nothing to hand out yet.
    if (first != end) return hand_out(first, end);
  }
}

int linux_stream::hand_out(unsigned char* first, unsigned char* end) {
  floor_ = first;
  next_ = first + 1;
  end_ = end;
  return *first;
}

ssize_t linux_stream::read_block() {
  readiness_wait ready;
  for (;;) {
    const ssize_t n = ::read(fd_, block(), block_size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (!would_block() || !ready.wait(fd_, POLLIN)) return -1;
  }
}

// Text mode, in place: a CR LF pair becomes its LF, a lone CR stays. A CR
// at the end of the block is held back until the next block shows what
// follows it. Returns the end of the translated bytes.
unsigned char* linux_stream::translate(unsigned char* begin, unsigned char* end) {
  unsigned char* to = begin;
  unsigned char* from = begin;
  for (;;) {
    const auto left = static_cast<std::size_t>(end - from);
    auto* cr = static_cast<unsigned char*>(std::memchr(from, '\r', left));
    if (cr == nullptr) cr = end;
    const auto run = static_cast<std::size_t>(cr - from);
    if (to != from) std::memmove(to, from, run);
    to += run;
    if (cr == end) return to;
    if (cr + 1 == end) {
      cr_held_ = true;
      return to;
    }
    if (cr[1] != '\n') *to++ = '\r';
    from = cr + 1;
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
  struct stat status = {};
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
