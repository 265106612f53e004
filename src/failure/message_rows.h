#pragma once

// The rows of the message table, each written once: the row's name, which
// each place that raises it names, the error it raises and its message, the
// program's output byte for byte. ROW(name, error, text) is expanded for
// each, in the table's order: the streams' state, writing, reading, the
// integer reader (the scan's constraint errors become not_an_integer) and
// the list's cells.
#define VELMORICK_MESSAGE_ROWS(ROW)                                                     \
  ROW(file_not_open, status_error, "s-fileio:187")                                      \
  ROW(file_not_open_to_close, status_error, "s-fileio:163")                             \
  ROW(wrong_file_mode, mode_error, "s-fileio:189")                                      \
  ROW(field_longer_than_line, layout_error, "a-tigeau:83")                              \
  ROW(bad_width_or_base, constraint_error, "integer field width or base out of range")  \
  ROW(spacing_below_one, constraint_error, "a-textio:901 explicit raise")               \
  ROW(block_write_failed, device_error, "s-fileio:1083")                                \
  ROW(character_write_failed, device_error, "a-textio:1194")                            \
  ROW(read_failed_skipping, device_error, "a-textio:778")                               \
  ROW(read_failed_loading, device_error, "a-tigeau:101")                                \
  ROW(unread_refused, device_error, "a-tigeau:471")                                     \
  ROW(input_ended, end_error, "a-textio:409")                                           \
  ROW(not_an_integer, data_error, "a-tiinio:89 instantiated at a-inteio:18")            \
  ROW(field_ends_early, data_error, "a-tigeau:59")                                      \
  ROW(field_too_long, constraint_error, "field too long")                               \
  ROW(empty_field, constraint_error, "empty field")                                     \
  ROW(sign_alone, constraint_error, "sign alone")                                       \
  ROW(no_digit, constraint_error, "no digit")                                           \
  ROW(underscore_without_digit, constraint_error, "underscore not followed by a digit") \
  ROW(based_part_unclosed, constraint_error, "based part without its closing mark")     \
  ROW(value_too_large, constraint_error, "value too large")                             \
  ROW(value_out_of_range, constraint_error, "value out of range")                       \
  ROW(heap_exhausted, storage_error, "heap exhausted")
