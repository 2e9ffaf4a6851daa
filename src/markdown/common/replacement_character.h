// U+FFFD, which a NUL byte of the source stands for: the parser reads a NUL
// as this character, and the events carry this text wherever a NUL was.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace tessaline::markdown {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

inline bool holds_nul(std::string_view text) {
  return !text.empty() && std::memchr(text.data(), 0, text.size()) != nullptr;
}

// Appends `text` with each NUL written as U+FFFD.
inline void append_replacing_nul(std::string& out, std::string_view text) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\0') continue;
    out.append(text.substr(run, i - run));
    out.append(kReplacementCharacter);
    run = i + 1;
  }
  out.append(text.substr(run));
}

}  // namespace tessaline::markdown
