/*
 * Checks how the schematic hierarchy document is written and read. A sample hierarchy is written
 * to a buffer and to two byte counters, and the text is searched for fragments showing which
 * members are omitted, written as null or kept as additional properties. The same sample with a
 * harness bundle link added goes through text, a parsed JSON value and the row reader, and must
 * come back equal. The refusal tests also parse their text first and read rows from the value, so
 * their messages concern the shape and types of rows rather than JSON syntax.
 */
#include "design/internal/json_input/hierarchy_readers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/internal/json_output/hierarchy_rows.hpp"
#include "design/json_documents.hpp"

namespace norvex::design::internal::json_input {
namespace {

using namespace json_output;
using core::JsonValue;
using core::json_read::read_json;

// The text must be well-formed JSON, because the parse result is unwrapped at once.
JsonValue hierarchy_json(std::string_view text) { return *core::parse_json_strict(text); }

// The text must be a JSON object, whose entries are moved out of the local value into the map.
JsonMemberMap hierarchy_map(std::string_view object_text) {
  JsonValue value = hierarchy_json(object_text);
  return JsonMemberMap::from_entries(std::move(value.as_object()));
}

// The fragments searched for in the writing test come from these rows, so a value changed here may
// need its fragment changed there. harness_bundle_links stays unset, which that test needs for the
// plain case.
SchematicHierarchy sample_hierarchy() {
  SchematicHierarchy h;
  h.requested_scope = "auto";
  h.effective_scope = "hierarchical";
  // The keys of a map are written in order, but the values under them are left alone: metadata
  // given as b, a comes out as a, b, while the object under a keeps z before y.
  h.documents.push_back({0, "Top.SchDoc", "/p/Top.SchDoc", true, hierarchy_map(R"({"b":1,"a":{"z":1,"y":2}})"),
                         hierarchy_map(R"({"zeta":1,"alpha":[true]})")});
  // S1 has no repeat and S2 a default one. The writer omits the first and writes the second in
  // full, with empty strings, false and an empty list.
  HierarchySheetSymbol symbol{"S1", 0, "U_A", "A.SchDoc", {1, -2}, std::nullopt, {}, {}, {}};
  symbol.entries.push_back({"S1_P", "", "E1", {}, "P", hierarchy_map(R"({"side":"left"})")});
  h.sheet_symbols.push_back(symbol);
  h.sheet_symbols.push_back({"S2", 0, "U_B", "B.SchDoc", {}, HierarchyRepeat{}, {}, {}, {}});
  // The second and third values have two layers of optional. std::nullopt leaves the outer layer
  // empty and the key is omitted; an empty std::optional<std::int64_t> fills the outer layer and
  // the key is written as null.
  h.hierarchy_paths.push_back({"path-1", std::nullopt, std::optional<std::int64_t>{}, {}, std::nullopt, std::nullopt, {}});
  HierarchyPathRecord path{"path-2", std::optional<std::int64_t>{3}, std::optional<std::int64_t>{-1}, {}, "U_A", "/a", {}};
  path.levels.push_back({});
  path.levels[0].designator = "U_A";
  h.hierarchy_paths.push_back(path);
  h.channels.push_back({"C1", "S1", 0, 1, std::nullopt, 0, std::nullopt, "path-1", {}, {}, {}, {}, {}, {}});
  // C1 leaves its optional members unset, while C2 sets them, some to an empty string, an empty
  // list or null. These differ from absence and must survive the round trip.
  h.channels.push_back({"C2", "S1", 0, 1, std::optional<std::int64_t>{}, 1, "CH2", "path-2", "", "1", "CH",
                        std::vector<JsonValue>{}, std::optional<std::int64_t>{}, {}});
  HierarchyLink link;
  link.id = "L1";
  link.kind = "port";
  link.parent.name = "x";
  link.parent.sheet_entry_name = "x";
  link.parent.additional_properties = hierarchy_map(R"({"p":"x"})");
  link.match_kind = "name";
  link.hierarchy_path_id = "path-1";
  // Fills the outer optional with an empty inner one, so the key is written as null; without this
  // call it would be omitted.
  link.channel_index.emplace();
  h.links.push_back(link);
  HierarchyUnresolved unresolved;
  unresolved.kind = "missing_child_sheet";
  unresolved.additional_properties = hierarchy_map(R"({"reason":"r"})");
  h.unresolved.push_back(unresolved);
  return h;
}

// Taking any sink lets the same hierarchy go through the buffer and both counters, so their totals
// can be compared.
template <class Sink>
bool write_hierarchy(Sink& sink, const SchematicHierarchy& h) {
  return write_json(sink, h);
}

std::string hierarchy_text(const SchematicHierarchy& h) {
  auto buffer = JsonByteVec::growable();
  EXPECT_TRUE(write_hierarchy(buffer, h)) << buffer.failure();
  return buffer.bytes();
}

TEST(SchematicHierarchyJson, WritesMembersWithTheirOmissionRules) {
  SchematicHierarchy empty;
  // Even an empty hierarchy writes its schema name, which is not set here, both scopes and six
  // empty lists.
  EXPECT_EQ(hierarchy_text(empty),
            R"({"schema":"norvex_tembly.schematic_hierarchy.a1","requested_scope":"","effective_scope":"",)"
            R"("documents":[],"sheet_symbols":[],"hierarchy_paths":[],"channels":[],"links":[],"unresolved":[]})");
  // Left unset, this list had no key above; once set it is written even while empty, between links
  // and unresolved.
  empty.harness_bundle_links.emplace();
  EXPECT_NE(hierarchy_text(empty).find(R"("links":[],"harness_bundle_links":[],"unresolved":[])"), std::string::npos);

  const SchematicHierarchy h = sample_hierarchy();
  const std::string text = hierarchy_text(h);
  // Additional properties follow the row's own members and are in key order themselves, alpha
  // before zeta.
  EXPECT_NE(text.find(R"({"sheet_index":0,"filename":"Top.SchDoc","path":"/p/Top.SchDoc","is_top_level":true,)"
                      R"("metadata":{"a":{"z":1,"y":2},"b":1},"alpha":[true],"zeta":1})"),
            std::string::npos);
  EXPECT_NE(text.find(R"({"id":"path-1","compiled_sheet_index":null,"levels":[]})"), std::string::npos);
  EXPECT_NE(text.find(R"("instance_index":0,"hierarchy_path_id":"path-1")"), std::string::npos);
  EXPECT_NE(text.find(R"("child_sheet_indices":[1,-2],"entries":)"), std::string::npos);
  EXPECT_NE(text.find(R"("child_sheet_indices":[],"repeat":{"base_designator":"","is_repeated":false,"syntax":"",)"
                      R"("values":[]},"entries":[])"),
            std::string::npos);
  // The objects inside a row keep what they do not name after their own members too.
  EXPECT_NE(text.find(R"("entries":[{"graphical_id":"S1_P","harness_type":"","id":"E1","metadata":{},"name":"P",)"
                      R"("side":"left"}])"),
            std::string::npos);
  // Both ends write their sheet indices as null although none was set, whereas an unset index of a
  // path or channel is omitted. sheet_entry_name appears for the parent, where it is set, and not
  // for the child.
  EXPECT_NE(text.find(R"("parent":{"compiled_sheet_index":null,"name":"x","object_kind":"","sheet_entry_name":"x",)"
                      R"("sheet_index":null,"p":"x"},"child":{"compiled_sheet_index":null,"name":"","object_kind":"",)"
                      R"("sheet_index":null})"),
            std::string::npos);
  EXPECT_NE(text.find(R"("metadata":{},"channel_index":null}])"), std::string::npos);

  DesignB0ByteCounter b0(1 << 20);
  HierarchyByteCounter standalone;
  ASSERT_TRUE(write_hierarchy(b0, h) && write_hierarchy(standalone, h));
  EXPECT_EQ(b0.count(), text.size());
  EXPECT_EQ(standalone.count(), text.size());

  // An additional property named like one of the row's own members would put the same key into the
  // object twice, so the write is refused, for a counter as well as for a buffer.
  SchematicHierarchy colliding = h;
  colliding.documents[0].additional_properties = hierarchy_map(R"({"path":1})");
  auto buffer = JsonByteVec::growable();
  DesignB0ByteCounter counter(1 << 20);
  EXPECT_FALSE(write_hierarchy(buffer, colliding));
  EXPECT_FALSE(write_hierarchy(counter, colliding));
  EXPECT_EQ(buffer.failure(), "additional property collides with a known field");
  EXPECT_EQ(counter.failure(), "additional property collides with a known field");
  // Names are compared with case, so Path does not collide with path. The counter accepts this
  // write although it refused the one before.
  colliding.documents[0].additional_properties = hierarchy_map(R"({"Path":1})");
  EXPECT_TRUE(write_hierarchy(counter, colliding));
  // The rule reaches rows nested in other rows: here name collides inside an entry of a sheet
  // symbol.
  colliding.sheet_symbols[0].entries[0].additional_properties = hierarchy_map(R"({"name":1})");
  EXPECT_FALSE(write_hierarchy(counter, colliding));
  EXPECT_EQ(counter.failure(), "additional property collides with a known field");
}

// Reads a hierarchy document value back by the reader of described rows.
SchematicHierarchy read_back(JsonValue document) {
  // On failure the reader's message is reported and an empty hierarchy returned, so the caller's
  // comparison fails as well instead of touching a missing value.
  auto h = read_json<SchematicHierarchy>(document);
  EXPECT_TRUE(h.has_value()) << h.error().text();
  return h.value_or(SchematicHierarchy{});
}

TEST(SchematicHierarchyJson, TheTypedCopyReadsBackEqual) {
  SchematicHierarchy h = sample_hierarchy();
  // Unnamed members are placed at three levels, the child end, the inner bundle and the link
  // itself, and each must return to the map of its own object. The null under extra is a value to
  // keep, not an absence.
  HarnessBundleLink bundle;
  bundle.id = "H1";
  bundle.topology = "star";
  bundle.name = "BUS";
  bundle.parent.object_ids = std::vector<std::string>{"o1"};
  bundle.child.additional_properties = hierarchy_map(R"({"c":1})");
  bundle.bundle.member_names = {"a"};
  bundle.bundle.additional_properties = hierarchy_map(R"({"members":["a"]})");
  bundle.match_kind = "name";
  bundle.additional_properties = hierarchy_map(R"({"extra":null})");
  h.harness_bundle_links = std::vector<HarnessBundleLink>{bundle};
  EXPECT_EQ(read_back(hierarchy_json(hierarchy_text(h))), h);
}

template <class Row>
std::string hierarchy_list_failure(std::string_view text) {
  JsonValue value = hierarchy_json(text);
  auto rows = read_json<std::vector<Row>>(value);
  return rows ? "ok" : rows.error().text();
}

TEST(SchematicHierarchyJson, RowReadersRefuseWhatTheRulesRefuse) {
  // Begins with a comma and closes the row, so a case supplies just the opening brace and
  // sheet_index.
  const std::string doc_tail = R"(,"filename":"f","path":"p","is_top_level":true,"metadata":{}})";
  struct Case {
    std::string text;
    std::string result;
  };
  // An index may be negative but must be an i64: 2.0 is refused though whole, and
  // 9223372036854775808 is one too large. A row given as an array is refused, while graph rows
  // accept that form. In the last case the first and third rows are complete and the second lacks
  // path, which fails the whole list.
  for (const Case& c : std::vector<Case>{
           {R"([{"sheet_index":-1)" + doc_tail + "]", "ok"},
           {R"([{"sheet_index":2.0)" + doc_tail + "]", "invalid type: floating point `2.0`, expected i64"},
           {R"([{"sheet_index":9223372036854775808)" + doc_tail + "]",
            "invalid value: integer `9223372036854775808`, expected i64"},
           {R"([{"sheet_index":"1")" + doc_tail + "]", "invalid type: string \"1\", expected i64"},
           {R"([{"sheet_index":0,"filename":"f","path":"p","is_top_level":"true","metadata":{}}])",
            "invalid type: string \"true\", expected a boolean"},
           {R"([[]])", "invalid type: sequence, expected struct HierarchyDocument"},
           {"null", "invalid type: null, expected a sequence"},
           {R"([{"sheet_index":0)" + doc_tail + R"(,{"sheet_index":1,"filename":"f","is_top_level":true,"metadata":{}},{"sheet_index":2)" +
                doc_tail + "]",
            "missing field `path`"},
       }) {
    EXPECT_EQ(hierarchy_list_failure<HierarchyDocument>(c.text), c.result) << c.text;
  }
  // Left without its closing brace so that a case can add a member. Closed as it stands it is
  // accepted without repeat, but a null repeat is refused.
  const std::string symbol = R"({"id":"s","parent_sheet_index":0,"designator":"d","child_filename":"c","child_sheet_indices":[],"entries":[],"metadata":{})";
  EXPECT_EQ(hierarchy_list_failure<HierarchySheetSymbol>("[" + symbol + "}]"), "ok");
  EXPECT_EQ(hierarchy_list_failure<HierarchySheetSymbol>("[" + symbol + R"(,"repeat":null}])"),
            "invalid type: null, expected struct HierarchyRepeat");
  const std::string channel = R"({"id":"c","sheet_symbol_id":"s","parent_sheet_index":0,"child_sheet_index":1,"instance_index":0,"hierarchy_path_id":"p")";
  // A nullable index takes an integer or null. A string matches neither, and the message names the
  // whole choice instead of one expected type.
  EXPECT_EQ(hierarchy_list_failure<HierarchyChannel>("[" + channel + R"(,"compiled_child_sheet_index":"3"}])"),
            "data did not match any variant of untagged enum NullableInt64");
  EXPECT_EQ(hierarchy_list_failure<HierarchyChannel>("[" + channel + R"(,"channel_name":null}])"),
            "invalid type: null, expected a string");
  // Three rows differing in one key give three results: a number, an outer optional holding an
  // empty one for null, and an empty outer optional for the missing key. If the last two were
  // merged, the writer could not tell null from omission.
  JsonValue channels = hierarchy_json("[" + channel + R"(,"compiled_child_sheet_index":3},)" + channel +
                                      R"(,"compiled_child_sheet_index":null},)" + channel + "}]");
  auto read = read_json<std::vector<HierarchyChannel>>(channels);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ((*read)[0].compiled_child_sheet_index, NullableIndex{3});
  EXPECT_EQ((*read)[1].compiled_child_sheet_index, NullableIndex{std::optional<std::int64_t>{}});
  EXPECT_EQ((*read)[2].compiled_child_sheet_index, NullableIndex{});
  // A complete end, with null allowed for sheet_index, so that the link's own missing kind is what
  // gets reported.
  const std::string end = R"({"compiled_sheet_index":0,"name":"n","object_kind":"port","sheet_index":null})";
  EXPECT_EQ(hierarchy_list_failure<HierarchyLink>(R"([{"id":"l","parent":)" + end + R"(,"child":)" + end +
                                                  R"(,"match_kind":"m","hierarchy_path_id":"p"}])"),
            "missing field `kind`");
  EXPECT_EQ(hierarchy_list_failure<HierarchyLink>(R"([{"id":"l","kind":"k","parent":[]}])"),
            "invalid type: sequence, expected struct HierarchyLinkEnd");
  EXPECT_EQ(hierarchy_list_failure<HierarchyLink>(R"([{"id":"l","kind":"k","parent":{"name":"n","object_kind":"k",)"
                                                  R"("compiled_sheet_index":0,"sheet_index":"1"}}])"),
            "data did not match any variant of untagged enum NullableInt64");
  EXPECT_EQ(hierarchy_list_failure<HierarchyPathRecord>(R"([{"id":"p","levels":[1]}])"),
            "invalid type: integer `1`, expected struct HierarchyPathLevel");
  EXPECT_EQ(hierarchy_list_failure<HierarchyUnresolved>(R"([{"kind":"k","sheet_symbol_id":"s","parent_sheet_index":0}])"),
            "missing field `parent_compiled_sheet_index`");
  EXPECT_EQ(hierarchy_list_failure<HarnessBundleLink>(R"([["h"]])"), "invalid type: sequence, expected struct HarnessBundleLink");

  // 20000 rows of 77 characters each, about 1.5 million characters with the commas, must be read
  // as one list.
  std::string many = "[";
  for (int i = 0; i < 20000; ++i) many += (i ? "," : "") + std::string(R"({"sheet_index":0)") + doc_tail;
  EXPECT_EQ(hierarchy_list_failure<HierarchyDocument>(many + "]"), "ok");
}

TEST(SchematicHierarchyJson, SchemaTagTakesOnlyItsOwnName) {
  struct Case {
    const char* text;
    const char* result;
  };
  // The tag may be its name or an object with that name as single key and null as value. An object
  // with no key, or with a second key beside the right one, is refused for its shape.
  for (const Case& c : std::initializer_list<Case>{
           {R"("norvex_tembly.schematic_hierarchy.a1")", "ok"},
           {R"({"norvex_tembly.schematic_hierarchy.a1":null})", "ok"},
           {R"({"norvex_tembly.schematic_hierarchy.a1":{}})", "invalid type: map, expected unit"},
           {R"({})", "invalid value: map, expected map with a single key"},
           {R"({"norvex_tembly.schematic_hierarchy.a1":null,"x":1})", "invalid value: map, expected map with a single key"},
           {R"("norvex_tembly.netlist.b0")", "unknown variant `norvex_tembly.netlist.b0`, expected `norvex_tembly.schematic_hierarchy.a1`"},
           {"0", "invalid type: integer `0`, expected string or map"},
           {"null", "invalid type: null, expected string or map"},
       }) {
    // The other required members are present and empty, so the schema value alone decides each
    // case.
    JsonValue value = hierarchy_json(std::string(R"({"schema":)") + c.text +
                                     R"(,"requested_scope":"","effective_scope":"","documents":[],"sheet_symbols":[],)"
                                     R"("hierarchy_paths":[],"channels":[],"links":[],"unresolved":[]})");
    auto read = read_json<SchematicHierarchy>(value);
    EXPECT_EQ(read ? "ok" : read.error().text(), c.result) << c.text;
  }
}

}  // namespace
}  // namespace norvex::design::internal::json_input
