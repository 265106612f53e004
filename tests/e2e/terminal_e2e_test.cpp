// The program at a terminal: each value is typed only once its prompt is on
// the screen, so a buffered standard output would leave this test waiting
// for a prompt that never comes.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "expected_output.h"
#include "golden.h"
#include "target.h"

namespace velmorick::e2e {
namespace {

const std::string program = the_target().program;

// Reads from the terminal until the screen holds `wanted` for the count-th
// time or a few seconds pass. The terminal writes each LF as CR LF.
bool wait_for(int master, std::string& screen, const std::string& wanted, std::size_t count) {
  return wait_for_output(master, screen, wanted, count, child_seconds);
}

TEST(terminal, each_prompt_is_shown_before_the_program_waits) {
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execv(program.c_str(), argv);
    ::_exit(127);
  }
  const char* values[] = {"5", "3", "9", "3", "-2", "7", "0"};
  const std::string prompt = "Enter the value you wish to add to the list. \r\n";
  std::string screen;
  std::string expected;
  std::size_t from = 0;
  const std::string golden = golden_run;
  for (std::size_t turn = 0; turn < 7; ++turn) {
    ASSERT_TRUE(wait_for(master, screen, prompt, turn + 1)) << "prompt " << turn + 1 << " never shown:\n"
                                                            << screen;
    const std::string typed = std::string(values[turn]) + "\n";
    ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    // What the program wrote up to this prompt, then the terminal's echo.
    const std::size_t end = golden.find("list. \n", from) + 7;
    expected += crlf(golden.substr(from, end - from)) + crlf(typed);
    from = end;
  }
  expected += crlf(golden.substr(from));
  EXPECT_TRUE(wait_for(master, screen, "this Program ended normally\r\n", 1)) << screen;
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(master);
  EXPECT_EQ(screen, expected);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// At a terminal the end-of-file key ends the input once and for all: the
// key that ends a field typed without a line end is the end of input, and
// the next prompt's read does not wait for more.
TEST(terminal, the_end_of_input_stays_ended) {
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execv(program.c_str(), argv);
    ::_exit(127);
  }
  termios modes{};
  ASSERT_EQ(::tcgetattr(master, &modes), 0);
  const std::string prompt = "Enter the value you wish to add to the list. \r\n";
  std::string screen;
  ASSERT_TRUE(wait_for(master, screen, prompt, 1)) << screen;
  // The first key hands over the 5, the second the end of input.
  const std::string typed = {'5', static_cast<char>(modes.c_cc[VEOF]), static_cast<char>(modes.c_cc[VEOF])};
  ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  const std::string report = "\r\nraised QEL.IO_EXCEPTIONS.END_ERROR : a-textio:409\r\n";
  const bool ended = wait_for(master, screen, report, 1);
  if (!ended) ::kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(master);
  EXPECT_TRUE(ended) << "the second prompt waited for more input:\n" << screen;
  EXPECT_NE(screen.find("          5\r\n" + prompt + report), std::string::npos) << screen;
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace velmorick::e2e
