/*
 * Checks that rows of the compiled schematic graph survive being written as JSON and read back,
 * and that malformed rows fail with exact messages. One sample graph supplies the rows: some are
 * compared with literal text, then the whole graph is written to a byte buffer and to two byte
 * counters, whose totals must agree. The buffer's text is read collection by collection into a
 * second graph, which must equal the first. Refusals are tested on hand-written lists, so they do
 * not depend on the writer. The last test walks a list row by row instead of reading it into a
 * vector.
 */
#include "design/internal/json_input/graph_row_readers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/internal/json_output/graph_rows.hpp"
#include "design/json_documents.hpp"

namespace norvex::design::internal::json_input {
namespace {

using namespace json_output;
using core::json_read::read_json;

// The key n is given last, yet the text comes out in key order: for key "s" it is
// {"n":-4,"s":"v\"1"}. The quote inside the value makes the writer escape it, and -4 covers a
// negative integer.
GraphSourceIdentity sample_identity(std::string_view key) {
  return GraphSourceIdentity::from_entries({{std::string(key), std::string("v\"1")}, {"n", std::int64_t{-4}}});
}

// Rows of every collection, with optional members both absent and present.
struct SampleGraph {
  // \xC3\xA9 is one letter in two UTF-8 bytes, so a counter has to count bytes, not letters, to
  // agree with the buffer.
  std::vector<GraphUnitDefinition> units{{"U", "Top \xC3\xA9", {"P1", "P2"}, sample_identity("u")}};
  std::vector<GraphPageDefinition> pages{{"P1", "U", "Sheet", sample_identity("p")}};
  // UO leaves its parent reference unset and UO2 names HO, so the omitted and the written form
  // both go through the round trip.
  std::vector<GraphUnitOccurrence> unit_occurrences{{"UO", "U", "Top", {"PO"}, std::nullopt, {}},
                                                    {"UO2", "U", "Child", {}, "HO", sample_identity("x")}};
  std::vector<GraphPageOccurrence> page_occurrences{{"PO", "P1", "UO", "Sheet", "12", -3, sample_identity("s")}};
  std::vector<GraphHierarchyOccurrence> hierarchy{{"HO", "UO", "PO", "UO2", {}}};
  std::vector<GraphComponentOccurrence> components{{"C", "PO", "R1", "R1A", "R1", -1, 0, sample_identity("c")}};
  std::vector<GraphLocalNetOccurrence> nets{{"N", "PO", "GND", "/GND", {}, {}}};
  // T1 and T2 set opposite optional references: T1 has just the design net DN, T2 the two before
  // it. Between them each of the three occurs both present and absent.
  std::vector<GraphTerminalOccurrence> terminals{
      {"T1", "PO", "N", std::nullopt, std::nullopt, "DN", "pin", "1", "1", {"d1"}, {}},
      {"T2", "PO", "N", "C", "DP", std::nullopt, "port", "", "", {}, sample_identity("t")}};
  std::vector<GraphHierarchyTerminalBinding> bindings{{"B", "HO", "T1", "T2", std::nullopt, {}}};
  // No artifact key is given here, yet the written row carries "artifact_key":"sch.dwg_scene" next
  // to its type tag.
  std::vector<GraphGraphicalArtifactLink> links{{"L", "PO", "sch.terminal_occurrence", "T1", "e1", {}}};
  std::vector<PhysicalPageMetadata> metadata{{{"/a", -1, "CH", "A", "R", "PR", "1"}, "PO"}};

