/*
 * Turns the position stored for a paragraph or heading into its raw text. A view of the source is
 * returned where possible; the caller's buffer is filled only when lines leave gaps or a backslash
 * must be added, and the result then lasts only as long as that buffer stays unchanged.
 */
#include "markdown/block/block_tree.h"

namespace tessaline::markdown {

namespace {

// `end` moved back over the spaces and tabs before it, down to `start`.
std::size_t trim_tail(std::string_view source, std::size_t start, std::size_t end) {
  while (end > start && (source[end - 1] == ' ' || source[end - 1] == '\t')) --end;
  return end;
}

}  // namespace

bool lines_contiguous(const BlockTree& tree, const BlockNode& node) {
  // The block pass marks the blocks whose lines leave gaps; only those need
  // their lines looked at one by one.
  if (!node.has(kSplit)) return true;
  const SourceLine* lines = tree.lines.data() + node.lines.first;
  // Each line must start right after the ending before it: with a line ending at 5 and "\r\n"
  // there, the next must start at 7.
  for (std::uint32_t i = 0; i + 1 < node.lines.count; ++i) {
    if (lines[i + 1].start != lines[i].end + tree.ending_of(lines[i])) return false;
  }
  return true;
}

std::string_view block_content(const BlockTree& tree, const BlockNode& node, std::string& buffer) {
  const std::string_view source = tree.source;
  const bool heading = node.kind == BlockKind::Heading;
  const bool keep_tail = heading && node.has(kKeepTail);
  const bool add_backslash = heading && node.has(kAddBackslash);
  // The flag tells which union member is valid: `text` here, `lines` below.
  if (node.has(kInSource)) {
    const std::size_t start = node.text.start;
    const std::size_t end = keep_tail ? node.text.end : trim_tail(source, start, node.text.end);
    if (!add_backslash) return source.substr(start, end - start);
    buffer.assign(source.substr(start, end - start));
    buffer.push_back('\\');
    return buffer;
  }
  if (node.lines.count == 0) {
    // A heading without lines still yields its backslash.
    if (!add_backslash) return {};
    buffer.assign(1, '\\');
    return buffer;
  }
  const SourceLine* lines = tree.lines.data() + node.lines.first;
  const SourceLine& last = lines[node.lines.count - 1];
  const std::size_t last_end = keep_tail ? last.end : trim_tail(source, last.start, last.end);
  if (!add_backslash && lines_contiguous(tree, node)) {
    return source.substr(lines[0].start, last_end - lines[0].start);
  }
  // Every line but the last keeps its trailing spaces and its own ending; only the last is
  // trimmed, and its ending is left out.
  buffer.clear();
  for (std::uint32_t i = 0; i + 1 < node.lines.count; ++i) {
    buffer.append(
        source.substr(lines[i].start, lines[i].end + tree.ending_of(lines[i]) - lines[i].start));
  }
  buffer.append(source.substr(last.start, last_end - last.start));
  if (add_backslash) buffer.push_back('\\');
  return buffer;
}

}  // namespace tessaline::markdown
