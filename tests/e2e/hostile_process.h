#pragma once

#include <linux/filter.h>

#include <vector>

namespace velmorick::e2e {

// A system call that the child's seccomp filter answers with an error
// instead of running it. The number is this machine's: the child is a
// program of this machine, an emulator included.
struct refused_call {
  long number;
  int error;
};

// What a container, a service manager or a parent may leave a process
// with: system calls refused, few descriptors, signals blocked or ignored.
struct hostile_conditions {
  std::vector<refused_call> refused_calls;
  long open_files_limit = -1;  // RLIMIT_NOFILE of the child, when >= 0
  std::vector<int> blocked_signals;
  std::vector<int> ignored_signals;
};

// The classic BPF program of a filter that refuses the calls; empty when
// none is refused. Built before the fork, so that the child only installs it.
std::vector<sock_filter> seccomp_program(const std::vector<refused_call>& refused);

// Child side, last before execve: the limit, the signal state, then the
// filter. Async-signal-safe calls only; false when one of them failed.
bool enter_hostile_process(const hostile_conditions& conditions, std::vector<sock_filter>& program);

}  // namespace velmorick::e2e
