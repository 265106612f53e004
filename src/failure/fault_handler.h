#pragma once

#include "failure/exception_data.h"

namespace velmorick {

// The processor faults the program tells apart, named after the rows of its
// fault table; each platform maps its own notifications onto them.
enum class fault_code {
  access_violation,
  stack_overflow,
  int_divide_by_zero,
  int_overflow,
  array_bounds_exceeded,
  datatype_misalignment,
  priv_instruction,
  single_step,
  noncontinuable_exception,
  invalid_disposition,
  other,
};

struct fault_error {
  exception_id id;
  const char* message;
};

// The error a fault becomes. For an access violation, address_test tells
// whether the faulting address is a multiple of 4 and the byte 4096 above
// it may be read.
fault_error map_fault(fault_code code, bool address_test);

// Every floating-point exception masked: floating-point faults never occur.
void reset_floating_point();

// From now on a processor fault in this thread ends the run with the
// report of the error it maps to.
void install_SEH_handler();

// A fault is being handled: the failure path runs in the fault handler's
// frame, where only async-signal-safe calls are allowed.
bool fault_being_handled();

}  // namespace velmorick
