#include "design/design_parts/design_b0_graph.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "design/compiled_design/hierarchy_parts/schematic_hierarchy.hpp"
#include "design/design_parts/design_test_support.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::design_parts {
namespace {

namespace hp = compiled_design::hierarchy_parts;

// The hierarchy as the builder's JSON value reads back: what the product carried before the
// record was built directly.
DesignResult<SchematicHierarchy> read_from_json_value(const compiled_design::CompiledDesign& design,
                                                      const project::DesignLimits& limits) {
  auto value = hp::build_schematic_hierarchy_json(design, limits);
  if (!value) return platform::forward_error(value);
  return schematic_hierarchy_from_json_value(std::move(*value));
}

// The record built directly is the JSON value's reading, value for value or error for error.
void expect_same_as_json_value(const compiled_design::CompiledDesign& design, const project::DesignLimits& limits,
                               std::string_view name) {
  const auto direct = schematic_hierarchy_from_design(design, limits);
  const auto read = read_from_json_value(design, limits);
  ASSERT_EQ(direct.has_value(), read.has_value())
      << name << ": " << (direct ? read.error().structured() : direct.error().structured());
  if (direct) {
    EXPECT_TRUE(*direct == *read) << name;
  } else {
    EXPECT_EQ(direct.error().structured(), read.error().structured()) << name;
  }
}

// The sample's top sheet placing its channel sheet twice, with a link from the entry "D" to the
// port "D" of the first channel, a harness link to a bundle end of the channel sheet, an entry no
// port matches and a second symbol whose sheet is missing.
compiled_design::CompiledDesign linked_channels() {
  compiled_design::CompiledDesign design = testing::sample_design(true);
  compiled_design::CompiledSheetSymbolRow& symbol = design.sheet_symbols[0];
  symbol.entries = {{"E1", "D", "", true}, {"E2", "LOST", "", true}, {"E3", "HB", "Bus", true}};
  design.logical_documents[1].ports = {{"D", true}};
  design.logical_documents[1].harness_bundles.push_back({"HB", {"O1"}, {"SH1"}, {"HC1"}, {"A", "B"}, true});
  compiled_design::CompiledNetRow link;
  link.id = "N3";
  link.name = "D";
  link.scope = "inter_sheet_link";
  link.physical_document_ids = {"P0", "P1"};
  link.items = {hp::net_item("sheet_entry", "P0", "D"), hp::net_item("port", "P1", "D", "PORT1")};
  compiled_design::CompiledNetRow harness = link;
  harness.id = "N4";
  harness.name = "HB";
  harness.hierarchy_link = compiled_design::CompiledNetHierarchyLink{"HB", "", "HB", {"PORT2"}, "harness_name"};
  design.nets.push_back(link);
  design.nets.push_back(harness);
  design.sheet_symbols.push_back(hp::sheet_symbol("SYM2", "L0", "", "Gone.SchDoc", std::nullopt));
  return design;
}

TEST(DesignB0Hierarchy, TheRecordBuiltDirectlyIsWhatTheJsonValueReadsAs) {
  using Change = std::function<void(compiled_design::CompiledDesign&, project::DesignLimits&)>;
  const struct {
    std::string_view name;
    Change change;
    bool builds;
  } cases[] = {
      {"channels, links, bundles and unresolved entries", [](auto&, auto&) {}, true},
      {"flat designs chain bundle ends by name",
       [](auto& d, auto&) { d.options.effective_hierarchy_mode = "FLAT"; }, true},
      {"texts that are not UTF-8 are carried as they are",
       [](auto& d, auto&) {
         d.logical_documents[1].file_name = "Ch\xff.SchDoc";
         d.sheet_symbols[0].entries[0].name = "\xc3(";
       },
       true},
      // The JSON value holds null for the sheet of a symbol on no known sheet; the record
      // cannot, and both refuse it the way the reader does.
      {"a symbol on an unknown sheet", [](auto& d, auto&) { d.sheet_symbols[1].logical_document_id = "L?"; }, false},
      {"a channel below a page of an unknown sheet",
       [](auto& d, auto&) { d.physical_documents[0].logical_document_id = "L?"; }, false},
      // A limit the build reaches comes first, as it did when the value was read after it.
      {"a limit after the unknown sheet",
       [](auto& d, auto& l) {
         d.sheet_symbols[1].logical_document_id = "L?";
         l.diagnostics = 1;
       },
       false},
      {"a cross-reference ceiling", [](auto&, auto& l) { l.total_cross_references = 3; }, false},
      {"a generated-text ceiling", [](auto&, auto& l) { l.total_generated_string_bytes = 40; }, false},
  };
  for (const auto& c : cases) {
    compiled_design::CompiledDesign design = linked_channels();
    project::DesignLimits limits;
    c.change(design, limits);
    EXPECT_EQ(schematic_hierarchy_from_design(design, limits).has_value(), c.builds) << c.name;
    expect_same_as_json_value(design, limits, c.name);
  }
  const SchematicHierarchy record = schematic_hierarchy_from_design(linked_channels(), {}).value();
  EXPECT_EQ(record.links.size(), 2u);
  ASSERT_TRUE(record.harness_bundle_links.has_value());
  EXPECT_EQ(record.harness_bundle_links->size(), 1u);
  EXPECT_EQ(record.unresolved.size(), 2u);
  EXPECT_EQ(record.channels.size(), 2u);
}

TEST(DesignB0Hierarchy, TheOutputLimitHoldsAtTheDocumentsExactLength) {
  const compiled_design::CompiledDesign design = linked_channels();
  const std::uint64_t length = core::write_json_compact(hp::build_schematic_hierarchy_json(design, {}).value()).size();
  project::DesignLimits limits;
  limits.json_output_bytes = length;
  EXPECT_TRUE(schematic_hierarchy_from_design(design, limits).has_value());
  expect_same_as_json_value(design, limits, "exact length");
  limits.json_output_bytes = length - 1;
  EXPECT_EQ(schematic_hierarchy_from_design(design, limits).error().structured(),
            limit_exceeded("schematic_hierarchy", "json_output_bytes", length, length - 1).structured());
  expect_same_as_json_value(design, limits, "one byte below");
}

TEST(DesignB0Hierarchy, ANullIndexIsRefusedInTheReadersWords) {
  compiled_design::CompiledDesign design = linked_channels();
  design.sheet_symbols[1].logical_document_id = "L?";
  EXPECT_EQ(schematic_hierarchy_from_design(design, {}).error().structured(),
            design_b0_conversion_error("invalid type: null, expected i64").structured());
}

}  // namespace
}  // namespace norvex::design::design_parts
