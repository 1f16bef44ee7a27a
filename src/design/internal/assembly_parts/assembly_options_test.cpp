/*
 * Checks the suffix scan on small hand-written line lists, and the options builder on a design
 * made in memory with neither project nor annotation state. The scan's cases go through
 * suffixes_of, which turns the rows into plain string pairs that can be compared with a literal
 * list.
 */
#include "design/internal/assembly_parts/assembly_options.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::assembly_parts {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs suffixes_of(const std::vector<std::string_view>& lines) {
  auto found = collect_differential_pair_suffixes(lines);
  EXPECT_TRUE(found.has_value());
  Pairs pairs;
  for (const rows::DifferentialPairSuffix& suffix : *found) pairs.emplace_back(suffix.positive, suffix.negative);
  return pairs;
}

TEST(DifferentialPairSuffixes, TakeTheTextsAfterTheEqualsSignsOfAHeaderGroup) {
  struct Case {
    std::vector<std::string_view> lines;
    Pairs expected;
  };
  // In the six-line case the scan tries indexes 0 to 3 and finds headers at 0 and 3, so the pairs
  // come out in line order. In the case that ends too early only index 0 is tried, and the header
  // at index 1 is never reached.
  for (const Case& c : std::initializer_list<Case>{
           {{"[diffpairsuffix1]", "POSITIVE=_P ", "negative=_N"}, {{"_P ", "_N"}}},
           {{"[DiffPairSuffix]", "Positive=+", "Negative=-", "[DiffPairSuffix2]", "Positive=a", "Negative=b"},
            {{"+", "-"}, {"a", "b"}}},
           // A positive line not followed at once by a negative one gives nothing.
           {{"[DiffPairSuffix]", "Positive=_P", "Other=1", "Negative=_N"}, {}},
           // Too near the end to hold both lines.
           {{"Positive=_P", "[DiffPairSuffix]", "Positive=_P"}, {}},
           {{"[DiffPairSuffi", "Positive=_P", "Negative=_N"}, {}},
       }) {
    // The case's first line is printed on a failure to tell the cases apart, so each case needs at
    // least one line.
    EXPECT_EQ(suffixes_of(c.lines), c.expected) << c.lines.front();
  }
}

TEST(PhysicalLocalOptions, DefaultTheChannelFormatAndTakeTheRepeatBindings) {
  source::LoadedDesign design;
  design.effective_hierarchy_mode = 2;
  project::ProjectOptions options;
  options.append_sheet_number_to_local_nets = true;
  std::vector<rows::HarnessRepeatBinding> bindings{{"P1", "E1", {1, 2}}};
  // The bindings are passed as a copy, which leaves the local list intact for the comparison
  // below.
  auto built = build_physical_local_options(design, options, bindings);
  ASSERT_TRUE(built.has_value());
  EXPECT_EQ(built->channel_designator_format, "$Component");
  EXPECT_EQ(built->harness_repeat_bindings, bindings);
  EXPECT_EQ(built->effective_net_identifier_scope, 2u);
  EXPECT_TRUE(built->append_sheet_number_to_local_nets);
  // A standalone schematic states no suffixes and has no annotation file.
  EXPECT_TRUE(built->differential_pair_suffixes.empty());
  EXPECT_TRUE(built->net_name_annotations.empty());

  // A format the project does give must come through unchanged, with no default added.
  options.channel_designator_format = "$Component_$ChannelAlpha";
  built = build_physical_local_options(design, options, {});
  ASSERT_TRUE(built.has_value());
  EXPECT_EQ(built->channel_designator_format, "$Component_$ChannelAlpha");
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
