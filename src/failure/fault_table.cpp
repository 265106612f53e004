#include "failure/fault_handler.h"

namespace velmorick {

namespace {

struct fault_row {
  fault_code code;
  const exception_data* id;
  const char* message;
};

// An access violation whose address passes the address test is the first
// row instead.
constexpr fault_row fault_table[] = {
    {fault_code::access_violation, &program_error, "EXCEPTION_ACCESS_VIOLATION"},
    {fault_code::stack_overflow, &storage_error, "EXCEPTION_STACK_OVERFLOW"},
    {fault_code::int_divide_by_zero, &constraint_error, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {fault_code::int_overflow, &constraint_error, "EXCEPTION_INT_OVERFLOW"},
    {fault_code::array_bounds_exceeded, &constraint_error, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {fault_code::datatype_misalignment, &constraint_error, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {fault_code::priv_instruction, &program_error, "EXCEPTION_PRIV_INSTRUCTION"},
    {fault_code::single_step, &program_error, "EXCEPTION_SINGLE_STEP"},
    {fault_code::noncontinuable_exception, &program_error, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {fault_code::invalid_disposition, &program_error, "EXCEPTION_INVALID_DISPOSITION"},
};

}  // namespace

fault_error map_fault(fault_code code, bool address_test) {
  if (code == fault_code::access_violation && address_test) {
    return {&storage_error, "stack overflow (or erroneous memory access)"};
  }
  for (const fault_row& row : fault_table) {
    if (row.code == code) return {row.id, row.message};
  }
  return {&program_error, "unhandled signal"};
}

}  // namespace velmorick
