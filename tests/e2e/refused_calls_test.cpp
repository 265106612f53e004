// Every system call the program makes, refused at each of its calls with
// each error the kernel documents for it and the two a sandbox answers
// (EPERM, ENOSYS), in each scenario below, by strace's fault injection.
// The calls and their counts come from `strace -f -c` of the scenario's
// plain run, not from a list kept by hand; the table of refusals says
// what each refusal must give. A refused call is refused once (when=N)
// and, for an error the program does not retry, from that call on
// (when=N+), as a sandbox refuses.
//
// Every run must end within a bound of CPU time, which the kernel keeps
// (RLIMIT_CPU on strace and the program): a run that spins is killed by
// it and reported, however busy the machine. A run that sleeps for ever
// is caught by a generous wall-clock limit instead.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "expected_output.h"
#include "golden.h"
#include "report.h"

namespace velmorick::e2e {
namespace {

using testing::report;

// --- The scenarios ---------------------------------------------------------

struct scenario {
  const char* name;
  bool probe = false;
  std::vector<std::string> env;  // NAME=value added to the environment
  // Blocking: the whole input in a pipe whose writer has gone. Non-blocking:
  // both pipes O_NONBLOCK, standard output's all but full, each value typed
  // once its prompt has arrived.
  bool non_blocking = false;
  std::string input;
  // Standard output: a blocking pipe (-1), or a non-blocking pipe of one
  // page with this much room left, read a little at a time only while the
  // program waits asleep.
  long output_room = -1;
  // strace options in force in every run of the scenario (a call refused
  // throughout), and the calls they inject into, which the table does not
  // refuse again there.
  std::vector<std::string> background;
  std::vector<std::string> background_calls;
  // The complete run: what the scenario gives when nothing is refused.
  std::string out;
  std::string err;
  int status = 0;
  // The call the background must make the program make: a check that the
  // scenario sets up what it says.
  std::string must_call;
};

const std::string values_typed[] = {"5\n", "3\n", "9\n", "3\n", "-2\n", "7\n", "0\n"};
const std::string complete_input = "5\n3\n9\n3\n-2\n7\n0\n";
// What the probe puts on standard output just before its planted fault.
const std::string open_text = "open";
const std::string fault_report = report("PROGRAM_ERROR", "EXCEPTION_ACCESS_VIOLATION");

scenario named(const char* name) {
  scenario s;
  s.name = name;
  return s;
}

std::vector<scenario> scenarios() {
  std::vector<scenario> all;
  scenario complete = named("complete_run");
  complete.input = complete_input;
  complete.out = golden_run;
  all.push_back(complete);

  scenario data = named("data_error");
  data.input = "5\nx\n";
  data.out = expected_output({5});
  data.err = golden_data_error;
  data.status = 1;
  all.push_back(data);

  scenario end = named("end_of_input");
  end.input = "5\n3\n";
  end.out = expected_output({5, 3});
  end.err = golden_end_error;
  end.status = 1;
  all.push_back(end);

  scenario non_blocking = named("non_blocking");
  non_blocking.non_blocking = true;
  non_blocking.output_room = 4;
  non_blocking.out = golden_run;
  non_blocking.must_call = "poll";
  all.push_back(non_blocking);

  // A sandbox that refuses poll: the program must wait another way.
  scenario sandboxed = non_blocking;
  sandboxed.name = "non_blocking_poll_refused";
  sandboxed.background = {"-e", "inject=poll:error=EPERM:when=1+"};
  sandboxed.background_calls = {"poll"};
  sandboxed.must_call = "";
  all.push_back(sandboxed);

  scenario fault = named("fault_with_a_line_open");
  fault.probe = true;
  fault.env = {"VELMORICK_PROBE_FAULT=null_read", "VELMORICK_PROBE_OPEN_LINE=" + open_text};
  fault.input = "5\n";
  fault.out = expected_output({}) + open_text + "\n";
  fault.err = fault_report;
  fault.status = 1;
  all.push_back(fault);

  // The same on a non-blocking standard output that the open line fills
  // to its last byte, so that the handler's line end waits for room.
  scenario full = fault;
  full.name = "fault_with_a_line_open_output_full";
  full.output_room = static_cast<long>(expected_output({}).size() + open_text.size());
  full.must_call = "poll";
  all.push_back(full);
  return all;
}

// --- The table of refusals -------------------------------------------------

// What a refusal gives.
enum class gives {
  // The scenario's complete run: the call is tried again, or its refusal
  // changes nothing a user sees.
  complete,
  // A failed read or write of standard input, output or error: what was
  // written before it, the open line ended, and the report of that failure
  // (see expected_failure).
  stream_failure,
  // A fault signal whose handler was refused: the process dies of the
  // planted fault's signal, with the line left open and no report.
  fault_unhandled,
  // Where the row's start_up says the refused call is the C library's
  // start-up, that start-up fails (start_up_gives); any other call of it
  // gives the complete run.
  start_up_refused,
  // brk: what the C library makes of an error number where the kernel
  // would answer an address; the run still ends within its bound.
  break_taken_for_an_address,
};

// The alternatives of gives::break_taken_for_an_address, besides the
// complete run (a refusal the C library sees through, as every brk refused
// from the first on): a death by SIGSEGV in its start-up, or an abort in
// its heap, which finds its top chunk at that "address".
const std::string heap_abort_message = "malloc(): corrupted top size\n";

// Which calls of a start_up_refused row are the C library's start-up.
enum class start_up_calls {
  all,
  // Those whose arguments end so (the read-only relocations).
  with_arguments,
};

// What a refused start-up gives: the status or the signal. Its standard
// error is the C library's own words, which change from release to
// release: any text but a report of the program's.
struct start_up_failure {
  int status;
  int term_signal;
};

struct refusal_row {
  std::string_view call;  // strace's name of it on this machine
  // The errors man 2 documents for it, then EPERM and ENOSYS.
  std::vector<int> errors;
  // Errors after which the program tries again: the complete run.
  std::vector<int> retried;
  // What any other error gives.
  gives refused;
  // Why, in the words of a reader of the table.
  std::string_view why;
  start_up_calls start_up = start_up_calls::all;
  const char* start_up_arguments = "";
  start_up_failure start_up_gives = {};
};

const std::vector<refusal_row>& refusal_table() {
  static const std::vector<refusal_row> table = {
      {"read",
       // ENOENT and ESRCH, below EINTR as EPERM is, as a filter may answer.
       {EAGAIN, EBADF, EFAULT, EINTR, EINVAL, EIO, EISDIR, EPERM, ENOENT, ESRCH, ENOSYS},
       {EINTR, EAGAIN},
       gives::stream_failure,
       "a failed read is the device error of reading, at the prompt it waits after; EINTR is read "
       "again, EAGAIN waits for input first"},
      {"write",
       {EAGAIN, EBADF, EDESTADDRREQ, EDQUOT, EFAULT, EFBIG, EINTR, EINVAL, EIO, ENOSPC, EPERM, EPIPE, ENOSYS},
       {EINTR, EAGAIN},
       gives::stream_failure,
       "a failed write is the device error of writing; EINTR is written again, EAGAIN waits for room "
       "first"},
      {"poll",
       {EFAULT, EINTR, EINVAL, ENOMEM, EPERM, ENOSYS},
       {EFAULT, EINTR, EINVAL, ENOMEM, EPERM, ENOSYS},
       gives::complete,
       "a refused wait for a non-blocking descriptor waits another way, asleep: the run goes on"},
      {"clock_nanosleep",
       {EFAULT, EINTR, EINVAL, ENOTSUP, EPERM, ENOSYS},
       {EINTR},
       gives::stream_failure,
       "the pause that stands in for a refused poll: refused too, the read or write waiting on it fails "
       "with its phase's device error"},
      {"newfstatat",
       {EACCES, EBADF, EFAULT, EINVAL, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR, EOVERFLOW, EPERM,
        ENOSYS},
       {EACCES, EBADF, EFAULT, EINVAL, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR, EOVERFLOW, EPERM,
        ENOSYS},
       gives::complete,
       "asks whether a standard stream is a regular file, which only a form feed in the input depends "
       "on; the scenarios read pipes"},
      // The same question as Debian 13's C library asks it.
      {"fstat",
       {EBADF, EFAULT, ENOMEM, EOVERFLOW, EPERM, ENOSYS},
       {EBADF, EFAULT, ENOMEM, EOVERFLOW, EPERM, ENOSYS},
       gives::complete,
       "asks whether a standard stream is a regular file, which only a form feed in the input depends "
       "on; the scenarios read pipes"},
      {"rt_sigaction",
       {EFAULT, EINVAL, EPERM, ENOSYS},
       {},
       gives::fault_unhandled,
       "the fault handler's signals and SIGPIPE and SIGXFSZ ignored: only a planted fault's own signal "
       "refused shows, as a death by that signal; every other refusal changes nothing here"},
      {"sigaltstack",
       {EFAULT, EINVAL, ENOMEM, EPERM, ENOSYS},
       {EFAULT, EINVAL, ENOMEM, EPERM, ENOSYS},
       gives::complete,
       "without the alternate stack the handler runs on the stack that faulted, enough for a fault "
       "other than a stack overflow"},
      {"rt_sigprocmask",
       {EFAULT, EINVAL, EPERM, ENOSYS},
       {EFAULT, EINVAL, EPERM, ENOSYS},
       gives::complete,
       "unblocks the fault signals, which no scenario's parent blocked"},
      {"mmap",
       {EACCES, EAGAIN, EBADF, EEXIST, EINVAL, ENFILE, ENODEV, ENOMEM, EOVERFLOW, EPERM, ETXTBSY, ENOSYS},
       {EACCES, EAGAIN, EBADF, EEXIST, EINVAL, ENFILE, ENODEV, ENOMEM, EOVERFLOW, EPERM, ETXTBSY, ENOSYS},
       gives::complete,
       "the alternate stack falls back to a static one; the heap to the break"},
      {"mprotect",
       {EACCES, EFAULT, EINVAL, ENOMEM, EPERM, ENOSYS},
       {},
       gives::start_up_refused,
       "the C library stops before main when it cannot make its relocations read-only; a guard page "
       "left unprotected changes nothing a run shows",
       start_up_calls::with_arguments,
       ", PROT_READ",
       {127, 0}},
      {"brk",
       {ENOMEM, EPERM, ENOSYS},
       {},
       gives::break_taken_for_an_address,
       "the kernel's brk answers no error, only the break: the C library takes an error number in its "
       "place for an address, and what follows is its own doing, before any output"},
      {"arch_prctl",
       {EFAULT, EINVAL, ENODEV, EPERM, ENOSYS},
       {},
       gives::start_up_refused,
       "the C library cannot set its thread pointer and stops before main",
       start_up_calls::all,
       "",
       {127, 0}},
      {"set_tid_address",
       {EPERM, ENOSYS},
       {EPERM, ENOSYS},
       gives::complete,
       "the C library's thread bookkeeping, which a single thread never needs"},
      {"set_robust_list",
       {EFAULT, EINVAL, EPERM, ESRCH, ENOSYS},
       {EFAULT, EINVAL, EPERM, ESRCH, ENOSYS},
       gives::complete,
       "the C library's robust mutexes, which the program has none of"},
      {"rseq",
       {EBUSY, EFAULT, EINVAL, EPERM, ENOSYS},
       {EBUSY, EFAULT, EINVAL, EPERM, ENOSYS},
       gives::complete,
       "the C library goes without restartable sequences"},
      {"prlimit64",
       {EFAULT, EINVAL, EPERM, ESRCH, ENOSYS},
       {EFAULT, EINVAL, EPERM, ESRCH, ENOSYS},
       gives::complete,
       "the C library's reading of the stack limit, which it then takes as unknown"},
      {"readlink",
       {EACCES, EBADF, EFAULT, EINVAL, EIO, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR, EPERM, ENOSYS},
       {EACCES, EBADF, EFAULT, EINVAL, EIO, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR, EPERM, ENOSYS},
       gives::complete,
       "the C library's path of the program, for loading libraries a static program never loads"},
      // The same, as Debian 13's C library asks it.
      {"readlinkat",
       {EACCES, EBADF, EFAULT, EINVAL, EIO, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR, EPERM, ENOSYS},
       {EACCES, EBADF, EFAULT, EINVAL, EIO, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR, EPERM, ENOSYS},
       gives::complete,
       "the C library's path of the program, for loading libraries a static program never loads"},
      {"getrandom",
       {EAGAIN, EFAULT, EINTR, EINVAL, EPERM, ENOSYS},
       {EAGAIN, EFAULT, EINTR, EINVAL, EPERM, ENOSYS},
       gives::complete,
       "the heap's random seed, which then comes from elsewhere"},
  };
  return table;
}

// Calls not refused: the start of the process and its end.
const std::set<std::string> not_refused = {"execve", "exit_group"};

const refusal_row* row_of(std::string_view call) {
  for (const auto& row : refusal_table()) {
    if (row.call == call) return &row;
  }
  return nullptr;
}

bool retried_for_ever(int error) { return error == EINTR || error == EAGAIN; }

// --- Running a scenario under strace ---------------------------------------

// The CPU bound of one run, strace's time and the program's each: a run
// takes a few hundredths of a second.
constexpr rlim_t cpu_seconds = 1;
// The most strace may write of one run.
constexpr rlim_t log_bytes = 16 << 20;
// A run that sleeps for ever, however busy the machine.
constexpr int wall_seconds = 120;

struct traced_run {
  std::string out;  // the program's standard output, without the filling
  std::string filling_read;
  std::string err;
  int status = -1;
  int term_signal = 0;
  bool hung = false;
  long cpu_ticks = 0;  // strace's and the program's, as wait4 counted them
};

std::string program_of(const scenario& s) { return s.probe ? VELMORICK_PROBE : VELMORICK_PROGRAM; }

std::string errno_name(int error) {
  static const std::map<int, std::string> names = {
      {EPERM, "EPERM"},         {ENOENT, "ENOENT"},   {ESRCH, "ESRCH"},
      {EINTR, "EINTR"},         {EIO, "EIO"},         {EBADF, "EBADF"},
      {EAGAIN, "EAGAIN"},       {ENOMEM, "ENOMEM"},   {EACCES, "EACCES"},
      {EFAULT, "EFAULT"},       {EBUSY, "EBUSY"},     {EEXIST, "EEXIST"},
      {ENODEV, "ENODEV"},       {ENOTDIR, "ENOTDIR"}, {EISDIR, "EISDIR"},
      {EINVAL, "EINVAL"},       {ENFILE, "ENFILE"},   {ETXTBSY, "ETXTBSY"},
      {EFBIG, "EFBIG"},         {ENOSPC, "ENOSPC"},   {EPIPE, "EPIPE"},
      {ENOSYS, "ENOSYS"},       {ELOOP, "ELOOP"},     {ENAMETOOLONG, "ENAMETOOLONG"},
      {EOVERFLOW, "EOVERFLOW"}, {EDQUOT, "EDQUOT"},   {EDESTADDRREQ, "EDESTADDRREQ"},
      {ENOTSUP, "ENOTSUP"},
  };
  const auto at = names.find(error);
  return at == names.end() ? std::to_string(error) : at->second;
}

std::size_t count_of(const std::string& text, const std::string& wanted) {
  std::size_t seen = 0;
  for (auto at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) ++seen;
  return seen;
}

// Whether the process sleeps in a wait (for a descriptor, or a pause), or
// has ended. Its state alone would not do: a process may sleep for a
// moment in the kernel elsewhere.
bool waits_asleep(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  std::ifstream stat(dir + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return false;
  const char state = line[close + 2];
  if (state == 'Z' || state == 'X') return true;
  if (state != 'S') return false;
  std::ifstream syscall(dir + "/syscall");
  long number = -1;
  if (!(syscall >> number)) return false;
  std::vector<long> waits = {SYS_ppoll, SYS_clock_nanosleep, SYS_nanosleep, SYS_pselect6};
#ifdef SYS_poll
  waits.push_back(SYS_poll);
#endif
  const bool w = std::find(waits.begin(), waits.end(), number) != waits.end();
  return w;
}

// The program strace started, once it has: the child of strace that has
// left strace's name behind in its exec (strace also starts short-lived
// children of its own, to try the kernel's ptrace).
pid_t child_of(pid_t parent) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ppid ...: the name may hold blanks, not a ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    long ppid = 0;
    const auto open = line.find('(');
    if (rest >> state >> ppid && ppid == parent && line.compare(open + 1, close - open - 1, "strace") != 0) {
      return static_cast<pid_t>(std::stol(name));
    }
  }
  return -1;
}

// Runs strace with the given options over the scenario's program.
traced_run run_traced(const scenario& s, const std::vector<std::string>& strace_options) {
  // The program may end before the input typed for it is written.
  ::signal(SIGPIPE, SIG_IGN);
  int in[2];
  int out[2];
  int err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::string filling;
  const bool served = s.output_room >= 0;  // the program is served only while it sleeps
  if (served) {
    // As non_blocking_e2e_test does: one page, the writes of the program
    // joining the filling in it until it is full.
    if (::fcntl(out[1], F_SETPIPE_SZ, 4096) < 4096) throw std::runtime_error("F_SETPIPE_SZ failed");
    ::fcntl(out[1], F_SETFL, O_NONBLOCK);
    filling.assign(static_cast<std::size_t>(::fcntl(out[1], F_GETPIPE_SZ) - s.output_room), 'f');
    if (::write(out[1], filling.data(), filling.size()) != static_cast<ssize_t>(filling.size())) {
      throw std::runtime_error("filling the output failed");
    }
  }
  if (s.non_blocking) {
    ::fcntl(in[0], F_SETFL, O_NONBLOCK);
  } else {
    if (::write(in[1], s.input.data(), s.input.size()) != static_cast<ssize_t>(s.input.size())) {
      throw std::runtime_error("writing the input failed");
    }
    ::close(in[1]);
    in[1] = -1;
  }

  std::vector<std::string> args = {"strace"};
  args.insert(args.end(), strace_options.begin(), strace_options.end());
  args.insert(args.end(), s.background.begin(), s.background.end());
  args.push_back("--");
  args.push_back(program_of(s));
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings = s.env;
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // A group of its own, so that a program left running after strace was
    // killed goes with it.
    ::setpgid(0, 0);
    ::signal(SIGPIPE, SIG_DFL);
    const rlimit cpu{cpu_seconds, cpu_seconds + 1};
    const rlimit no_core{0, 0};
    // strace's log of a run is a few kilobytes; a run that spins would
    // fill the disk with it before its CPU bound ends it.
    const rlimit log_size{log_bytes, log_bytes};
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::setrlimit(RLIMIT_FSIZE, &log_size);
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::execvpe("strace", argv.data(), envp.data());
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);

