/* The cost floor of a run: what any program must do to give velmorick's
   output for the benchmark's inputs, and nothing else: no parsing, no list,
   no formatting. Built static, like velmorick, so that both start up the
   same way. Its texts are the tests' (golden.h).

     floor          the complete run for the input 5, 3, 9, 3, -2, 7, 0: it
                    reads its input once and writes the run's bytes in the
                    same 59 writes as velmorick; exit status 0
     floor data     "x" at the first prompt: it reads its input once, writes
                    the introduction and the prompt, then the data error's
                    report one character a write; exit status 1
     floor end      empty input: the same, with the end error's report
     floor device   standard output refuses the first write: it writes the
                    introduction (which fails), then the device error's
                    report; exit status 1 */

#define _POSIX_C_SOURCE 200809L

#include <string.h>
#include <unistd.h>

#include "golden.h"

/* FLOOR_WRITES: the complete run's writes as velmorick makes them, each
   {golden_run + offset, length}. The benchmark writes this header: it cuts
   the tests' text where velmorick's writes end, so that the floor spends
   nothing on finding them. */
#include "floor_writes.h"

struct chunk {
  const char *text;
  unsigned long n;
};

static const struct chunk complete_run[] = {FLOOR_WRITES};

/* The first n writes of the complete run; stops at one that fails. */
static int write_run(unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    if (write(1, complete_run[i].text, complete_run[i].n) != (ssize_t)complete_run[i].n) return 0;
  }
  return 1;
}

/* The failing runs: how many writes of the complete run standard output
   receives (the introduction and the prompt, or the introduction refused),
   and the report. */
static const struct {
  const char *name;
  int reads;
  unsigned writes;
  const char *report;
} failing_runs[] = {
    {"data", 1, 2, golden_data_error},
    {"end", 1, 2, golden_end_error},
    {"device", 0, 1, golden_device_error},
};

/* Like velmorick: the output until a write fails, then the report one
   character a write, whatever becomes of them. */
static int end_failing_run(unsigned which) {
  char input[4096];
  if (failing_runs[which].reads > 0 && read(0, input, sizeof input) < 0) return 1;
  (void)write_run(failing_runs[which].writes);
  for (const char *c = failing_runs[which].report; *c != '\0'; ++c) {
    const ssize_t lost = write(2, c, 1); /* a report that cannot be written is lost */
    (void)lost;
  }
  return 1;
}

int main(int argc, char **argv) {
  if (argc > 1) {
    for (unsigned i = 0; i < sizeof failing_runs / sizeof failing_runs[0]; ++i) {
      if (strcmp(argv[1], failing_runs[i].name) == 0) return end_failing_run(i);
    }
    return 2;
  }
  char input[4096];
  if (read(0, input, sizeof input) < 0) return 1;
  return write_run(sizeof complete_run / sizeof complete_run[0]) ? 0 : 1;
}
