#include "platform/linux/stream.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

namespace velmorick {
namespace {

// A pipe holding the given bytes, its write end closed.
int pipe_with(const std::string& bytes) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  // No one reads yet, so the bytes must fit into the pipe's own buffer or this write would block
  // for good. The longest input here, 10001 bytes, is well below the usual 65536.
  const bool whole = ::write(fds[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fds[1]);
  return whole ? fds[0] : -1;
}

std::string read_all(linux_stream& stream) {
  std::string got;
  // Any negative result ends the loop and is not kept, so a caller that cares which one it was
  // asks getc again.
  for (int c = stream.getc(); c >= 0; c = stream.getc()) got += static_cast<char>(c);
  return got;
}

TEST(linux_stream, text_mode_line_ends) {
  // The row with a NUL states its length, 4, because a plain literal would end at the NUL. In
  // "a\r\r\nb" the first CR is followed by another CR and stays, while the second belongs to the
  // LF and goes: five bytes in, four out.
  const struct {
    std::string raw;
    std::string delivered;
  } cases[] = {
      {"12\r\n34\r\n", "12\n34\n"},
      {"a\rb", "a\rb"},
      {"a\r\r\nb", "a\r\nb"},
      {"x\r", "x\r"},
      {"\n\r\n\n", "\n\n\n"},
      {"5\r\t6", "5\r\t6"},
      {std::string("\r\0\r\x01", 4), std::string("\r\0\r\x01", 4)},
  };
  for (const auto& c : cases) {
    const int fd = pipe_with(c.raw);
    ASSERT_GE(fd, 0);
    linux_stream stream(fd);
    EXPECT_EQ(read_all(stream), c.delivered) << ::testing::PrintToString(c.raw);
    EXPECT_EQ(stream.getc(), platform_stream::end_of_input) << "the end of input stays";
    ::close(fd);
  }
}

TEST(linux_stream, a_crlf_split_across_blocks_is_still_one_lf) {
  // The 4095 bytes and the CR make 4096, so with blocks of that size the LF is the first byte of
  // the second block.
  std::string raw(4095, 'x');
  raw += "\r\n7";
  const int fd = pipe_with(raw);
  ASSERT_GE(fd, 0);
  linux_stream stream(fd);
  EXPECT_EQ(read_all(stream), std::string(4095, 'x') + "\n7");
  ::close(fd);
}

TEST(linux_stream, one_byte_of_push_back) {
  const int fd = pipe_with("ab");
  ASSERT_GE(fd, 0);
  linux_stream stream(fd);
  EXPECT_FALSE(stream.ungetc('a')) << "nothing was read yet";
  EXPECT_EQ(stream.getc(), 'a');
  EXPECT_TRUE(stream.ungetc('a'));
  EXPECT_FALSE(stream.ungetc('a'));
  EXPECT_EQ(stream.getc(), 'a');
  EXPECT_EQ(stream.getc(), 'b');
  ::close(fd);
}

// What the reader sees: every LF and CR given back once and read again, a
// second give-back refused; at most limit bytes.
std::string read_all_giving_back(linux_stream& stream, std::size_t limit) {
  std::string got;
  // The byte is read before the limit is checked, so one read at the limit is dropped. The limit
  // keeps a stream that repeats a byte forever from hanging the test.
  for (int c = stream.getc(); c >= 0 && got.size() < limit; c = stream.getc()) {
    got += static_cast<char>(c);
    if (c == '\n' || c == '\r') {
      EXPECT_TRUE(stream.ungetc(c));
      EXPECT_FALSE(stream.ungetc(c));
      EXPECT_EQ(stream.getc(), c);
    }
  }
  return got;
}

TEST(linux_stream, translates_and_gives_back_across_blocks) {
  const struct {
    std::string raw;
    std::string delivered;
  } cases[] = {
      {"12\r\n34\r\n", "12\n34\n"},
      {"a\rb\r\r\nc\r", "a\rb\r\nc\r"},
      {std::string(4095, 'x') + "\r\n7", std::string(4095, 'x') + "\n7"},
      {std::string(4095, 'x') + "\rA", std::string(4095, 'x') + "\rA"},
      {std::string(4095, 'x') + "\r\rA", std::string(4095, 'x') + "\r\rA"},
      {std::string(4095, 'x') + "\r", std::string(4095, 'x') + "\r"},
      {std::string(5000, '0') + "\n" + std::string(5000, '\n'),
       std::string(5000, '0') + std::string(5001, '\n')},
  };
  for (const auto& c : cases) {
    const int fd = pipe_with(c.raw);
    ASSERT_GE(fd, 0);
    linux_stream stream(fd);
    // Delivered text is never longer than the raw bytes, so a limit one above their number lets a
    // correct stream reach its end of input, and a stream that repeats bytes fails the comparison
    // instead.
    EXPECT_EQ(read_all_giving_back(stream, c.raw.size() + 1), c.delivered)
        << ::testing::PrintToString(c.raw.substr(c.raw.size() > 40 ? c.raw.size() - 40 : 0));
    EXPECT_EQ(stream.getc(), platform_stream::end_of_input);
    ::close(fd);
  }
}

// A socket pair, so that each read returns exactly one of the chunks.
int socket_with(std::initializer_list<std::string> chunks) {
  int fds[2];
  // SOCK_SEQPACKET keeps message boundaries, where a pipe or a stream socket could join two chunks
  // into one read. A chunk must not be empty, as a read of 0 bytes looks like the end of input.
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) return -1;
  for (const auto& chunk : chunks) {
    if (::send(fds[1], chunk.data(), chunk.size(), 0) != static_cast<ssize_t>(chunk.size())) return -1;
  }
  ::close(fds[1]);
  return fds[0];
}

// A CR that ends one read waits for the next: with an LF there it is half
// of a pair, otherwise it stands alone, and it can be given back either way.
TEST(linux_stream, a_cr_at_the_end_of_a_read) {
  const struct {
    std::initializer_list<std::string> chunks;
    std::string delivered;
  } cases[] = {
      {{"1\r", "\n2"}, "1\n2"},       {{"1\r", "2"}, "1\r2"}, {{"1\r", "\r", "\n"}, "1\r\n"},
      {{"\r", "\r", "\r"}, "\r\r\r"}, {{"1\r"}, "1\r"},       {{"1\r", "\t2"}, "1\r\t2"},
  };
  // With the chunks "1\r", "\r", "\n" the first CR meets another CR and stands alone, and the
  // second meets the LF and becomes part of it, which gives "1\r\n".
  for (const auto& c : cases) {
    const int fd = socket_with(c.chunks);
    ASSERT_GE(fd, 0);
    linux_stream stream(fd);
    EXPECT_EQ(read_all_giving_back(stream, 100), c.delivered) << ::testing::PrintToString(c.delivered);
    EXPECT_EQ(stream.getc(), platform_stream::end_of_input);
    ::close(fd);
  }
}

// A read that fails after a CR ended the block before: the CR was never
// followed, so the failure comes first, not the CR.
TEST(linux_stream, a_failed_read_after_a_held_cr_fails) {
  const int fd = pipe_with("1\r");
  ASSERT_GE(fd, 0);
  linux_stream stream(fd);
  EXPECT_EQ(stream.getc(), '1');
  const int directory = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  ASSERT_EQ(::dup2(directory, fd), fd);  // reading a directory fails
  ::close(directory);
  EXPECT_EQ(stream.getc(), platform_stream::read_failed);
  ::close(fd);
}

TEST(linux_stream, one_byte_is_given_back_at_a_time_whichever_way) {
  std::string raw = "ab";
  // Two bytes and 4094 more fill 4096, which puts 'd' at the start of the next block.
  raw.append(4094, 'c');
  raw += "de";
  const int fd = pipe_with(raw);
  ASSERT_GE(fd, 0);
  linux_stream stream(fd);
  EXPECT_EQ(stream.getc(), 'a');
  EXPECT_TRUE(stream.ungetc('a'));
  EXPECT_FALSE(stream.ungetc('x')) << "a different byte after a give-back";
  EXPECT_EQ(stream.getc(), 'a');
  // The byte given back need not be the one read: 'x' takes the place of 'a', and the next getc
  // returns it.
  EXPECT_TRUE(stream.ungetc('x')) << "a different byte is given back too";
  EXPECT_FALSE(stream.ungetc('a'));
  EXPECT_EQ(stream.getc(), 'x');
  EXPECT_TRUE(stream.ungetc('x'));
  EXPECT_EQ(stream.getc(), 'x');
  EXPECT_EQ(stream.getc(), 'b');
  // ASSERT rather than EXPECT, so that one slip does not report up to 4094 failures.
  for (int i = 0; i < 4094; ++i) ASSERT_EQ(stream.getc(), 'c');
  // The first byte of the next block, right after the read that brought it.
  EXPECT_EQ(stream.getc(), 'd');
  EXPECT_TRUE(stream.ungetc('z'));
  EXPECT_FALSE(stream.ungetc('d'));
  EXPECT_EQ(stream.getc(), 'z');
  EXPECT_EQ(stream.getc(), 'e');
  EXPECT_EQ(stream.getc(), platform_stream::end_of_input);
  // The refused end_of_input must not use up the single place, since the 'e' on the next line
  // still has to be accepted.
  EXPECT_FALSE(stream.ungetc(platform_stream::end_of_input));
  EXPECT_TRUE(stream.ungetc('e')) << "the last byte, after the end of input";
  EXPECT_EQ(stream.getc(), 'e');
  EXPECT_EQ(stream.getc(), platform_stream::end_of_input);
  ::close(fd);
}

TEST(linux_stream, every_byte_value_is_given_back) {
  std::string all;
  // In ascending order CR (13) is followed by 14 and LF (10) comes after 9, so no CR LF pair
  // arises and all 256 bytes arrive unchanged.
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  const int fd = pipe_with(all);
  ASSERT_GE(fd, 0);
  linux_stream stream(fd);
  for (int byte = 0; byte < 256; ++byte) {
    // Bytes have to come back as 0 to 255. A sign-extended 0xFF would be -1 and look like a
    // negative result.
    ASSERT_EQ(stream.getc(), byte);
    EXPECT_TRUE(stream.ungetc(byte)) << byte;
    EXPECT_EQ(stream.getc(), byte);
  }
  ::close(fd);
}

TEST(linux_stream, a_pushed_back_byte_comes_before_the_ready_ones) {
  const int fd = pipe_with("abc");
  ASSERT_GE(fd, 0);
  linux_stream stream(fd);
  EXPECT_EQ(stream.getc(), 'a');
  EXPECT_TRUE(stream.ungetc('z'));
  EXPECT_EQ(stream.getc(), 'z');
  EXPECT_EQ(stream.getc(), 'b');
  // A refused give-back must leave the waiting 'c' where it is.
  EXPECT_FALSE(stream.ungetc(platform_stream::end_of_input));
  EXPECT_EQ(stream.getc(), 'c');
  ::close(fd);
}

// Whether a thread is asleep in the kernel (state S), waiting on
// something; a thread that spins is never seen so. Its stat file is opened
// at once, so that the watch goes on where no descriptor may be opened.
class sleep_watch {
 public:
  explicit sleep_watch(pid_t thread)
      : fd_(::open(("/proc/self/task/" + std::to_string(thread) + "/stat").c_str(), O_RDONLY)) {}
  ~sleep_watch() {
    if (fd_ >= 0) ::close(fd_);
  }
  sleep_watch(const sleep_watch&) = delete;
  sleep_watch& operator=(const sleep_watch&) = delete;

