/*
 * Pins down how source keys, bindings and graph source identities look as JSON, and what their
 * readers accept or refuse, down to the wording of the error. Writing goes into a growable buffer
 * whose bytes are compared in full. Keys and bindings are read back through a tape, while the
 * source identity is read straight from text with its own context. The expected messages are exact
 * strings, so a changed field list, enum name or order of checks shows up here.
 */
#include "design/json_documents.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace norvex::design::internal::json_input {
namespace {

using namespace json_output;
using core::json_read::read_json;

template <class T>
std::string key_written(const T& value) {
  auto buffer = JsonByteVec::growable();
  EXPECT_TRUE(write_json(buffer, value));
  return buffer.bytes();
}

// Reads `text` as a T from a tape, as the readers of values in memory do.
template <class T>
std::expected<T, JsonReadError> key_from_tape(std::string_view text) {
  core::JsonTextReader reader(text);
  core::JsonTape tape;
  EXPECT_TRUE(tape.read(reader)) << text;
  return read_json<T>(tape.root());
}

// Gives "ok" or the full error text, so that accepted and refused inputs can stand in one table of
// strings.
template <class T>
std::string key_failure(std::string_view text) {
  auto value = key_from_tape<T>(text);
  return value ? "ok" : value.error().text();
}

TEST(SourceKeys, WriteTheirMembersInOrderWithNullsAndEmptyLists) {
  // An absent owner is written as null and not left out; the reader in turn demands the member.
  EXPECT_EQ(key_written(CompiledSourceKey{SchematicSourceKey{"a.SchDoc", PersistedUidLocator{std::nullopt, SchematicObjectKind::Pin, "U"}}}),
            R"({"kind":"schematic","document_path":"a.SchDoc","locator":{"kind":"persisted_uid","owner_source_key":null,"record_kind":"pin","unique_id":"U"}})");
  EXPECT_EQ(key_written(CompiledSourceKey{SchematicSourceKey{"a", SourceOrdinalLocator{"o", SchematicObjectKind::ImplParams, -1}}}),
            R"({"kind":"schematic","document_path":"a","locator":{"kind":"source_ordinal","owner_source_key":"o","record_kind":"impl_params","source_ordinal":-1}})");
  // An empty path is written as [], so the member is there whatever the length of the path.
  EXPECT_EQ(key_written(CompiledSourceKey{SystemSourceKey{"s", SystemObjectKind::PinPair, {}}}),
            R"({"kind":"system","document_path":"s","object_kind":"pin_pair","owner_path":[]})");
  // The kind tag belongs to the key itself: it is written for a bare SystemSourceKey just as it is
  // inside a CompiledSourceKey.
  EXPECT_EQ(key_written(SystemSourceKey{"s", SystemObjectKind::Module, {-3, 7}}),
            R"({"kind":"system","document_path":"s","object_kind":"module","owner_path":[-3,7]})");
  EXPECT_EQ(key_written(CompiledSourceKey{SystemDrawingSourceKey{"d", "p", -2}}),
            R"({"kind":"system_drawing","document_path":"d","page_member":"p","item_id":-2})");
  EXPECT_EQ(schematic_object_kind_name(SchematicObjectKind::Line), "line");
  EXPECT_EQ(schematic_object_kind_name(SchematicObjectKind::HarnessLayoutConnectionPoint).size(), 31u);
  EXPECT_EQ(key_written(InstanceBinding{ExactInstance{"I1"}}), R"({"status":"exact","instance_ref":"I1"})");
  // The inner braces build the target, a path of two instances and a terminal; in JSON it becomes
  // a nested object beside the status.
  EXPECT_EQ(key_written(ChildBinding{ExactChildTerminal{{{"a", "b"}, "T"}}}),
            R"({"status":"exact","target":{"instance_path":["a","b"],"terminal_ref":"T"}})");
  EXPECT_EQ(key_written(NetBinding{NotApplicable{"r"}}), R"({"status":"not_applicable","reason":"r"})");
  EXPECT_EQ(key_written(ObservedSourceBinding{ObservedAmbiguous{{"d", SchematicObjectKind::Port, std::nullopt, "two"}}}),
            R"({"status":"ambiguous","document_path":"d","record_kind":"port","observed_unique_id":null,"reason":"two"})");
}

TEST(SourceKeys, EveryFormReadsBackEqual) {
  // The values sit at the edges: a quote that needs escaping, an empty unique id, and the lowest
  // and highest integers. The minimums are spelt as a subtraction because their magnitude does not
  // fit the signed type as a literal.
  const std::vector<CompiledSourceKey> keys{
      SchematicSourceKey{"a\"b", PersistedUidLocator{"owner", SchematicObjectKind::HarnessCovering, ""}},
      SchematicSourceKey{"a", SourceOrdinalLocator{std::nullopt, SchematicObjectKind::Wire, -9223372036854775807 - 1}},
      SystemSourceKey{"s", SystemObjectKind::PhysicalConnection, {2147483647, -2147483647 - 1}},
      SystemDrawingSourceKey{"d", "page", 5},
  };
  for (const CompiledSourceKey& key : keys) {
    auto back = key_from_tape<CompiledSourceKey>(key_written(key));
    // The streamed text is evaluated only when the assertion fails, so error() is not called on a
    // result that holds a value.
    ASSERT_TRUE(back.has_value()) << key_written(key) << back.error().text();
    EXPECT_EQ(*back, key);
  }
}

TEST(SourceKeys, ReadersRefuseWhatTheRulesRefuse) {
  struct Case {
    const char* text;
    const char* result;
  };
  // A nullable owner must still be present, so the first text fails. The second has the tag of one
  // form with the member of the other. An empty owner is a valid string, and "header" is no record
  // kind. The last text is the array form, with the record kind given as a map of one name to
  // null.
  for (const Case& c : std::initializer_list<Case>{
           {R"({"kind":"persisted_uid","record_kind":"pin","unique_id":"U"})",
            "data did not match any variant of untagged enum OwnedSourceLocator"},
           {R"({"kind":"persisted_uid","owner_source_key":null,"record_kind":"pin","source_ordinal":1})",
            "data did not match any variant of untagged enum OwnedSourceLocator"},
           {R"({"kind":"source_ordinal","owner_source_key":"","record_kind":"impl_params","source_ordinal":-1})", "ok"},
           {R"({"kind":"source_ordinal","owner_source_key":"","record_kind":"header","source_ordinal":-1})",
            "data did not match any variant of untagged enum OwnedSourceLocator"},
           {R"(["persisted_uid",null,{"harness_layout_connection_point":null},"U"])", "ok"},
       }) {
    EXPECT_EQ(key_failure<OwnedSourceLocator>(c.text), c.result) << c.text;
  }
  // Reading the locator type directly shows the inner cause, here the owner key that is neither
  // string nor null; through OwnedSourceLocator it would be covered by the general mismatch.
  EXPECT_EQ(key_failure<SourceOrdinalLocator>(R"({"kind":"source_ordinal","owner_source_key":5,"record_kind":"pin","source_ordinal":1})"),
            "data did not match any variant of untagged enum NullableSourceKey");
  // A number written with a fraction is refused for an integer member even when the fraction is
  // zero.
  EXPECT_EQ(key_failure<SourceOrdinalLocator>(R"({"kind":"source_ordinal","owner_source_key":null,"record_kind":"pin","source_ordinal":1.0})"),
            "invalid type: floating point `1.0`, expected i64");
  // The message lists the accepted names in full and in order, so a record kind that is added,
  // renamed or moved must be changed here as well.
  EXPECT_EQ(key_failure<SourceOrdinalLocator>(R"({"kind":"source_ordinal","owner_source_key":null,"record_kind":"header","source_ordinal":1})"),
            "unknown variant `header`, expected one of `line`, `rectangle`, `round_rectangle`, `ellipse`, `arc`, "
            "`elliptical_arc`, `polygon`, `polyline`, `bezier`, `pie_chart`, `component`, `pin`, `ieee_symbol`, `label`, "
            "`parameter`, `designator`, `image`, `note`, `text_frame`, `wire`, `bus`, `bus_entry`, `junction`, "
            "`net_label`, `power_port`, `port`, `no_erc`, `sheet_symbol`, `sheet_entry`, `sheet`, `sheet_name`, "
            "`file_name`, `implementation_list`, `implementation`, `map_definer`, `harness_connector`, `harness_entry`, "
            "`harness_type`, `signal_harness`, `harness_splice`, `harness_layout_label`, "
            "`harness_layout_connection_point`, `harness_bundle`, `harness_covering`, `template`, `parameter_set`, "
            "`compile_mask`, `blanket`, `hyperlink`, `file_header`, `map_definer_list`, `impl_params`");
  EXPECT_EQ(key_failure<SystemSourceKey>(R"({"kind":"system","document_path":"s","object_kind":"Pin","owner_path":[]})"),
            "unknown variant `Pin`, expected one of `module`, `entry`, `pin`, `connection`, `physical_connection`, `pin_pair`");
  // 2147483648 is one above the largest 32-bit signed integer. The token is an integer, so the
  // complaint is about its value and not its type.
  EXPECT_EQ(key_failure<SystemSourceKey>(R"({"kind":"system","document_path":"s","object_kind":"pin","owner_path":[2147483648]})"),
            "invalid value: integer `2147483648`, expected i32");
  EXPECT_EQ(key_failure<SystemSourceKey>(R"({"kind":"system","document_path":"s","object_kind":"pin","owner_path":null})"),
            "invalid type: null, expected a sequence");
  EXPECT_EQ(key_failure<CompiledSourceKey>("null"), "data did not match any variant of untagged enum CompiledSourceKey");
}

TEST(Bindings, StatusRecordsAndTheirTags) {
  struct Case {
    const char* text;
    const char* result;
  };
  // The tag may be a string or a map of exactly one name to null, so {} and a map of two names
  // fail alike. An array that is too short is reported against the struct, one that is too long
  // against the sequence. A repeated member is refused even when both values agree, and names are
  // compared with case.
  for (const Case& c : std::initializer_list<Case>{
           {R"({"status":"ambiguous","reason":"r"})", "ok"},
           {R"({"status":{"ambiguous":null},"reason":"r"})", "ok"},
           {R"(["ambiguous","r"])", "ok"},
           {R"(["ambiguous"])", "invalid length 1, expected struct Ambiguous with 2 elements"},
           {R"(["ambiguous","r","x"])", "invalid length 3, expected 2 elements in sequence"},
           {R"({"status":"Ambiguous","reason":"r"})", "unknown variant `Ambiguous`, expected `ambiguous`"},
           {R"({"status":{"ambiguous":0},"reason":"r"})", "invalid type: integer `0`, expected unit"},
           {R"({"status":{},"reason":"r"})", "invalid value: map, expected map with a single key"},
           {R"({"status":{"ambiguous":null,"x":null},"reason":"r"})", "invalid value: map, expected map with a single key"},
           {R"({"status":null,"reason":"r"})", "invalid type: null, expected string or map"},
           {R"({"status":"ambiguous","status":"ambiguous","reason":"r"})", "duplicate field `status`"},
           {R"({"status":"ambiguous","reason":"r","net_ref":"n"})", "unknown field `net_ref`, expected `status` or `reason`"},
           {R"({"reason":"r"})", "missing field `status`"},
       }) {
    EXPECT_EQ(key_failure<Ambiguous>(c.text), c.result) << c.text;
  }
  // The same text gives different bindings, because the requested type and not the JSON decides
  // which set of alternatives is tried.
  EXPECT_EQ(key_from_tape<InstanceBinding>(R"({"status":"ambiguous","reason":"r"})").value(), InstanceBinding{Ambiguous{"r"}});
  EXPECT_EQ(key_from_tape<NetBinding>(R"({"status":"ambiguous","reason":"r"})").value(), NetBinding{Ambiguous{"r"}});
  EXPECT_EQ(key_from_tape<ChildBinding>(R"(["unresolved","r"])").value(), ChildBinding{Unresolved{"r"}});
  // The exact form needs instance_ref and refuses reason, while the forms with a reason refuse the
  // status "exact", so no alternative is left.
  EXPECT_EQ(key_failure<InstanceBinding>(R"({"status":"exact","reason":"r"})"),
            "data did not match any variant of untagged enum InstanceBinding");
  EXPECT_EQ(key_failure<InstanceBinding>(R"({"status":"exact"})"), "data did not match any variant of untagged enum InstanceBinding");
  EXPECT_EQ(key_from_tape<InstanceBinding>(R"(["exact","I"])").value(), InstanceBinding{ExactInstance{"I"}});
}

TEST(GraphSourceIdentity, EachValueTakesTheFirstFormThatAcceptsIt) {
  // The names are out of order on purpose, and the values cover each accepted kind, with a null,
  // an object with a repeated name and an empty array nested inside the list.
  const std::string text =
      R"({"b":"s","a":5,"c":-5,"d":18446744073709551615,"e":1.5,"f":false,"g":[null,{"x":1,"x":2},[]],"h":-0})";
  core::JsonTextReader reader(text);
  ReadContext ctx;
  GraphSourceIdentity identity;
  ASSERT_TRUE(read_graph_source_identity(reader, identity, ctx));
  std::vector<std::string> names;
  for (const auto& [name, value] : identity) names.push_back(name);
  // Iteration follows the names, not the text: "b" was read first and comes second.
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
  EXPECT_EQ(*identity.find("a"), GraphSourceIdentityValue{std::int64_t{5}});
  EXPECT_EQ(*identity.find("c"), GraphSourceIdentityValue{std::int64_t{-5}});
  EXPECT_EQ(std::get<core::JsonNumber>(*identity.find("d")).kind(), core::JsonNumber::Kind::Unsigned);
  // An integer has no negative zero, so -0 is kept as a float and is written back as -0.0.
  EXPECT_EQ(std::get<core::JsonNumber>(*identity.find("h")).kind(), core::JsonNumber::Kind::Float);
  // In the nested object the later of the two "x" members remains, so {"x":1,"x":2} comes back as
  // {"x":2}.
  EXPECT_EQ(key_written(identity), R"({"a":5,"b":"s","c":-5,"d":18446744073709551615,"e":1.5,"f":false,"g":[null,{"x":2},[]],"h":-0.0})");

  // Null and an object are refused as direct members, although both pass inside a list. A repeated
  // name is accepted here, unlike in the fixed records above, and the later value replaces the
  // earlier one even when its type differs.
  for (const auto& [input, message] : std::vector<std::pair<std::string, std::string>>{
           {R"({"a":null})", "data did not match any variant of untagged enum GraphSourceIdentityValue"},
           {R"({"a":{}})", "data did not match any variant of untagged enum GraphSourceIdentityValue"},
           {R"([])", "invalid type: sequence, expected a map"},
           {R"(null)", "invalid type: null, expected a map"},
           {R"({"a":1,"a":"two"})", "ok"}}) {
    core::JsonTextReader r(input);
    // A fresh context for each input keeps the error of one case from reaching the next.
    ReadContext c;
    GraphSourceIdentity out;
    const bool ok = read_graph_source_identity(r, out, c);
    EXPECT_EQ(ok ? "ok" : c.error_at(r).message, message) << input;
    if (ok) EXPECT_EQ(*out.find("a"), GraphSourceIdentityValue{std::string("two")});
  }
  EXPECT_EQ(key_written(GraphSourceIdentity{}), "{}");
  // Names are ordered by byte, so "B" (0x42) comes before "a" (0x61).
  EXPECT_EQ(key_written(GraphSourceIdentity::from_entries({{"b", true}, {"B", true}, {"a", true}})),
            R"({"B":true,"a":true,"b":true})");
}

}  // namespace
}  // namespace norvex::design::internal::json_input
