/*
 * Checks that an error raised during finalization turns into program_error, whatever its own
 * identity was.
 */
#include "run/finalization.h"

#include <gtest/gtest.h>

namespace velmorick {
namespace {

TEST(finalization_error, keeps_the_message_or_names_the_error) {
  const auto with_message = finalization_error(make_occurrence(&device_error, "a-textio:1194"));
  EXPECT_EQ(with_message.id, &program_error);
  EXPECT_EQ(with_message.message(), "a-textio:1194");

  // An empty message would lose the cause, so the text names the original error instead.
  const auto without = finalization_error(make_occurrence(&device_error, ""));
  EXPECT_EQ(without.id, &program_error);
  EXPECT_EQ(without.message(), "exception QEL.IO_EXCEPTIONS.DEVICE_ERROR raised during finalization");
}

}  // namespace
}  // namespace velmorick
