#include "console/text_stream.h"

#include <atomic>

#include "console/fault_path_state.h"
#include "console/text_output.h"
#include "failure/messages.h"

namespace velmorick {

// Defined here, once: the program has no weak copy of any.
constinit fault_path_state fault_path;
constinit text_stream* detail::current_input_stream = nullptr;
constinit text_stream* detail::current_output_stream = nullptr;
constinit text_stream* detail::current_error_stream = nullptr;

namespace {

constinit text_stream standard_input_record;
constinit text_stream standard_output_record;
constinit text_stream standard_error_record;

using detail::current_error_stream;
using detail::current_input_stream;
using detail::current_output_stream;

// The list of open streams. With one thread, the lock that would guard it
// has nothing to do, so there is none.
constinit text_stream* open_files_head = nullptr;

// The failure path's words of an output stream's line; null for a stream
// whose line the finalization does not end.
fault_path_state::output_line* line_of(const text_stream* file) {
  if (file == &standard_output_record) return &fault_path.output;
  if (file == &standard_error_record) return &fault_path.error;
  return nullptr;
}

void set_up(text_stream& record, platform_stream* handle, file_mode mode) {
  record.handle = handle;
  record.mode = mode;
  record.is_regular_file = handle->is_regular_file();
  record.is_standard_stream = true;
  record.text_mode = true;
}

void chain_file(text_stream& record) {
  record.next_open = open_files_head;
  open_files_head = &record;
}

void unchain_file(text_stream* file) {
  if (open_files_head == file) {
    open_files_head = file->next_open;
  } else {
    text_stream* before = open_files_head;
    while (before != nullptr && before->next_open != file) before = before->next_open;
    if (before == nullptr) return;  // not open
    before->next_open = file->next_open;
  }
  file->next_open = nullptr;
}

void require_stream(const text_stream* file) {
  if (file == nullptr) raise_exception(message::file_not_open_to_close);
}

void clear_selection(const text_stream* file) {
  for (text_stream** selection : {&current_input_stream, &current_output_stream, &current_error_stream}) {
    if (*selection == file) {
      *selection = nullptr;
      return;
    }
  }
}

// Ends an open line of a standard output stream as the finalization does:
// told by the failure path's word of the line and written on its channel
// straight to the operating system, so that the same code runs in either
// frame and reads no record.
void end_open_line(fault_path_state::output_line& line) {
  if (observe(line.open) == 0) return;
  if (!line.channel.load(std::memory_order_relaxed)->write_direct("\n", 1)) {
    raise_exception(message::character_write_failed);
  }
  line.open.store(0, std::memory_order_relaxed);
}

// What close does to a standard stream at the end of the run. In the fault
// handler's frame the selection and the list, plain data of the code it
// interrupted, are left as they are; nothing reads them afterwards.
void close_standard(text_stream& record, text_stream*& selection, fault_path_state::output_line* line,
                    run_frame frame) {
  if (frame == run_frame::program) selection = nullptr;
  if (line != nullptr) end_open_line(*line);
  if (frame == run_frame::program) unchain_file(&record);
}

}  // namespace

text_stream* standard_input() { return &standard_input_record; }
text_stream* standard_output() { return &standard_output_record; }
text_stream* standard_error() { return &standard_error_record; }

text_stream* open_files() { return open_files_head; }

void set_col(text_stream* file, count col) {
  file->col_ = col;
  if (fault_path_state::output_line* line = line_of(file)) publish(line->open, col != 1 ? 1 : 0);
}

void init_standard_streams() { init_standard_streams(platform_standard_streams()); }

void init_standard_streams(platform_streams handles) {
  fault_path.runtime_finalized.store(0, std::memory_order_relaxed);
  fault_path.output.open.store(0, std::memory_order_relaxed);
  fault_path.error.open.store(0, std::memory_order_relaxed);
  fault_path.output.channel.store(handles.output, std::memory_order_relaxed);
  fault_path.error.channel.store(handles.error, std::memory_order_relaxed);
  for (text_stream* record : {&standard_input_record, &standard_output_record, &standard_error_record}) {
    *record = text_stream{};
  }
  current_input_stream = &standard_input_record;
  current_output_stream = &standard_output_record;
  current_error_stream = &standard_error_record;
  open_files_head = nullptr;

  set_up(standard_error_record, handles.error, file_mode::out_file);
  set_up(standard_input_record, handles.input, file_mode::in_file);
  set_up(standard_output_record, handles.output, file_mode::out_file);

  chain_file(standard_input_record);
  chain_file(standard_output_record);
  chain_file(standard_error_record);

  standard_output_record.handle->make_unbuffered();
  standard_error_record.handle->make_unbuffered();
}

void terminate_line(text_stream* file) {
  require_stream(file);
  if (file->mode == file_mode::in_file) return;
  const bool line_open = col(*file) != 1;
  // An empty output file still holds one line terminator.
  const bool empty_file =
      !file->is_standard_stream && file->mode == file_mode::out_file && file->line == 1 && file->page == 1;
  if (line_open || empty_file) new_line(file, 1);
}

void close(text_stream*& file) {
  require_stream(file);
  clear_selection(file);
  terminate_line(file);
  // A standard stream keeps its handle open and its record alive.
  unchain_file(file);
  file = nullptr;
}

void finalize(run_frame frame) {
  if (fault_path.runtime_finalized.load(std::memory_order_relaxed) != 0) return;
  fault_path.runtime_finalized.store(1, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // open_files as start-up made it, from the front: the program opens no
  // other stream and closes these here alone.
  close_standard(standard_error_record, current_error_stream, &fault_path.error, frame);
  close_standard(standard_output_record, current_output_stream, &fault_path.output, frame);
  close_standard(standard_input_record, current_input_stream, nullptr, frame);
}

count col(const text_stream& file) { return file.col_; }
count line(const text_stream& file) { return file.line; }
count page(const text_stream& file) { return file.page; }
count line_length(const text_stream& file) { return file.line_length; }
count page_length(const text_stream& file) { return file.page_length; }
file_mode mode(const text_stream& file) { return file.mode; }

}  // namespace velmorick
