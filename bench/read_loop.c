/* The plain read loop that the long inputs are timed against: takes every
   byte of standard input through the C library's buffer and does nothing
   with it. Built static, like velmorick. */

#define _POSIX_C_SOURCE 200809L

#include <stdio.h>

int main(void) {
  unsigned long bytes = 0;
  while (getc_unlocked(stdin) != EOF) ++bytes;
  return bytes == 0;
}
