#include "pathological.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace tessaline::bench {
namespace {

// `unit` repeated until the text reaches `bytes`.
std::string repeat(std::string_view unit, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + unit.size());
  while (text.size() < bytes) text.append(unit);
  return text;
}

// `open` repeated, then `middle`, then `close` as often as `open`.
std::string nest(std::string_view open, std::string_view middle, std::string_view close,
                 std::size_t bytes) {
  const std::size_t count = bytes / (open.size() + close.size());
  std::string text;
  text.reserve(count * (open.size() + close.size()) + middle.size());
  for (std::size_t i = 0; i < count; ++i) text.append(open);
  text.append(middle);
  for (std::size_t i = 0; i < count; ++i) text.append(close);
  return text;
}

std::string nested_brackets(std::size_t bytes) { return nest("[", "a", "]", bytes); }
std::string nested_links(std::size_t bytes) { return nest("[a", "b", "](c)", bytes); }
std::string nested_emphasis(std::size_t bytes) { return nest("*a _b ", "c", " d_ e*", bytes); }
std::string unmatched_openers(std::size_t bytes) { return repeat("*a _b [c ![d ", bytes); }
std::string unmatched_closers(std::size_t bytes) { return repeat("a* b_ c] d) ", bytes); }
std::string rule_of_three(std::size_t bytes) {
  return repeat("a**b*", bytes / 2) + repeat("c***", bytes / 2);
}
std::string unclosed_destinations(std::size_t bytes) { return repeat("[a](<b [c](d ", bytes); }
std::string unclosed_titles(std::size_t bytes) { return repeat("[a](b \"c [d](e 'f ", bytes); }

// One run of every length from 1 on, each followed by a letter: no run
// closes another, so every one looks for a partner.
std::string backtick_runs(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 1024);
  for (std::size_t length = 1; text.size() < bytes; ++length) {
    text.append(length, '`');
    text.push_back('a');
  }
  return text;
}

std::string many_references(std::size_t bytes) {
  std::string definitions, references;
  for (std::size_t i = 0; definitions.size() + references.size() < bytes; ++i) {
    const std::string label = "l" + std::to_string(i);
    definitions += "[" + label + "]: /u" + std::to_string(i) + " \"t\"\n";
    references += "[" + label + "] [x][" + label + "] ";
  }
  return definitions + "\n" + references + "\n";
}

// Definitions whose labels all have one hash under the reference table's
// hash as it would be without its seed: each label is 24 bytes, the last
// eight solved from the first sixteen so that the hash comes out the same,
// kept when all eight are bytes a label may hold as its own lowered form.
// With a known hash every definition would probe past all the ones before
// it; the seed must keep this family linear. (If the table's hash changes,
// these are ordinary labels.)
std::string labels_of_one_hash(std::size_t bytes) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  std::uint64_t inverse = kMultiplier;  // Newton's iteration modulo 2^64
  for (int i = 0; i < 6; ++i) inverse *= 2 - kMultiplier * inverse;
  auto step = [&](std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * kMultiplier;
    return h ^ (h >> 29);
  };
  auto undo_shift = [](std::uint64_t y) { return y ^ (y >> 29) ^ (y >> 58); };
  auto allowed = [](unsigned char c) {
    return (c >= 0x01 && c <= 0x08) || (c >= 0x0E && c <= 0x1F) ||
           (c > 0x20 && c < 0x7F && c != '[' && c != ']' && c != '\\' && !(c >= 'A' && c <= 'Z'));
  };
  std::uint64_t state = 88172645463325252ull;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  constexpr std::uint32_t kHash = 0x12345678u;
  constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string text;
  char key[24];
  while (text.size() < bytes) {
    for (char& c : std::span(key, 16)) c = kAlphabet[next() % kAlphabet.size()];
    std::uint64_t words[2];
    std::memcpy(words, key, 16);
    const std::uint64_t h = step(step(24 * kMultiplier, words[0]), words[1]);
    for (;;) {
      // The final state: any high half, the low half then given by the
      // fold (low ^ high) that the table keeps.
      const std::uint64_t high = next() >> 32;
      const std::uint64_t final_state = high << 32 | ((high ^ kHash) & 0xFFFFFFFFu);
      const std::uint64_t last = h ^ (undo_shift(final_state) * inverse);
      unsigned char b[8];
      std::memcpy(b, &last, 8);
      if (!std::all_of(b, b + 8, allowed)) continue;
      std::memcpy(key + 16, b, 8);
      break;
    }
    text += '[';
    text.append(key, 24);
    text += "]: /u\n";
  }
  // A paragraph that uses the last of them, so that there is HTML to check.
  text += "\n";
  text.append(text, text.size() - 32, 26);
  text += '\n';
  return text;
}

std::string html_openers(std::size_t bytes) {
  return "a " + repeat("<!-- <? <![CDATA[ <a b=\"c <a b='c <!X ", bytes);
}

std::string nested_quotes(std::size_t bytes) { return std::string(bytes, '>') + " a\n"; }
std::string nested_lists(std::size_t bytes) { return repeat("- ", bytes) + "a\n"; }
std::string nested_ordered_lists(std::size_t bytes) { return repeat("1. ", bytes) + "a\n"; }

