#include "design/internal/design_parts/design_b0_graph.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "design/internal/compiled_design/hierarchy_parts/schematic_hierarchy.hpp"
#include "design/internal/design_parts/design_test_support.hpp"
#include "design/json_documents.hpp"

namespace norvex::design::internal::design_parts {
namespace {

namespace hp = compiled_design::hierarchy_parts;

// The record as the product writes it, and that text read back by the document's reader.
std::string written(const SchematicHierarchy& record) {
  auto buffer = json_output::JsonByteVec::growable();
  EXPECT_TRUE(json_output::write_json(buffer, record)) << buffer.failure();
  return buffer.bytes();
}
DesignResult<SchematicHierarchy> read_back(const SchematicHierarchy& record) {
  return schematic_hierarchy_from_json_value(core::parse_json_strict(written(record)).value());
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

TEST(DesignB0Hierarchy, TheRecordReadsBackFromItsTextAsItWasBuilt) {
  using Change = std::function<void(compiled_design::CompiledDesign&, project::DesignLimits&)>;
  const auto refused = [](std::string_view text) { return design_b0_conversion_error(std::string(text)).structured(); };
  const auto limit = [](const char* resource, std::uint64_t actual, std::uint64_t ceiling) {
    return limit_exceeded("schematic_hierarchy", resource, actual, ceiling).structured();
  };
  const struct {
    std::string_view name;
    Change change;
    std::string error;  // empty when the record builds
    bool text_reads = true;  // whether the record's text is well-formed UTF-8, which a reader takes
  } cases[] = {
      {"channels, links, bundles and unresolved entries", [](auto&, auto&) {}, ""},
      {"flat designs chain bundle ends by name",
       [](auto& d, auto&) { d.options.effective_hierarchy_mode = "FLAT"; }, ""},
      {"texts that are not UTF-8 are carried as they are",
       [](auto& d, auto&) {
         d.logical_documents[1].file_name = "Ch\xff.SchDoc";
         d.sheet_symbols[0].entries[0].name = "\xc3(";
       },
       "", false},
      // The document would hold null for the sheet of a symbol on no known sheet; the record
      // cannot, and refuses it the way the reader does.
      {"a symbol on an unknown sheet", [](auto& d, auto&) { d.sheet_symbols[1].logical_document_id = "L?"; },
       refused("invalid type: null, expected i64")},
      {"a channel below a page of an unknown sheet",
       [](auto& d, auto&) { d.physical_documents[0].logical_document_id = "L?"; },
       refused("invalid type: null, expected i64")},
      // A limit the build reaches comes first.
      {"a limit after the unknown sheet",
       [](auto& d, auto& l) {
         d.sheet_symbols[1].logical_document_id = "L?";
         l.diagnostics = 1;
       },
       limit("diagnostics", 2, 1)},
      {"a cross-reference ceiling", [](auto&, auto& l) { l.total_cross_references = 3; },
       limit("total_cross_references", 4, 3)},
      {"a generated-text ceiling", [](auto&, auto& l) { l.total_generated_string_bytes = 40; },
       limit("total_generated_string_bytes", 54, 40)},
  };
  for (const auto& c : cases) {
    compiled_design::CompiledDesign design = linked_channels();
    project::DesignLimits limits;
    c.change(design, limits);
    const auto record = schematic_hierarchy_from_design(design, limits);
    if (!c.error.empty()) {
      EXPECT_EQ(record ? std::string("built") : record.error().structured(), c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(record.has_value()) << c.name << ": " << record.error().structured();
    if (!c.text_reads) continue;
    const auto read = read_back(*record);
    ASSERT_TRUE(read.has_value()) << c.name << ": " << read.error().structured();
    EXPECT_TRUE(*read == *record) << c.name;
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
  const std::uint64_t length = written(schematic_hierarchy_from_design(design, {}).value()).size();
  project::DesignLimits limits;
  limits.json_output_bytes = length;
  EXPECT_TRUE(schematic_hierarchy_from_design(design, limits).has_value());
  limits.json_output_bytes = length - 1;
  EXPECT_EQ(schematic_hierarchy_from_design(design, limits).error().structured(),
            limit_exceeded("schematic_hierarchy", "json_output_bytes", length, length - 1).structured());
}

TEST(DesignB0Hierarchy, ANullIndexIsRefusedInTheReadersWords) {
  compiled_design::CompiledDesign design = linked_channels();
  design.sheet_symbols[1].logical_document_id = "L?";
  EXPECT_EQ(schematic_hierarchy_from_design(design, {}).error().structured(),
            design_b0_conversion_error("invalid type: null, expected i64").structured());
}

}  // namespace
}  // namespace norvex::design::internal::design_parts
