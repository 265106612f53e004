// Many failing runs with one standard error, as a script's `2>>log` or a
// build's log gives them: each report arrives whole, never interleaved with
// another run's.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report.h"
#include "target.h"

namespace velmorick::e2e {
namespace {

TEST(shared_error, forty_runs_give_forty_whole_reports) {
  constexpr int runs = 40;
  int start[2];  // every run's input: held back until all have started
  int err[2];
  ASSERT_EQ(::pipe(start), 0);
  ASSERT_EQ(::pipe(err), 0);
  const int nothing = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(nothing, 0);
  const std::string program = the_target().program;
  std::vector<pid_t> children;
  for (int i = 0; i < runs; ++i) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::dup2(start[0], 0);
      ::dup2(nothing, 1);
      ::dup2(err[1], 2);
      for (int fd = 3; fd < 64; ++fd) ::close(fd);
      char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
      ::execv(program.c_str(), argv);
      ::_exit(127);
    }
    children.push_back(pid);
  }
  ::close(start[0]);
  ::close(err[1]);
  ::close(nothing);
  // One letter each: every run fails at its first prompt, all at once.
  const std::string letters(runs, 'x');
  ASSERT_EQ(::write(start[1], letters.data(), letters.size()), runs);
  ::close(start[1]);
  std::string got;
  char block[4096];
  for (ssize_t n; (n = ::read(err[0], block, sizeof block)) > 0;)
    got.append(block, static_cast<std::size_t>(n));
  ::close(err[0]);
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  }
  // A run whose letter another took first reads the end of input instead.
  const std::string data_error =
      testing::report("QEL.IO_EXCEPTIONS.DATA_ERROR", "a-tiinio:89 instantiated at a-inteio:18");
  const std::string end_error = testing::report("QEL.IO_EXCEPTIONS.END_ERROR", "a-textio:409");
  int whole = 0;
  for (std::size_t at = 0; at < got.size(); ++whole) {
    if (got.compare(at, data_error.size(), data_error) == 0) {
      at += data_error.size();
    } else if (got.compare(at, end_error.size(), end_error) == 0) {
      at += end_error.size();
    } else {
      ADD_FAILURE() << "report " << whole + 1
                    << " is not whole: " << ::testing::PrintToString(got.substr(at, 80));
      break;
    }
  }
  EXPECT_EQ(whole, runs);
}

}  // namespace
}  // namespace velmorick::e2e