  traced_run r;
  std::string screen;  // standard output as read, filling included
  const auto started = std::chrono::steady_clock::now();
  const auto deadline = started + std::chrono::seconds(wall_seconds);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&screen, &r.err};
  std::size_t typed = 0;
  pid_t program = -1;
  bool exited = false;
  int wstatus = 0;
  rusage usage{};
  for (int open_count = 2; open_count > 0;) {
    if (!exited) {
      siginfo_t info{};
      // Seen without reaping, so that the group's number stays its own
      // until the group is killed.
      if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == pid) {
        ::kill(-pid, SIGKILL);  // a program strace left behind when it was killed
        ::wait4(pid, &wstatus, 0, &usage);
        exited = true;
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      r.hung = true;
      break;
    }
    // A run on a non-blocking output is served as a user at a terminal would: only
    // while the program waits asleep (or has ended) is its output read, a
    // little, or the value of a prompt that is out typed. A program that
    // waits without sleeping is never served, and spins into its CPU bound.
    bool serve = true;
    if (served && !exited) {
      if (program < 0) program = child_of(pid);
      serve = program > 0 && waits_asleep(program);
    }
    if (serve && s.non_blocking && in[1] >= 0 &&
        typed < std::min(count_of(screen, prompt), std::size(values_typed))) {
      const std::string& value = values_typed[typed];
      if (::write(in[1], value.data(), value.size()) == static_cast<ssize_t>(value.size())) ++typed;
    }
    const bool read_output = serve;
    fds[0].events = read_output ? POLLIN : 0;
    if (::poll(fds, 2, served ? 1 : 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      // A slow reader of a non-blocking output keeps it all but full.
      char buf[4096];
      const ssize_t n = ::read(fds[i].fd, buf, served && i == 0 ? 64 : sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        fds[i].events = 0;
        --open_count;
      }
    }
  }
  for (const pollfd& p : fds) {
    if (p.fd >= 0) ::close(p.fd);
  }
  if (in[1] >= 0) ::close(in[1]);
  if (!exited) {
    ::kill(-pid, SIGKILL);  // a hang
    ::wait4(pid, &wstatus, 0, &usage);
  }
  const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
  const auto ticks = [&](const timeval& t) {
    return (t.tv_sec * ticks_per_second) + (t.tv_usec * ticks_per_second / 1000000);
  };
  r.cpu_ticks = ticks(usage.ru_utime) + ticks(usage.ru_stime);
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) r.term_signal = WTERMSIG(wstatus);
  r.filling_read = screen.substr(0, std::min(filling.size(), screen.size()));
  r.out = screen.substr(r.filling_read.size());
  if (r.filling_read != filling) r.out = screen;  // shown whole, and failed on below
  return r;
}

