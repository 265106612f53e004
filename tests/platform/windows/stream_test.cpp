/*
 * Runs windows_stream over real C runtime streams and compares what passes through it with the raw
 * bytes on disk. For reading, a test stores exact bytes in a temporary file, reopens it in text
 * mode and collects what getc delivers. For writing, it sends text through the stream and reads
 * the file back in binary, often while the stream is still open, so buffering decides what is
 * seen. Each test opens and closes the FILE itself; the stream only works on it in between.
 */
#include "platform/windows/stream.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace velmorick {
namespace {

// A file of its own in the temporary folder, removed at the end.
class temp_path {
 public:
  // The 0 makes GetTempFileNameA pick an unused name and create the file empty, so the path exists
  // before anything is stored.
  temp_path() {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    GetTempFileNameA(folder, "vel", 0, path_);
  }
  // Windows refuses to delete a file the runtime still holds open, so a test closes its FILE
  // before this runs.
  ~temp_path() { DeleteFileA(path_); }
  // A copy would delete the same file a second time, perhaps under a test still using it.
  temp_path(const temp_path&) = delete;
  temp_path& operator=(const temp_path&) = delete;

  const char* c_str() const { return path_; }

  // Binary mode, so that a CR or LF in the test data reaches the disk as given.
  void store(const std::string& bytes) const {
    std::FILE* file = std::fopen(path_, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  // Reads through a FILE of its own, so bytes still held in another stream's buffer don't show up.
  std::string bytes() const {
    std::string all;
    std::FILE* file = std::fopen(path_, "rb");
    for (int c; (c = std::fgetc(file)) != EOF;) all += static_cast<char>(c);
    std::fclose(file);
    return all;
  }

 private:
  char path_[MAX_PATH] = {};
};

std::string read_all(windows_stream& stream) {
  std::string got;
  // A zero byte is data and goes on; a negative result of either kind ends the loop, so callers
  // ask getc once more to tell the end from a failure.
  for (int c = stream.getc(); c >= 0; c = stream.getc()) got += static_cast<char>(c);
  return got;
}

TEST(windows_stream, the_runtime_delivers_crlf_as_lf_and_nothing_more) {
  const struct {
    std::string raw;
    std::string delivered;
  } cases[] = {
      {"12\r\n34\r\n", "12\n34\n"}, {"a\rb", "a\rb"},     {"a\r\r\nb", "a\r\nb"}, {"x\r", "x\r"},
      {"\n\r\n\n", "\n\n\n"},       {"a\n\rb", "a\n\rb"},
  };
  // Only a CR directly before an LF is dropped: "a\r\r\nb" loses its second CR and keeps the
  // first.
  for (const auto& c : cases) {
    temp_path path;
    path.store(c.raw);
    std::FILE* file = std::fopen(path.c_str(), "rt");
    ASSERT_NE(file, nullptr);
    windows_stream stream(file);
    EXPECT_EQ(read_all(stream), c.delivered) << ::testing::PrintToString(c.raw);
    EXPECT_EQ(stream.getc(), platform_stream::end_of_input);
    std::fclose(file);
  }
}

TEST(windows_stream, a_crlf_split_across_buffer_fills_is_still_one_lf) {
  // Each count puts the CR last in a block and the LF first in the next: 4095 and 8191 for blocks
  // of 4096, 511 for blocks of 512.
  for (const std::size_t before : {4095U, 511U, 4096U * 2 - 1}) {
    temp_path path;
    path.store(std::string(before, 'x') + "\r\n7");
    std::FILE* file = std::fopen(path.c_str(), "rt");
    ASSERT_NE(file, nullptr);
    windows_stream stream(file);
    EXPECT_EQ(read_all(stream), std::string(before, 'x') + "\n7") << before;
    std::fclose(file);
  }
}

TEST(windows_stream, one_byte_of_push_back) {
  temp_path path;
  path.store("ab");
  std::FILE* file = std::fopen(path.c_str(), "rt");
  ASSERT_NE(file, nullptr);
  windows_stream stream(file);
  EXPECT_EQ(stream.getc(), 'a');
  EXPECT_TRUE(stream.ungetc('a'));
  EXPECT_FALSE(stream.ungetc('a')) << "one byte, until the next read";
  EXPECT_EQ(stream.getc(), 'a');
  EXPECT_EQ(stream.getc(), 'b');
  EXPECT_FALSE(stream.ungetc(platform_stream::end_of_input));
  std::fclose(file);
}

TEST(windows_stream, each_lf_written_reaches_the_file_as_crlf) {
  temp_path path;
  std::FILE* file = std::fopen(path.c_str(), "wt");
  ASSERT_NE(file, nullptr);
  windows_stream stream(file);
  stream.make_unbuffered();
  EXPECT_TRUE(stream.write_block("This is the List\n", 17));
  EXPECT_TRUE(stream.write_char('\n'));
  // The LF gains a CR even where one already stands before it, so the five bytes become six,
  // ending in CR CR LF.
  EXPECT_TRUE(stream.write_block("a\rb\r\n", 5));
  EXPECT_TRUE(stream.write_block("", 0));
  // Unbuffered: the bytes are in the file before anything is flushed or closed.
  EXPECT_EQ(path.bytes(), "This is the List\r\n\r\na\rb\r\r\n");
  std::fclose(file);
}

// The end of a run writes past the runtime's stream, on its handle, with
// the same CR LF: after what the stream wrote, in order, and a long text
// whole.
TEST(windows_stream, a_direct_write_reaches_the_file_as_the_stream_would) {
  temp_path path;
  std::FILE* file = std::fopen(path.c_str(), "wt");
  ASSERT_NE(file, nullptr);
  windows_stream stream(file);
  // Without this, "open" could still sit in the runtime's buffer when the direct write goes to the
  // handle, and would land after it.
  stream.make_unbuffered();
  EXPECT_TRUE(stream.write_block("open", 4));
  EXPECT_TRUE(stream.write_direct("\n", 1));
  // An LF at both ends of 700 bytes: the file receives CR LF, 698 times 'r', then CR LF.
  std::string report(700, 'r');
  report[0] = '\n';
  report.back() = '\n';
  EXPECT_TRUE(stream.write_direct(report.data(), report.size()));
  EXPECT_EQ(path.bytes(), "open\r\n\r\n" + report.substr(1, report.size() - 2) + "\r\n");
  std::fclose(file);

  std::FILE* read_only = std::fopen(path.c_str(), "rt");
  ASSERT_NE(read_only, nullptr);
  windows_stream input(read_only);
  EXPECT_FALSE(input.write_direct("x\n", 2)) << "a handle that may only read refuses it";
  std::fclose(read_only);
}

TEST(windows_stream, buffered_until_made_unbuffered) {
  temp_path path;
  std::FILE* file = std::fopen(path.c_str(), "wt");
  ASSERT_NE(file, nullptr);
  windows_stream stream(file);
  EXPECT_TRUE(stream.write_char('x'));
  // The 'x' waits in the runtime's buffer, so a second FILE on the same path finds nothing yet.
  EXPECT_EQ(path.bytes(), "") << "a file stream starts fully buffered";
  std::fclose(file);
}

TEST(windows_stream, failures) {
  temp_path path;
  path.store("abc");
  std::FILE* read_only = std::fopen(path.c_str(), "rt");
  ASSERT_NE(read_only, nullptr);
  windows_stream input(read_only);
  input.make_unbuffered();
  EXPECT_FALSE(input.write_block("xyz", 3));
  EXPECT_FALSE(input.write_char('\n'));
  std::fclose(read_only);

  // A stream for reading on a descriptor that may only write: the read
  // itself fails.
  const int write_only = _open(path.c_str(), _O_WRONLY | _O_TEXT);
  ASSERT_GE(write_only, 0);
  // The stream opens despite the mismatched mode, so the failure first appears in getc, where it
  // must not pass for the end of input. From here the FILE owns the descriptor, and fclose closes
  // both.
  std::FILE* refusing = _fdopen(write_only, "rt");
  ASSERT_NE(refusing, nullptr);
  windows_stream output(refusing);
  EXPECT_EQ(output.getc(), platform_stream::read_failed);
  std::fclose(refusing);
}

TEST(windows_stream, only_a_disk_file_is_a_regular_file) {
  temp_path path;
  std::FILE* file = std::fopen(path.c_str(), "wt");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(windows_stream(file).is_regular_file());
  std::fclose(file);

  int ends[2];
  ASSERT_EQ(_pipe(ends, 4096, _O_TEXT), 0);
  std::FILE* pipe = _fdopen(ends[0], "rt");
  ASSERT_NE(pipe, nullptr);
  EXPECT_FALSE(windows_stream(pipe).is_regular_file());
  std::fclose(pipe);
  // The read end went with its FILE; the write end never had one and is closed by hand.
  _close(ends[1]);

  // NUL opens by name as a file does, but it is a character device.
  std::FILE* device = std::fopen("NUL", "wt");
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(windows_stream(device).is_regular_file());
  std::fclose(device);
}

}  // namespace
}  // namespace velmorick
