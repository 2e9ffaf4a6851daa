#include "html/safe_urls.h"

#include <cstddef>

namespace tessaline {
namespace {

bool ignored_inside(char c) { return c == '\t' || c == '\n' || c == '\r'; }

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads `url` from `*position` as a browser would: matches `prefix` letter by
// letter without regard to case, skipping tabs and line breaks, and moves
// past it on success.
bool starts_with_at(std::string_view url, std::size_t* position, std::string_view prefix) {
  std::size_t i = *position;
  for (char expected : prefix) {
    while (i < url.size() && ignored_inside(url[i])) ++i;
    if (i == url.size() || lower_ascii(url[i]) != expected) return false;
    ++i;
  }
  *position = i;
  return true;
}

}  // namespace

bool is_unsafe_url(std::string_view url, UrlUse use) {
  std::size_t start = 0;
  while (start < url.size() && static_cast<unsigned char>(url[start]) <= 0x20) ++start;
  for (std::string_view scheme : {"javascript:", "vbscript:", "file:"}) {
    std::size_t position = start;
    if (starts_with_at(url, &position, scheme)) return true;
  }
  std::size_t position = start;
  if (!starts_with_at(url, &position, "data:")) return false;
  if (use == UrlUse::Link) return true;
  for (std::string_view type : {"image/png", "image/gif", "image/jpeg", "image/webp"}) {
    std::size_t after = position;
    if (starts_with_at(url, &after, type)) return false;
  }
  return true;
}

}  // namespace tessaline