// A file of its own for strace's output, which the caller removes.
std::string temp_path(const char* what) {
  std::string name = std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") +
                     "/velmorick-refused-" + what + "-XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::close(fd);
  return name;
}

std::string slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream all;
  all << file.rdbuf();
  return all.str();
}

// The scenario's calls and how often each is made, from strace -f -c.
std::map<std::string, long> calls_made(const scenario& s) {
  const std::string counts = temp_path("counts");
  const traced_run r = run_traced(s, {"-f", "-c", "-U", "name,calls", "-o", counts});
  std::map<std::string, long> calls;
  std::istringstream lines(slurp(counts));
  ::unlink(counts.c_str());
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    long n = 0;
    if (words >> name >> n && name != "total" && name != "syscall") calls[name] = n;
  }
  const std::string plain = std::string("the plain run of ") + s.name;
  if (r.status == 127 && r.out.empty()) ADD_FAILURE() << "strace did not start: tools/install-packages tests";
  if (r.term_signal == SIGXCPU || r.term_signal == SIGKILL) {
    ADD_FAILURE() << plain << " spun: killed at its CPU bound after " << r.cpu_ticks << " ticks of CPU";
  } else if (r.hung) {
    ADD_FAILURE() << plain << " still ran after " << wall_seconds << " s, asleep";
  } else if (r.out != s.out || r.err != s.err || r.status != s.status) {
    ADD_FAILURE() << plain << " is not its complete run: status " << r.status << ", signal " << r.term_signal
                  << "\n  out " << ::testing::PrintToString(r.out) << "\n  err "
                  << ::testing::PrintToString(r.err);
  }
  return calls;
}

