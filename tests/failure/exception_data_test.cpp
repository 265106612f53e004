/*
 * Checks the exception records used in reports: their printed names, the NUL counted in their
 * stored names and the limit on message length.
 */
#include "failure/exception_data.h"

#include <string>

#include <gtest/gtest.h>

namespace velmorick {
namespace {

TEST(exception_data, printed_names_leave_out_the_nul) {
  const struct {
    const exception_data* kind;
    const char* name;
  } kinds[] = {
      {&data_error, "QEL.IO_EXCEPTIONS.DATA_ERROR"},
      {&end_error, "QEL.IO_EXCEPTIONS.END_ERROR"},
      {&device_error, "QEL.IO_EXCEPTIONS.DEVICE_ERROR"},
      {&status_error, "QEL.IO_EXCEPTIONS.STATUS_ERROR"},
      {&mode_error, "QEL.IO_EXCEPTIONS.MODE_ERROR"},
      {&layout_error, "QEL.IO_EXCEPTIONS.LAYOUT_ERROR"},
      {&storage_error, "STORAGE_ERROR"},
      {&program_error, "PROGRAM_ERROR"},
      {&constraint_error, "CONSTRAINT_ERROR"},
  };
  for (const auto& k : kinds) {
    EXPECT_EQ(printed_name(k.kind), k.name);
    // The stored length includes the NUL: its last counted character is the one printed_name
    // drops.
    EXPECT_EQ(k.kind->full_name[k.kind->name_length - 1], '\0');
  }
}

TEST(exception_data, messages_are_cut_to_200_characters) {
  const std::string long_text(250, 'm');
  // Of 250 characters the first 200 stay and 50 are dropped without an error.
  EXPECT_EQ(make_occurrence(&data_error, long_text).message(), long_text.substr(0, 200));
  EXPECT_EQ(make_occurrence(&data_error, "").msg_length, 0);
}

}  // namespace
}  // namespace velmorick
