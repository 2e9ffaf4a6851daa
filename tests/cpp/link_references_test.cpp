// Finding definitions by label: a label that normalises to itself lowered
// is looked up without being copied, any other is normalised first, and
// both must reach the key stored when the definition was added, at every
// length around the eight-byte words of the hash and the lookup's own
// buffer. The table keeps texts that last (keys among them) as offsets
// from the first of them and copies the others into storage of its own:
// each must come back as it was given, the copies after their originals
// are gone, the views as the very same views, also at the limits of the
// offsets and sizes.
#include "markdown/common/link_references.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tessaline::markdown {
namespace {

std::string numbered(std::string_view prefix, int i) {
  std::string text(prefix);
  text += std::to_string(i);
  return text;
}

TEST(LinkReferencesTest, EachWrittenFormOfALabelFindsItsDefinition) {
  for (std::size_t length = 1; length <= 140; ++length) {
    std::string label;
    for (std::size_t k = 0; k < length; ++k) {
      label += k % 5 == 4 && k + 1 < length ? ' ' : static_cast<char>('a' + k % 26);
    }
    LinkReferences references;
    references.add(label, "/first", "");
    references.add("x" + label, "/other", "");
    std::string upper = label;
    for (char& c : upper) c = c == ' ' ? c : static_cast<char>(c - 32);
    // Blanks around and doubled inside send the lookup down the other path.
    std::string spread = " \t" + label + "\n";
    if (const std::size_t space = spread.find(' ', 2); space != std::string::npos) {
      spread.insert(space, "  ");
    }
    for (const std::string& form : {label, upper, spread}) {
      const LinkReference* found = references.find(form);
      ASSERT_NE(found, nullptr) << "length " << length << " [" << form << "]";
      EXPECT_EQ(found->destination, "/first") << "length " << length;
    }
    // The label is its own normalised form.
    const LinkReference* normalized = references.find_normalized(label);
    ASSERT_NE(normalized, nullptr) << "length " << length;
    EXPECT_EQ(normalized->destination, "/first") << "length " << length;
    EXPECT_EQ(references.find_normalized(upper), nullptr) << "length " << length;
    std::string last_changed = label;
    last_changed.back() = last_changed.back() == 'q' ? 'r' : 'q';
    EXPECT_EQ(references.find(last_changed), nullptr) << "length " << length;
    EXPECT_EQ(references.find(label.substr(0, length - 1)), nullptr) << "length " << length;
  }
}

// Many definitions grow the table many times over: every key must still be
// found with its first definition, texts held by copy must survive the
// moves of the storage they were copied into, texts that last must come
// back as the views given, and labels never added must not be found.
TEST(LinkReferencesTest, EveryDefinitionIsFoundAfterTheTableGrows) {
  constexpr int kCount = 50000;
  LinkReferences references;
  std::vector<std::string> destinations;
  std::vector<std::string> labels;
  for (int i = 0; i < kCount; ++i) {
    destinations.push_back("/d" + std::to_string(i));
    labels.push_back("label " + std::to_string(i));
  }
  for (int i = 0; i < kCount; ++i) {
    // Even labels last, and are their own keys; odd ones are copied (their
    // key differs in case), and overwritten.
    std::string label = i % 2 ? "Label " + std::to_string(i) : "";
    const LinkReferences::Text written =
        i % 2 ? LinkReferences::Text{label, false} : LinkReferences::Text{labels[i], true};
    // Every third destination is a copy, whose text is then overwritten.
    std::string copied = destinations[i];
    const bool lasts = i % 3 != 0;
    std::string title = i % 2 ? numbered("t", i) : "";
    references.add(written,
                   LinkReferences::Text{lasts ? std::string_view(destinations[i]) : copied, lasts},
                   LinkReferences::Text{title, false});
    copied.assign(copied.size(), '#');
    title.assign(title.size(), '#');
    label.assign(label.size(), '#');
    // A later definition of the same label is ignored.
    if (i % 7 == 0) references.add("LABEL  " + std::to_string(i), "/later", "");
  }
  for (int i = 0; i < kCount; ++i) {
    const LinkReference* found = references.find("label " + std::to_string(i));
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(found->destination, destinations[i]) << i;
    if (i % 3 != 0) {
      EXPECT_EQ(found->destination.data(), destinations[i].data()) << i;
    }
    EXPECT_EQ(found->title, i % 2 ? numbered("t", i) : "") << i;
  }
  for (int i = kCount; i < kCount + 1000; ++i) {
    EXPECT_EQ(references.find("label " + std::to_string(i)), nullptr) << i;
  }
  EXPECT_EQ(references.find("label"), nullptr);
}

// Keys kept where the label lies and keys copied, side by side in one
// table: a label that lasts and is its own key stays a view, any other is
// copied, and each must be found by every form of it after the labels
// that do not last are overwritten.
TEST(LinkReferencesTest, KeysKeptAsViewsAndKeysCopiedAreFoundSideBySide) {
  const struct {
    std::string_view label;  // as written
    bool lasts;
    std::string_view other_form;  // another way to write it
    std::size_t defined_by;       // the case whose definition it finds
  } cases[] = {
      {"plain words", true, "PLAIN   Words", 0},
      {"plain words", false, "Plain Words", 0},  // the same key: not added again
      {"upper Words", true, "upper words", 2},
      {"lower copy", false, "LOWER COPY", 3},
      {"caf\xc3\xa9 au lait", true, "CAF\xc3\x89 au\tlait", 4},  // its own key beyond ASCII
      {"stra\xc3\x9f"
       "e",
       true, "STRASSE", 5},
      {"  spread \t out\n", true, "spread out", 6},
      {"x", true, "X", 7},
      {"[brackets] and \\ backslash", true, "[BRACKETS] AND \\ BACKSLASH", 8},
  };
  std::vector<std::string> written;  // the labels, kept or overwritten
  written.reserve(std::size(cases));
  for (const auto& c : cases) written.emplace_back(c.label);
  LinkReferences references;
  std::vector<std::string> destinations;  // kept by view: never moved
  destinations.reserve(std::size(cases));
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    destinations.push_back(numbered("/", static_cast<int>(k)));
    references.add(LinkReferences::Text{written[k], cases[k].lasts},
                   LinkReferences::Text{destinations[k], true}, LinkReferences::Text{});
  }
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    if (!cases[k].lasts) written[k].assign(written[k].size(), '#');
  }
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    for (const std::string_view form : {cases[k].label, cases[k].other_form}) {
      const LinkReference* found = references.find(form);
      ASSERT_NE(found, nullptr) << "[" << form << "]";
      EXPECT_EQ(found->destination, destinations[cases[k].defined_by]) << "[" << form << "]";
    }
  }
  EXPECT_EQ(references.find("plain word"), nullptr);
  EXPECT_EQ(references.find("lower cop"), nullptr);
  EXPECT_EQ(references.find("#"), nullptr);
}

