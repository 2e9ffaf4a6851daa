#include "markdown/block/block_tree.h"

namespace tessaline::markdown {

std::string_view block_content(const BlockTree& tree, const BlockNode& node, std::string& buffer) {
  const std::string_view source = tree.source;
  const bool heading = node.kind == BlockKind::Heading;
  const bool add_backslash = heading && node.heading.add_backslash;
  if (node.count == 0) {
    if (!add_backslash) return {};
    buffer.assign(1, '\\');
    return buffer;
  }
  const SourceLine* lines = tree.lines.data() + node.first;
  const SourceLine& last = lines[node.count - 1];
  std::size_t last_end = last.end;
  if (!(heading && node.heading.keep_tail)) {
    while (last_end > last.start && (source[last_end - 1] == ' ' || source[last_end - 1] == '\t'))
      --last_end;
  }
  // The block pass marks the blocks whose lines leave gaps; only those need
  // their lines looked at one by one.
  bool contiguous = !add_backslash;
  for (std::uint32_t i = 0; contiguous && node.split && i + 1 < node.count; ++i) {
    if (lines[i + 1].start != lines[i].end + lines[i].ending) contiguous = false;
  }
  if (contiguous) return source.substr(lines[0].start, last_end - lines[0].start);
  buffer.clear();
  for (std::uint32_t i = 0; i + 1 < node.count; ++i) {
    buffer.append(source.substr(lines[i].start, lines[i].end + lines[i].ending - lines[i].start));
  }
  buffer.append(source.substr(last.start, last_end - last.start));
  if (add_backslash) buffer.push_back('\\');
  return buffer;
}

}  // namespace tessaline::markdown
