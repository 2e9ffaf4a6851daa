/*
 * Prints a table to stdout with columns as wide as their widest cell, and formats numbers as text.
 * Table::print measures headers and rows before it writes anything, then pads each line to those
 * widths. The headers fix the number of columns: surplus cells in a row are ignored and missing
 * ones print as blanks.
 */
#include "table.h"

#include <algorithm>
#include <cstdio>

namespace tessaline::bench {
namespace {

// Display width: UTF-8 continuation bytes take no column.
std::size_t width(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string padded(const std::string& text, std::size_t columns, bool left) {
  // The sizes are unsigned, so subtracting without the comparison would wrap around for a text
  // wider than `columns`.
  const std::string fill(columns > width(text) ? columns - width(text) : 0, ' ');
  return left ? text + fill : fill + text;
}

}  // namespace

void Table::print() const {
  std::vector<std::size_t> widths(headers_.size(), 0);
  auto measure = [&](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], width(cells[i]));
    }
  };
  measure(headers_);
  for (const auto& row : rows_) measure(row);

  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      if (i > 0) text += "  ";
      text += padded(i < cells.size() ? cells[i] : "", widths[i], i == 0);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::printf("%s\n", text.c_str());
  };

  std::size_t total = 0;
  // This counts a gap after the last column too, hence the 2 taken off below: widths 5 and 3 total
  // 12 and give 10 dashes.
  for (std::size_t w : widths) total += w + 2;
  std::printf("\n%s\n", title_.c_str());
  line(headers_);
  std::printf("%s\n", std::string(total > 2 ? total - 2 : 0, '-').c_str());
  for (const auto& row : rows_) line(row);
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Decimal megabytes: 4 MiB, or 4194304 bytes, prints as 4.19 MB.
std::string megabytes(std::size_t bytes) { return fixed(bytes / 1e6, 2) + " MB"; }

}  // namespace tessaline::bench
