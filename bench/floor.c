/* The cost floor of a run: what any program must do to give velmorick's
   output for the benchmark's inputs, and nothing else: no parsing, no list,
   no formatting. Built static, like velmorick, so that both start up the
   same way.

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

#define INTRO                                                                                  \
  "This program takes in 7 integers and organizes them in ascending order as it takes them. " \
  "The prompts provide instructions.\n"
#define PROMPT "Enter the value you wish to add to the list. \n"
#define HEADER "This is the List\n"
/* The list's fields, 11 characters each. */
#define F0 "          0"
#define F3 "          3"
#define F5 "          5"
#define F7 "          7"
#define F9 "          9"
#define FM2 "         -2"
#define C(text) {text, sizeof text - 1}

struct chunk {
  const char *text;
  unsigned long n;
};

static const struct chunk complete_run[] = {
    C(INTRO),
    /* turn 1 */
    C(PROMPT), C("\n"), C(HEADER), C(F5),
    /* turn 2 */
    C("\n"), C(PROMPT), C("\n"), C(HEADER), C(F3), C(F5),
    /* turn 3 */
    C("\n"), C(PROMPT), C("\n"), C(HEADER), C(F3), C(F5), C(F9),
    /* turn 4 */
    C("\n"), C(PROMPT), C("\n"), C(HEADER), C(F3), C(F3), C(F5), C(F9),
    /* turn 5 */
    C("\n"), C(PROMPT), C("\n"), C(HEADER), C(FM2), C(F3), C(F3), C(F5), C(F9),
    /* turn 6 */
    C("\n"), C(PROMPT), C("\n"), C(HEADER), C(FM2), C(F3), C(F3), C(F5), C(F7), C(F9),
    /* turn 7 */
    C("\n"), C(PROMPT), C("\n"), C(HEADER), C(FM2), C(F0), C(F3), C(F3), C(F5), C(F7), C(F9),
    /* the end of the run: the closing text, and the line feed that ends it */
    C("\n"), C("this Program ended normally"), C("\n"),
};

/* The failing runs: what standard output receives, and the report. */
static const struct chunk first_prompt[] = {C(INTRO), C(PROMPT)};
static const struct chunk refused[] = {C(INTRO)};

static const struct {
  const char *name;
  int reads;
  const struct chunk *output;
  unsigned n_output;
  const char *report;
} failing_runs[] = {
    {"data", 1, first_prompt, 2,
     "\nraised QEL.IO_EXCEPTIONS.DATA_ERROR : a-tiinio:89 instantiated at a-inteio:18\n"},
    {"end", 1, first_prompt, 2, "\nraised QEL.IO_EXCEPTIONS.END_ERROR : a-textio:409\n"},
    {"device", 0, refused, 1, "\nraised QEL.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1083\n"},
};

static int write_all(const struct chunk *chunks, unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    if (write(1, chunks[i].text, chunks[i].n) != (long)chunks[i].n) return 0;
  }
  return 1;
}

/* Like velmorick: the output until a write fails, then the report one
   character a write, whatever becomes of them. */
static int end_failing_run(unsigned which) {
  char input[4096];
  if (failing_runs[which].reads > 0 && read(0, input, sizeof input) < 0) return 1;
  (void)write_all(failing_runs[which].output, failing_runs[which].n_output);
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
  return write_all(complete_run, sizeof complete_run / sizeof complete_run[0]) ? 0 : 1;
}
