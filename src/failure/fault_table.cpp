#include "failure/fault_handler.h"

namespace velmorick {

fault_error map_fault(fault_code code, bool address_test) {
  switch (code) {
    case fault_code::access_violation:
      if (address_test) return {&storage_error, "stack overflow (or erroneous memory access)"};
      return {&program_error, "EXCEPTION_ACCESS_VIOLATION"};
    case fault_code::stack_overflow:
      return {&storage_error, "EXCEPTION_STACK_OVERFLOW"};
    case fault_code::int_divide_by_zero:
      return {&constraint_error, "EXCEPTION_INT_DIVIDE_BY_ZERO"};
    case fault_code::int_overflow:
      return {&constraint_error, "EXCEPTION_INT_OVERFLOW"};
    case fault_code::array_bounds_exceeded:
      return {&constraint_error, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"};
    case fault_code::datatype_misalignment:
      return {&constraint_error, "EXCEPTION_DATATYPE_MISALIGNMENT"};
    case fault_code::priv_instruction:
      return {&program_error, "EXCEPTION_PRIV_INSTRUCTION"};
    case fault_code::single_step:
      return {&program_error, "EXCEPTION_SINGLE_STEP"};
    case fault_code::noncontinuable_exception:
      return {&program_error, "EXCEPTION_NONCONTINUABLE_EXCEPTION"};
    case fault_code::invalid_disposition:
      return {&program_error, "EXCEPTION_INVALID_DISPOSITION"};
    case fault_code::other:
      break;
  }
  return {&program_error, "unhandled signal"};
}

}  // namespace velmorick
