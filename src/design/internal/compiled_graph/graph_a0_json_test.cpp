/*
 * Checks that the compiled graph's JSON text, its byte counts and its length bound agree with one
 * another. Two helpers write a graph to a growable buffer and count it without an effective limit;
 * the tests compare their results on a default graph and on a small hand-made one. A second
 * hand-made graph, filled with long escapes and long numbers, pushes the written text towards the
 * bound. The graphs only have to be writable: their references need not resolve, since nothing
 * here runs the graph validation.
 */
#include "design/internal/compiled_graph/graph_a0_json.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <span>
#include <string>
#include <vector>

namespace norvex::design::internal::compiled_graph {
namespace {

using json_output::DesignB0ByteCounter;
using json_output::GraphSourceIdentity;
using json_output::JsonByteVec;

std::string written(const CompiledSchematicGraph& graph) {
  JsonByteVec buffer = JsonByteVec::growable();
  EXPECT_TRUE(serialize(graph, buffer));
  return buffer.take();
}

// The limit is the largest 64-bit value, so a refusal would not come from the size of a test
// graph.
std::uint64_t counted(const CompiledSchematicGraph& graph) {
  DesignB0ByteCounter counter(std::numeric_limits<std::uint64_t>::max());
  EXPECT_TRUE(count_design_b0(graph, counter));
  return counter.count();
}

TEST(CompiledGraphA0, AnEmptyGraphIsTheConstantsAndTenEmptyCollections) {
  const std::string text = written({});
  // Pinned by hand: adding, renaming or dropping a member that an empty graph still writes changes
  // this number and the one below.
  EXPECT_EQ(text.size(), 405u);
  EXPECT_EQ(counted({}), 405u);
  EXPECT_TRUE(text.starts_with(R"({"schema":"norvex_tembly.compiled_schematic_graph.a0","type":)"
                               R"("sch.compiled_schematic_graph","identity_namespace":"sch.compiled_schematic_graph.a0",)"
                               R"("unit_definitions":[],"page_definitions":[])"));
  EXPECT_TRUE(text.ends_with(R"("hierarchy_terminal_bindings":[],"graphical_artifact_links":[]})"));
}

CompiledSchematicGraph sample_graph() {
  CompiledSchematicGraph graph;
  json_output::GraphUnitOccurrence root;
  // The quotation mark here and the line feed in the terminal's id below must be escaped, so the
  // written ids are longer than the stored ones.
  root.id = "u\"0";
  root.page_occurrence_refs = {"p0"};
  // The names are given as b, a, B and are expected back as B, a, b: byte order puts capitals
  // before small letters.
  root.source_identity = GraphSourceIdentity::from_entries(
      {{"b", std::string("x")}, {"a", std::int64_t{-2}}, {"B", true}});
  graph.unit_occurrences = {root};
  json_output::GraphPageOccurrence page;
  page.id = "p0";
  page.sheet_number = "3";
  page.instance_order = -1;
  graph.page_occurrences = {page};
  json_output::GraphTerminalOccurrence terminal;
  terminal.id = "t\n1";
  terminal.local_net_occurrence_ref = "n0";
  terminal.design_net_ref = "net";
  terminal.role = "pin";
  graph.terminal_occurrences = {terminal};
  json_output::GraphGraphicalArtifactLink link;
  link.id = "l";
  graph.graphical_artifact_links = {link};
  return graph;
}

TEST(CompiledGraphA0, RowsLeaveOutAbsentReferencesAndSortTheirSourceIdentity) {
  const std::string text = written(sample_graph());
  EXPECT_NE(text.find(R"("page_occurrence_refs":["p0"],"source_identity":{"B":true,"a":-2,"b":"x"}})"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("sheet_number":"3","instance_order":-1,"source_identity":{}})"), std::string::npos);
  EXPECT_NE(text.find(R"("local_net_occurrence_ref":"n0","design_net_ref":"net","role":"pin")"), std::string::npos);
  // The sample never sets this member, so its text comes from the row type itself.
  EXPECT_NE(text.find(R"("artifact_key":"sch.dwg_scene")"), std::string::npos);
  // Holds for the whole text: an absent optional member in these rows must vanish with its name,
  // not appear as a null.
  EXPECT_EQ(text.find("null"), std::string::npos);
  EXPECT_EQ(counted(sample_graph()), text.size());
}

TEST(CompiledGraphA0, TheCounterRefusesOneByteTooMany) {
  const CompiledSchematicGraph graph = sample_graph();
  const std::uint64_t length = written(graph).size();
  // The limit is inclusive: a count equal to it passes, and one byte less room is refused.
  DesignB0ByteCounter exact(length);
  EXPECT_TRUE(count_design_b0(graph, exact));
  DesignB0ByteCounter short_by_one(length - 1);
  EXPECT_FALSE(count_design_b0(graph, short_by_one));
  EXPECT_TRUE(short_by_one.exceeded());
  EXPECT_EQ(short_by_one.failure(), "Design b0 output limit exceeded");
}

TEST(CompiledGraphA0, TheJoinedCounterCountsTheBytesWritten) {
  // The sample's ids need escapes, which the writer hands over piece by piece.
  for (const CompiledSchematicGraph& graph : {CompiledSchematicGraph{}, sample_graph()}) {
    JoinedGraphByteCounter counter;
    EXPECT_TRUE(write_compiled_schematic_graph(counter, graph));
    EXPECT_FALSE(counter.failed());
    EXPECT_EQ(counter.count(), written(graph).size());
  }
}

// Every text of a row made of bytes that each take the longest escape, every number at its
// longest, the lists holding empty texts, the identity nesting values of every kind.
CompiledSchematicGraph escaped_graph() {
  const std::string worst(40, '\x01');
  CompiledSchematicGraph graph;
  graph.unit_definitions.push_back({worst, worst, {worst, "", ""}, {}});
  // The smallest 64-bit integer has the longest decimal text of its type, 20 characters with the
  // sign.
  graph.page_occurrences.push_back({worst, worst, worst, worst, worst, std::numeric_limits<std::int64_t>::min(), {}});
  json_output::GraphComponentOccurrence component;
  component.id = worst;
  component.page_occurrence_ref = core::SharedText(worst);
  component.unit = std::numeric_limits<std::int64_t>::min();
  component.body_style = std::numeric_limits<std::int64_t>::min();
  graph.component_occurrences.push_back(component);
  json_output::GraphLocalNetOccurrence net;
  // Almost nothing but separators: 50 pairs of quotation marks, 49 commas and 2 brackets are 151
  // bytes, against a bound of 2 + 50 * 3 = 152.
  net.aliases.assign(50, "");
  graph.local_net_occurrences.push_back(net);
  json_output::GraphTerminalOccurrence terminal;
  terminal.id = worst;
  terminal.component_occurrence_ref = json_output::GraphRowId(worst);
  terminal.design_component_pin_ref = worst;
  // Present but empty, so the bound must still count the member's name and two quotation marks.
  terminal.design_net_ref = "";
  terminal.resolution_diagnostics = {worst, ""};
  // Reaches each branch of the bound's walk over identities and nested JSON values, including an
  // object whose own name needs escaping.
  terminal.source_identity = GraphSourceIdentity::from_entries(
      {{worst, std::string(worst)},
       {"n", core::JsonNumber::from_float(-1.2345678901234567e-300)},
       {"i", std::numeric_limits<std::int64_t>::min()},
       {"f", false},
       {"v", std::vector<core::JsonValue>{core::JsonValue(), core::JsonValue::boolean(false),
                                          core::JsonValue::floating(-2.2250738585072014e-308),
                                          core::JsonValue::string(worst),
                                          core::JsonValue::object({{worst, core::JsonValue::array({core::JsonValue(), core::JsonValue()})}})}}});
  graph.terminal_occurrences.push_back(terminal);
  graph.hierarchy_terminal_bindings.push_back({worst, worst, worst, worst, worst, {}});
  json_output::GraphGraphicalArtifactLink link;
  link.target_type = json_output::GraphText(worst);
  link.element_id = worst;
  graph.graphical_artifact_links.push_back(link);
  return graph;
}

// The escaped graph holds 25 of the 40-byte texts, 6000 bytes of escapes, which clears the 4800
// asked for at the end; keep that margin when changing its rows.
TEST(CompiledGraphA0, TheLengthBoundIsNeverBelowTheTextWritten) {
  const std::string worst(40, '\x01');
  json_output::PhysicalPageMetadata page;
  page.page_occurrence_ref = worst;
  page.physical_instance_path = worst;
  page.channel_index = std::numeric_limits<std::int64_t>::min();
  page.document_number = worst;
  // The second row is a default one, so members left unset are bounded too.
  const std::vector<json_output::PhysicalPageMetadata> metadata{page, {}};
  struct Case {
    CompiledSchematicGraph graph;
    // A view only: the vector above must outlive the cases.
    std::span<const json_output::PhysicalPageMetadata> metadata;
  };
  for (const Case& c : std::initializer_list<Case>{{{}, {}}, {sample_graph(), {}}, {escaped_graph(), metadata}}) {
    JsonByteVec buffer = JsonByteVec::growable();
    // Stops the test on failure, because a text cut short would satisfy the comparison below
    // without proving anything.
    ASSERT_TRUE(serialize(c.graph, buffer));
    // Appended to the same buffer, since the bound covers the graph and the metadata array
    // together.
    ASSERT_TRUE(json_output::write_array(buffer, c.metadata,
                                         [](auto& s, const auto& row) { return json_output::write_json(s, row); }));
    EXPECT_GE(json_length_bound(c.graph, c.metadata), buffer.bytes().size()) << buffer.bytes();
  }
  // The escaped graph's texts take six bytes a byte: the bound holds where the escapes are longest.
  EXPECT_GT(written(escaped_graph()).size(), 6 * 40 * 20);
}

}  // namespace
}  // namespace norvex::design::internal::compiled_graph