// --- strace's log of a run -------------------------------------------------

struct logged_call {
  std::string name;
  std::string args;
  long result = 0;
  bool injected = false;
  int fd = -1;       // read and write: the descriptor
  std::string data;  // write: the bytes it was given
};

// Decodes a string strace wrote with -xx: every byte as \xNN.
std::string unhex(std::string_view quoted) {
  std::string bytes;
  for (std::size_t i = 0; i + 4 <= quoted.size();) {
    if (quoted[i] == '\\' && quoted[i + 1] == 'x') {
      bytes += static_cast<char>(std::stoi(std::string(quoted.substr(i + 2, 2)), nullptr, 16));
      i += 4;
    } else {
      ++i;
    }
  }
  return bytes;
}

std::vector<logged_call> read_log(const std::string& path) {
  std::vector<logged_call> calls;
  std::istringstream lines(slurp(path));
  for (std::string line; std::getline(lines, line);) {
    // PID name(args) = result [ERRNO (text)] [(INJECTED)], padded before "=".
    const std::size_t at = line.find_first_not_of("0123456789 ");
    const std::size_t open = line.find('(', at);
    const std::size_t equals = line.rfind(" = ");
    const std::size_t close = equals == std::string::npos ? equals : line.rfind(')', equals);
    if (at == std::string::npos || open == std::string::npos || close == std::string::npos || close < open) {
      continue;
    }
    logged_call c;
    c.name = line.substr(at, open - at);
    c.args = line.substr(open + 1, close - open - 1);
    c.result = std::atol(line.c_str() + equals + 3);
    c.injected = line.find("(INJECTED)", equals) != std::string::npos;
    if (c.name == "read" || c.name == "write") {
      c.fd = std::atoi(c.args.c_str());
      const std::size_t quote = c.args.find('"');
      const std::size_t end = c.args.rfind('"');
      if (c.name == "write" && quote != std::string::npos && end > quote) {
        c.data = unhex(std::string_view(c.args).substr(quote + 1, end - quote - 1));
      }
    }
    calls.push_back(c);
  }
  return calls;
}