  bool asleep() const {
    char line[1024];
    const ssize_t n = ::pread(fd_, line, sizeof line, 0);
    if (n <= 0) return false;
    const std::string_view stat(line, static_cast<std::size_t>(n));
    const std::size_t end_of_name = stat.rfind(')');
    return end_of_name != std::string_view::npos && stat.size() > end_of_name + 2 &&
           stat[end_of_name + 2] == 'S';
  }

  // Waits, a few seconds at most, until the thread is asleep.
  bool wait_until_asleep() const {
    for (int i = 0; i < 5000; ++i) {
      if (asleep()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

 private:
  int fd_;
};

bool wait_until_asleep(pid_t thread) { return sleep_watch(thread).wait_until_asleep(); }

// With no descriptor allowed, poll refuses every descriptor (EINVAL), as a
// sandbox that refuses it would: a stream must then still sleep, not spin.
class poll_refused {
 public:
  poll_refused() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit none = saved_;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_NOFILE, &none);
  }
  ~poll_refused() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  poll_refused(const poll_refused&) = delete;
  poll_refused& operator=(const poll_refused&) = delete;

  static bool in_force() {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return ::poll(&p, 1, 0) < 0 && errno == EINVAL;
  }

 private:
  rlimit saved_{};
};

enum class poll_is { allowed, refused };

// What a non-blocking input with nothing in it yet gives: the reader waits
// for its bytes, asleep, and keeps each byte a read brings whatever errno
// held.
struct waited_input {
  std::string got;
  int after = 0;  // what the read after the bytes gave
  bool waited = false;
};

waited_input read_through_an_empty_pipe(poll_is poll) {
  waited_input result;
  int fds[2];
  if (::pipe(fds) != 0 || ::fcntl(fds[0], F_SETFL, O_NONBLOCK) != 0) return result;
  const sleep_watch reader(::gettid());
  std::optional<poll_refused> refused;
  if (poll == poll_is::refused) refused.emplace();
  if (poll == poll_is::refused && !poll_refused::in_force()) return result;
  std::thread writer([&] {
    result.waited = reader.wait_until_asleep();
    (void)!::write(fds[1], "12", 2);
    result.waited = reader.wait_until_asleep() && result.waited;
    ::close(fds[1]);
  });
  linux_stream stream(fds[0]);
  int c = 0;
  for (const int left_in_errno : {EAGAIN, EINTR, EAGAIN}) {
    errno = left_in_errno;
    c = stream.getc();
    if (c < 0) break;
    result.got += static_cast<char>(c);
  }
  if (c >= 0) c = stream.getc();
  writer.join();
  ::close(fds[0]);
  result.after = c;
  return result;
}

TEST(linux_stream, a_non_blocking_input_waits_for_its_bytes) {
  for (const poll_is poll : {poll_is::allowed, poll_is::refused}) {
    SCOPED_TRACE(poll == poll_is::refused ? "poll refused" : "poll allowed");
    const waited_input input = read_through_an_empty_pipe(poll);
    EXPECT_EQ(input.got, "12");
    EXPECT_EQ(input.after, platform_stream::end_of_input);
    EXPECT_TRUE(input.waited) << "the reader spun instead of waiting";
  }
}

// Set by the handler on the reader's thread and polled by the writer's, hence atomic.
std::atomic<bool> interrupted{false};
extern "C" void note_interruption(int) { interrupted = true; }

// A read interrupted by a signal before any byte came is made again.
TEST(linux_stream, an_interrupted_read_is_made_again) {
#if defined(VELMORICK_UNDER_QEMU_USER) && defined(__i386__)
  GTEST_SKIP() << "under qemu-user's i386 the program aborts after the read is made again";
#endif
  struct sigaction action = {};
  struct sigaction saved = {};
  action.sa_handler = note_interruption;  // no SA_RESTART: the read fails with EINTR
  sigemptyset(&action.sa_mask);
  // Installed before the writer starts, because the default action of SIGUSR1 ends the process.
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &saved), 0);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t reader = ::gettid();
  // The signal is aimed at this very thread; one sent to the whole process could be taken by the
  // writer and leave the read undisturbed.
  const pthread_t reader_thread = ::pthread_self();
  interrupted = false;
  // The byte is written only after the handler has run, so the read is interrupted while the pipe
  // is still empty.
  std::thread writer([&] {
    if (wait_until_asleep(reader)) ::pthread_kill(reader_thread, SIGUSR1);
    while (!interrupted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    (void)!::write(fds[1], "7", 1);
    ::close(fds[1]);
  });
  linux_stream stream(fds[0]);
  EXPECT_EQ(stream.getc(), '7');
  EXPECT_EQ(stream.getc(), platform_stream::end_of_input);
  writer.join();
  ::close(fds[0]);
  ::sigaction(SIGUSR1, &saved, nullptr);
}

// What a non-blocking output that is full when `write` starts receives:
// the writer waits, asleep, until the pipe is read, and goes on from where
// each partial write stopped.
std::string written_through_a_full_pipe(const std::function<bool(linux_stream&)>& write, bool& waited,
                                        poll_is poll) {
  int fds[2];
  if (::pipe(fds) != 0 || ::fcntl(fds[1], F_SETFL, O_NONBLOCK) != 0) return "no pipe";
  std::string filled;
  const std::string some(1024, 'f');
  for (ssize_t n; (n = ::write(fds[1], some.data(), some.size())) > 0;) {
    filled.append(some, 0, static_cast<std::size_t>(n));
  }
  if (errno != EAGAIN) return "not full";
  const sleep_watch writer(::gettid());
  std::optional<poll_refused> refused;
  if (poll == poll_is::refused) refused.emplace();
  if (poll == poll_is::refused && !poll_refused::in_force()) return "poll not refused";
  std::string got;
  std::thread reader([&] {
    waited = writer.wait_until_asleep();
    char block[4096];
    for (ssize_t n; (n = ::read(fds[0], block, sizeof block)) > 0;)
      got.append(block, static_cast<std::size_t>(n));
  });
  linux_stream stream(fds[1]);
  const bool whole = write(stream);
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  if (!whole) return "refused";
  if (got.compare(0, filled.size(), filled) != 0) return "the filling changed";
  return got.substr(filled.size());
}

TEST(linux_stream, a_full_non_blocking_output_is_waited_for) {
  std::string block(200000, ' ');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('a' + (i % 26));
  for (const poll_is poll : {poll_is::allowed, poll_is::refused}) {
    SCOPED_TRACE(poll == poll_is::refused ? "poll refused" : "poll allowed");
    bool waited = false;
    EXPECT_EQ(written_through_a_full_pipe(
                  [&](linux_stream& s) { return s.write_block(block.data(), block.size()); }, waited, poll),
              block);
    EXPECT_TRUE(waited) << "the writer spun instead of waiting";
    waited = false;
    EXPECT_EQ(written_through_a_full_pipe([](linux_stream& s) { return s.write_char('\n'); }, waited, poll),
              "\n");
    EXPECT_TRUE(waited) << "the writer spun instead of waiting";
  }
}

TEST(linux_stream, failures) {
  // No descriptor is ever -1, so each system call on it fails.
  linux_stream closed(-1);
  EXPECT_EQ(closed.getc(), platform_stream::read_failed);
  EXPECT_FALSE(closed.write_block("x", 1));
  EXPECT_FALSE(closed.is_regular_file());

  // Opening this device succeeds but each write to it fails as if the disk were full, which tests
  // the write failure apart from a bad descriptor.
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  linux_stream device(full);
  EXPECT_FALSE(device.write_block("abc", 3));
  EXPECT_FALSE(device.write_char('\n'));
  EXPECT_FALSE(device.is_regular_file());
  ::close(full);

  // A directory can be opened for reading, but read on it fails, and that must not pass for an
  // empty input.
  const int dir = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  linux_stream directory(dir);
  EXPECT_EQ(directory.getc(), platform_stream::read_failed);
  ::close(dir);
}

TEST(linux_stream, regular_file) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  // The stream uses the descriptor directly, past the buffer of the FILE, which still owns it:
  // fclose closes it and the temporary file goes.
  linux_stream stream(::fileno(file));
  EXPECT_TRUE(stream.is_regular_file());
  EXPECT_TRUE(stream.write_block("hello", 5));
  std::fclose(file);
}

}  // namespace
}  // namespace velmorick
