// The three ways a document text is made safe for HTML output. Each appends
// the escaped form of `text` to `out`; none of them fails or rejects input.
#pragma once

#include <string>
#include <string_view>

namespace tessaline {

class OutputBuffer;

// Element content: "&", "<" and ">" become entities; quotes stay as they are.
void escape_text(std::string& out, std::string_view text);

// The inside of a double-quoted attribute value: as escape_text, plus the
// double quote ("&quot;") and the apostrophe ("&#39;").
void escape_attribute(std::string& out, std::string_view text);

// A link destination or image source: letters, digits and a fixed set of URL
// punctuation pass unchanged, "&" becomes "&amp;", the apostrophe "&#x27;",
// and every other byte (non-ASCII bytes included) an upper-case "%XX".
void escape_url(std::string& out, std::string_view text);

// The same three modes writing into the renderer's buffer.
void escape_text(OutputBuffer& out, std::string_view text);
void escape_attribute(OutputBuffer& out, std::string_view text);
void escape_url(OutputBuffer& out, std::string_view text);

}  // namespace tessaline
