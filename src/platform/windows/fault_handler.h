#pragma once

#include <cstdint>

#include "failure/fault_handler.h"

namespace velmorick {

// Which fault a structured exception with this code stands for.
fault_code classify_exception(std::uint32_t exception_code);

// The address is a multiple of 4 and the byte 4096 above it may be read.
bool access_address_test(std::uintptr_t address);

}  // namespace velmorick
