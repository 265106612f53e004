// The program on a non-blocking standard input and output, as a parent that
// set O_NONBLOCK on a shared pipe leaves them: each value arrives only after
// its prompt, so every read first finds nothing; the output pipe holds one
// page and starts all but full, so the writes first find no room. The run
// is the same as on blocking descriptors.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "expected_output.h"
#include "golden.h"
#include "target.h"

namespace velmorick::e2e {
namespace {

TEST(non_blocking, input_and_output_are_waited_for) {
  int in[2];
  int out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_GE(::fcntl(out[1], F_SETPIPE_SZ, 4096), 4096);
  ASSERT_EQ(::fcntl(in[0], F_SETFL, O_NONBLOCK), 0);
  ASSERT_EQ(::fcntl(out[1], F_SETFL, O_NONBLOCK), 0);
  const long page = ::fcntl(out[1], F_GETPIPE_SZ);
  const std::string filling(static_cast<std::size_t>(page) - 4, 'f');
  ASSERT_EQ(::write(out[1], filling.data(), filling.size()), static_cast<ssize_t>(filling.size()));

  const std::string program = the_target().program;
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    for (int fd = 3; fd < 64; ++fd) ::close(fd);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execv(program.c_str(), argv);
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);

  // Read a little at a time; type each value once its prompt is out.
  const char* values[] = {"5\n", "3\n", "9\n", "3\n", "-2\n", "7\n", "0\n"};
  std::size_t typed = 0;
  std::string screen;
  for (;;) {
    std::size_t prompts = 0;
    for (auto at = screen.find(prompt); at != std::string::npos; at = screen.find(prompt, at + 1)) ++prompts;
    for (; typed < prompts && typed < 7; ++typed) {
      const std::string value = values[typed];
      ASSERT_EQ(::write(in[1], value.data(), value.size()), static_cast<ssize_t>(value.size()));
    }
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0) break;
    char buf[64];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    screen.append(buf, static_cast<std::size_t>(n));
  }
  ::close(in[1]);
  ::close(out[0]);
  ::kill(pid, SIGKILL);  // only if it is still waiting
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(screen, filling + golden_run);
  ASSERT_TRUE(WIFEXITED(status)) << "killed: it waited for nothing";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace velmorick::e2e
