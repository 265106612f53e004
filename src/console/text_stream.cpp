#include "console/text_stream.h"

#include <atomic>

#include "console/text_output.h"
#include "failure/raise.h"
#include "failure/runtime_state.h"

namespace velmorick {

namespace {

constinit text_stream standard_input_record;
constinit text_stream standard_output_record;
constinit text_stream standard_error_record;

// The channels of the two output streams, fixed by start-up before a line
// can open on them: the finalization ends a line on its channel, not
// through its record, so that the fault handler may run it.
constinit std::atomic<platform_stream*> output_channel{nullptr};
constinit std::atomic<platform_stream*> error_channel{nullptr};

using detail::current_error_stream;
using detail::current_input_stream;
using detail::current_output_stream;

// The list of open streams. With one thread, the lock that would guard it
// has nothing to do, so there is none. The finalization stores its head,
// also in the fault handler: an atomic.
constinit std::atomic<text_stream*> open_files_head{nullptr};
static_assert(handler_shareable<text_stream*> && handler_shareable<platform_stream*>);

void set_up(text_stream& record, platform_stream* handle, file_mode mode) {
  record.handle = handle;
  record.mode = mode;
  record.is_regular_file = handle->is_regular_file();
  record.is_standard_stream = true;
  record.text_mode = true;
}

void chain_file(text_stream& record) {
  record.next_open = open_files_head.load(std::memory_order_relaxed);
  open_files_head.store(&record, std::memory_order_relaxed);
}

void unchain_file(text_stream* file) {
  text_stream* const head = open_files_head.load(std::memory_order_relaxed);
  if (head == file) {
    open_files_head.store(file->next_open, std::memory_order_relaxed);
  } else {
    text_stream* before = head;
    while (before != nullptr && before->next_open != file) before = before->next_open;
    if (before == nullptr) return;  // not open
    before->next_open = file->next_open;
  }
  file->next_open = nullptr;
}

void require_stream(const text_stream* file) {
  if (file == nullptr) raise_exception(&status_error, "s-fileio:163");
}

void clear_selection(const text_stream* file) {
  for (auto* selection : {&current_input_stream, &current_output_stream, &current_error_stream}) {
    if (selection->load(std::memory_order_relaxed) == file) {
      selection->store(nullptr, std::memory_order_relaxed);
      return;
    }
  }
}

// What close does to a standard stream, told by the failure path's word of
// its line and done on its channel: no record is read or written.
void close_standard(text_stream& record, std::atomic<text_stream*>& selection, std::atomic<int>* line_open,
                    const std::atomic<platform_stream*>* channel) {
  open_files_head.store(&record, std::memory_order_relaxed);  // still open, should the closing stop here
  selection.store(nullptr, std::memory_order_relaxed);
  if (line_open == nullptr || observe(*line_open) == 0) return;
  put_char(*channel->load(std::memory_order_relaxed), '\n');
  line_open->store(0, std::memory_order_relaxed);
}

}  // namespace

text_stream* standard_input() { return &standard_input_record; }
text_stream* standard_output() { return &standard_output_record; }
text_stream* standard_error() { return &standard_error_record; }

text_stream* open_files() { return open_files_head.load(std::memory_order_relaxed); }

void init_standard_streams() { init_standard_streams(platform_standard_streams()); }

void init_standard_streams(platform_streams handles) {
  output_line_open.store(0, std::memory_order_relaxed);
  error_line_open.store(0, std::memory_order_relaxed);
  output_channel.store(handles.output, std::memory_order_relaxed);
  error_channel.store(handles.error, std::memory_order_relaxed);
  for (text_stream* record : {&standard_input_record, &standard_output_record, &standard_error_record}) {
    *record = text_stream{};
  }
  current_input_stream.store(&standard_input_record, std::memory_order_relaxed);
  current_output_stream.store(&standard_output_record, std::memory_order_relaxed);
  current_error_stream.store(&standard_error_record, std::memory_order_relaxed);
  open_files_head.store(nullptr, std::memory_order_relaxed);

  set_up(standard_error_record, handles.error, file_mode::out_file);
  set_up(standard_input_record, handles.input, file_mode::in_file);
  set_up(standard_output_record, handles.output, file_mode::out_file);
  standard_output_record.line_open = &output_line_open;
  standard_error_record.line_open = &error_line_open;

  chain_file(standard_input_record);
  chain_file(standard_output_record);
  chain_file(standard_error_record);

  standard_output_record.handle->make_unbuffered();
  standard_error_record.handle->make_unbuffered();
}

void terminate_line(text_stream* file) {
  require_stream(file);
  if (file->mode == file_mode::in_file) return;
  const bool line_open = file->col != 1;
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

void finalize() {
  if (runtime_finalized.load(std::memory_order_relaxed) != 0) return;
  runtime_finalized.store(1, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // open_files as start-up made it, from the front: the program opens no
  // other stream and closes these here alone.
  close_standard(standard_error_record, current_error_stream, &error_line_open, &error_channel);
  close_standard(standard_output_record, current_output_stream, &output_line_open, &output_channel);
  close_standard(standard_input_record, current_input_stream, nullptr, nullptr);
  open_files_head.store(nullptr, std::memory_order_relaxed);
}

count col(const text_stream& file) { return file.col; }
count line(const text_stream& file) { return file.line; }
count page(const text_stream& file) { return file.page; }
count line_length(const text_stream& file) { return file.line_length; }
count page_length(const text_stream& file) { return file.page_length; }
file_mode mode(const text_stream& file) { return file.mode; }

}  // namespace velmorick
