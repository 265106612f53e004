/*
 * Starts a program as a child process on chosen standard streams and collects its output, errors
 * and way of ending. run_program does this in one go: it supplies the input and builds the
 * arguments before the fork, then drains the pipes and reaps the child. typed_run keeps its pipes
 * open between calls, so a test can alternate waiting for output with typing, and ends with
 * finish. In both, the parent closes its copies of the child's pipe ends, because a pipe reports
 * its end once no writer is left.
 */
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace velmorick::e2e {

namespace {

struct temp_file {
  std::string path;
  int fd = -1;

  temp_file() {
    // mkstemp writes the chosen name over the X's, so this is a writable array and path is copied
    // from it after the call.
    char name[] = "/tmp/velmorick-e2e-XXXXXX";
    fd = ::mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    path = name;
  }
  ~temp_file() {
    if (fd >= 0) ::close(fd);
    ::unlink(path.c_str());
  }
  std::string contents() const {
    std::string all;
    char buf[4096];
    // The child writes through a dup that shares this descriptor's offset, which then stands after
    // the output; pread uses its own offset and starts at 0.
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(fd, buf, sizeof buf, at);
      if (n <= 0) return all;
      all.append(buf, static_cast<std::size_t>(n));
      at += n;
    }
  }
};

void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) throw std::runtime_error("writing the child's input failed");
    done += static_cast<std::size_t>(n);
  }
}

// Child side: put fd on target, or close target when fd < 0.
void place(int fd, int target) {
  // When fd already is the target it must stay open: closing it would take away the stream just
  // put there.
  if (fd < 0) {
    ::close(target);
  } else if (fd != target) {
    ::dup2(fd, target);
    ::close(fd);
  }
}

// Reads both pipes until they close or the deadline passes.
bool drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(child_seconds);
  // poll skips negative descriptors, so a stream without a pipe, or one that has ended, keeps its
  // slot as -1.
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open_count = (out_fd >= 0) + (err_fd >= 0);
  while (open_count > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // An interrupted poll goes round again with the time left worked out afresh, so interruptions
    // do not extend the deadline.
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A hang-up may come without POLLIN, so any event leads to a read, whose 0 then marks the
      // end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  return true;
}