// --- What a refusal must give ----------------------------------------------

struct expectation {
  std::string out;
  std::string err;
  int status = 0;
  int term_signal = 0;
  std::string why;  // how it was worked out, for a failure message
  // err is not compared: it must be the C library's message, some text
  // that holds no report.
  bool library_message = false;
};

expectation complete_run_of(const scenario& s) { return {s.out, s.err, s.status, 0, "the complete run"}; }

const std::string read_failed = report("QEL.IO_EXCEPTIONS.DEVICE_ERROR", "a-textio:778");
const std::string block_write_failed = golden_device_error;
const std::string line_feed_failed = report("QEL.IO_EXCEPTIONS.DEVICE_ERROR", "a-textio:1194");
const std::string finalization_failed = report("PROGRAM_ERROR", "a-textio:1194");

// A refused read or write, or a refused wait of one: standard output and
// error hold exactly what was written before it; then, when the failure is
// on standard output, the open line is ended (unless every later write is
// refused too) and the failure is reported; a failure of the report's own
// write ends the report there. Inside the fault handler the line end may
// be given up, never the fault's report.
expectation expected_failure(const scenario& s, std::string_view call, const std::vector<logged_call>& log,
                             bool later_writes_refused) {
  expectation e;
  e.status = 1;
  std::string written;   // standard output before the refusal
  std::string reported;  // standard error before the refusal
  const logged_call* failed = nullptr;
  for (const logged_call& c : log) {
    if (c.injected && c.name == call) {
      // A refused wait: the read or write before it is the one that fails.
      if (c.name == "read" || c.name == "write") failed = &c;
      break;
    }
    if (c.name == "read" || c.name == "write") failed = &c;
    if (c.name == "write" && c.result > 0) {
      (c.fd == 1 ? written : reported) += c.data.substr(0, static_cast<std::size_t>(c.result));
    }
  }
  if (failed == nullptr) {
    e.why = "a failure before any read or write";
    return e;
  }
  e.out = written;
  if (failed->name == "read") {
    e.err = read_failed;
    e.why = "a failed read after " + std::to_string(written.size()) + " bytes of output";
  } else if (failed->fd == 2) {
    e.out = s.out;
    e.err = reported;
    e.why = "a failed write of the report after " + std::to_string(reported.size()) + " of its bytes";
  } else if (written + "\n" == s.out && failed->data == "\n") {
    // The finalization's line end, after the closing text or in the fault
    // handler: an error of the finalization is a program error, reported
    // instead of any error being reported, and the closing stops there.
    e.err = later_writes_refused ? "" : finalization_failed;
    e.why = "the finalization's line end failed";
  } else {
    const bool line_open = !written.empty() && written.back() != '\n';
    if (line_open && !later_writes_refused) e.out += "\n";
    // A pipe takes a block of up to PIPE_BUF bytes whole or not at all.
    const std::string& failed_bytes = failed->data;
    if (!later_writes_refused) e.err = failed_bytes == "\n" ? line_feed_failed : block_write_failed;
    e.why = "a failed write of " + ::testing::PrintToString(failed_bytes) + " after " +
            std::to_string(written.size()) + " bytes" + (line_open ? ", its line open" : "");
  }
  return e;
}

