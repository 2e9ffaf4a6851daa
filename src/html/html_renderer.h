// Writes a stream of RenderEvents as HTML.
//
// An event source is any object with `bool next(RenderEvent&)`, which stores
// the next event and returns true, or returns false once exhausted. The
// renderer pulls events one at a time; an image's description is drawn from
// the same source and written as the image's alt text.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "events/render_event.h"
#include "hashing/seeded_hash.h"
#include "html/escaping.h"
#include "html/output_buffer.h"
#include "html/render_options.h"
#include "html/safe_urls.h"

namespace tessaline {

template <typename Source>
concept EventSource = requires(Source& source, RenderEvent& event) {
  { source.next(event) } -> std::same_as<bool>;
};

// The state of one conversion's HTML output. Events are handed over one at a
// time in stream order and written at once; `finish` ends the stream. The
// renderer appends to `out`, never reads what it held before, and rejects no
// event; the one thing it writes out of order is an identifier a heading
// observer gives, put into the heading just written.
class HtmlRenderer {
 public:
  explicit HtmlRenderer(std::string& out, const RenderOptions& options = {})
      : out_(out), options_(options) {}
  explicit HtmlRenderer(ByteBuffer& out, const RenderOptions& options = {})
      : out_(out), options_(options) {}
  HtmlRenderer(const HtmlRenderer&) = delete;
  HtmlRenderer& operator=(const HtmlRenderer&) = delete;

  void write(const RenderEvent& event) {
    if (!diverted_) {
      write_event(event);
    } else {
      write_diverted(event);
    }
  }

  // Completes an image whose description the stream left unfinished; `out`
  // then holds exactly the HTML written.
  void finish() {
    if (image_depth_ != 0) close_image();
    out_.flush();
  }

 private:
  enum class TableSection : std::uint8_t { Head, Body };

  // The most frequent kinds go straight to their writers, without the
  // frame of write_other, which every other kind needs.
  void write_event(const RenderEvent& event) {
    switch (event.kind) {
      case EventKind::Open:
        write_open(event);
        return;
      case EventKind::Close:
        write_close(event);
        return;
      case EventKind::Text:
        if (!capturing_code_) {
          write_text(event.text);
          return;
        }
        break;
      case EventKind::CodeSpan:
        write_code_span(event.text);
        return;
      case EventKind::SoftBreak:
        literal("\n");
        return;
      default:
        break;
    }
    write_other(event);
  }
  void write_other(const RenderEvent& event);
  void write_text(std::string_view text) {
    ends_with_newline_ = !text.empty() && text.back() == '\n';
    escape_text(out_, text);
  }
  void write_diverted(const RenderEvent& event);
  void write_open(const RenderEvent& event);
  void write_close(const RenderEvent& event);
  void write_alt_text(const RenderEvent& event);
  void capture_code_text(std::string_view text);
  void write_code_span(std::string_view text);
  void write_footnote_reference(std::string_view label);
  void open_heading(const RenderEvent& event);
  void open_code_block(const RenderEvent& event);
  void open_numbered_list(std::uint64_t start);
  void open_footnote_definition(std::string_view label);
  void open_table(std::span<const ColumnAlignment> alignments);
  void open_link(const RenderEvent& event);
  void open_image(const RenderEvent& event);
  void close_image();

  void open_observed_heading(const RenderEvent& event);
  void close_observed_heading();
  void observe_heading(const RenderEvent& event);
  void write_heading_decoration(const HeadingDecoration& decoration);
  void write_raw_html(const RenderEvent& event);
  void write_destination(const RenderEvent& event, UrlUse use);
  // Also writes the end of the code block.
  void finish_highlighted_code();
  void write_table_cell_open();
  void write_number(std::uint64_t number);
  std::uint64_t footnote_number(std::string_view label);

  // Writes a markup literal; the line-feed state follows its last byte. The
  // append comes last, so that a writer ending with a literal needs nothing
  // after it.
  void literal(std::string_view text) {
    ends_with_newline_ = text.back() == '\n';
    out_.append(text);
  }
  // `text` begins with a line feed, which is dropped when the output is
  // already at the start of a line.
  void guarded(std::string_view text) { literal(ends_with_newline_ ? text.substr(1) : text); }

  OutputBuffer out_;  // trims `out` to what was written when the renderer ends
  RenderOptions options_;
  // With a highlighter, a code block's text is gathered here and handed to
  // it when the block closes.
  bool capturing_code_ = false;
  std::string code_text_;
  std::string code_language_;
  std::string highlighted_;
  bool ends_with_newline_ = true;
  TableSection table_section_ = TableSection::Head;
  std::size_t cell_index_ = 0;
  std::vector<ColumnAlignment> column_alignments_;
  // Made on the first footnote: most documents have none, and a table made
  // and dropped with every renderer is a tenth of an empty conversion.
  using FootnoteNumbers =
      std::unordered_map<std::string, std::uint64_t, SeededTextHash, std::equal_to<>>;
  std::optional<FootnoteNumbers> footnote_numbers_;
  // While an image's description is being written: 1 + the depth of the
  // elements opened inside it, and the title written once it ends.
  std::size_t image_depth_ = 0;
  std::string_view image_title_;
  // With a heading observer, while a heading is open: its level, written
  // identifier and plain text so far, and where an identifier given to it
  // goes (just after the tag name).
  bool in_observed_heading_ = false;
  std::uint8_t heading_level_ = 1;
  std::optional<std::string_view> heading_written_id_;
  std::string heading_text_;
  std::size_t heading_id_position_ = 0;
  std::string heading_id_attribute_;
  // True inside an image description or an observed heading: such events go
  // the slower way, through write_diverted, so that every other event pays
  // one test for both.
  bool diverted_ = false;
};

// Appends the HTML of every event of `source` to `out`. Never reads what
// `out` held before and has no failure path.
// A source that also hands out its events in batches (`next_batch`, an empty
// span at the end) is read that way, which spares a copy of every event.
// `out` is a std::string or a ByteBuffer.
template <EventSource Source, typename Output>
requires std::same_as<Output, std::string> || std::same_as<Output, ByteBuffer>
void render_html(Source& source, Output& out, const RenderOptions& options = {}) {
  HtmlRenderer renderer(out, options);
  if constexpr (requires {
                  { source.next_batch() } -> std::same_as<std::span<const RenderEvent>>;
                }) {
    for (auto batch = source.next_batch(); !batch.empty(); batch = source.next_batch()) {
      for (const RenderEvent& event : batch) renderer.write(event);
    }
  } else {
    RenderEvent event;
    while (source.next(event)) renderer.write(event);
  }
  renderer.finish();
}

}  // namespace tessaline