  // Stops at the first list the sink refuses and returns false. The names must match the keys
  // compared in the round-trip test; a collection added here needs a branch there, or that test
  // fails on its key.
  template <class Sink>
  bool write(Sink& sink) const {
    JsonObjectOut<Sink> o(sink);
    return o.open() && o.list("unit_definitions", units) && o.list("page_definitions", pages) &&
           o.list("unit_occurrences", unit_occurrences) && o.list("page_occurrences", page_occurrences) &&
           o.list("hierarchy_occurrences", hierarchy) && o.list("component_occurrences", components) &&
           o.list("local_net_occurrences", nets) && o.list("terminal_occurrences", terminals) &&
           o.list("hierarchy_terminal_bindings", bindings) && o.list("graphical_artifact_links", links) &&
           o.list("physical_page_metadata", metadata) && o.close();
  }
};

// Returns what was written even when write_json fails, since EXPECT_TRUE records the failure
// without leaving the function.
template <class T>
std::string graph_written(const T& row) {
  auto buffer = JsonByteVec::growable();
  EXPECT_TRUE(write_json(buffer, row));
  return buffer.bytes();
}

// Whole rows are compared, so a change of member order, tag or omission shows up. An unset parent
// reference leaves no key at all rather than a null, while an empty source_identity is still
// written as {}.
TEST(GraphRows, WriteTagsMembersAndOmittedReferencesAsLaidDown) {
  const SampleGraph g;
  EXPECT_EQ(graph_written(g.unit_occurrences[0]),
            R"({"type":"sch.unit_occurrence","id":"UO","unit_definition_ref":"U","display_name":"Top",)"
            R"("page_occurrence_refs":["PO"],"source_identity":{}})");
  // Two of T1's three optional references are unset, so design_net_ref directly follows
  // local_net_occurrence_ref.
  EXPECT_EQ(graph_written(g.terminals[0]),
            R"({"type":"sch.terminal_occurrence","id":"T1","page_occurrence_ref":"PO","local_net_occurrence_ref":"N",)"
            R"("design_net_ref":"DN","role":"pin","name":"1","pin_designator":"1","resolution_diagnostics":["d1"],)"
            R"("source_identity":{}})");
  EXPECT_EQ(graph_written(g.page_occurrences[0]),
            R"({"type":"sch.page_occurrence","id":"PO","page_definition_ref":"P1","unit_occurrence_ref":"UO",)"
            R"("display_name":"Sheet","sheet_number":"12","instance_order":-3,"source_identity":{"n":-4,"s":"v\"1"}})");
  EXPECT_EQ(graph_written(g.links[0]),
            R"({"type":"sch.graphical_artifact_link","id":"L","page_occurrence_ref":"PO","target_type":)"
            R"("sch.terminal_occurrence","target_ref":"T1","artifact_key":"sch.dwg_scene","element_id":"e1",)"
            R"("source_identity":{}})");
  // This row has no type tag, and its page reference leads the text although it is the last value
  // in the sample.
  EXPECT_EQ(graph_written(g.metadata[0]),
            R"({"page_occurrence_ref":"PO","physical_instance_path":"/a","channel_index":-1,"channel_prefix":"CH",)"
            R"("channel_alpha":"A","room_name":"R","physical_room_name":"PR","document_number":"1"})");
  // An empty list still gets its key, with [] as the value; it is not omitted like an unset
  // reference.
  auto empty = JsonByteVec::growable();
  JsonObjectOut<JsonByteVec> o(empty);
  ASSERT_TRUE(o.open() && o.list("hierarchy_terminal_bindings", std::vector<GraphHierarchyTerminalBinding>{}) &&
              o.list("physical_page_metadata", std::vector<PhysicalPageMetadata>{}) && o.close());
  EXPECT_EQ(empty.bytes(), R"({"hierarchy_terminal_bindings":[],"physical_page_metadata":[]})");
}

TEST(GraphRows, EveryCollectionCountsWhatItWritesAndReadsBackEqual) {
  const SampleGraph g;
  auto buffer = JsonByteVec::growable();
  CompiledGraphByteCounter graph_counter(1 << 20);
  DesignB0ByteCounter b0_counter(1 << 20);
  ASSERT_TRUE(g.write(buffer) && g.write(graph_counter) && g.write(b0_counter));
  EXPECT_EQ(graph_counter.count(), buffer.bytes().size());
  EXPECT_EQ(b0_counter.count(), buffer.bytes().size());

  const std::string& text = buffer.bytes();
  core::JsonTextReader reader(text);
  // A new SampleGraph already holds the sample rows through its member initializers. Without the
  // clears below, a collection that was not read at all would still equal g and the comparison
  // would prove nothing.
  SampleGraph back;
  back.units.clear();
  back.pages.clear();
  back.unit_occurrences.clear();
  back.page_occurrences.clear();
  back.hierarchy.clear();
  back.components.clear();
  back.nets.clear();
  back.terminals.clear();
  back.bindings.clear();
  back.links.clear();
  back.metadata.clear();
  ASSERT_TRUE(reader.begin_object());
  bool first = true;
  bool has = false;
  std::string_view key;
  ReadContext ctx;
  using core::json_read::read_value;
  // The loop ends both when next_key fails and when it finds no further key. An early stop still
  // shows afterwards, because the collections not reached stay empty while g has at least one row
  // in each.
  while (reader.next_key(first, key, has) && has) {
    // key is a view and owns no characters; the copy stays valid for the message below, whatever
    // the reader does in between.
    const std::string name(key);
    // Stays false for a key that has no branch below, so an unexpected collection fails the test
    // just as a read error would.
    bool ok = false;
    if (name == "unit_definitions") ok = read_value(reader, back.units, ctx);
    if (name == "page_definitions") ok = read_value(reader, back.pages, ctx);
    if (name == "unit_occurrences") ok = read_value(reader, back.unit_occurrences, ctx);
    if (name == "page_occurrences") ok = read_value(reader, back.page_occurrences, ctx);
    if (name == "hierarchy_occurrences") ok = read_value(reader, back.hierarchy, ctx);
    if (name == "component_occurrences") ok = read_value(reader, back.components, ctx);
    if (name == "local_net_occurrences") ok = read_value(reader, back.nets, ctx);
    if (name == "terminal_occurrences") ok = read_value(reader, back.terminals, ctx);
    if (name == "hierarchy_terminal_bindings") ok = read_value(reader, back.bindings, ctx);
    if (name == "graphical_artifact_links") ok = read_value(reader, back.links, ctx);
    if (name == "physical_page_metadata") ok = read_value(reader, back.metadata, ctx);
    ASSERT_TRUE(ok) << name << ": " << ctx.error_at(reader).text();
  }
  EXPECT_TRUE(reader.finish());
  EXPECT_EQ(back.units, g.units);
  EXPECT_EQ(back.pages, g.pages);
  EXPECT_EQ(back.unit_occurrences, g.unit_occurrences);
  EXPECT_EQ(back.page_occurrences, g.page_occurrences);
  EXPECT_EQ(back.hierarchy, g.hierarchy);
  EXPECT_EQ(back.components, g.components);
  EXPECT_EQ(back.nets, g.nets);
  EXPECT_EQ(back.terminals, g.terminals);
  EXPECT_EQ(back.bindings, g.bindings);
  EXPECT_EQ(back.links, g.links);
  EXPECT_EQ(back.metadata, g.metadata);
}

