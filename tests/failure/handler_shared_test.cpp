#include "failure/handler_shared.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace velmorick::testing {
namespace {

constexpr std::int64_t two_32 = std::int64_t{1} << 32;

// Where a pointer has 32 bits the counter is two words: every value goes
// through both, and a count that crosses 2^32 carries into the high one.
TEST(shared_count, holds_64_bit_counts_where_a_word_has_32) {
  for (const std::int64_t value : {std::int64_t{0}, std::int64_t{1}, two_32 - 1, two_32, two_32 + 1,
                                   std::int64_t{INT64_MAX}, std::int64_t{-1}}) {
    shared_count stored;
    stored = value;
    EXPECT_EQ(static_cast<std::int64_t>(stored), value);
    const shared_count copied = stored;
    EXPECT_EQ(static_cast<std::int64_t>(copied), value);
    shared_count assigned;
    assigned = copied;
    EXPECT_EQ(static_cast<std::int64_t>(assigned), value);
  }
}

TEST(shared_count, moves_across_2_to_the_32) {
  shared_count col = two_32 - 3;
  col += 5;
  EXPECT_EQ(static_cast<std::int64_t>(col), two_32 + 2);
  shared_count line = two_32 - 1;
  ++line;
  EXPECT_EQ(static_cast<std::int64_t>(line), two_32);
  line = 1;
  EXPECT_EQ(static_cast<std::int64_t>(line), 1);
}

}  // namespace
}  // namespace velmorick::testing
