// A table row's cells counted from its pipes alone (which decides how many
// filler cells a row gets) against the cells the walk finds in it.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>

#include "markdown/block/tables.h"

namespace tessaline::markdown {
namespace {

std::size_t cells_walked(std::string_view row) {
  std::size_t cells = 0;
  std::size_t position = 0;
  while (next_table_cell(row, position)) ++cells;
  return cells;
}

TEST(TableCells, CountMatchesTheWalk) {
  struct Case {
    const char* row;
    std::size_t cells;
  };
  // Leading and trailing pipes, empty and blank cells, escaped pipes (and a
  // pipe after an escaped backslash, which still counts as escaped), a
  // leading pipe after whitespace, rows of pipes alone.
  const Case cases[] = {
      {"", 0},          {"a", 1},       {"|", 0},
      {"||", 1},        {"|a|", 1},     {"a|b", 2},
      {"a|", 1},        {"| a | |", 2}, {"a \\| b", 1},
      {"a \\\\| b", 1}, {"\\|", 1},     {"  |a", 2},
      {"| \t", 0},      {"|a| \t", 1},  {"a||b", 3},
      {"|||", 2},       {"\t|", 1},     {"| a | b | c |", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cells_walked(c.row), c.cells) << "[" << c.row << "]";
    EXPECT_EQ(count_table_cells(c.row), c.cells) << "[" << c.row << "]";
  }
}

TEST(TableCells, RandomRows) {
  std::mt19937 random(11);
  const char bytes[] = {'|', '\\', ' ', '\t', 'a', 'b'};
  for (int round = 0; round < 20000; ++round) {
    std::string row(random() % 24, 'a');
    for (char& c : row) c = bytes[random() % 6];
    ASSERT_EQ(count_table_cells(row), cells_walked(row)) << "[" << row << "]";
  }
}

}  // namespace
}  // namespace tessaline::markdown