// The planted fault's signal.
constexpr const char* fault_signal_name = "SIGSEGV";

expectation expected_one(const scenario& s, const refusal_row& row, int error, bool from_then_on,
                         const std::vector<logged_call>& log) {
  const auto first_injected = std::find_if(
      log.begin(), log.end(), [&](const logged_call& c) { return c.injected && c.name == row.call; });
  if (first_injected == log.end()) {
    expectation plain = complete_run_of(s);  // fewer calls than the plain run
    plain.why = "the complete run (not refused)";
    return plain;
  }
  if (std::find(row.retried.begin(), row.retried.end(), error) != row.retried.end())
    return complete_run_of(s);
  switch (row.refused) {
    case gives::complete:
    case gives::break_taken_for_an_address:
      return complete_run_of(s);
    case gives::stream_failure:
      return expected_failure(s, row.call, log, row.call == "write" && from_then_on);
    case gives::fault_unhandled: {
      bool unhandled = false;
      for (auto c = first_injected; c != log.end(); ++c) {
        if (c->name == row.call && c->injected && c->args.rfind(fault_signal_name, 0) == 0) unhandled = true;
      }
      if (!s.probe || !unhandled) return complete_run_of(s);
      return {expected_output({}) + open_text, "", -1, SIGSEGV, "the fault's handler refused"};
    }
    case gives::start_up_refused: {
      bool start_up = row.start_up == start_up_calls::all;
      if (row.start_up == start_up_calls::with_arguments) {
        const std::string& args = first_injected->args;
        const std::string_view ending = row.start_up_arguments;
        start_up = args.size() >= ending.size() &&
                   args.compare(args.size() - ending.size(), ending.size(), ending) == 0;
      }
      if (!start_up) return complete_run_of(s);
      return {"",
              "the C library's message",
              row.start_up_gives.status,
              row.start_up_gives.term_signal,
              "the C library's start-up refused",
              true};
    }
  }
  return {};
}

