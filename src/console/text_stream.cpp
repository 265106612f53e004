#include "console/text_stream.h"

#include <atomic>
#include <memory>

#include "console/text_output.h"
#include "failure/handler_shared.h"
#include "failure/raise.h"
#include "failure/runtime_state.h"

namespace velmorick {

namespace {

constinit text_stream standard_input_record;
constinit text_stream standard_output_record;
constinit text_stream standard_error_record;

using detail::current_error_stream;
using detail::current_input_stream;
using detail::current_output_stream;

// The list of open streams. With one thread, the lock that would guard it
// has nothing to do, so there is none; but the fault handler walks it when
// it finalizes, so its head is published after the record it points to is
// set up and linked.
constinit std::atomic<text_stream*> open_files_head{nullptr};
static_assert(handler_shareable<text_stream*>);

void set_up(text_stream& record, platform_stream* handle, file_mode mode) {
  record.handle = handle;
  record.mode = mode;
  record.is_regular_file = handle->is_regular_file();
  record.is_standard_stream = true;
  record.text_mode = true;
}

void chain_file(text_stream& record) {
  record.next_open = open_files_head.load(std::memory_order_relaxed);
  publish(open_files_head, &record);
}

void unchain_file(text_stream* file) {
  text_stream* const head = open_files_head.load(std::memory_order_relaxed);
  if (head == file) {
    publish(open_files_head, file->next_open.load());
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

}  // namespace

text_stream* standard_input() { return &standard_input_record; }
text_stream* standard_output() { return &standard_output_record; }
text_stream* standard_error() { return &standard_error_record; }

text_stream* open_files() { return observe(open_files_head); }

void init_standard_streams() { init_standard_streams(platform_standard_streams()); }

void init_standard_streams(platform_streams handles) {
  // Made anew, not assigned: a copy would load and store the shared
  // counters one by one.
  for (text_stream* record : {&standard_input_record, &standard_output_record, &standard_error_record}) {
    std::construct_at(record);
  }
  current_input_stream.store(&standard_input_record, std::memory_order_relaxed);
  current_output_stream.store(&standard_output_record, std::memory_order_relaxed);
  current_error_stream.store(&standard_error_record, std::memory_order_relaxed);
  open_files_head.store(nullptr, std::memory_order_relaxed);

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
  // A fault handler that finds the flag unset finds the list as it was.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  for (text_stream* file = open_files(); file != nullptr;) {
    text_stream* next = file->next_open;
    close(file);
    file = next;
  }
}

count col(const text_stream& file) { return file.col; }
count line(const text_stream& file) { return file.line; }
count page(const text_stream& file) { return file.page; }
count line_length(const text_stream& file) { return file.line_length; }
count page_length(const text_stream& file) { return file.page_length; }
file_mode mode(const text_stream& file) { return file.mode; }

}  // namespace velmorick
