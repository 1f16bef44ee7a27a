/*
 * Runs collecting and publishing together on small symbol and entry lists and compares the names
 * of the appended rows. One test covers REPEAT names built from channel indexes, another the names
 * plain entries take from nets and the skipping of entries already shown. The last covers the
 * prefix helper alone.
 */
#include "design/internal/flattened/publication_parts/sheet_interfaces.hpp"

#include <gtest/gtest.h>

#include "design/internal/flattened/compiler_parts/flat_test_support.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::flattened {
namespace {

using testing::endpoint;
using testing::names_of;
using testing::physical_net;

// All symbols made here share the owner TOP and the source id SYM, so they count as channels of
// one source symbol whatever their logical ids are.
physical_hierarchy::PhysicalSheetSymbol placed_symbol(std::string logical, std::int64_t channel, std::string child = "C") {
  physical_hierarchy::PhysicalSheetSymbol s;
  s.logical_sheet_symbol_id = std::move(logical);
  s.owner_physical_document_id = "TOP";
  s.source_object_id = "SYM";
  s.child_physical_document_id = std::move(child);
  s.child_channel_index = channel;
  return s;
}

struct InterfaceFixture {
  FlatConnectivity flat;
  project::DesignLimits limits;

  // Both steps share one budget. The result holds the names of the appended rows, without those of
  // the rows passed in as `published`.
  DesignResult<std::vector<std::string>> published_names(const std::vector<CompiledNet>& nets,
                                                         const std::vector<physical_hierarchy::PhysicalSheetSymbol>& symbols,
                                                         const std::vector<SheetInterfaceEntry>& entries,
                                                         std::vector<CompiledNet> published = {}) {
    PublicationBudget budget = publication_budget(flat, limits);
    auto candidates = collect_sheet_interface_candidates(nets, symbols, entries, budget);
    if (!candidates) return platform::forward_error(candidates);
    const std::size_t before = published.size();
    if (auto r = publish_sheet_interfaces(published, std::move(*candidates), budget); !r) {
      return platform::forward_error(r);
    }
    std::vector<std::string> names;
    for (std::size_t i = before; i < published.size(); ++i) names.push_back(published[i].net_name);
    return names;
  }
};

TEST(SheetInterfaces, RepeatEntriesArePublishedUnderTheirChannelIndexes) {
  const std::vector<SheetInterfaceEntry> entries = {{"S", "REPEAT(DATA)", "", 1}};
  struct Case {
    std::vector<std::int64_t> channels;
    const char* name;
  };
  // Equal indexes collapse to a single number, and an unordered list gives its least and greatest.
  // 0 and -2 are not positive, so the symbol's own index is used as it stands.
  for (const Case& c : std::initializer_list<Case>{{{3, 3}, "DATA3"}, {{2, 4, 1, 3}, "DATA[1..4]"}, {{0}, "DATA0"},
                                                  {{-2}, "DATA-2"}}) {
    std::vector<physical_hierarchy::PhysicalSheetSymbol> symbols;
    // Only S has an entry; the T symbols yield no candidate but add their indexes to the range.
    for (std::size_t i = 0; i < c.channels.size(); ++i) symbols.push_back(placed_symbol(i == 0 ? "S" : "T", c.channels[i]));
    InterfaceFixture fixture;
    EXPECT_EQ(fixture.published_names({}, symbols, entries).value(), std::vector<std::string>{c.name});
  }
  // Two candidates of one bus range name: the second finds the first published.
  InterfaceFixture fixture;
  // Both symbols carry the logical id S, so the one entry is listed for both and each candidate
  // gets the range 1 to 2.
  const std::vector<physical_hierarchy::PhysicalSheetSymbol> pair = {placed_symbol("S", 1), placed_symbol("S", 2)};
  EXPECT_EQ(fixture.published_names({}, pair, entries).value(), std::vector<std::string>{"DATA[1..2]"});
}

TEST(SheetInterfaces, PlainEntriesTakeTheNameOfTheirNetOrKeepTheirOwn) {
  // The entry pwr finds the element id "sym_pwr" and takes the name VCC. IO is found by its
  // endpoint name, but that net is nameless, so it keeps its own name. The harness entry and the
  // nameless entry yield nothing.
  std::vector<CompiledNet> nets = {physical_net("n", "VCC", {"TOP"}), physical_net("m", "", {"TOP"})};
  CompiledEndpoint entry = endpoint("sheet_entry", "PWR");
  entry.endpoint_element_id = "sym_pwr";
  nets[0].endpoints = {entry};
  nets[1].endpoints = {endpoint("sheet_entry", "IO")};
  const std::vector<SheetInterfaceEntry> entries = {{"S", "pwr", "", 0}, {"S", "IO", "", 0}, {"S", "HX", "Harness", 0},
                                                    {"S", "", "", 0}};
  InterfaceFixture fixture;
  EXPECT_EQ(fixture.published_names(nets, {placed_symbol("S", 0)}, entries).value(), (std::vector<std::string>{"VCC", "IO"}));

  // An entry already present as a sheet entry item of a published net is not published again.
  CompiledNet shown = physical_net("p", "X", {"TOP"});
  CompiledNetItem item;
  item.item_kind = "sheet_entry";
  item.item_physical_document = "TOP";
  // The item matches by its id "SYM_IO" and by its name "io", both with case ignored. It says
  // nothing about pwr, so VCC is still published.
  item.item_element_id = "SYM_IO";
  item.item_name = "io";
  shown.active_items = {item};
  InterfaceFixture again;
  EXPECT_EQ(again.published_names(nets, {placed_symbol("S", 0)}, entries, {shown}).value(),
            (std::vector<std::string>{"VCC"}));
}

TEST(SheetInterfaces, PrefixIsStrippedByUpperCaseCharacters) {
  // The rest keeps its own letters; a text shorter than the prefix gives none, and an empty prefix
  // leaves the whole text.
  EXPECT_EQ(strip_prefix_ignore_case("Sym_a", "SYM"), "_a");
  EXPECT_EQ(strip_prefix_ignore_case("SY", "SYM"), std::nullopt);
  EXPECT_EQ(strip_prefix_ignore_case("abc", ""), "abc");
}

}  // namespace
}  // namespace norvex::design::internal::flattened
