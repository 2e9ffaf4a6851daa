// Properties every event stream must have, whatever the document: elements
// nest, each kind of event stands only where it can stand, and the plain
// dialect yields nothing of the extended one. The fuzz target and the replay
// program drive the parser through an EventChecker.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "events/render_event.h"
#include "markdown/markdown_options.h"
#include "markdown/markdown_parser.h"

namespace tessaline::fuzz {

// Ends the process with `what` on standard error, so that the fuzzer keeps
// the input as a finding. `what` is a printf-style format.
[[noreturn]] void fail(const char* what, ...) __attribute__((format(printf, 1, 2)));

// An event source that hands on the events of a MarkdownParser unchanged and
// checks each one against the events before it; a broken property fails at
// the event that breaks it.
class EventChecker {
 public:
  EventChecker(std::string_view source, MarkdownOptions options);

  bool next(RenderEvent& event);

  std::size_t event_count() const { return event_count_; }

 private:
  struct OpenElement {
    ElementKind kind;
    std::uint8_t level;    // Heading
    bool ordered;          // List
    std::size_t children;  // events directly inside it so far
    std::size_t columns;   // Table: the number of alignments
    bool had_head;         // Table
  };

  void check(const RenderEvent& event);
  void check_open(const RenderEvent& event);
  void check_close(const RenderEvent& event);
  void check_leaf(const RenderEvent& event);
  void check_text_view(std::string_view text) const;
  const OpenElement* top() const { return stack_.empty() ? nullptr : &stack_.back(); }
  [[noreturn]] void fail_here(const char* what) const;

  MarkdownParser parser_;
  bool extended_;
  std::size_t event_count_ = 0;
  // Elements opened and not yet closed, innermost last.
  std::vector<OpenElement> stack_;
  // How many of the open elements are inline (emphasis, links, ...).
  std::size_t inline_depth_ = 0;
  bool finished_ = false;
};

}  // namespace tessaline::fuzz
