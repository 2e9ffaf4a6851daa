// Finding definitions by label: a label that normalises to itself lowered
// is looked up without being copied, any other is normalised first, and
// both must reach the key stored when the definition was added, at every
// length around the eight-byte words of the hash and the lookup's own
// buffer.
#include "markdown/common/link_references.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaline::markdown {
namespace {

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
// arena's later chunks, and labels never added must not be found.
TEST(LinkReferencesTest, EveryDefinitionIsFoundAfterTheTableGrows) {
  constexpr int kCount = 50000;
  LinkReferences references;
  std::vector<std::string> destinations;
  for (int i = 0; i < kCount; ++i) destinations.push_back("/d" + std::to_string(i));
  for (int i = 0; i < kCount; ++i) {
    // Every third destination is a copy, whose text is then overwritten.
    std::string copied = destinations[i];
    const bool lasts = i % 3 != 0;
    references.add("Label " + std::to_string(i),
                   LinkReferences::Text{lasts ? std::string_view(destinations[i]) : copied, lasts},
                   LinkReferences::Text{i % 2 ? "t" : "", false});
    copied.assign(copied.size(), '#');
    // A later definition of the same label is ignored.
    if (i % 7 == 0) references.add("LABEL  " + std::to_string(i), "/later", "");
  }
  for (int i = 0; i < kCount; ++i) {
    const LinkReference* found = references.find("label " + std::to_string(i));
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(found->destination, destinations[i]) << i;
    EXPECT_EQ(found->title, i % 2 ? "t" : "") << i;
  }
  for (int i = kCount; i < kCount + 1000; ++i) {
    EXPECT_EQ(references.find("label " + std::to_string(i)), nullptr) << i;
  }
  EXPECT_EQ(references.find("label"), nullptr);
}

}  // namespace
}  // namespace tessaline::markdown