// Returns "ok" or the message of the failure. Reading straight from text lets broken JSON reach
// the row reader too: "[" gives "EOF while parsing a list".
template <class Row>
std::string graph_list_failure(std::string_view text) {
  core::JsonTextReader reader(text);
  auto rows = read_json<std::vector<Row>>(reader);
  return rows ? "ok" : rows.error().message;
}

// The exact wording is checked, and where a row breaks several rules the case also fixes which one
// is reported: a wrong tag is refused before the absent members are missed.
TEST(GraphRows, ReadersRefuseWhatTheRulesRefuse) {
  // A tag may be the bare name or an object with that name as its single key and null as its
  // value.
  EXPECT_EQ(graph_list_failure<GraphPageDefinition>(R"([{"type":{"sch.page_definition":null},"id":"a","unit_definition_ref":"u","display_name":"d","source_identity":{}}])"), "ok");
  // A row may also be an array of its values in member order. A sixth value after this row's five
  // is refused as trailing characters.
  EXPECT_EQ(graph_list_failure<GraphPageDefinition>(R"([["sch.page_definition","a","u","d",{}]])"), "ok");
  EXPECT_EQ(graph_list_failure<GraphPageDefinition>(R"([["sch.page_definition","a","u","d",{},6]])"), "trailing characters");
  EXPECT_EQ(graph_list_failure<GraphPageDefinition>(R"([{"type":"sch.page_occurrence"}])"),
            "unknown variant `sch.page_occurrence`, expected `sch.page_definition`");
  EXPECT_EQ(graph_list_failure<GraphPageDefinition>(R"([{"type":"SCH.PAGE_DEFINITION"}])"),
            "unknown variant `SCH.PAGE_DEFINITION`, expected `sch.page_definition`");
  EXPECT_EQ(graph_list_failure<GraphUnitDefinition>("null"), "invalid type: null, expected a sequence");
  EXPECT_EQ(graph_list_failure<GraphUnitDefinition>("{}"), "invalid type: map, expected a sequence");
  EXPECT_EQ(graph_list_failure<GraphUnitDefinition>("[]"), "ok");
  // The length in the message is the zero-based place of the first required value not found, not
  // the number of values given. Five values fill places 0 to 4, place 5 is the optional parent
  // reference and may be absent, so the row fails at place 6, source_identity.
  EXPECT_EQ(graph_list_failure<GraphUnitOccurrence>(R"([["sch.unit_occurrence","a","u","d",[]]])"),
            "invalid length 6, expected struct GraphUnitOccurrence with 7 elements");
  // Absence is expressed by leaving the key out; an explicit null is refused.
  EXPECT_EQ(graph_list_failure<GraphUnitOccurrence>(R"([{"type":"sch.unit_occurrence","id":"a","unit_definition_ref":"u","display_name":"d","page_occurrence_refs":[],"parent_hierarchy_occurrence_ref":null,"source_identity":{}}])"),
            "invalid type: null, expected a string");
  EXPECT_EQ(graph_list_failure<GraphPageOccurrence>(R"([{"type":"sch.page_occurrence","id":"a","page_definition_ref":"p","unit_occurrence_ref":"u","sheet_number":1}])"),
            "invalid type: integer `1`, expected a string");
  // instance_order is absent as well, but display_name comes earlier in the row's member order and
  // is the one reported.
  EXPECT_EQ(graph_list_failure<GraphPageOccurrence>(R"([{"type":"sch.page_occurrence","id":"a","page_definition_ref":"p","unit_occurrence_ref":"u","sheet_number":"1","source_identity":{}}])"),
            "missing field `display_name`");
  EXPECT_EQ(graph_list_failure<GraphPageOccurrence>(R"([{"type":"sch.page_occurrence","instance_order":1.5}])"),
            "invalid type: floating point `1.5`, expected i64");
  EXPECT_EQ(graph_list_failure<GraphHierarchyTerminalBinding>(R"([["sch.hierarchy_terminal_binding","a","h","p","c"]])"),
            "invalid length 6, expected struct GraphHierarchyTerminalBinding with 7 elements");
  EXPECT_EQ(graph_list_failure<GraphHierarchyTerminalBinding>(R"([["sch.hierarchy_terminal_binding","a","h"]])"),
            "invalid length 3, expected struct GraphHierarchyTerminalBinding with 7 elements");
  // The repeated key is refused even with an equal value, and before the missing tag is noticed.
  EXPECT_EQ(graph_list_failure<GraphHierarchyTerminalBinding>(R"([{"design_net_ref":"a","design_net_ref":"a"}])"),
            "duplicate field `design_net_ref`");
  EXPECT_EQ(graph_list_failure<GraphComponentOccurrence>(R"([["sch.component_occurrence","a","p","s","p","d",1,2]])"),
            "invalid length 8, expected struct GraphComponentOccurrence with 9 elements");
  // One more than the largest signed 64-bit integer: still an integer, hence "invalid value" and
  // not the "invalid type" given for 1.5.
  EXPECT_EQ(graph_list_failure<GraphComponentOccurrence>(R"([{"type":"sch.component_occurrence","unit":9223372036854775808}])"),
            "invalid value: integer `9223372036854775808`, expected i64");
  // 1e0 is a whole number, but the exponent makes it floating point; the message prints it as 1.0.
  EXPECT_EQ(graph_list_failure<GraphComponentOccurrence>(R"([{"type":"sch.component_occurrence","unit":1e0}])"),
            "invalid type: floating point `1.0`, expected i64");
  EXPECT_EQ(graph_list_failure<GraphComponentOccurrence>(R"([{"id":"a"}])"), "missing field `type`");
  EXPECT_EQ(graph_list_failure<GraphComponentOccurrence>("[5]"),
            "invalid type: integer `5`, expected struct GraphComponentOccurrence");
  // Graph rows refuse keys they do not name, whereas hierarchy rows keep them as additional
  // properties.
  EXPECT_EQ(graph_list_failure<GraphHierarchyOccurrence>(R"([{"display_name":"x"}])"),
            "unknown field `display_name`, expected one of `type`, `id`, `parent_unit_occurrence_ref`, "
            "`parent_page_occurrence_ref`, `child_unit_occurrence_ref`, `source_identity`");
  // Four values fill places 0 to 3 and places 4 to 6 are optional references, so the first
  // required value missing is role, at place 7.
  EXPECT_EQ(graph_list_failure<GraphTerminalOccurrence>(R"([["sch.terminal_occurrence","a","p","n"]])"),
            "invalid length 7, expected struct GraphTerminalOccurrence with 12 elements");
  EXPECT_EQ(graph_list_failure<GraphLocalNetOccurrence>(R"([["sch.local_net_occurrence","a","p","d","q",[]]])"),
            "invalid length 6, expected struct GraphLocalNetOccurrence with 7 elements");
  EXPECT_EQ(graph_list_failure<GraphGraphicalArtifactLink>(R"([{"type":"sch.graphical_artifact_link","artifact_key":"sch.page_occurrence"}])"),
            "unknown variant `sch.page_occurrence`, expected `sch.dwg_scene`");
  EXPECT_EQ(graph_list_failure<GraphGraphicalArtifactLink>("["), "EOF while parsing a list");
  EXPECT_EQ(graph_list_failure<GraphGraphicalArtifactLink>("[1]"), "invalid type: integer `1`, expected struct GraphGraphicalArtifactLink");
}

TEST(GraphRows, ElementsCanBeTakenOneAtATime) {
  const std::string text = R"([["sch.hierarchy_occurrence","h","u","p","c",{}] , ["sch.hierarchy_occurrence","h2","u","p","c",{}]])";
  core::JsonTextReader reader(text);
  ASSERT_TRUE(reader.begin_array());
  bool first = true;
  std::optional<GraphHierarchyOccurrence> row;
  std::vector<std::string> ids;
  // A false return and an empty row both end the loop below, so ctx.failed() is checked afterwards
  // to tell an error from the end of the list.
  ReadContext ctx;
  while (core::json_read::next_element(reader, first, row, ctx) && row) ids.emplace_back(row->id);
  EXPECT_FALSE(ctx.failed());
  EXPECT_EQ(ids, (std::vector<std::string>{"h", "h2"}));
}

}  // namespace
}  // namespace norvex::design::internal::json_input
