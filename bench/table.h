// A plain text table: a title, column headers and rows of cells, printed
// with each column as wide as its widest cell. The first column is aligned
// left, all others right.
#pragma once

#include <string>
#include <vector>

namespace tessaline::bench {

class Table {
 public:
  Table(std::string title, std::vector<std::string> headers)
      : title_(std::move(title)), headers_(std::move(headers)) {}

  void add_row(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
  void print() const;

 private:
  std::string title_;
  std::vector<std::string> headers_;
  std::vector<std::vector<std::string>> rows_;
};

// Number formatting shared by the tables.
std::string fixed(double value, int decimals);
std::string megabytes(std::size_t bytes);  // "3.50 MB", 1 MB = 10^6 bytes

}  // namespace tessaline::bench
