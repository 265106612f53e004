/*
 * Builds linked lists through insert_ordered and reads them back as arrival indexes, so that equal
 * values can be told apart and their order checked.
 */
#include "dialogue/ordered_list.h"

#include <climits>
#include <vector>

#include <gtest/gtest.h>

namespace velmorick {
namespace {

struct list {
  std::vector<cell> cells;  // reserved up front: links stay valid
  cell* head = nullptr;

  explicit list(const std::vector<std::int32_t>& values) {
    // push_back must not reallocate below, because head and the next links point into the vector.
    cells.reserve(values.size());
    for (const auto v : values) {
      cells.push_back(cell{v});
      if (head == nullptr) {
        head = &cells.back();
      } else {
        // The new cell may belong in front, so this call can change head: a 3 after a 5 does.
        insert_ordered(head, &cells.back());
      }
    }
  }

  // The cells along the walk from head, as indexes of the order they came in.
  std::vector<std::size_t> walk() const {
    std::vector<std::size_t> order;
    for (const cell* at = head; at != nullptr; at = at->next)
      order.push_back(static_cast<std::size_t>(at - cells.data()));
    return order;
  }
};

using order = std::vector<std::size_t>;

TEST(ordered_list, insertion_keeps_ascending_order_and_equals_in_arrival_order) {
  // In the second row the value 3 arrives as cell 1 and again as cell 3, and the walk must show 1
  // before 3. The row of INT_MIN and INT_MAX would break a comparison made by subtraction, which
  // overflows.
  const struct {
    std::vector<std::int32_t> values;
    order walk;
  } cases[] = {
      {{5}, {0}},
      {{5, 3, 9, 3, -2, 7, 0}, {4, 6, 1, 3, 0, 5, 2}},
      {{7, 6, 5, 4, 3, 2, 1}, {6, 5, 4, 3, 2, 1, 0}},
      {{1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6}},
      {{4, 4, 4, 4}, {0, 1, 2, 3}},
      {{INT_MIN, INT_MAX, INT_MIN, 0, INT_MAX, -1, INT_MIN}, {0, 2, 6, 5, 3, 1, 4}},
      {{2, 1, 2, 1}, {1, 3, 0, 2}},
  };
  for (const auto& c : cases) {
    const list l(c.values);
    EXPECT_EQ(l.walk(), c.walk) << ::testing::PrintToString(c.values);
  }
}

TEST(ordered_list, new_cell_is_ready_to_link) {
  const cell* c = new_cell(-4);
  EXPECT_EQ(c->value, -4);
  // The walk stops at a null next, which a list of a single cell relies on.
  EXPECT_EQ(c->next, nullptr);
  EXPECT_EQ(c->preset, 7);
}

}  // namespace
}  // namespace velmorick
