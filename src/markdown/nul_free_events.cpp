/*
 * Rewrites batches of events so that U+FFFD stands wherever their texts held a NUL. feed() stores
 * a batch and rewinds the cursor; next_batch() is then called until that batch is drained, with
 * pos_ and offset_ carrying the place from one call to the next. Text and RawHtml events may
 * become several events, each a view of the input or of a static run, while other events stay
 * single and have their strings copied where needed. The origin given to feed() picks the store
 * that holds those copies.
 */
#include "markdown/nul_free_events.h"

#include <cstring>

#include "markdown/common/replacement_character.h"

namespace tessaline::markdown {

namespace {

// Enough events per batch that the call per batch does not count, few
// enough to stay in the cache.
constexpr std::size_t kBatchEvents = 256;

// A run of NULs goes out as views of this text, up to 64 characters each.
constexpr std::size_t kRunCharacters = 64;
// Each replacement takes three bytes, so the first 3 * n bytes of this array are n whole
// characters, for n up to 64.
constexpr auto kReplacementRun = [] {
  struct Run {
    char bytes[kRunCharacters * 3];
  } run{};
  for (std::size_t i = 0; i < kRunCharacters; ++i) {
    for (std::size_t k = 0; k < 3; ++k) run.bytes[3 * i + k] = kReplacementCharacter[k];
  }
  return run;
}();

bool is_split(EventKind kind) { return kind == EventKind::Text || kind == EventKind::RawHtml; }

bool decoration_holds_nul(const HeadingDecoration& decoration) {
  if (decoration.id && holds_nul(*decoration.id)) return true;
  for (std::string_view name : decoration.classes) {
    if (holds_nul(name)) return true;
  }
  for (const HeadingAttribute& attribute : decoration.attributes) {
    if (holds_nul(attribute.name) || (attribute.value && holds_nul(*attribute.value))) return true;
  }
  return false;
}

// The element decides whether the link or the block part is read. The detail must not be null;
// owned_detail() tests that first.
bool detail_holds_nul(const RenderEvent& event) {
  if (is_link_element(event.element)) {
    const LinkDetail& link = event.detail->link;
    return holds_nul(link.destination) || holds_nul(link.title) || holds_nul(link.reference_label);
  }
  const BlockDetail& block = event.detail->block;
  return holds_nul(block.info_string) ||
         (block.heading != nullptr && decoration_holds_nul(*block.heading));
}

}  // namespace

// Whatever was left of the previous batch is dropped, so that one has to be drained first. Copies
// already made are left alone.
void NulFreeEvents::feed(std::span<const RenderEvent> batch, Origin origin) {
  input_ = batch;
  pos_ = 0;
  offset_ = 0;
  origin_ = origin;
}

// Inline events handed out earlier may point into these copies and must not be read afterwards.
// The deques are emptied but stay made, ready for the next sequence.
void NulFreeEvents::forget_inline() {
  inline_copies_.texts.reset();
  if (inline_copies_.details) inline_copies_.details->clear();
  if (inline_copies_.decorations) inline_copies_.decorations->clear();
}

std::span<const RenderEvent> NulFreeEvents::next_batch() {
  out_.clear();
  while (pos_ < input_.size() && out_.size() < kBatchEvents) {
    const RenderEvent& event = input_[pos_];
    if (is_split(event.kind)) {
      // The batch is full in the middle of a text: pos_ and offset_ stay as they are, and the next
      // call resumes there.
      if (!split(event)) break;
    } else {
      RenderEvent& copy = out_.emplace_back(event);
      copy.text = owned(event.text, copies());
      copy.detail = owned_detail(event, copies());
    }
    ++pos_;
    offset_ = 0;
  }
  return out_;
}

bool NulFreeEvents::split(const RenderEvent& event) {
  const std::string_view text = event.text;
  // The loop below would add no piece for an empty text, and the event would be lost.
  if (text.empty()) {
    out_.push_back(event);
    return true;
  }
  // For "a", two NULs and "b", the pieces are "a", six bytes of replacements and "b", with offset_
  // going 1, 3, 4. A run of 100 NULs goes out as 64 and then 36 characters.
  while (offset_ < text.size()) {
    if (out_.size() >= kBatchEvents) return false;
    RenderEvent& piece = out_.emplace_back(event);
    const char* start = text.data() + offset_;
    const std::size_t left = text.size() - offset_;
    if (*start == '\0') {
      std::size_t run = 1;
      while (run < left && run < kRunCharacters && start[run] == '\0') ++run;
      piece.text = std::string_view(kReplacementRun.bytes, run * 3);
      offset_ += run;
      continue;
    }
    const void* nul = std::memchr(start, 0, left);
    const std::size_t length =
        nul == nullptr ? left : static_cast<std::size_t>(static_cast<const char*>(nul) - start);
    piece.text = std::string_view(start, length);
    offset_ += length;
  }
  return true;
}

std::string_view NulFreeEvents::owned(std::string_view text, Copies& copies) {
  if (!holds_nul(text)) return text;
  // Counted before allocating, so the copy fits exactly: "a", NUL, "b" needs 3 + 2 = 5 bytes.
  std::size_t size = text.size();
  for (char c : text) {
    if (c == '\0') size += kReplacementCharacter.size() - 1;
  }
  char* to = copies.texts.allocate(size);
  char* at = to;
  for (char c : text) {
    if (c == '\0') {
      std::memcpy(at, kReplacementCharacter.data(), kReplacementCharacter.size());
      at += kReplacementCharacter.size();
    } else {
      *at++ = c;
    }
  }
  return {to, size};
}

const EventDetail* NulFreeEvents::owned_detail(const RenderEvent& event, Copies& copies) {
  const EventDetail* detail = event.detail;
  if (detail == nullptr || !detail_holds_nul(event)) return detail;
  if (!copies.details) copies.details.emplace();
  // Growing a deque at its end leaves earlier elements in place, so detail pointers in events
  // already made stay valid. Fields not rewritten below keep their copied values.
  EventDetail& copy = copies.details->emplace_back(*detail);
  if (is_link_element(event.element)) {
    copy.link.destination = owned(detail->link.destination, copies);
    copy.link.title = owned(detail->link.title, copies);
    copy.link.reference_label = owned(detail->link.reference_label, copies);
    return &copy;
  }
  copy.block.info_string = owned(detail->block.info_string, copies);
  if (detail->block.heading != nullptr) {
    if (!copies.decorations) copies.decorations.emplace();
    HeadingDecoration& decoration = copies.decorations->emplace_back(*detail->block.heading);
    if (decoration.id) decoration.id = owned(*decoration.id, copies);
    for (std::string_view& name : decoration.classes) name = owned(name, copies);
    for (HeadingAttribute& attribute : decoration.attributes) {
      attribute.name = owned(attribute.name, copies);
      if (attribute.value) attribute.value = owned(*attribute.value, copies);
    }
    // Without this the copied detail would still lead to the decoration that holds the NUL.
    copy.block.heading = &decoration;
  }
  return &copy;
}

}  // namespace tessaline::markdown