// The argument vector of execve over the strings, which it points into.
std::vector<char*> argv_of(std::vector<std::string>& strings) {
  std::vector<char*> argv;
  argv.reserve(strings.size() + 1);
  for (auto& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

bool wait_for_output(int fd, std::string& screen, const std::string& wanted, std::size_t count, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    std::size_t seen = 0;
    // The complete screen is searched on each pass, since a read may end in the middle of the
    // wanted text. Stepping by one counts overlapping matches too: "aa" is seen twice in "aaa".
    for (auto at = screen.find(wanted); at != std::string::npos; at = screen.find(wanted, at + 1)) ++seen;
    if (seen >= count) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[1024];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    screen.append(buf, static_cast<std::size_t>(n));
  }
}

run_result run_program(const std::string& path, const run_options& options) {
  temp_file input_file;
  temp_file output_file;
  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};

  int child_in = -1;
  switch (options.in) {
    case input_kind::pipe:
      // The input is written before a reader exists, so it must fit the pipe's buffer, 65536 bytes
      // by default on Linux; a longer one could block here for good.
      if (options.input.size() > 65536) throw std::runtime_error("input too large for a pipe");
      if (::pipe(in_pipe) != 0) throw std::runtime_error("pipe failed");
      write_all(in_pipe[1], options.input);
      ::close(in_pipe[1]);
      child_in = in_pipe[0];
      break;
    case input_kind::file:
      write_all(input_file.fd, options.input);
      // A second open has its own offset and starts at 0, whereas input_file.fd stands at the end
      // of what was written.
      child_in = ::open(input_file.path.c_str(), O_RDONLY);
      break;
    case input_kind::directory:
      child_in = ::open("/", O_RDONLY | O_DIRECTORY);
      break;
    case input_kind::closed:
      break;
    case input_kind::reset_socket: {
      int ends[2] = {-1, -1};
      if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) throw std::runtime_error("socketpair failed");
      write_all(ends[1], options.input);
      // The far end goes away with this unread: the near end's read after
      // the input fails with ECONNRESET.
      write_all(ends[0], "unread");
      ::close(ends[1]);
      child_in = ends[0];
      break;
    }
  }

  int child_out = -1;
  int parent_out = -1;
  switch (options.out) {
    case output_kind::pipe:
    case output_kind::broken_pipe:
      if (::pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
      child_out = out_pipe[1];
      parent_out = out_pipe[0];
      // With the read end closed before the fork, no reader is left and the child's first write
      // meets a broken pipe.
      if (options.out == output_kind::broken_pipe) {
        ::close(parent_out);
        parent_out = -1;
      }
      break;
    case output_kind::file:
      // The parent closes child_out after the fork; the dup keeps output_file.fd open for
      // contents().
      child_out = ::dup(output_file.fd);
      break;
    case output_kind::dev_full:
      child_out = ::open("/dev/full", O_WRONLY);
      break;
    case output_kind::closed:
      break;
  }

  if (::pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  int child_err = err_pipe[1];
  // With its write end closed already, the pipe reads as ended at once, so drain does not wait for
  // it.
  if (options.stderr_closed) {
    ::close(child_err);
    child_err = -1;
  }

  std::vector<std::string> argv_strings{path};
  argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv = argv_of(argv_strings);
  // The test's own environment (sanitizer options among it) and the extras.
  std::vector<std::string> env_strings = options.env;
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  // seccomp_program can throw, which must happen while there is no child yet.
  std::vector<sock_filter> filter = seccomp_program(options.hostile.refused_calls);

  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child starts with default signal handling, as from a shell.
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    if (options.file_size_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                         static_cast<rlim_t>(options.file_size_limit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Move the descriptors out of the way of 0, 1 and 2 first.
    const int moved_in = child_in >= 0 ? ::fcntl(child_in, F_DUPFD, 10) : -1;
    // F_DUPFD takes the lowest free number from 10 up. If the output's end happened to be 0,
    // placing the input there first would otherwise overwrite it.
    const int moved_out = child_out >= 0 ? ::fcntl(child_out, F_DUPFD, 10) : -1;
    const int moved_err = child_err >= 0 ? ::fcntl(child_err, F_DUPFD, 10) : -1;
    place(moved_in, 0);
    place(moved_out, 1);
    place(moved_err, 2);
    for (int fd = 3; fd < 64; ++fd) ::close(fd);
    // This comes after the descriptors are in place, since the filter or the descriptor limit
    // could make those calls fail. Status 126 means that the conditions could not be set, 127 that
    // execve failed.
    if (!enter_hostile_process(options.hostile, filter)) ::_exit(126);
    ::execve(path.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }

  // A write end still open here would keep drain from seeing the end of the stream, and each run
  // would last until the deadline.
  for (const int fd : {child_in, child_out, child_err}) {
    if (fd >= 0) ::close(fd);
  }
  run_result result;
  result.timed_out = !drain(parent_out, err_pipe[0], result.out, result.err);
  if (result.timed_out) ::kill(pid, SIGKILL);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.term_signal = WTERMSIG(wstatus);
  // The file is read after waitpid, when the child can add nothing more to it.
  if (options.out == output_kind::file) result.out = output_file.contents();
  return result;
}

typed_run::typed_run(const std::vector<std::string>& argv) {
  int in[2];
  int out[2];
  int err[2];
  // On a failed pipe or fork pid_ stays -1, which started() reports as false.
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return;
  std::vector<std::string> argv_strings = argv;
  std::vector<char*> args = argv_of(argv_strings);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // This also drops the child's copy of in[1]; with it the program would be a writer of its own
    // input and never see the end that finish gives it.
    for (int fd = 3; fd < 64; ++fd) ::close(fd);
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
}

typed_run::~typed_run() {
  for (const int fd : {in_, out_, err_}) {
    if (fd >= 0) ::close(fd);
  }
  // A reaped child's number may belong to another process by now, so it must not be signalled.
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool typed_run::wait_for(const std::string& wanted, std::size_t count) {
  return wait_for_output(out_, screen, wanted, count, child_seconds);
}

namespace {

std::string proc_file(pid_t pid, const char* name) {
  const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return text;
  char buf[512];
  // Files in /proc report a size of 0, so the text is read until read returns nothing.
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

// Bytes the process has read so far, from any descriptor.
long long bytes_read(pid_t pid) {
  const std::string io = proc_file(pid, "io");
  const auto at = io.find("rchar: ");
  // The 7 skips "rchar: " itself: "rchar: 3210" gives 3210.
  return at == std::string::npos ? -1 : std::atoll(io.c_str() + at + 7);
}

// Whether the process sleeps in a read of descriptor 0.
bool in_read_of_input(pid_t pid) {
  // rfind from position 0 tests for a prefix: the line starts with the call's number and its first
  // argument in hexadecimal, "0 0x0 " for this read on x86-64.
  return proc_file(pid, "syscall").rfind(std::to_string(SYS_read) + " 0x0 ", 0) == 0;
}

}  // namespace

// The count is taken before the write, as afterwards it might already include part of the text.
// With 120 bytes read so far, "5\n" makes the target 122.
bool typed_run::type(const std::string& text) {
  // The program waits in a read, so its count stands still until it takes the text.
  read_target_ = bytes_read(pid_) + static_cast<long long>(text.size());
  return ::write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool typed_run::wait_until_reading() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(child_seconds);
  // Both tests are needed: the count is reached while the program still works on the text, and
  // just after typing it may still appear in the read it was waiting in.
  while (bytes_read(pid_) < read_target_ || !in_read_of_input(pid_)) {
    int wstatus = 0;
    if (::waitpid(pid_, &wstatus, WNOHANG) == pid_) {
      reaped_ = true;
      status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
      return false;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    ::usleep(1000);
  }
  // Everything it wrote is in the pipe now.
  pollfd p{out_, POLLIN, 0};
  char buf[4096];
  // A timeout of 0 takes what is there without blocking. After close_output the descriptor is -1,
  // which poll ignores.
  while (::poll(&p, 1, 0) > 0) {
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) break;
    screen.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

void typed_run::close_output() {
  ::close(out_);
  out_ = -1;
}

// Closing the input comes first: a program waiting in a read then sees its end and can finish,
// which ends the reads below.
void typed_run::finish() {
  ::close(in_);
  in_ = -1;
  char buf[1024];
  if (out_ >= 0) {
    for (ssize_t n; (n = ::read(out_, buf, sizeof buf)) > 0;) screen.append(buf, static_cast<std::size_t>(n));
  }
  for (ssize_t n; (n = ::read(err_, buf, sizeof buf)) > 0;) err.append(buf, static_cast<std::size_t>(n));
  // wait_until_reading has already stored the status; a second waitpid would fail, leave wstatus
  // at 0 and turn the status into 0.
  if (reaped_) return;
  int wstatus = 0;
  ::waitpid(pid_, &wstatus, 0);
  reaped_ = true;
  status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

}  // namespace velmorick::e2e
