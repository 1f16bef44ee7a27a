#include "core/shared_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace norvex::core {
namespace {

TEST(SharedText, ReadsComparesAndOrdersAsItsOwnTextHoweverMadeCopiedOrMoved) {
  const std::string long_text = "P12:physical_net:GND:terminal:U1:3_long_enough_for_the_heap";
  for (const std::string& text : std::vector<std::string>{"", "1", "R12", long_text}) {
    std::vector<SharedText> made;
    made.emplace_back(text);
    made.emplace_back(std::string_view(text));
    made.emplace_back(text.c_str());
    made.emplace_back(std::string(text));
    SharedTextTable table;
    made.push_back(table.share(std::string_view(text)));
    made.push_back(table.share(std::string(text)));
    for (SharedText& shared : made) {
      SharedText copy = shared;
      SharedText moved = std::move(copy);
      SharedText assigned;
      assigned = moved;
      for (const SharedText* held : {&shared, &moved, &assigned}) {
        const std::string& read = *held;
        EXPECT_EQ(read, text);
        EXPECT_EQ(held->view(), text);
        EXPECT_EQ(held->size(), text.size());
        EXPECT_EQ(held->empty(), text.empty());
        EXPECT_TRUE(*held == text && *held == std::string_view(text) && *held == text.c_str());
        EXPECT_TRUE(text == *held && std::string_view(text) == *held);
        EXPECT_FALSE(*held == text + "x");
        EXPECT_TRUE(*held < text + "x" && text + "x" > *held);
        EXPECT_EQ(*held, SharedText(text));
      }
    }
  }
  // Texts put in order by their bytes, as their std::string forms are.
  std::vector<SharedText> sorted = {"b", "", "a_longer_text_that_needs_the_heap_of_its_own", "a", "B"};
  std::ranges::sort(sorted);
  std::vector<std::string> read(sorted.begin(), sorted.end());
  EXPECT_EQ(read, (std::vector<std::string>{"", "B", "a", "a_longer_text_that_needs_the_heap_of_its_own", "b"}));
}

// A copy made once outlives the table and every row that held it but one; a replaced text
// leaves the others holding the old one.
TEST(SharedText, ATableHandsOutOneCopyOfEachTextAndEachHolderKeepsIt) {
  std::vector<SharedText> first;
  std::vector<SharedText> again;
  {
    SharedTextTable table;
    // Enough texts that the table grows several times while holding them.
    for (int k = 0; k < 300; ++k) first.push_back(table.share("document_" + std::to_string(k) + "_of_the_design"));
    for (int k = 299; k >= 0; --k) {
      std::string text = "document_" + std::to_string(k) + "_of_the_design";
      again.push_back(k % 2 == 0 ? table.share(std::move(text)) : table.share(std::string_view(text)));
    }
    EXPECT_EQ(table.size(), 300u);
    EXPECT_TRUE(table.share(std::string_view("")).empty());
    EXPECT_EQ(table.size(), 300u);
  }
  for (int k = 0; k < 300; ++k) {
    const SharedText& held = again[299 - static_cast<std::size_t>(k)];
    EXPECT_EQ(held, "document_" + std::to_string(k) + "_of_the_design");
    EXPECT_TRUE(held.shares_copy_with(first[static_cast<std::size_t>(k)])) << k;
  }
  EXPECT_FALSE(first[0].shares_copy_with(first[1]));
  SharedText kept = first[7];
  first[7] = "replaced";
  EXPECT_EQ(kept, "document_7_of_the_design");
  EXPECT_EQ(again[292], "document_7_of_the_design");
  first.clear();
  again.clear();
  EXPECT_EQ(kept, "document_7_of_the_design");
  // Equal texts made apart compare equal without sharing.
  EXPECT_EQ(SharedText("U1"), SharedText(std::string("U1")));
  EXPECT_FALSE(SharedText("U1").shares_copy_with(SharedText("U1")));
}

// A text given as a shared text is handed out as the table's one copy of it, whether it comes
// through a copy met before, an equal copy made apart or a copy let go and made again (whose
// address may be another text's by then).
TEST(SharedText, ATableHandsOutItsCopyOfASharedTextHoweverOftenAndThroughWhicheverCopy) {
  const auto text_of = [](int k) {
    return "P" + std::to_string(k % 97) + ":physical_net:N:terminal:" + std::to_string(k % 13);
  };
  SharedTextTable table;
  table.reserve(64);  // less than it meets: it grows past its room as it would from none
  std::vector<SharedText> first(97 * 13);
  for (int round = 0; round < 3; ++round) {
    // Made, shared and let go in turn, so that later copies may sit where earlier ones were.
    for (int k = 0; k < 5000; ++k) {
      const std::string expected = text_of(k);
      SharedText source(expected);
      const SharedText shared = table.share(source);
      const SharedText again = table.share(source);
      ASSERT_EQ(shared, expected) << k;
      EXPECT_TRUE(again.shares_copy_with(shared)) << k;
      EXPECT_FALSE(shared.shares_copy_with(source)) << k;
      SharedText& kept = first[static_cast<std::size_t>((k % 97) * 13 + k % 13)];
      if (kept.empty()) kept = shared;
      EXPECT_TRUE(kept.shares_copy_with(shared)) << k;
    }
    // Texts met through many copies that stay alive together.
    std::vector<SharedText> held;
    for (int k = 0; k < 3000; ++k) held.emplace_back(text_of(k));
    for (std::size_t k = 0; k < held.size(); ++k) {
      const SharedText shared = table.share(held[k]);
      ASSERT_EQ(shared, text_of(static_cast<int>(k)));
      EXPECT_TRUE(shared.shares_copy_with(first[(k % 97) * 13 + k % 13])) << k;
    }
  }
  EXPECT_EQ(table.size(), std::size_t{97 * 13});
  EXPECT_TRUE(table.share(SharedText()).empty());
  EXPECT_EQ(table.size(), std::size_t{97 * 13});
}

// A table that adopts a text it has not met holds the given copy itself, and hands that copy out
// for the text however it is met after: through the same copy, an equal copy made apart, a copy
// let go and made again at what may be the same address, or the text's bytes.
TEST(SharedText, ATableAdoptsTheFirstCopyItMeetsAndHandsItOutAfter) {
  const auto text_of = [](int k) { return "P" + std::to_string(k % 89) + ":physical_net:N:item:" + std::to_string(k); };
  SharedTextTable table;
  std::vector<SharedText> adopted;
  for (int k = 0; k < 89; ++k) {
    const SharedText source(text_of(k));
    adopted.push_back(table.adopt(source));
    EXPECT_TRUE(adopted.back().shares_copy_with(source)) << k;
  }
  EXPECT_EQ(table.size(), 89u);
  for (int round = 0; round < 2; ++round) {
    for (int k = 0; k < 89; ++k) {
      const SharedText apart(text_of(k));
      const SharedText& first = adopted[static_cast<std::size_t>(k)];
      EXPECT_TRUE(table.adopt(apart).shares_copy_with(first)) << k;
      EXPECT_TRUE(table.adopt(first).shares_copy_with(first)) << k;
      EXPECT_TRUE(table.share(apart).shares_copy_with(first)) << k;
      EXPECT_TRUE(table.share(std::string_view(text_of(k))).shares_copy_with(first)) << k;
    }
  }
  EXPECT_EQ(table.size(), 89u);
  EXPECT_TRUE(table.adopt(SharedText()).empty());
  EXPECT_EQ(table.size(), 89u);
  // The table holds its copies past every other holder.
  const SharedText kept = table.adopt(SharedText(text_of(0)));
  adopted.clear();
  EXPECT_EQ(kept, text_of(0));
  EXPECT_EQ(table.share(std::string_view(text_of(0))), text_of(0));
}

// A text given up to the table comes back as the table's copy and is left empty, whether the
// table met it first through this copy, through another, or not at all.
TEST(SharedText, ATextGivenUpToTheTableIsLeftEmptyAndHandedOutAsTheTablesCopy) {
  SharedTextTable table;
  SharedText first("N1:terminal:U1:1");
  const SharedText kept = first;
  SharedText given = first;
  const SharedText held = table.adopt(std::move(given));
  EXPECT_TRUE(given.empty());
  EXPECT_TRUE(held.shares_copy_with(kept));

  struct Case {
    const char* name;
    SharedText text;
  };
  for (Case& c : std::vector<Case>{{"same copy", kept}, {"made apart", SharedText("N1:terminal:U1:1")}}) {
    const SharedText out = table.adopt(std::move(c.text));
    EXPECT_TRUE(c.text.empty()) << c.name;
    EXPECT_TRUE(out.shares_copy_with(kept)) << c.name;
  }
  for (int k = 0; k < 200; ++k) {
    SharedText other("N2:item:" + std::to_string(k) + ":long_enough_to_need_the_heap");
    const std::string bytes(other.view());
    const SharedText out = table.adopt(std::move(other));
    EXPECT_TRUE(other.empty()) << k;
    EXPECT_EQ(out, bytes) << k;
    EXPECT_EQ(table.share(std::string_view(bytes)), bytes) << k;
  }
  EXPECT_EQ(table.size(), 201u);
  EXPECT_TRUE(table.adopt(SharedText()).empty());
}

// Only the table's own copy, met through that copy, is handed on without a look-up; an equal copy
// made apart, or one the table has not met, goes the long way and comes back as the table's copy.
TEST(SharedText, ATableHandsOnAsItIsOnlyItsOwnCopyMetThroughThatCopy) {
  SharedTextTable table;
  const SharedText own("N3:endpoint:J1:2");
  const SharedText unmet("N3:endpoint:J1:3");
  const SharedText apart("N3:endpoint:J1:2");
  EXPECT_TRUE(table.hands_on_as_is(SharedText()));
  EXPECT_FALSE(table.hands_on_as_is(own));
  ASSERT_TRUE(table.adopt(own).shares_copy_with(own));
  struct Case {
    const char* name;
    const SharedText& text;
    bool as_is;
  };
  for (const Case& c : {Case{"own copy", own, true}, Case{"made apart", apart, false}, Case{"unmet", unmet, false}}) {
    EXPECT_EQ(table.hands_on_as_is(c.text), c.as_is) << c.name;
    SharedText given = c.text;
    const SharedText out = table.adopt(std::move(given));
    EXPECT_TRUE(given.empty()) << c.name;
    EXPECT_EQ(out, c.text) << c.name;
    EXPECT_TRUE(out.shares_copy_with(c.name == std::string_view("unmet") ? unmet : own)) << c.name;
  }
  EXPECT_EQ(table.size(), 2u);
  // The unmet text is the table's own copy now.
  EXPECT_TRUE(table.hands_on_as_is(unmet));
}

// However many texts a table holds, a copy it entered is handed on as it is; a copy two tables
// hold at different places is handed out by each as its own, and one a table outlived is met
// afresh by the next.
TEST(SharedText, ATableHandsOnEveryCopyItEnteredHoweverManyAndWhicheverTableEnteredItLast) {
  const auto text_of = [](int k) { return "D" + std::to_string(k) + ":physical_net:N:endpoint:" + std::to_string(k); };
  std::vector<SharedText> copies;
  for (int k = 0; k < 20000; ++k) copies.emplace_back(text_of(k));
  SharedTextTable first;
  for (const SharedText& copy : copies) ASSERT_TRUE(first.adopt(copy).shares_copy_with(copy));
  for (std::size_t k = 0; k < copies.size(); ++k) ASSERT_TRUE(first.hands_on_as_is(copies[k])) << k;

  SharedTextTable second;
  // The second holds the copies in the other order, after a text of its own.
  second.share(std::string_view("a text of the second table's own"));
  for (std::size_t k = copies.size(); k-- > 0;) ASSERT_TRUE(second.adopt(copies[k]).shares_copy_with(copies[k]));
  for (std::size_t k = 0; k < copies.size(); ++k) {
    ASSERT_TRUE(second.hands_on_as_is(copies[k])) << k;
    SharedText given = copies[k];
    EXPECT_TRUE(first.adopt(std::move(given)).shares_copy_with(copies[k])) << k;
    EXPECT_TRUE(first.share(copies[k]).shares_copy_with(copies[k])) << k;
  }
  EXPECT_EQ(first.size(), copies.size());
  EXPECT_EQ(second.size(), copies.size() + 1);

  // Copies a table noted and outlived, and new copies made where they stood, are each met afresh.
  std::vector<SharedText> later;
  {
    SharedTextTable gone;
    for (int k = 0; k < 100; ++k) later.push_back(gone.share(std::string_view(text_of(k + 50000))));
  }
  SharedTextTable next;
  for (int k = 0; k < 100; ++k) next.share(std::string_view(text_of(k)));
  for (std::size_t k = 0; k < later.size(); ++k) {
    EXPECT_FALSE(next.hands_on_as_is(later[k])) << k;
    EXPECT_EQ(next.share(later[k]), later[k]) << k;
  }
  later.clear();
  for (int k = 0; k < 100; ++k) later.emplace_back(text_of(k + 60000));
  for (std::size_t k = 0; k < later.size(); ++k) EXPECT_FALSE(next.hands_on_as_is(later[k])) << k;
  EXPECT_EQ(next.size(), 200u);
}

// The copies sit in slabs of several: a copy outlives the others of its slab whichever order they
// go in, and a copy made on one thread may be let go on another.
TEST(SharedText, EachCopyOutlivesItsNeighboursWhateverOrderAndThreadTheyGoIn) {
  const auto text_of = [](int k) {
    return k % 3 == 0 ? std::to_string(k) : "text_" + std::to_string(k) + "_long_enough_to_need_the_heap";
  };
  std::vector<SharedText> held;
  for (int k = 0; k < 1000; ++k) held.emplace_back(text_of(k));
  // Every seventh survives: the others go from the middle outwards, then from the ends.
  std::vector<SharedText> kept;
  for (int k = 0; k < 1000; k += 7) kept.push_back(held[static_cast<std::size_t>(k)]);
  for (std::size_t k = 500; k < held.size(); ++k) held[k] = SharedText();
  for (std::size_t k = 500; k-- > 0;) held[k] = {};
  for (std::size_t j = 0; j < kept.size(); ++j) EXPECT_EQ(kept[j], text_of(static_cast<int>(j * 7))) << j;

  std::vector<SharedText> made_apart;
  std::thread maker([&] {
    for (int k = 0; k < 300; ++k) made_apart.emplace_back(text_of(k));
    // The maker lets go of some of its own and ends, its last slab still in use.
    for (std::size_t k = 0; k < made_apart.size(); k += 2) made_apart[k] = {};
  });
  maker.join();
  for (std::size_t k = 1; k < made_apart.size(); k += 2) EXPECT_EQ(made_apart[k], text_of(static_cast<int>(k)));
  std::thread releaser([kept = std::move(kept)]() mutable { kept.clear(); });
  releaser.join();
  made_apart.clear();
}

// A text reads as a std::string does: searched, cut and joined to other texts.
TEST(SharedText, ReadsAsAStdStringDoes) {
  const std::string plain = "P1:physical_net:N:terminal:0:U1A:3";
  const SharedText text(plain);
  EXPECT_EQ(text.find(':'), plain.find(':'));
  EXPECT_EQ(text.find(":terminal:"), plain.find(":terminal:"));
  EXPECT_EQ(text.rfind(':'), plain.rfind(':'));
  EXPECT_EQ(text.find("absent"), SharedText::npos);
  EXPECT_EQ(text.substr(3, 8), plain.substr(3, 8));
  EXPECT_EQ(text.substr(30), plain.substr(30));
  EXPECT_TRUE(text.starts_with("P1:") && text.ends_with(":3") && text.contains("U1A"));
  EXPECT_EQ(text.front(), 'P');
  EXPECT_EQ(text.back(), '3');
  EXPECT_EQ(text[3], plain[3]);
  EXPECT_EQ(std::string(text.begin(), text.end()), plain);
  EXPECT_EQ(text + ":x", plain + ":x");
  EXPECT_EQ("x:" + text, "x:" + plain);
  EXPECT_EQ(text + std::string("y") + text, plain + "y" + plain);
  EXPECT_EQ(std::string_view("v") + text, "v" + plain);
  EXPECT_EQ(text + '!', plain + '!');
  EXPECT_LT(text.compare("P2"), 0);
  EXPECT_EQ(SharedText().substr(), "");
  std::ostringstream printed;
  printed << text << '|' << SharedText();
  EXPECT_EQ(printed.str(), plain + "|");
}

}  // namespace
// A table tells where it entered a text, whether asked by the text, by its own copy or by
// another copy of the same bytes, and enters nothing when asked; a copy that another table
// entered since is still found by its text.
TEST(SharedText, ATableFindsWhereItEnteredATextWithoutEnteringAny) {
  SharedTextTable table;
  const SharedText alpha = table.share(std::string_view("alpha"));
  const SharedText beta("beta");
  (void)table.adopt(beta);
  struct Case {
    std::string_view text;
    std::optional<std::size_t> position;
  };
  for (const Case& c : std::initializer_list<Case>{{"alpha", 0}, {"beta", 1}, {"gamma", std::nullopt}, {"", std::nullopt}}) {
    EXPECT_EQ(table.position(c.text), c.position) << c.text;
    EXPECT_EQ(table.position(SharedText(c.text)), c.position) << c.text;
  }
  EXPECT_EQ(table.position(alpha), std::optional<std::size_t>(0));
  EXPECT_EQ(table.position(beta), std::optional<std::size_t>(1));
  SharedTextTable other;
  (void)other.adopt(alpha);
  EXPECT_EQ(table.position(alpha), std::optional<std::size_t>(0));
  EXPECT_EQ(table.size(), 2u);
}

}  // namespace norvex::core
