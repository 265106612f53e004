#include "hostile_process.h"

#include <linux/audit.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstddef>
#include <stdexcept>

namespace velmorick::e2e {

namespace {

// The architecture a filter checks first, from the build's row of the
// table of architectures: a call of another one has other numbers and is
// let through. 0 where the build knows none.
#ifdef VELMORICK_AUDIT_ARCH
constexpr unsigned this_architecture = VELMORICK_AUDIT_ARCH;
#else
constexpr unsigned this_architecture = 0;
#endif

constexpr sock_filter statement(unsigned short code, unsigned k) { return {code, 0, 0, k}; }
constexpr sock_filter jump(unsigned short code, unsigned k, unsigned char if_true, unsigned char if_false) {
  return {code, if_true, if_false, k};
}

}  // namespace

std::vector<sock_filter> seccomp_program(const std::vector<refused_call>& refused) {
  if (refused.empty()) return {};
  // A filter that refused nothing would let every case pass unseen.
  if (this_architecture == 0) throw std::runtime_error("no seccomp architecture known for this machine");
  std::vector<sock_filter> program = {
      statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      jump(BPF_JMP | BPF_JEQ | BPF_K, this_architecture, 1, 0),
      statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (const refused_call& call : refused) {
    program.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call.number), 0, 1));
    program.push_back(statement(BPF_RET | BPF_K,
                                SECCOMP_RET_ERRNO | (static_cast<unsigned>(call.error) & SECCOMP_RET_DATA)));
  }
  program.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  return program;
}

bool enter_hostile_process(const hostile_conditions& conditions, std::vector<sock_filter>& program) {
  if (conditions.open_files_limit >= 0) {
    const rlimit limit{static_cast<rlim_t>(conditions.open_files_limit),
                       static_cast<rlim_t>(conditions.open_files_limit)};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  }
  for (const int signo : conditions.ignored_signals) {
    if (::signal(signo, SIG_IGN) == SIG_ERR) return false;
  }
  sigset_t blocked;
  ::sigemptyset(&blocked);
  for (const int signo : conditions.blocked_signals) ::sigaddset(&blocked, signo);
  if (::sigprocmask(SIG_BLOCK, &blocked, nullptr) != 0) return false;
  if (program.empty()) return true;
  // Without new privileges a process may install a filter without
  // CAP_SYS_ADMIN; execve keeps both.
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

}  // namespace velmorick::e2e