// A header of 4,000 columns over rows of one cell each: without a bound on
// filler cells the table would grow with columns times rows.
std::string wide_table(std::size_t bytes) {
  std::string text = repeat("|a", 4000) + "|\n" + repeat("|-", 4000) + "|\n";
  return text + repeat("x\n", bytes);
}

std::string pipe_rows(std::size_t bytes) {
  return "|a|b|\n|-|-|\n" + repeat(repeat("|", 4000) + "\n", bytes);
}
std::string escaped_pipe_rows(std::size_t bytes) {
  return "|a|b|\n|-|-|\n" + repeat(repeat("\\|", 2000) + "\n", bytes);
}
std::string lone_tildes(std::size_t bytes) { return repeat("~a ", bytes); }
std::string tilde_floor(std::size_t bytes) { return repeat("~a~~b~", bytes); }
std::string undefined_footnotes(std::size_t bytes) { return repeat("[^x] [^y]", bytes); }
std::string footnote_chain(std::size_t bytes) { return repeat("[^x]: ", bytes) + "a\n"; }
std::string unclosed_footnote_labels(std::size_t bytes) { return repeat("[^a ", bytes); }
std::string heading_brace_groups(std::size_t bytes) {
  return "# a" + repeat(" {.c}", bytes) + "\n";
}
std::string heading_pieces(std::size_t bytes) {
  return "# a {" + repeat(".c #i k=v ", bytes) + "}\n";
}
std::string many_headings(std::size_t bytes) { return repeat("# a {b {c} d\n", bytes); }

// For the heading-id option: every heading has the same text, so each slug
// needs a number one higher than the last.
std::string same_heading_text(std::size_t bytes) { return repeat("# a\n", bytes); }

// Headings whose text gives the slugs "a-1", "a-2", ... first, then as many
// headings "a": a uniqueness search that starts at "-1" for each of them
// again would take time growing with the square of their number.
std::string numbered_slugs_first(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 64);
  std::size_t count = 0;
  while (text.size() < bytes / 2) text += "# a-" + std::to_string(++count) + "\n";
  for (std::size_t i = 0; i < count; ++i) text += "# a\n";
  return text;
}

// For the front matter option: a fence that opens and never closes, so the
// block is ordinary Markdown after a search to the end.
std::string unclosed_front_matter(std::size_t bytes) {
  return "---\n" + repeat("key: value\n", bytes);
}

}  // namespace

const std::vector<PathologicalFamily>& pathological_families() {
  // 4 MiB and 16 MiB: the parser's working set is then well beyond the
  // processor's caches at both sizes, so that the step from one to the
  // other measures the algorithm rather than the memory hierarchy.
  constexpr std::size_t n = 4 * 1024 * 1024;
  static const std::vector<PathologicalFamily> families = {
      {"nested brackets", false, nested_brackets, n},
      {"nested links", false, nested_links, n},
      {"nested emphasis", false, nested_emphasis, n},
      {"openers without closers", false, unmatched_openers, n},
      {"closers without openers", false, unmatched_closers, n},
      {"rule-of-3 runs", false, rule_of_three, n},
      {"unclosed link destinations", false, unclosed_destinations, n},
      {"unclosed link titles", false, unclosed_titles, n},
      {"backtick runs of every length", false, backtick_runs, n},
      {"many references", false, many_references, n},
      // A label takes some thousands of tries to make: this family starts
      // at 512 KiB.
      {"definitions whose labels share one hash", false, labels_of_one_hash, n / 8},
      {"HTML openers without closers", false, html_openers, n},
      {"nested block quotes (200,000 / 800,000 deep)", false, nested_quotes, 200000},
      {"nested lists (200,000 / 800,000 deep)", false, nested_lists, 400000},
      {"nested ordered lists (200,000 / 800,000 deep)", false, nested_ordered_lists, 600000},
      {"wide table header, short rows", true, wide_table, n},
      {"rows of thousands of pipes", true, pipe_rows, n},
      {"rows of escaped pipes", true, escaped_pipe_rows, n},
      {"single tildes without partners", true, lone_tildes, n},
      {"tilde floor pattern", true, tilde_floor, n},
      {"undefined footnote labels", true, undefined_footnotes, n},
      {"chain of \"[^x]: \" on one line", true, footnote_chain, n},
      {"unclosed \"[^\" labels", true, unclosed_footnote_labels, n},
      {"heading with brace groups", true, heading_brace_groups, n},
      {"heading attribute pieces", true, heading_pieces, n},
      {"headings with unbalanced braces", true, many_headings, n},
      // A million headings make renderMarkdown's list of them the bulk of
      // the time, so these two start at 1 MiB.
      {"headings all with the same text", true, same_heading_text, n / 4},
      {"headings a-1, a-2, ... then as many a", true, numbered_slugs_first, n / 4},
      {"front matter fence never closed", false, unclosed_front_matter, n},
  };
  return families;
}

}  // namespace tessaline::bench