// What the run may give: one expectation, or for brk any of a few.
std::vector<expectation> expected_of(const scenario& s, const refusal_row& row, int error, bool from_then_on,
                                     const std::vector<logged_call>& log) {
  std::vector<expectation> allowed = {expected_one(s, row, error, from_then_on, log)};
  if (row.refused == gives::break_taken_for_an_address &&
      allowed.front().why != "the complete run (not refused)") {
    allowed.push_back({"", "", -1, SIGSEGV, "the C library's start-up faulted"});
    allowed.push_back({"", heap_abort_message, -1, SIGABRT, "the C library's heap aborted"});
  }
  return allowed;
}

// --- The check -------------------------------------------------------------

struct case_param {
  std::string call;
  std::string scenario_name;
};

scenario scenario_named(const std::string& name) {
  for (const auto& s : scenarios()) {
    if (s.name == name) return s;
  }
  throw std::runtime_error("no scenario " + name);
}

void PrintTo(const case_param& p, std::ostream* os) { *os << p.call << " in " << p.scenario_name; }

// What a refusal injects: an error, or for 0 the answer 0 (no byte taken).
std::string injection_of(int error) { return error == 0 ? "retval=0" : "error=" + std::to_string(error); }
std::string refusal_text(int error) {
  return error == 0 ? "answered 0" : "refused with " + errno_name(error);
}

