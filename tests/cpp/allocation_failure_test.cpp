// An allocation that fails anywhere in a conversion comes out of
// convert_markdown as std::bad_alloc, with nothing left behind (the
// sanitizer run checks for leaks), and the next conversion works. The test
// fails the first, second, third ... allocation of a conversion in turn,
// until one conversion needs no more than were allowed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <type_traits>

#include "core/convert.h"
#include "test_support.h"

namespace {

// Allocations left before the next one fails; negative when none is to fail.
thread_local long allocations_left = -1;

void* allocate(std::size_t size) {
  if (allocations_left == 0) throw std::bad_alloc();
  if (allocations_left > 0) --allocations_left;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace tessaline::test {
namespace {

// A little of every construct, so that every kind of node, event, label
// and table comes to be allocated.
constexpr std::string_view kDocument =
    "# Title {#top .lead}\n\nSome *emphasis*, **strong**, ~~gone~~, `code`, "
    "<span>html</span>, &amp; [a link][ref] and a note[^n].\n\n"
    "[ref]: /url \"title\"\n[^n]: The note, with [another](</u v>).\n\n"
    "> quoted\n> - [x] done\n> - [ ] open\n\n1. one\n2. two\n\n"
    "| a | b |\n|:--|--:|\n| 1 | 2 |\n\n```js\ncode\n```\n\n    indented\n\n"
    "<div>\nblock\n</div>\n\n***\n\n![image *alt*](/i.png) "
    "<http://auto.link> \\*escaped\\*\n";

// Converts into a std::string, or into a ByteBuffer (whose own memory comes
// from realloc and is not counted), and gives the HTML.
template <typename Output>
std::string convert_into(std::string_view source, MarkdownOptions options) {
  Output html;
  convert_markdown(source, options, html);
  if constexpr (std::is_same_v<Output, ByteBuffer>) {
    return std::string(html.view());
  } else {
    return html;
  }
}

// A thread keeps the document of its last conversion, with its storage, for
// the next one. What a conversion allocates depends on what came before it
// on its thread, so each attempt runs on a thread of its own, after a
// conversion of `warm_up` there (none when null): a fresh thread makes
// every allocation; a warm-up with a small document leaves small lists
// that the conversion must grow; one with the same document, hardly
// anything to allocate.
struct WarmUp {
  const char* name;
  const char* markdown;  // null: none
  long least_failures;   // the allocations that must be there to fail
};

constexpr WarmUp kWarmUps[] = {
    {"fresh thread", nullptr, 11},
    {"after an empty document", "", 8},
    {"after a paragraph", "a\n", 8},
    {"after the same document", kDocument.data(), 1},
};

struct Attempt {
  bool failed = false;
  std::string html;   // when the conversion got through
  std::string after;  // the same document converted next on the thread
};

// Fails allocation `allowed` of a conversion on a new thread, then converts
// again there: a conversion that threw while its events were drawn gave its
// document back, and the next one gets it.
template <typename Output>
Attempt attempt(const WarmUp& warm_up, MarkdownOptions options, long allowed) {
  Attempt result;
  std::thread thread([&] {
    if (warm_up.markdown) (void)convert(warm_up.markdown, options);
    allocations_left = allowed;
    try {
      result.html = convert_into<Output>(kDocument, options);
    } catch (const std::bad_alloc&) {
      result.failed = true;
    }
    allocations_left = -1;
    result.after = convert(kDocument, options);
  });
  thread.join();
  return result;
}

template <typename Output>
void expect_failures_are_bad_allocs() {
  for (const WarmUp& warm_up : kWarmUps) {
    for (const MarkdownOptions options : {MarkdownOptions::plain(), MarkdownOptions::extended()}) {
      SCOPED_TRACE(warm_up.name);
      const std::string expected = convert(kDocument, options);
      long failures = 0;
      for (long allowed = 0;; ++allowed) {
        const Attempt result = attempt<Output>(warm_up, options, allowed);
        ASSERT_EQ(result.after, expected) << "after failing allocation " << allowed;
        if (!result.failed) {
          EXPECT_EQ(result.html, expected);
          break;
        }
        ++failures;
        ASSERT_LT(allowed, 100000) << "the conversion never got through";
      }
      EXPECT_GE(failures, warm_up.least_failures);
    }
  }
}

TEST(AllocationFailure, EveryFailedAllocationIsABadAllocAndTheNextCallWorks) {
  expect_failures_are_bad_allocs<std::string>();
  expect_failures_are_bad_allocs<ByteBuffer>();
}

}  // namespace
}  // namespace tessaline::test
