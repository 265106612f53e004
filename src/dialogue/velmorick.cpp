/*
 * Runs the dialogue from greeting to closing text, growing one list by a cell per turn and
 * printing it whole each time.
 */
#include "dialogue/velmorick.h"

#include "console/integer_reader.h"
#include "console/text_output.h"
#include "dialogue/ordered_list.h"

namespace velmorick {

namespace {

constexpr int turns = 7;

void take_value(cell_heap heap, cell*& head, int turn) {
  if (turn > 1) new_line(1);  // ends the list line of the turn before
  put_line("Enter the value you wish to add to the list. ");
  cell* added = heap(get());
  // insert_ordered reads head->value, and head is still null here, so the first cell becomes the
  // list directly.
  if (turn == 1) {
    head = added;
  } else {
    insert_ordered(head, added);
  }
  new_line(1);
  put_line("This is the List");
  print_list(head);
}

}  // namespace

void velmorick(cell_heap heap) {
  put_line(
      "This program takes in 7 integers and organizes them in ascending order as it takes them. "
      "The prompts provide instructions.");
  cell* head = nullptr;
  for (int turn = 1; turn <= turns; ++turn) take_value(heap, head, turn);
  // Ends the last turn's list line, which no later turn does.
  new_line(1);
  put("this Program ended normally");
}

}  // namespace velmorick