#if defined(__linux__) && UINTPTR_MAX > 0xffffffffu
// Texts that last lie within a signed 32-bit offset of the first of them,
// and their sizes below 2^31: past either limit they are kept whole, keys
// as well as destinations and titles. A reservation of address space that
// is never touched, but for the labels, holds texts that far apart.
TEST(LinkReferencesTest, TextsAtTheLimitsOfTheOffsetsComeBackAsGiven) {
  constexpr std::size_t kGiB = std::size_t{1} << 30;
  constexpr std::size_t kReserved = 6 * kGiB;
  void* mapped = mmap(nullptr, kReserved, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) GTEST_SKIP() << "no 6 GiB of address space";
  char* const region = static_cast<char*>(mapped);
  // The first text kept by view, from which the others are offsets.
  char* const base = region + 3 * kGiB;
  constexpr std::int64_t kMin = INT32_MIN;
  constexpr std::int64_t kMax = INT32_MAX;
  const struct {
    std::int64_t offset;  // of the destination, from `base`
    std::size_t size;
  } cases[] = {
      {kMax, 1},        {kMax + 1, 1},     {kMin, 1},         {kMin - 1, 1},     {kMin - 1000, 1},
      {kMax + 4096, 7}, {-64, 0x7fffffff}, {-64, 0x80000000}, {-64, 0x80000001},
  };
  LinkReferences references;
  std::memcpy(base, "base", 4);
  references.add(LinkReferences::Text{std::string_view(base, 4), true},
                 LinkReferences::Text{std::string_view(base + 8, 4), true}, LinkReferences::Text{});
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const std::string_view destination(base + cases[k].offset, cases[k].size);
    // The title and then the label lie at the other end of the range: the
    // labels are keys, read and hashed again as the table grows.
    const std::string_view title(base - cases[k].offset, 3);
    char* const label = base - cases[k].offset + 8 + 16 * k;
    label[0] = static_cast<char>('a' + k);
    references.add(LinkReferences::Text{std::string_view(label, 1), true},
                   LinkReferences::Text{destination, true}, LinkReferences::Text{title, true});
  }
  for (int i = 0; i < 40; ++i) references.add(numbered("filler ", i), "/filler", "");
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const char label = static_cast<char>('A' + k);
    const LinkReference* found = references.find(std::string_view(&label, 1));
    ASSERT_NE(found, nullptr) << k;
    EXPECT_EQ(found->destination.data(), base + cases[k].offset) << k;
    EXPECT_EQ(found->destination.size(), cases[k].size) << k;
    EXPECT_EQ(found->title.data(), base - cases[k].offset) << k;
    EXPECT_EQ(found->title.size(), 3u) << k;
  }
  const LinkReference* first = references.find("BASE");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->destination.data(), base + 8);
  munmap(mapped, kReserved);
}
#endif

}  // namespace
}  // namespace tessaline::markdown
