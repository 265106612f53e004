/*
 * Defines the error kinds and builds the occurrences that carry them. Text is copied into the
 * occurrence's own array and nothing allocates, so this also works in the fault handler's frame.
 */
#include "failure/exception_data.h"

#include <algorithm>

namespace velmorick {

namespace {
template <std::size_t N>
constexpr exception_data kind(const char (&name)[N]) {
  // N includes the NUL: "STORAGE_ERROR" has 13 characters, so name_length is 14.
  return {name, static_cast<std::int32_t>(N)};
}
}  // namespace

constinit const exception_data data_error = kind("QEL.IO_EXCEPTIONS.DATA_ERROR");
constinit const exception_data end_error = kind("QEL.IO_EXCEPTIONS.END_ERROR");
constinit const exception_data device_error = kind("QEL.IO_EXCEPTIONS.DEVICE_ERROR");
constinit const exception_data status_error = kind("QEL.IO_EXCEPTIONS.STATUS_ERROR");
constinit const exception_data mode_error = kind("QEL.IO_EXCEPTIONS.MODE_ERROR");
constinit const exception_data layout_error = kind("QEL.IO_EXCEPTIONS.LAYOUT_ERROR");
constinit const exception_data storage_error = kind("STORAGE_ERROR");
constinit const exception_data program_error = kind("PROGRAM_ERROR");
constinit const exception_data constraint_error = kind("CONSTRAINT_ERROR");

std::string_view printed_name(exception_id id) {
  return {id->full_name, static_cast<std::size_t>(id->name_length - 1)};
}

exception_occurrence make_occurrence(exception_id id, std::string_view message) {
  exception_occurrence occ;
  occ.id = id;
  append_message(occ, message);
  return occ;
}

void append_message(exception_occurrence& occurrence, std::string_view more) {
  // Relies on msg_length staying within 0 to 200, or the unsigned room would wrap. With 190
  // characters held, adding 25 copies 10. No NUL is written, so msg_length alone marks the end.
  const auto room = static_cast<std::size_t>(max_message_length - occurrence.msg_length);
  const auto n = std::min(more.size(), room);
  std::copy_n(more.begin(), n, occurrence.msg + occurrence.msg_length);
  occurrence.msg_length += static_cast<std::int32_t>(n);
}

}  // namespace velmorick
