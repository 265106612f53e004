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
#define VELMORICK_FAULT_ROW(code, name, error) {fault_code::code, &(error), "EXCEPTION_" #name},
constexpr fault_row fault_table[] = {VELMORICK_FAULT_ROWS(VELMORICK_FAULT_ROW)};
#undef VELMORICK_FAULT_ROW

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
