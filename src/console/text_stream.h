#pragma once

#include <cstdint>

#include "console/platform_stream.h"
#include "failure/runtime_state.h"

namespace velmorick {

enum class file_mode { in_file, inout_file, out_file, append_file };

// Counters are 64-bit: a line of more than 2^31 characters cannot
// overflow them.
using count = std::int64_t;

// One open text stream and its page, line and column bookkeeping.
struct text_stream {
  platform_stream* handle = nullptr;
  file_mode mode = file_mode::in_file;
  bool is_regular_file = false;
  bool is_standard_stream = false;
  bool text_mode = false;
  count page = 1;
  count line = 1;
  count line_length = 0;             // 0: unbounded
  count page_length = 0;             // 0: unbounded
  text_stream* next_open = nullptr;  // the link of open_files

 private:
  // Read with col(), written only with set_col(), so that the failure
  // path's word of an output stream's line is never behind it.
  friend void set_col(text_stream* file, count col);
  friend count col(const text_stream& file);
  count col_ = 1;
};

// Sets the column; for an output stream whose line the finalization ends,
// it also tells the failure path whether the line is open.
void set_col(text_stream* file, count col);

text_stream* standard_input();
text_stream* standard_output();
text_stream* standard_error();

namespace detail {
// The selections. Every output operation of the dialogue looks one up, so
// the accessors below are inline; only start-up, close and finalize change
// them.
extern constinit text_stream* current_input_stream;
extern constinit text_stream* current_output_stream;
extern constinit text_stream* current_error_stream;
}  // namespace detail

inline text_stream* current_input() { return detail::current_input_stream; }
inline text_stream* current_output() { return detail::current_output_stream; }
inline text_stream* current_error() { return detail::current_error_stream; }

// Newest first; nullptr when no stream is open.
text_stream* open_files();

// Makes the three standard streams ready on the platform's standard
// streams, or on the given ones, and the failure path's words of them
// (fault_path_state.h) as at the start of a run.
void init_standard_streams();
void init_standard_streams(platform_streams handles);

// Ends a partly written last line of an output stream.
void terminate_line(text_stream* file);
// Empties the caller's reference afterwards.
void close(text_stream*& file);
// Closes every open stream, at most once per process. In the fault
// handler's frame it ends the open lines alone: the records, the
// selections and the list belong to the code it interrupted.
void finalize(run_frame frame = run_frame::program);

count col(const text_stream& file);
count line(const text_stream& file);
count page(const text_stream& file);
count line_length(const text_stream& file);
count page_length(const text_stream& file);
file_mode mode(const text_stream& file);

}  // namespace velmorick
