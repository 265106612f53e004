/* The cost floor of a complete run: what any program must do to give the
   complete run's output for the input 5, 3, 9, 3, -2, 7, 0. It reads its
   input once and writes the run's bytes in the same 59 writes as velmorick,
   and does nothing else: no parsing, no list, no formatting. Built static,
   like velmorick, so that both start up the same way. */

#define _POSIX_C_SOURCE 200809L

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

static const struct {
  const char *text;
  unsigned long n;
} chunks[] = {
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

int main(void) {
  char input[4096];
  if (read(0, input, sizeof input) < 0) return 1;
  for (unsigned i = 0; i < sizeof chunks / sizeof chunks[0]; ++i) {
    if (write(1, chunks[i].text, chunks[i].n) != (long)chunks[i].n) return 1;
  }
  return 0;
}
