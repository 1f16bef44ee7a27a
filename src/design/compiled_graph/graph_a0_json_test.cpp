/*
 * Tests the graph's JSON text and the counters that must agree with it. One helper returns the
 * written text and another the counted length, and the tests compare them for an empty graph and
 * for a small sample whose ids need escapes.
 */
#include "design/compiled_graph/graph_a0_json.hpp"

#include <gtest/gtest.h>

namespace norvex::design::compiled_graph {
namespace {

using json_output::DesignB0ByteCounter;
using json_output::GraphSourceIdentity;
using json_output::JsonByteVec;

std::string written(const CompiledSchematicGraph& graph) {
  JsonByteVec buffer = JsonByteVec::growable();
  EXPECT_TRUE(serialize(graph, buffer));
  return buffer.take();
}

// The largest possible limit keeps the counter from refusing, so the result is the full length.
std::uint64_t counted(const CompiledSchematicGraph& graph) {
  DesignB0ByteCounter counter(std::numeric_limits<std::uint64_t>::max());
  EXPECT_TRUE(count_design_b0(graph, counter));
  return counter.count();
}

// The fixed size catches a member added to or dropped from the graph, and the same figure is asked
// of the text and of the counter.
TEST(CompiledGraphA0, AnEmptyGraphIsTheConstantsAndTenEmptyCollections) {
  const std::string text = written({});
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
  root.id = "u\"0";
  root.page_occurrence_refs = {"p0"};
  // The entries are given out of order and with three value types. They come out sorted by byte
  // value, so "B" (0x42) precedes "a" (0x61) and "b" (0x62).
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
  // The sample link sets nothing but its id, so this key comes from the writer and not from the
  // row.
  EXPECT_NE(text.find(R"("artifact_key":"sch.dwg_scene")"), std::string::npos);
  // Graph rows drop a reference that is not set, where compiled design rows write null. An empty
  // source identity still appears, as {}.
  EXPECT_EQ(text.find("null"), std::string::npos);
  EXPECT_EQ(counted(sample_graph()), text.size());
}

TEST(CompiledGraphA0, TheCounterRefusesOneByteTooMany) {
  const CompiledSchematicGraph graph = sample_graph();
  const std::uint64_t length = written(graph).size();
  // The limit is inclusive: a text of exactly that length passes, and one byte less is refused.
  DesignB0ByteCounter exact(length);
  EXPECT_TRUE(count_design_b0(graph, exact));
  DesignB0ByteCounter short_by_one(length - 1);
  EXPECT_FALSE(count_design_b0(graph, short_by_one));
  // The flag tells a limit overrun apart from a bare false, and the message is matched in full, so
  // rewording it breaks this test.
  EXPECT_TRUE(short_by_one.exceeded());
  EXPECT_EQ(short_by_one.failure(), "Design b0 output limit exceeded");
}

TEST(CompiledGraphA0, TheJoinedCounterCountsTheBytesWritten) {
  // The sample's ids need escapes, which the writer hands over piece by piece.
  for (const CompiledSchematicGraph& graph : {CompiledSchematicGraph{}, sample_graph()}) {
    // A new counter for each graph, since the count would otherwise carry over from the empty
    // graph to the sample.
    JoinedGraphByteCounter counter;
    EXPECT_TRUE(write_compiled_schematic_graph(counter, graph));
    EXPECT_FALSE(counter.failed());
    EXPECT_EQ(counter.count(), written(graph).size());
  }
}

}  // namespace
}  // namespace norvex::design::compiled_graph
