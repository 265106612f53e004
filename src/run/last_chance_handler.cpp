#include "run/last_chance_handler.h"

#include <algorithm>
#include <cstdlib>

#include "console/platform_stream.h"
#include "run/finalization.h"

namespace velmorick {

namespace {

// The longest report: an empty line, "raised ", the longest printed name,
// " : ", a message of 200 characters and the line feed.
constexpr std::size_t report_capacity = 512;

// The report, built whole so that it goes out in one write: shorter than
// any pipe's atomic write, so runs that share one standard error (a log
// that several append to) never interleave their reports.
class report_text {
 public:
  void append(std::string_view text) {
    const std::size_t n = std::min(text.size(), report_capacity - length_);
    std::copy_n(text.begin(), n, text_ + length_);
    length_ += n;
  }
  std::string_view view() const { return {text_, length_}; }

 private:
  char text_[report_capacity];
  std::size_t length_ = 0;
};

void report(const exception_occurrence& occurrence) {
  report_text line;
  line.append("\n");
  line.append("raised ");
  line.append(printed_name(occurrence.id));
  if (occurrence.msg_length > 0) {
    line.append(" : ");
    line.append(occurrence.message());
  }
  line.append("\n");
  to_stderr(line.view());
}

}  // namespace

void to_stderr(std::string_view text) {
  // The platform's standard error itself, not the console's record of it,
  // and past any library stream: this also runs in the fault handler.
  platform_stream* const channel = platform_standard_streams().error;
  char block[report_capacity];
  while (!text.empty()) {
    std::size_t n = 0;
    for (; !text.empty() && n < sizeof block; text.remove_prefix(1)) {
      if (text.front() != '\r') block[n++] = text.front();
    }
    if (n > 0 && !channel->write_direct(block, n)) return;
  }
}

void last_chance_handler(const exception_occurrence& occurrence, run_frame frame) {
  const exception_occurrence reported = occurrence;
  // An error raised inside the finalization comes back here as its
  // program_error, which is reported instead; this call then never returns.
  finalize_run(frame);
  report(reported);
  unhandled_terminate(frame);
}

void last_chance_handler(const exception_occurrence& occurrence) {
  last_chance_handler(occurrence, run_frame::program);
}

void unhandled_terminate(run_frame frame) {
  // The program's output streams are unbuffered, so _Exit loses nothing.
  if (frame == run_frame::fault_handler) std::_Exit(1);
  std::exit(1);
}

}  // namespace velmorick
