#pragma once

#include "failure/exception_data.h"
#include "failure/fault_rows.h"

namespace velmorick {

// The processor faults the program tells apart, named after the rows of its
// fault table; each platform maps its own notifications onto them.
#define VELMORICK_FAULT_CODE(code, name, error) code,
enum class fault_code { VELMORICK_FAULT_ROWS(VELMORICK_FAULT_CODE) other };
#undef VELMORICK_FAULT_CODE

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

// A fault is being handled: an error raised now ends in the fault
// handler's frame. Asked only where a raised error ends.
bool fault_being_handled();

}  // namespace velmorick
