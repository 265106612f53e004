#pragma once

// The rows of the fault table, each written once: the fault's code, its
// name (the message it raises, after "EXCEPTION_", and Windows's own name
// for its code) and the error it becomes. ROW(code, NAME, error) is
// expanded for each, in the table's order.
#define VELMORICK_FAULT_ROWS(ROW)                                        \
  ROW(access_violation, ACCESS_VIOLATION, program_error)                 \
  ROW(stack_overflow, STACK_OVERFLOW, storage_error)                     \
  ROW(int_divide_by_zero, INT_DIVIDE_BY_ZERO, constraint_error)          \
  ROW(int_overflow, INT_OVERFLOW, constraint_error)                      \
  ROW(array_bounds_exceeded, ARRAY_BOUNDS_EXCEEDED, constraint_error)    \
  ROW(datatype_misalignment, DATATYPE_MISALIGNMENT, constraint_error)    \
  ROW(priv_instruction, PRIV_INSTRUCTION, program_error)                 \
  ROW(single_step, SINGLE_STEP, program_error)                           \
  ROW(noncontinuable_exception, NONCONTINUABLE_EXCEPTION, program_error) \
  ROW(invalid_disposition, INVALID_DISPOSITION, program_error)
