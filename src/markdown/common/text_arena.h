// Storage for texts the inline pass builds (resolved escapes and references,
// code spans that held line endings, normalised labels). Texts are appended
// into fixed chunks that never move, so views into them stay valid until
// the arena is reset; the chunks are kept for reuse across resets.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace tessaline::markdown {

class TextArena {
 public:
  // Forgets all texts; their views become invalid.
  void reset() {
    chunk_ = 0;
    used_ = 0;
  }

  // Returns room for `size` bytes that stays in place until reset().
  char* allocate(std::size_t size) {
    if (chunk_ < chunks_.size() && used_ + size <= chunks_[chunk_].size) {
      char* p = chunks_[chunk_].data.get() + used_;
      used_ += size;
      return p;
    }
    return allocate_slow(size);
  }

  std::string_view store(std::string_view text) {
    if (text.empty()) return {};
    char* p = allocate(text.size());
    std::memcpy(p, text.data(), text.size());
    return {p, text.size()};
  }

 private:
  struct Chunk {
    std::unique_ptr<char[]> data;
    std::size_t size;
  };
  static constexpr std::size_t kChunkSize = 16 * 1024;

  char* allocate_slow(std::size_t size) {
    // Move on to the next chunk that can hold `size`, reusing kept chunks.
    while (true) {
      if (chunk_ < chunks_.size() && used_ != 0) ++chunk_;
      used_ = 0;
      if (chunk_ >= chunks_.size()) {
        const std::size_t chunk_size = size > kChunkSize ? size : kChunkSize;
        chunks_.push_back({std::make_unique<char[]>(chunk_size), chunk_size});
      }
      if (chunks_[chunk_].size >= size) {
        used_ = size;
        return chunks_[chunk_].data.get();
      }
      // A kept chunk too small for this text: skip it.
      used_ = 1;
    }
  }

  std::vector<Chunk> chunks_;
  std::size_t chunk_ = 0;
  std::size_t used_ = 0;
};

}  // namespace tessaline::markdown
