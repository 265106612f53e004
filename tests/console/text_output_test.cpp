/*
 * Drives the put, new_line and write_buf operations against the fixture's fake streams and
 * compares the blocks those streams record with the line and column counters of standard_output.
 * out.writes keeps one entry per block and out.written() the joined text, so a test can tell how
 * output was cut as well as what it said. Calling start("") inside a test begins again with
 * nothing written and the counters at 1.
 */
#include "console/text_output.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console_fixture.h"
#include "failure/exception_data.h"

namespace velmorick::testing {
namespace {

using strings = std::vector<std::string>;

// Takes a plain function pointer, so an operation must be a lambda without captures that reaches
// its stream through calls such as standard_output().
std::string raised_by(void (*operation)()) {
  try {
    operation();
  } catch (const exception_occurrence& raised) {
    return std::string(printed_name(raised.id)) + " : " + std::string(raised.message());
  }
  return "nothing raised";
}

class text_output : public console_fixture {};

TEST_F(text_output, each_operation_is_one_write) {
  put_line("This is the List");
  put(5, default_width, default_base);
  put(INT32_MIN, 11, 10);
  new_line(3);
  put("closing");
  EXPECT_EQ(out.writes,
            (strings{"This is the List\n", "          5", "-2147483648", "\n", "\n", "\n", "closing"}));
  // The line goes from 1 to 2 with put_line and to 5 with new_line(3), which writes each
  // terminator by itself; the 7 characters of "closing" then leave the column at 8.
  EXPECT_EQ(standard_output()->line, 5);
  EXPECT_EQ(col(*standard_output()), 8);
  EXPECT_TRUE(err.writes.empty());
}

TEST_F(text_output, empty_texts) {
  put("");
  EXPECT_TRUE(out.writes.empty());
  EXPECT_EQ(col(*standard_output()), 1);
  put_line("");
  EXPECT_EQ(out.writes, strings{"\n"});
  EXPECT_EQ(standard_output()->line, 2);
}

TEST_F(text_output, long_line_goes_out_as_its_head_then_last_512_with_the_terminator) {
  std::string text;
  for (int i = 0; i < 600; ++i) text += static_cast<char>('a' + (i % 26));
  put_line(text);
  ASSERT_EQ(out.writes.size(), 2U);
  // 600 characters split as 88 + 512, and the terminator joins the second block to make 513.
  EXPECT_EQ(out.writes[0].size(), 88U);
  EXPECT_EQ(out.writes[1].size(), 513U);
  EXPECT_EQ(out.written(), text + "\n");
  EXPECT_EQ(col(*standard_output()), 1);

  start("");
  put_line(std::string(512, 'x'));
  EXPECT_EQ(out.writes.size(), 1U);
}

TEST_F(text_output, seven_fields_then_new_line) {
  for (int i = 0; i < 7; ++i) put(i, 11, 10);
  EXPECT_EQ(col(*standard_output()), 78);
  new_line(1);
  EXPECT_EQ(col(*standard_output()), 1);
  EXPECT_EQ(out.written().size(), 78U);
}

TEST_F(text_output, failed_writes) {
  out.fail_write_at = 3;
  // The limit of 3 falls inside this first block of six characters: it counts characters, not
  // calls.
  EXPECT_EQ(raised_by([] { put("abcdef"); }), "QEL.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1083");
  EXPECT_EQ(col(*standard_output()), 1) << "a failed put leaves the column";
  EXPECT_EQ(raised_by([] { put_line("x"); }), "QEL.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1083");
  EXPECT_EQ(standard_output()->line, 2) << "put_line counts its line before writing";
  EXPECT_EQ(raised_by([] { put(7, 11, 10); }), "QEL.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1083");
  EXPECT_EQ(raised_by([] { new_line(1); }), "QEL.IO_EXCEPTIONS.DEVICE_ERROR : a-textio:1194");

  start("");
  out.fail_write_at = 2;
  // Two terminators pass before the third fails, which takes the line from 1 to 3.
  EXPECT_EQ(raised_by([] { new_line(3); }), "QEL.IO_EXCEPTIONS.DEVICE_ERROR : a-textio:1194");
  EXPECT_EQ(standard_output()->line, 3) << "counts the terminators that went out";
}

// The block write under put; the program itself writes every block through
// put and put_line.
TEST_F(text_output, write_buf_hands_a_block_over_and_moves_no_counter) {
  write_buf(standard_output(), "abc\n", 4);
  write_buf(standard_output(), "", 0);
  EXPECT_EQ(out.writes, strings{"abc\n"}) << "an empty block is no write";
  EXPECT_EQ(col(*standard_output()), 1);
  EXPECT_EQ(standard_output()->line, 1);
  out.fail_write_at = 2;
  EXPECT_EQ(raised_by([] { write_buf(standard_output(), "x", 1); }),
            "QEL.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1083");
}

TEST_F(text_output, misuse) {
  EXPECT_EQ(raised_by([] { new_line(count{0}); }), "CONSTRAINT_ERROR : a-textio:901 explicit raise");
  EXPECT_EQ(raised_by([] { put(standard_input(), "x"); }), "QEL.IO_EXCEPTIONS.MODE_ERROR : s-fileio:189");
  EXPECT_EQ(raised_by([] { put_line(nullptr, "x"); }), "QEL.IO_EXCEPTIONS.STATUS_ERROR : s-fileio:187");
  EXPECT_EQ(raised_by([] { put(1, 256, 10); }),
            "CONSTRAINT_ERROR : integer field width or base out of range");
  EXPECT_EQ(raised_by([] { put(1, 11, 17); }), "CONSTRAINT_ERROR : integer field width or base out of range");
  EXPECT_TRUE(out.writes.empty());
}

TEST_F(text_output, bounded_line_never_splits_a_field) {
  standard_output()->line_length = 15;
  put(1, 11, 10);
  // The first field fills 11 of the 15 columns and the 4 left cannot hold another, so a terminator
  // goes out first.
  put(2, 11, 10);
  EXPECT_EQ(out.written(), "          1\n          2");
  // A field of 16 is wider than a whole line, so starting a new one could not make room.
  EXPECT_EQ(raised_by([] { put(3, 16, 10); }), "QEL.IO_EXCEPTIONS.LAYOUT_ERROR : a-tigeau:83");
  start("");
  standard_output()->line_length = 4;
  // Plain text, unlike a number field, is cut wherever the line is full: 4 + 4 + 1.
  put("abcdefghi");
  EXPECT_EQ(out.written(), "abcd\nefgh\ni");
}

}  // namespace
}  // namespace velmorick::testing