// Each of the refusals at each of the call's calls in the scenario.
void check_refusals(const case_param& param, const std::vector<int>& refusals) {
  const scenario s = scenario_named(param.scenario_name);
  const refusal_row& row = *row_of(param.call);
  if (std::find(s.background_calls.begin(), s.background_calls.end(), row.call) != s.background_calls.end()) {
    GTEST_SKIP() << row.call << " is refused throughout this scenario already";
  }
  const std::map<std::string, long> calls = calls_made(s);
  if (::testing::Test::HasFailure()) return;
  const auto made = calls.find(std::string(row.call));
  if (made == calls.end()) GTEST_SKIP() << "the program makes no " << row.call << " here";

  std::vector<std::string> failures;
  long runs = 0;
  long most_ticks = 0;
  const std::string log_path = temp_path("log");
  for (long nth = 1; nth <= made->second; ++nth) {
    for (const int error : refusals) {
      for (const bool from_then_on : {false, true}) {
        if (from_then_on && retried_for_ever(error)) continue;  // tried again for ever, as it must be
        const std::string when = std::to_string(nth) + (from_then_on ? "+" : "");
        // The reads and writes show what was written before the refusal.
        std::string trace = "trace=read,write," + std::string(row.call);
        for (const auto& c : s.background_calls) trace += "," + c;
        const traced_run r = run_traced(
            s, {"-f", "-qq", "-e", "signal=none", "-xx", "-s", "65536", "-o", log_path, "-e", trace, "-e",
                "inject=" + std::string(row.call) + ":" + injection_of(error) + ":when=" + when});
        ++runs;
        most_ticks = std::max(most_ticks, r.cpu_ticks);
        const std::string refusal = std::string(row.call) + " " + refusal_text(error) + " at call " + when;
        if (r.term_signal == SIGXCPU || r.term_signal == SIGKILL) {
          failures.push_back(refusal + ": spun, killed at its CPU bound after " +
                             std::to_string(r.cpu_ticks) + " ticks of CPU (" + std::to_string(cpu_seconds) +
                             " s each for strace and the program)");
          continue;
        }
        if (r.hung) {
          failures.push_back(refusal + ": still running after " + std::to_string(wall_seconds) +
                             " s, asleep (" + std::to_string(r.cpu_ticks) + " ticks of CPU)");
          continue;
        }
        const std::vector<expectation> allowed = expected_of(s, row, error, from_then_on, read_log(log_path));
        const int status = r.term_signal != 0 ? -1 : r.status;
        const auto gives_it = [&](const expectation& e) {
          const bool err_as_expected = e.library_message
                                           ? !r.err.empty() && r.err.find("raised ") == std::string::npos
                                           : r.err == e.err;
          return r.out == e.out && err_as_expected && status == e.status && r.term_signal == e.term_signal;
        };
        const expectation& e = allowed.front();
        if (std::none_of(allowed.begin(), allowed.end(), gives_it)) {
          std::ostringstream what;
          what << refusal << " (expected: " << e.why << "):";
          if (r.out != e.out) {
            what << "\n    out " << ::testing::PrintToString(r.out) << "\n   want "
                 << ::testing::PrintToString(e.out);
          }
          if (r.err != e.err) {
            what << "\n    err " << ::testing::PrintToString(r.err) << "\n   want "
                 << ::testing::PrintToString(e.err);
          }
          if (status != e.status || r.term_signal != e.term_signal) {
            what << "\n    status " << status << " signal " << r.term_signal << ", want " << e.status
                 << " signal " << e.term_signal;
          }
          failures.push_back(what.str());
        }
      }
    }
  }
  ::unlink(log_path.c_str());
  std::ostringstream shown;
  for (std::size_t i = 0; i < failures.size() && i < 12; ++i) shown << "\n  " << failures[i];
  EXPECT_EQ(failures.size(), 0U) << failures.size() << " of " << runs << " runs of " << made->second << " "
                                 << row.call << " calls failed:" << shown.str();
  ::testing::Test::RecordProperty("runs", static_cast<int>(runs));
  std::printf("%ld runs, at most %ld ticks of CPU each\n", runs, most_ticks);
}

class refused_call : public ::testing::TestWithParam<case_param> {};

TEST_P(refused_call, ends_within_its_cpu_bound_as_the_table_says) {
  check_refusals(GetParam(), row_of(GetParam().call)->errors);
}

// A write that takes no byte and sets no error is a failed write, as the
// row's other refusals: tried again, it could take none for ever, and an
// error number left over from an earlier call says nothing about it.
class write_taking_nothing : public ::testing::TestWithParam<case_param> {};

TEST_P(write_taking_nothing, is_a_failed_write) { check_refusals(GetParam(), {0}); }

std::vector<case_param> every_row_in_every_scenario() {
  std::vector<case_param> params;
  for (const auto& row : refusal_table()) {
    for (const auto& s : scenarios()) params.push_back({std::string(row.call), s.name});
  }
  return params;
}

std::string param_name(const ::testing::TestParamInfo<case_param>& info) {
  return info.param.call + "_in_" + info.param.scenario_name;
}

INSTANTIATE_TEST_SUITE_P(table, refused_call, ::testing::ValuesIn(every_row_in_every_scenario()), param_name);

std::vector<case_param> write_in_every_scenario() {
  std::vector<case_param> params;
  for (const auto& s : scenarios()) params.push_back({"write", s.name});
  return params;
}

INSTANTIATE_TEST_SUITE_P(table, write_taking_nothing, ::testing::ValuesIn(write_in_every_scenario()),
                         param_name);

// Every call a scenario makes has its row, so that a new call is judged
// before it is taken as harmless; and each scenario is what it says.
TEST(refusal_table, has_a_row_for_every_call_the_program_makes) {
  for (const auto& s : scenarios()) {
    const std::map<std::string, long> calls = calls_made(s);
    for (const auto& [call, n] : calls) {
      if (not_refused.contains(call)) continue;
      EXPECT_NE(row_of(call), nullptr)
          << s.name << " makes " << n << " " << call << " calls, which no row judges";
    }
    if (!s.must_call.empty()) {
      std::string made;
      for (const auto& [call, n] : calls) made += " " + call + ":" + std::to_string(n);
      EXPECT_EQ(calls.count(s.must_call), 1U) << s.name << " makes no " << s.must_call << ", only" << made;
    }
  }
}

}  // namespace
}  // namespace velmorick::e2e
