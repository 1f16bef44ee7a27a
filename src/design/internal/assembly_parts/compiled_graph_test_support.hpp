#pragma once

// Test helper: what every finished compile must hold of its schematic graph. The graph validates,
// every realized page has its context, a second compile and a second compiler over the same
// sources give the same graph row for row, and the design b0 document carries that very graph.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "design/internal/assembly_parts/compiler.hpp"
#include "design/products.hpp"
#include "design/internal/compiled_graph/graph_validation.hpp"
#include "design/internal/compiled_graph/projection/projection_context.hpp"
#include "design/internal/design_parts/design_b0_format.hpp"
#include "design/internal/design_parts/design_b0_graph.hpp"
#include "design/internal/json_output/hierarchy_rows.hpp"
#include "design/json_documents.hpp"

namespace norvex::design::internal::assembly_parts {

// `compiler` has not compiled yet; `other` is a second compiler over the same sources.
inline void expect_stable_validated_graph(Compiler& compiler, Compiler& other) {
  const auto compiled = compiler.compile(false, false);
  ASSERT_TRUE(compiled.has_value()) << compiled.error().structured();
  const compiled_design::CompiledDesign& design = compiled->get();
  ASSERT_NE(compiler.compiled_schematic_graph(), nullptr);
  ASSERT_NE(compiler.physical_page_metadata(), nullptr);
  ASSERT_NE(compiler.realized_page_contexts(), nullptr);
  ASSERT_NE(compiler.parent_interfaces(), nullptr);
  ASSERT_NE(compiler.component_pairings(), nullptr);
  EXPECT_EQ(compiler.compile_generation(), 1u);
  const compiled_graph::CompiledSchematicGraph graph = *compiler.compiled_schematic_graph();
  const auto valid = compiled_graph::validate_compiled_schematic_graph(graph);
  ASSERT_TRUE(valid.has_value()) << valid.error().structured();
  EXPECT_EQ(graph.page_occurrences.size(), design.physical_documents.size());

  // The hierarchy record reads back from the text it is written as.
  {
    const auto direct = design_parts::schematic_hierarchy_from_design(design, {});
    ASSERT_TRUE(direct.has_value()) << direct.error().structured();
    auto buffer = json_output::JsonByteVec::growable();
    ASSERT_TRUE(json_output::write_json(buffer, *direct)) << buffer.failure();
    auto value = core::parse_json_strict(buffer.bytes());
    ASSERT_TRUE(value.has_value());
    const auto read = design_parts::schematic_hierarchy_from_json_value(std::move(*value));
    ASSERT_TRUE(read.has_value()) << read.error().structured();
    EXPECT_TRUE(*direct == *read);
  }

  // One context per page occurrence, each on a physical document of the design and with what
  // the page graphics told of its sheet number.
  std::set<std::string> pages;
  for (const auto& page : graph.page_occurrences) pages.emplace(page.id);
  std::set<std::string> documents;
  for (const auto& document : design.physical_documents) documents.insert(document.id);
  const std::vector<compiled_graph::projection::RealizedPageContext> contexts = *compiler.realized_page_contexts();
  std::set<std::string> realized;
  for (const auto& context : contexts) {
    realized.insert(context.page_occurrence_ref);
    EXPECT_TRUE(documents.contains(context.physical_document_id)) << context.physical_document_id;
    EXPECT_TRUE(context.sheet_number.has_value()) << context.page_occurrence_ref;
  }
  EXPECT_EQ(contexts.size(), pages.size());
  EXPECT_EQ(realized, pages);
  const std::vector<json_output::PhysicalPageMetadata> metadata = *compiler.physical_page_metadata();

  // A forced compile makes every row again, with the same ids.
  ASSERT_TRUE(compiler.compile(true, false).has_value());
  EXPECT_EQ(compiler.compile_generation(), 2u);
  EXPECT_EQ(*compiler.compiled_schematic_graph(), graph);
  EXPECT_EQ(*compiler.physical_page_metadata(), metadata);
  EXPECT_EQ(*compiler.realized_page_contexts(), contexts);

  const auto again = other.compile(false, false);
  ASSERT_TRUE(again.has_value()) << again.error().structured();
  ASSERT_NE(other.compiled_schematic_graph(), nullptr);
  EXPECT_EQ(*other.compiled_schematic_graph(), graph);
  EXPECT_EQ(*other.realized_page_contexts(), contexts);

  // The document's graph, read back through the graph reader, is the compiler's graph.
  const auto text = compile_to_design_b0_json(compiler, true, true);
  ASSERT_TRUE(text.has_value()) << text.error().structured();
  EXPECT_EQ(compiler.compile_generation(), 2u);  // the held compile was written, not redone
  const auto document = core::parse_json_strict(*text);
  ASSERT_TRUE(document.has_value());
  const core::JsonValue* graph_member = document->find("compiled_schematic_graph");
  const core::JsonValue* metadata_member = document->find("physical_page_metadata");
  ASSERT_NE(graph_member, nullptr);
  ASSERT_NE(metadata_member, nullptr);
  const std::string pair =
      "[" + core::write_json_compact(*graph_member) + "," + core::write_json_compact(*metadata_member) + "]";
  const auto copy = design_parts::read_compiled_schematic_graph_pair(pair);
  ASSERT_TRUE(copy.has_value()) << copy.error().structured();
  EXPECT_EQ(copy->graph, graph);
  EXPECT_EQ(copy->physical_page_metadata, metadata);

  // The document's typed copy, made directly, is what the pair's own text reads back as.
  const std::uint64_t length = design_parts::measure_design_b0_graph_pair(graph, metadata, UINT64_MAX).value();
  const auto direct = design_parts::convert_compiled_schematic_graph(graph, metadata, length);
  const auto read_back = design_parts::read_back_compiled_schematic_graph(graph, metadata, length);
  ASSERT_TRUE(direct.has_value()) << direct.error().structured();
  ASSERT_TRUE(read_back.has_value()) << read_back.error().structured();
  EXPECT_EQ(direct->graph, read_back->graph);
  EXPECT_EQ(direct->physical_page_metadata, read_back->physical_page_metadata);
}

}  // namespace norvex::design::internal::assembly_parts
