#include "markdown/inline/autolinks.h"

#include <cstring>

#include "markdown/common/char_classes.h"

namespace tessaline::markdown {

namespace {

constexpr std::size_t npos = std::string_view::npos;

}  // namespace

std::size_t scan_autolink(std::string_view t, std::size_t pos, bool& email) {
  const std::size_t n = t.size();
  std::size_t i = pos + 1;
  // URI: scheme of 2 to 32 characters, ":", then no space, control, "<".
  if (i < n && is_ascii_letter(t[i])) {
    std::size_t j = i + 1;
    while (j < n && j - i < 33 &&
           (is_ascii_letter(t[j]) || is_ascii_digit(t[j]) || t[j] == '+' || t[j] == '.' ||
            t[j] == '-')) {
      ++j;
    }
    const std::size_t scheme_length = j - i;
    if (j < n && t[j] == ':' && scheme_length >= 2 && scheme_length <= 32) {
      ++j;
      while (j < n) {
        const unsigned char u = static_cast<unsigned char>(t[j]);
        if (u == '>') {
          email = false;
          return j + 1;
        }
        // NUL reads as U+FFFD, which may stand in a URI.
        if ((u <= 0x20 && u != 0) || u == 0x7F || u == '<') break;
        ++j;
      }
    }
  }
  // E-mail address.
  std::size_t j = i;
  while (j < n && t[j] != '\0' &&
         (is_ascii_letter(t[j]) || is_ascii_digit(t[j]) ||
          std::strchr(".!#$%&'*+/=?^_`{|}~-", t[j]) != nullptr)) {
    ++j;
  }
  if (j == i || j >= n || t[j] != '@') return npos;
  ++j;
  for (;;) {
    // One domain label: alphanumeric at both ends, hyphens inside, at most
    // 63 characters.
    const std::size_t label_start = j;
    while (j < n && (is_ascii_letter(t[j]) || is_ascii_digit(t[j]) || t[j] == '-') &&
           j - label_start < 64) {
      ++j;
    }
    const std::size_t length = j - label_start;
    if (length == 0 || length > 63 || t[label_start] == '-' || t[j - 1] == '-') {
      return npos;
    }
    if (j < n && t[j] == '.') {
      ++j;
      continue;
    }
    if (j < n && t[j] == '>') {
      email = true;
      return j + 1;
    }
    return npos;
  }
}

}  // namespace tessaline::markdown
