/*
 * Pins the exact text, length and error wording of design b0 JSON, and how strictly its graph and
 * hierarchy are read back. Measured lengths are fed back in as limits and buffer sizes, so being
 * off by one byte shows up as a failure. Errors are compared as whole structured strings, with
 * column numbers where the reader works on text; changing a key or a space in a fixture therefore
 * moves the expected columns. The graph conversion is run beside a plain write and read of the
 * same data, and both must agree on value or error.
 */
#include "design/internal/design_parts/design_b0_format.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "design/internal/design_parts/design_b0_graph.hpp"
#include "design/internal/design_parts/design_test_support.hpp"

namespace norvex::design::internal::design_parts {
namespace {

using core::JsonValue;

TEST(DesignB0Format, SortedMapsSortTheirOwnLevelOnly) {
  auto sorted = json_object_to_sorted_map(core::parse_json_strict(R"({"b":1,"a":{"z":1,"y":2}})").value());
  ASSERT_TRUE(sorted);
  json_output::JsonByteVec out = json_output::JsonByteVec::growable();
  ASSERT_TRUE(json_output::write_json_map(out, *sorted));
  // The outer keys change places, while z stays ahead of y inside the nested object.
  EXPECT_EQ(out.bytes(), R"({"a":{"z":1,"y":2},"b":1})");
  EXPECT_EQ(json_object_to_sorted_map(JsonValue::array()).error().structured(),
            R"(Invariant { phase: "design_b0", reason: "expected a JSON object" })");
  // The last entry is U+2003, an em space, so trimming leaves nothing and it is dropped like the
  // empty text. The second b is a repeat, which leaves b, a and ab to be sorted.
  EXPECT_EQ(unique_sorted_strings({"b", " a ", "", "b", "ab", "\xe2\x80\x83"}).value(),
            (std::vector<std::string>{"a", "ab", "b"}));
}

TEST(DesignB0Format, TheMeasureIsTheWrittenLengthAndTheLimitMayBeReached) {
  DesignB0 record;
  record.options.net_identifier_scope = "GLOBAL";
  // A sheet number may be an integer or a text: 3 is written bare and A1 in quotes, as the
  // expected sheets text below shows.
  record.sheets = {{"a.SchDoc", std::int64_t{3}}, {"b.SchDoc", std::string("A1")}};
  record.compiled_schematic_graph = testing::sample_graph();
  const std::uint64_t length = measure_design_b0(record, UINT64_MAX).value();
  // The exact length is passed as the limit, so this fails if the limit is treated as exclusive.
  const std::string text = write_design_b0(record, length).value();
  EXPECT_EQ(text.size(), length);
  EXPECT_NE(text.find(R"("sheets":[{"filename":"a.SchDoc","sheet_number":3},{"filename":"b.SchDoc","sheet_number":"A1"}])"),
            std::string::npos);
  EXPECT_NE(text.find(R"("schematic_hierarchy":{"schema":"norvex_tembly.schematic_hierarchy.a1")"), std::string::npos);
  // The word must not occur anywhere in this record's text, not even as a key with a null or empty
  // value.
  EXPECT_EQ(text.find("placements"), std::string::npos);
  // One byte too few is enough to fail. The reported actual is limit + 1, which here equals the
  // true length.
  EXPECT_EQ(measure_design_b0(record, length - 1).error().structured(),
            "LimitExceeded { phase: \"design_b0\", resource: \"json_output_bytes\", actual: " + std::to_string(length) +
                ", limit: " + std::to_string(length - 1) + ", source_identity: None }");

  DesignComponent component;
  component.designator = "R1";
  // The extra property has the name of a field the component already writes, and writing both
  // would give the object two designator keys.
  component.additional_properties = SortedJsonObject::from_entries({{"designator", JsonValue::string("x")}});
  record.components.push_back(component);
  // With the largest limit the byte ceiling cannot be the cause, so the refusal has to come from
  // the writer through the counter's failure text.
  EXPECT_EQ(measure_design_b0(record, UINT64_MAX).error().structured(),
            R"(Invariant { phase: "design_b0", reason: "Design b0 JSON conversion failed: additional property collides with a known field" })");
}

TEST(DesignB0Format, AWrittenTextOfAnotherLengthThanMeasuredIsRefused) {
  DesignB0 record;
  record.options.net_identifier_scope = "GLOBAL";
  record.compiled_schematic_graph = testing::sample_graph();
  const std::uint64_t length = measure_design_b0(record, UINT64_MAX).value();
  EXPECT_EQ(write_measured_design_b0(record, length).value().size(), length);
  const std::string prefix = R"(Invariant { phase: "design_b0", reason: "Design b0 JSON conversion failed: )";
  // One byte too many: the whole text fits and is written, and the size comparison afterwards
  // refuses it.
  EXPECT_EQ(write_measured_design_b0(record, length + 1).error().structured(),
            prefix + "JSON text is shorter than it was measured\" }");
  // One byte too few: the buffer itself refuses during the write, so the message is the buffer's
  // own.
  EXPECT_EQ(write_measured_design_b0(record, length - 1).error().structured(),
            prefix + "JSON text is longer than it was measured\" }");
}

// Folds success and failure into one string, so that a table row can state either outcome.
std::string pair_outcome(std::string_view text) {
  auto pair = read_compiled_schematic_graph_pair(text);
  return pair ? "ok" : pair.error().structured();
}

// The structured form of a conversion error with the given message, shared by the graph and
// hierarchy tests.
std::string conversion(std::string_view message) {
  return R"(Invariant { phase: "design_b0", reason: "Design b0 JSON conversion failed: )" + std::string(message) + R"(" })";
}

TEST(DesignB0Format, TheGraphReadsBackStrictly) {
  const auto converted = convert_compiled_schematic_graph(testing::sample_graph(), std::vector<PhysicalPageMetadata>{}, UINT64_MAX);
  ASSERT_TRUE(converted) << converted.error().structured();
  EXPECT_EQ(converted->graph, testing::sample_graph());
  EXPECT_TRUE(converted->physical_page_metadata.empty());

  // Ten empty lists which, with schema and the two members in header, make up the 13 members the
  // reader expects.
  const std::string lists = R"("unit_definitions":[],"page_definitions":[],"unit_occurrences":[],"page_occurrences":[],)"
                            R"("hierarchy_occurrences":[],"component_occurrences":[],"local_net_occurrences":[],)"
                            R"("terminal_occurrences":[],"hierarchy_terminal_bindings":[],"graphical_artifact_links":[])";
  const std::string header = R"("type":"sch.compiled_schematic_graph","identity_namespace":"sch.compiled_schematic_graph.a0",)";
  // This text is 405 characters long. Wrapped in one pair of brackets it is 407, the column at
  // which the one-element case is refused.
  const std::string graph = R"({"schema":"norvex_tembly.compiled_schematic_graph.a0",)" + header + lists + "}";
  // The -1 in channel_index occurs once in the row, and a case below finds it there and replaces
  // it with 1.0; a second -1 earlier in the row would break that case.
  const std::string row = R"({"page_occurrence_ref":"p","physical_instance_path":"i","channel_index":-1,"channel_prefix":"",)"
                          R"("channel_alpha":"","room_name":"","physical_room_name":"","document_number":""})";
  struct Case {
    std::string text;
    std::string result;
  };
  // The accepted cases include a schema written as an object with one null member, and blanks
  // around the pair. The graph may also be an array in member order, but then all 13 elements are
  // needed, so the 12 given are refused. An unknown member, a fraction for an integer and a comma
  // after the closing bracket each fail at their own column.
  for (const Case& c : std::vector<Case>{
           {"[" + graph + ",[" + row + "]]", "ok"},
           {R"( [{"schema":{"norvex_tembly.compiled_schematic_graph.a0":null},)" + header + lists + "},[]] ", "ok"},
           {R"([{"schema":"norvex_tembly.compiled_schematic_graph.a1",)" + header + lists + "},[]]",
            conversion("unknown variant `norvex_tembly.compiled_schematic_graph.a1`, expected "
                       "`norvex_tembly.compiled_schematic_graph.a0` at line 1 column 54")},
           {"[" + graph + "]", conversion("invalid length 1, expected a tuple of size 2 at line 1 column 407")},
           {"[[\"norvex_tembly.compiled_schematic_graph.a0\",\"sch.compiled_schematic_graph\",\"sch.compiled_schematic_graph.a0\","
            "[],[],[],[],[],[],[],[],[]],[]]",
            conversion("invalid length 12, expected struct CompiledSchematicGraph with 13 elements at line 1 column 138")},
           {"[" + graph.substr(0, graph.size() - 1) + R"(,"issues":[]},[]])",
            conversion("unknown field `issues`, expected one of `schema`, `type`, `identity_namespace`, `unit_definitions`, "
                       "`page_definitions`, `unit_occurrences`, `page_occurrences`, `hierarchy_occurrences`, "
                       "`component_occurrences`, `local_net_occurrences`, `terminal_occurrences`, "
                       "`hierarchy_terminal_bindings`, `graphical_artifact_links` at line 1 column 415")},
           {"[" + graph + ",[" + row.substr(0, row.find("-1")) + "1.0" + row.substr(row.find("-1") + 2) + "]]",
            conversion("invalid type: floating point `1.0`, expected i64 at line 1 column 483")},
           {"[" + graph + ",[]],", conversion("trailing characters at line 1 column 411")},
       }) {
    EXPECT_EQ(pair_outcome(c.text), c.result) << c.text;
  }
}

// The direct copy must be what the pair's text reads back as, value or error; the cases are
// the values a text does not carry unchanged, and an ordinary pair.
TEST(DesignB0Format, TheGraphCopyIsWhatItsTextReadsBack) {
  using Identity = json_output::GraphSourceIdentity;
  // Builds a source identity with a single entry.
  const auto identity = [](std::string name, json_output::GraphSourceIdentityValue value) {
    return Identity::from_entries({{std::move(name), std::move(value)}});
  };
  struct Case {
    std::string_view name;
    std::function<void(compiled_graph::CompiledSchematicGraph&, std::vector<PhysicalPageMetadata>&)> change;
    // Whether both routes must yield a value; if false, both must fail with the same error.
    bool converts;
  };
  // Texts, flags and nulls can be copied directly, while numbers, alone or in a list, send the
  // conversion through the text. The ill-formed texts are a byte that UTF-8 does not use, a lead
  // byte without its continuation, and an encoded surrogate. The literal with \xff is split
  // because the hex escape would otherwise take in the digit 1.
  const std::vector<Case> cases = {
      {"ordinary", [&](auto& g, auto&) { g.component_occurrences[0].source_identity = identity("uid", std::string("u1")); }, true},
      {"list of texts and flags",
       [&](auto& g, auto&) {
         g.page_occurrences[0].source_identity =
             identity("path", std::vector<JsonValue>{JsonValue::string("a"), JsonValue::boolean(true), JsonValue()});
       },
       true},
      {"row text not UTF-8", [](auto& g, auto&) { g.component_occurrences[0].display_designator = "R\xff" "1"; }, false},
      {"identity name not UTF-8", [&](auto& g, auto&) { g.unit_occurrences[0].source_identity = identity("\xc3(", std::string("x")); }, false},
      {"page row text not UTF-8", [](auto&, auto& rows) { rows[0].room_name = "\xed\xa0\x80"; }, false},
      {"unsigned number comes back as an integer",
       [&](auto& g, auto&) { g.graphical_artifact_links[0].source_identity = identity("n", core::JsonNumber::from_unsigned(7)); },
       true},
      {"fraction",
       [&](auto& g, auto&) { g.graphical_artifact_links[0].source_identity = identity("n", core::JsonNumber::from_float(0.5)); },
       true},
      {"number in a list",
       [&](auto& g, auto&) { g.page_occurrences[0].source_identity = identity("l", std::vector<JsonValue>{JsonValue::integer(3)}); },
       true},
  };
  for (const Case& c : cases) {
    // Built afresh for each case, so that one change does not carry over into the next.
    compiled_graph::CompiledSchematicGraph graph = testing::sample_graph();
    std::vector<PhysicalPageMetadata> rows = {{{"/P0", 0, "", "", "", "", ""}, "PO"}};
    c.change(graph, rows);
    // Counting does not look at UTF-8, so a length is available even for the cases that fail to
    // convert.
    const std::uint64_t length = measure_design_b0_graph_pair(graph, rows, UINT64_MAX).value();
    // The length is the limit here, and the size of the buffer in the next call.
    const auto direct = convert_compiled_schematic_graph(graph, rows, length);
    const auto text = read_back_compiled_schematic_graph(graph, rows, length);
    // These two assertions must precede the comparisons, which dereference the results.
    ASSERT_EQ(direct.has_value(), c.converts) << c.name;
    ASSERT_EQ(text.has_value(), c.converts) << c.name;
    if (c.converts) {
      EXPECT_EQ(direct->graph, text->graph) << c.name;
      EXPECT_EQ(direct->physical_page_metadata, text->physical_page_metadata) << c.name;
    } else {
      EXPECT_EQ(direct.error().structured(), text.error().structured()) << c.name;
      // A place in the text shows that the error came from the reader, not from the counting pass.
      EXPECT_NE(direct.error().structured().find("at line 1 column"), std::string::npos) << c.name;
    }
    // The limit is checked before the text is judged, so the ill-formed cases also report the
    // limit here.
    EXPECT_EQ(convert_compiled_schematic_graph(graph, rows, length - 1).error().structured(),
              "LimitExceeded { phase: \"design_b0\", resource: \"json_output_bytes\", actual: " + std::to_string(length) +
                  ", limit: " + std::to_string(length - 1) + ", source_identity: None }")
        << c.name;
  }
  // The text turns the unsigned number into a 64-bit integer, and so does the copy.
  compiled_graph::CompiledSchematicGraph graph = testing::sample_graph();
  graph.graphical_artifact_links[0].source_identity = identity("n", core::JsonNumber::from_unsigned(7));
  const auto copy = convert_compiled_schematic_graph(graph, std::vector<PhysicalPageMetadata>{}, UINT64_MAX).value();
  // std::get throws unless the entry now holds the integer alternative, so this checks the type as
  // well as the value.
  EXPECT_EQ(std::get<std::int64_t>(*copy.graph.graphical_artifact_links[0].source_identity.find("n")), 7);
}

TEST(DesignB0Format, TheHierarchyReadsItsTenMembersStrictly) {
  // The text is parsed first and the hierarchy is read from the resulting value, which is why the
  // errors below carry no line or column.
  const auto read = [](std::string_view text) {
    auto h = schematic_hierarchy_from_json_value(core::parse_json_strict(text).value());
    return h ? std::string("ok") : h.error().structured();
  };
  // Seven of the ten members; links, harness_bundle_links and unresolved are left for each case to
  // add or omit.
  const std::string members = R"("schema":"norvex_tembly.schematic_hierarchy.a1","requested_scope":"r","effective_scope":"e",)"
                              R"("documents":[],"sheet_symbols":[],"hierarchy_paths":[],"channels":[])";
  auto h = schematic_hierarchy_from_json_value(core::parse_json_strict("{" + members + R"(,"links":[],"unresolved":[]})").value());
  ASSERT_TRUE(h);
  // The member was absent from the text, and the result is a present but empty list, which does
  // not compare equal to an empty optional.
  EXPECT_EQ(h->harness_bundle_links, std::optional<std::vector<json_output::HarnessBundleLink>>(std::vector<json_output::HarnessBundleLink>{}));
  // harness_bundle_links is missing here too, but links is the one reported, since an object may
  // leave the former out.
  EXPECT_EQ(read("{" + members + R"(,"unresolved":[]})"), conversion("missing field `links`"));
  EXPECT_EQ(read("{" + members + R"(,"links":[],"unresolved":[],"debug":{}})"),
            conversion("unknown field `debug`, expected one of `schema`, `requested_scope`, `effective_scope`, `documents`, "
                       "`sheet_symbols`, `hierarchy_paths`, `channels`, `links`, `harness_bundle_links`, `unresolved`"));
  // In array form the members go by position, so even the optional one needs its place: nine
  // elements are too few.
  EXPECT_EQ(read(R"(["norvex_tembly.schematic_hierarchy.a1","r","e",[],[],[],[],[],[]])"),
            conversion("invalid length 9, expected struct SchematicHierarchy with 10 elements"));
  // An array that is too long gets a different message from one that is too short.
  EXPECT_EQ(read(R"(["norvex_tembly.schematic_hierarchy.a1","r","e",[],[],[],[],[],[],[],[]])"),
            conversion("invalid length 11, expected fewer elements in array"));
  // An array's length is checked before its members, and it holds every one of them.
  EXPECT_EQ(read(R"(["norvex_tembly.schematic_hierarchy.a1",1,"e",[],[],[],[],[]])"),
            conversion("invalid length 8, expected struct SchematicHierarchy with 10 elements"));
  // The ninth element stands for harness_bundle_links; it may be absent from an object, but when
  // given it must be a list.
  EXPECT_EQ(read(R"(["norvex_tembly.schematic_hierarchy.a1","r","e",[],[],[],[],[],{},[]])"),
            conversion("invalid type: map, expected a sequence"));
  // The strict parse has to keep both links entries for the hierarchy reader to notice the repeat.
  EXPECT_EQ(read("{" + members + R"(,"links":[],"links":[],"unresolved":[]})"), conversion("duplicate field `links`"));
  EXPECT_EQ(read("[]"), conversion("invalid length 0, expected struct SchematicHierarchy with 10 elements"));
}

}  // namespace
}  // namespace norvex::design::internal::design_parts
