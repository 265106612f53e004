/*
 * Keeps a linked list in ascending order by changing links alone; no value is copied.
 */
#include "dialogue/ordered_list.h"

#include "console/text_output.h"

namespace velmorick {

void insert_ordered(cell*& head, cell* added) {
  if (added->value < head->value) {
    added->next = head;
    head = added;
    return;
  }
  // Equal values keep arrival order: a second 5 goes behind the first.
  cell* at = head;
  while (at->next != nullptr && at->next->value <= added->value) at = at->next;
  added->next = at->next;
  at->next = added;
}

void print_list(const cell* head) {
  for (const cell* at = head; at != nullptr; at = at->next) put(at->value, default_width, default_base);
}

}  // namespace velmorick
