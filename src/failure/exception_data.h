#pragma once

#include <cstdint>
#include <string_view>

namespace velmorick {

// The static record of one error kind. full_name is stored with its NUL and
// name_length counts that NUL, so the printed name is name_length - 1 chars.
struct exception_data {
  const char* full_name;
  std::int32_t name_length;
};

using exception_id = const exception_data*;

std::string_view printed_name(exception_id id);

extern const exception_data data_error;
extern const exception_data end_error;
extern const exception_data device_error;
extern const exception_data status_error;
extern const exception_data mode_error;
extern const exception_data layout_error;
extern const exception_data storage_error;
extern const exception_data program_error;
extern const exception_data constraint_error;

inline constexpr std::int32_t max_message_length = 200;

// A raised error: its kind and a message of at most 200 characters.
// It is what the last-chance handler receives.
struct exception_occurrence {
  exception_id id = nullptr;
  std::int32_t msg_length = 0;
  char msg[max_message_length] = {};

  std::string_view message() const { return {msg, static_cast<std::size_t>(msg_length)}; }
};

// Builds an occurrence, cutting the message to its first 200 characters.
exception_occurrence make_occurrence(exception_id id, std::string_view message);

// Adds to the message, keeping it within 200 characters.
void append_message(exception_occurrence& occurrence, std::string_view more);

}  // namespace velmorick
