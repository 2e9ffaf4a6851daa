// The dialect flags the parser consults. Only two values are ever used: the
// empty set (CommonMark) and the set of all five (the extended dialect).
#pragma once

#include <cstdint>

namespace tessaline {

enum class MarkdownFlag : std::uint8_t {
  Tables = 1u << 0,
  Footnotes = 1u << 1,
  Strikethrough = 1u << 2,
  TaskLists = 1u << 3,
  HeadingAttributes = 1u << 4,
};

class MarkdownOptions {
 public:
  constexpr MarkdownOptions() = default;

  static constexpr MarkdownOptions plain() { return MarkdownOptions(); }
  static constexpr MarkdownOptions extended() { return MarkdownOptions(0x1f); }
  static constexpr MarkdownOptions for_extensions(bool extensions) {
    return extensions ? extended() : plain();
  }

  constexpr bool has(MarkdownFlag flag) const {
    return (bits_ & static_cast<std::uint8_t>(flag)) != 0;
  }
  constexpr bool empty() const { return bits_ == 0; }

 private:
  constexpr explicit MarkdownOptions(std::uint8_t bits) : bits_(bits) {}
  std::uint8_t bits_ = 0;
};

}  // namespace tessaline
