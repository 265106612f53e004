#pragma once

#include "dialogue/cell.h"

namespace velmorick {

// Links the new cell in after the last cell whose value is less than or
// equal to its own; head points to a list of at least one cell.
void insert_ordered(cell*& head, cell* added);

// Writes every value of the list as one integer field, on one line.
void print_list(const cell* head);

}  // namespace velmorick
