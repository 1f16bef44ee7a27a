/*
 * Loads a complete project from the test corpus, extracts its schematic sheets and compiles each
 * one, checking rules that hold for any sheet instead of exact nets. Totals gathered across the
 * sheets are then held against lower bounds, so a compile that quietly yields almost nothing would
 * also fail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/testing_corpus.hpp"
#include "design/internal/local_scalar/compiler_parts/compiler.hpp"
#include "design/internal/local_scalar/compiler_parts/identities.hpp"
#include "design/internal/local_scalar/compiler_parts/sheet_sources_test_support.hpp"
#include "design/internal/source/native_loader.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {
namespace {

// Every sheet of the real project is extracted and compiled into its local scalar nets: each
// net named and numbered in order, every pin a terminal or a removed row.
TEST(RealProjectSheets, CompileIntoLocalScalarNets) {
  const auto root = source::canonicalize_project_root(norvex::testing::corpus_project_folder());
  // Asserted because the next step dereferences the root, and the same holds for the design and
  // the sources below.
  ASSERT_TRUE(root.has_value()) << root.error().structured();
  const auto design = source::load_native_project(*root, norvex::testing::kCorpusProjectFile, {});
  ASSERT_TRUE(design.has_value()) << design.error().structured();
  ASSERT_EQ(design->schematic_sources.size(), 10u);
  std::uint64_t nets = 0;
  std::uint64_t terminals = 0;
  std::set<std::string> named;
  for (const auto& sheet : design->schematic_sources) {
    auto sources = testing::sheet_sources(sheet.document, sheet.source_identity);
    ASSERT_TRUE(sources) << sheet.source_identity << ": " << sources.error().structured();
    // Both unit classes have to compile, but only the result for class 0 is examined. The continue
    // below also keeps each sheet from being counted twice in the totals.
    for (const std::uint64_t unit_class : {0, 1}) {
      sources->sheet_unit_class = unit_class;
      LocalScalarOptions options;
      // A pin alone on its net would otherwise lose that net, and the balance of pins below relies
      // on such pins being counted as terminals.
      options.keep_single_pin_nets = true;
      auto result = compile_local_scalar_nets(*sources, options, {});
      ASSERT_TRUE(result) << sheet.source_identity << ": " << result.error().structured();
      if (unit_class == 1) continue;
      const auto& compiled = result->grouping.ordered_local_nets;
      std::uint64_t sheet_terminals = 0;
      for (std::uint64_t i = 0; i < compiled.size(); ++i) {
        // The id has to match the net's place in the list, so the numbering starts at zero and has
        // no gaps.
        EXPECT_EQ(compiled[i].identity, *local_net_uid(i, "local_scalar"));
        EXPECT_FALSE(compiled[i].name.empty()) << sheet.source_identity;
        EXPECT_EQ(compiled[i].documents, (std::vector<std::string>{sheet.source_identity}));
        sheet_terminals += compiled[i].terminals.size();
        // Generated names are left out, so the GND looked for at the end has to come from the
        // sheets themselves.
        if (!compiled[i].auto_named) named.insert(compiled[i].name);
      }
      // Every pin is a terminal of one net or a removed row.
      std::uint64_t removed_pins = 0;
      // The comparison adds 1 for a pin row and 0 for a component or named item.
      for (const RemovedLocalItem& row : result->removed_local_items) removed_pins += row.kind == "pin";
      EXPECT_EQ(sheet_terminals + removed_pins, sources->pins.size()) << sheet.source_identity;
      nets += compiled.size();
      terminals += sheet_terminals;
    }
  }
  EXPECT_GT(nets, 500u);
  EXPECT_GT(terminals, 1000u);
  EXPECT_TRUE(named.contains("GND"));
}

}  // namespace
}  // namespace norvex::design::internal::local_scalar::compiler_parts
