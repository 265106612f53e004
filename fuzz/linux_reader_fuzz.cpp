// The integer reader over the Linux back end, against the same reader over
// the in-memory stream. The back end hands the reader whole runs of the
// bytes it has ready and translates CR LF; reads that arrive in chunks of
// any size must give exactly what the in-memory stream gives for the
// translated input: the same values and errors, the same counters after
// each call, the same input left.
//
// Layout of a fuzz input: byte 0 holds flags (bit 0: standard input is a
// regular file, read in whole blocks; otherwise a socket whose reads return
// one chunk each), byte 1 seeds the chunk sizes; the rest is the input.

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console/integer_reader.h"
#include "console/text_stream.h"
#include "failure/exception_data.h"
#include "fake_stream.h"
#include "platform/linux/stream.h"

namespace {

using velmorick::exception_occurrence;
using velmorick::platform_stream;

struct call {
  std::optional<std::int32_t> value;
  const velmorick::exception_data* error = nullptr;
  std::string message;
  velmorick::count col = 0, line = 0, page = 0;

  bool operator==(const call&) const = default;
};

struct run {
  std::vector<call> calls;
  std::string left;
};

// The platform's text mode: a CR LF pair is one LF.
std::string translated(const std::string& raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    out += raw[i];
  }
  return out;
}

run read_all(platform_stream& in, bool regular_file) {
  velmorick::testing::fake_stream out;
  velmorick::testing::fake_stream err;
  velmorick::init_standard_streams({&in, &out, &err});
  velmorick::standard_input()->is_regular_file = regular_file;
  run r;
  for (;;) {
    call c;
    try {
      c.value = velmorick::get();
    } catch (const exception_occurrence& raised) {
      c.error = raised.id;
      c.message = std::string(raised.message());
    }
    const velmorick::text_stream* file = velmorick::standard_input();
    c.col = velmorick::col(*file);
    c.line = file->line;
    c.page = file->page;
    r.calls.push_back(c);
    if (c.error != nullptr) break;
  }
  for (int b = in.getc(); b >= 0; b = in.getc()) r.left += static_cast<char>(b);
  return r;
}

// A descriptor from which the input is read: a regular file, or a socket
// whose every read returns one chunk of the sizes the seed picks.
int input_descriptor(const std::string& raw, bool regular_file, unsigned seed) {
  if (regular_file) {
    const int fd = memfd_create("input", 0);
    if (fd < 0 || write(fd, raw.data(), raw.size()) != static_cast<ssize_t>(raw.size())) std::abort();
    lseek(fd, 0, SEEK_SET);
    return fd;
  }
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) std::abort();
  for (std::size_t at = 0; at < raw.size();) {
    seed = seed * 1103515245U + 12345U;
    const std::size_t chunk = 1 + ((seed >> 16) % ((seed & 1) != 0 ? 8 : 300));
    const std::size_t n = std::min(chunk, raw.size() - at);
    if (send(fds[1], raw.data() + at, n, 0) != static_cast<ssize_t>(n)) std::abort();
    at += n;
  }
  close(fds[1]);
  return fds[0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 60000) return 0;
  const bool regular_file = (data[0] & 1) != 0;
  const std::string raw(reinterpret_cast<const char*>(data) + 2, size - 2);

  velmorick::testing::fake_stream reference(translated(raw));
  const run expected = read_all(reference, regular_file);

  const int fd = input_descriptor(raw, regular_file, data[1]);
  velmorick::linux_stream stream(fd);
  const run got = read_all(stream, regular_file);
  close(fd);

  if (got.calls != expected.calls || got.left != expected.left) {
    std::fprintf(stderr, "linux reader finding: %zu calls against %zu, %zu bytes left against %zu\n",
                 got.calls.size(), expected.calls.size(), got.left.size(), expected.left.size());
    std::abort();
  }
  return 0;
}
