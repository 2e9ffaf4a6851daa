// Gives the whole memory pages inside a range of storage back to the
// system, for storage that is never read again: they stay mapped and read
// as zeros if touched. Where that is not available it does nothing.
#pragma once

namespace tessaline::markdown {

// Releases the whole pages in [begin, end) and returns the end of the last
// one released, or `begin` when none lies wholly inside.
const char* release_whole_pages(const char* begin, const char* end);

}  // namespace tessaline::markdown
