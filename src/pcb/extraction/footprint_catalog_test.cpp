/*
 * Checks the footprint catalog on boards built in memory from component property texts. catalog_of
 * turns the texts into the two Components6 streams, parses them as a board and builds the catalog,
 * and expect_groups compares the result group by group, in order.
 */
#include "pcb/extraction/footprint_catalog.hpp"

#include <gtest/gtest.h>

#include <string>

#include "pcb/streams/stream_test_support.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/records/primitive_test_support.hpp"

namespace norvex::pcb::extraction {
namespace {

using pcb::testing::property_record;

// The catalog of a board whose component records are the given texts.
std::vector<FootprintGroup> catalog_of(std::initializer_list<std::string_view> components) {
  std::string data;
  for (std::string_view text : components) data += property_record(text);
  // The header stream holds the record count and the data stream the records one after another, so
  // the count must match the number of texts joined above.
  auto board = parse_pcbdoc(testing::inventory_of(
      {{"Components6/Header", testing::u32(static_cast<std::uint32_t>(components.size()))}, {"Components6/Data", data}}));
  EXPECT_TRUE(board);
  return build_footprint_catalog(*board);
}

// Holds the final name with its variant suffix instead of name and variant apart, so the tests
// check what footprint_name() returns.
struct Expected {
  std::string footprint_name;
  std::vector<std::uint64_t> members;
  std::string source_library;
};

// Returns void because ASSERT_EQ leaves the function on failure; that keeps the loop from reading
// past the shorter list.
void expect_groups(const std::vector<FootprintGroup>& catalog, const std::vector<Expected>& expected) {
  ASSERT_EQ(catalog.size(), expected.size());
  for (std::size_t i = 0; i < catalog.size(); ++i) {
    EXPECT_EQ(catalog[i].footprint_name(), expected[i].footprint_name) << i;
    EXPECT_EQ(catalog[i].members, expected[i].members) << i;
    EXPECT_EQ(catalog[i].source_library, expected[i].source_library) << i;
  }
}

// Records 2 and 4 have no pattern or an empty one and join no group, yet they still count, which
// is why R0603 has member 5. A missing library reads as an empty string.
TEST(FootprintCatalog, GroupsByFootprintAndLibrary) {
  expect_groups(catalog_of({"|PATTERN=SOIC8|SOURCEFOOTPRINTLIBRARY=A.PcbLib",
                            "|PATTERN=SOIC8|SOURCEFOOTPRINTLIBRARY=B.PcbLib", "|DESIGNATOR=U9",
                            "|PATTERN=SOIC8|SOURCEFOOTPRINTLIBRARY=A.PcbLib", "|PATTERN=|SOURCEFOOTPRINTLIBRARY=A.PcbLib",
                            "|PATTERN=R0603"}),
                {{"SOIC8", {0, 3}, "A.PcbLib"}, {"SOIC8_2", {1}, "B.PcbLib"}, {"R0603", {5}, ""}});
}

// Both cases reach a suffix by different ways: soic8 through the last variant of its folded
// pattern, x_2 through the names already used.
TEST(FootprintCatalog, NamesStayUniqueIgnoringCase) {
  // The pair compares exactly, the names ignoring case.
  expect_groups(catalog_of({"|PATTERN=SOIC8", "|PATTERN=soic8"}), {{"SOIC8", {0}, ""}, {"soic8_2", {1}, ""}});
  // X_2 is taken by the second X, so the explicit x_2 moves on to x_2_2.
  expect_groups(catalog_of({"|PATTERN=X|SOURCEFOOTPRINTLIBRARY=A", "|PATTERN=X|SOURCEFOOTPRINTLIBRARY=B",
                            "|PATTERN=x_2"}),
                {{"X", {0}, "A"}, {"X_2", {1}, "B"}, {"x_2_2", {2}, ""}});
}

// No component streams at all is a valid board and gives an empty catalog, not an error.
TEST(FootprintCatalog, ABoardWithoutComponentsHasAnEmptyCatalog) {
  auto board = parse_pcbdoc(testing::inventory_of({}));
  ASSERT_TRUE(board);
  EXPECT_TRUE(build_footprint_catalog(*board).empty());
}

}  // namespace
}  // namespace norvex::pcb::extraction
