// The JSON forms of the design types as the products rely on them, one table per rule.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/internal/json_input/hierarchy_readers.hpp"
#include "design/json_documents.hpp"
#include "design/internal/json_output/compilation_rows.hpp"
#include "design/internal/json_output/design_b0_members.hpp"
#include "design/internal/json_output/hierarchy_rows.hpp"
#include "design/internal/netlist/netlist_b0_rows.hpp"

namespace norvex::design::internal::json_input {
namespace {

namespace jo = json_output;
using core::json_read::read_json;

// One row of a table: a JSON text and the outcome expected from reading it, which is ok or the
// failure message. The first test takes result as the start of the message, the others as the
// whole.
struct Vector {
  std::string text;
  std::string result;
};

// The tape has to accept the text first, so even a case meant to fail must be well-formed JSON;
// the message returned is that of the typed reading.
template <class T>
std::string read_from_tape(std::string_view text) {
  core::JsonTextReader reader(text);
  core::JsonTape tape;
  EXPECT_TRUE(tape.read(reader)) << text;
  auto value = read_json<T>(tape.root());
  return value ? "ok" : value.error().message;
}

template <class T>
std::string read_from_text(std::string_view text) {
  core::JsonTextReader reader(text);
  auto value = read_json<T>(reader);
  return value ? "ok" : value.error().message;
}

// The text must be strict JSON, because the parse result is dereferenced without a test; the
// failures returned are those of the typed reading.
template <class T>
std::string read_from_document(std::string_view text) {
  core::JsonValue value = *core::parse_json_strict(text);
  auto read = read_json<T>(value);
  return read ? "ok" : read.error().message;
}

template <class T>
std::string text_of(const T& value) {
  auto buffer = jo::JsonByteVec::growable();
  EXPECT_TRUE(jo::write_json(buffer, value));
  return buffer.take();
}

TEST(DesignTypeJson, ObjectKindsAreReadByTheirExactNames) {
  // A kind is either its name or a map with that name as its single key and null as the value.
  // Case counts, so Wire fails where wire passes, and a number or an empty map has a message of
  // its own.
  for (const Vector& v : std::vector<Vector>{
           {R"("wire")", "ok"},
           {R"("Wire")", "unknown variant `Wire`, expected one of `line`, `rectangle`"},
           {R"({"impl_params":null})", "ok"},
           {R"({"impl_params":0})", "invalid type: integer `0`, expected unit"},
           {"19", "invalid type: integer `19`, expected string or map"},
           {R"({})", "invalid value: map, expected map with a single key"},
           {R"("harness_layout_connection_point")", "ok"},
           {R"("harness_covering")", "ok"},
           {R"("object_definition")", "unknown variant `object_definition`"},
           {R"("header")", "unknown variant `header`"},
       }) {
    const std::string result = read_from_tape<jo::SchematicObjectKind>(v.text);
    EXPECT_TRUE(result.starts_with(v.result)) << v.text << ": " << result;
  }
  core::JsonTextReader reader(R"({"impl_params":null})");
  core::JsonTape tape;
  ASSERT_TRUE(tape.read(reader));
  // The number pins impl_params to its enumerator value, so inserting a kind before it would show
  // here.
  EXPECT_EQ(static_cast<int>(*read_json<jo::SchematicObjectKind>(tape.root())), 51);
  // The value of a kind is its index in the name table. Going over the table writes each kind and
  // reads it back, so two equal names or a reader that lacks one would fail.
  for (std::size_t i = 0; i < std::size(jo::kSchematicObjectKindNames); ++i) {
    const auto kind = static_cast<jo::SchematicObjectKind>(i);
    const std::string written = text_of(kind);
    core::JsonTextReader again(written);
    core::JsonTape read_back;
    ASSERT_TRUE(read_back.read(again));
    EXPECT_EQ(read_json<jo::SchematicObjectKind>(read_back.root()).value(), kind) << written;
  }
}

TEST(DesignTypeJson, HarnessBundleLinksAreObjectsOfNineMembersAndTheirExtras) {
  // The pieces are put together into a link without its kind: end serves as both parent and child,
  // and body holds the other eight members, so the cases vary kind alone or rebuild the part they
  // break.
  const std::string end = R"({"compiled_sheet_index":0,"name":"e","object_kind":"harness_port","sheet_index":null})";
  const std::string bundle = R"({"child_object_ids":[],"harness_connector_ids":[],"member_names":[],"object_ids":[],)"
                             R"("parent_object_ids":[],"signal_harness_ids":[]})";
  const std::string sides = R"("parent":)" + end + R"(,"child":)" + end + R"(,"bundle":)" + bundle;
  const std::string body = R"("id":"h","topology":"t","name":"n",)" + sides + R"(,"match_kind":"m","metadata":{})";
  // Failures come in reading order. With id 5 the wrong type is reported although seven members
  // are lacking, and the link without name also has no metadata, yet name is the one reported. The
  // parent is not read from an array, so an empty one is a wrong type and not a short array.
  for (const Vector& v : std::vector<Vector>{
           {"[]", "ok"},
           {"{}", "invalid type: map, expected a sequence"},
           {R"("x")", "invalid type: string \"x\", expected a sequence"},
           {R"([{"kind":"harness_bundle",)" + body + "}]", "ok"},
           {R"([{"kind":{"harness_bundle":null},)" + body + "}]", "ok"},
           {R"([{"kind":{"harness_bundle":true},)" + body + "}]", "invalid type: boolean `true`, expected unit"},
           {R"([{"kind":"bundle",)" + body + "}]", "unknown variant `bundle`, expected `harness_bundle`"},
           {R"([{"kind":7,)" + body + "}]", "invalid type: integer `7`, expected string or map"},
           {R"([{"kind":{},)" + body + "}]", "invalid value: map, expected map with a single key"},
           {R"([{"id":"h","kind":"harness_bundle","topology":"t",)" + sides + R"(,"match_kind":"m"}])",
            "missing field `name`"},
           {R"([{"id":5,"kind":"harness_bundle"}])", "invalid type: integer `5`, expected a string"},
           {R"([{"kind":"harness_bundle","id":"h","topology":"t","name":"n","parent":[]}])",
            "invalid type: sequence, expected struct HierarchyLinkEnd"},
           {R"([{"kind":"harness_bundle","id":"h","topology":"t","name":"n","parent":)" + end +
                R"(,"child":)" + end + R"(,"bundle":{}}])",
            "missing field `child_object_ids`"},
       }) {
    EXPECT_EQ(read_from_document<std::vector<jo::HarnessBundleLink>>(v.text), v.result) << v.text;
  }
  // Members outside the nine are kept, not refused. They come out in name order, alpha before
  // zeta, although zeta was read first and alpha last.
  core::JsonValue links =
      *core::parse_json_strict(R"([{"zeta":1,"kind":"harness_bundle",)" + body + R"(,"alpha":2}])");
  auto read = read_json<std::vector<jo::HarnessBundleLink>>(links);
  ASSERT_TRUE(read.has_value());
  std::vector<std::string> extra;
  for (const auto& [name, value] : (*read)[0].additional_properties) extra.push_back(name);
  EXPECT_EQ(extra, (std::vector<std::string>{"alpha", "zeta"}));
}

TEST(DesignTypeJson, MemberNamesMatchExactlyAndUnknownOnesListTheMembers) {
  // The cases are near misses, a capital letter or a lacking final s, which must not be taken for
  // the member. A list of two names is joined by "or", a longer one follows "one of".
  const std::string b0_keys = "one of `schema`, `pages`, `fields`, `source_bindings`, `naming_gaps`, `issues`";
  for (const Vector& v : std::vector<Vector>{
           {R"({"Issues":[]})", "unknown field `Issues`, expected " + b0_keys},
           {R"({"naming_gap":[]})", "unknown field `naming_gap`, expected " + b0_keys},
       }) {
    EXPECT_EQ(read_from_tape<jo::CompiledSchematicGraphB0>(v.text), v.result) << v.text;
  }
  EXPECT_EQ(read_from_tape<jo::ChildTerminalTarget>(R"({"instance":[]})"),
            "unknown field `instance`, expected `instance_path` or `terminal_ref`");
  EXPECT_EQ(read_from_tape<jo::ExactNet>(R"({"status":"exact","net_ref":"n","note":1})"),
            "unknown field `note`, expected `status` or `net_ref`");
  EXPECT_EQ(read_from_tape<jo::ExactNet>(R"({"status":"exact","Net_ref":"n"})"),
            "unknown field `Net_ref`, expected `status` or `net_ref`");
  const std::string context = read_from_tape<jo::KnownCompileContext>(R"({"hierarchy_modes":1})");
  EXPECT_TRUE(context.starts_with("unknown field `hierarchy_modes`, expected one of `status`, `hierarchy_mode`,"))
      << context;
  EXPECT_TRUE(context.ends_with("`push_eco_to_annotation_file`, `deferred_options`")) << context;
  EXPECT_EQ(read_from_tape<jo::LocalWinningField>(
                R"([{"kind":"schematic","document_path":"d","locator":{"kind":"source_ordinal",)"
                R"("owner_source_key":null,"record_kind":"pin","source_ordinal":1}},"name"])"),
            "unknown variant `name`, expected `Name` or `Text`");
  // The array form has instance_path first and net_ref second, so one element is one short. In the
  // object with two instance_path members the repetition is reported, not the lack of net_ref.
  EXPECT_EQ(read_from_text<jo::NetOccurrence>(R"([["a"]])"),
            "invalid length 1, expected struct NetOccurrence with 2 elements");
  EXPECT_EQ(read_from_text<jo::NetOccurrence>(R"({"net_ref":"n"})"), "missing field `instance_path`");
  EXPECT_EQ(read_from_text<jo::NetOccurrence>(R"({"instance_path":[],"instance_path":[]})"),
            "duplicate field `instance_path`");
}

TEST(DesignTypeJson, OutcomesWriteStatusThenReason) {
  EXPECT_EQ(text_of(jo::NetBinding{jo::Unresolved{""}}), R"({"status":"unresolved","reason":""})");
  EXPECT_EQ(text_of(jo::NetBinding{jo::Ambiguous{"a\"b\\\n"}}), R"({"status":"ambiguous","reason":"a\"b\\\n"})");
  EXPECT_EQ(text_of(jo::NetBinding{jo::NotApplicable{"r"}}), R"({"status":"not_applicable","reason":"r"})");
}

TEST(DesignTypeJson, AnAdditionalMemberNamedLikeAKnownOneFailsOnEverySink) {
  jo::DesignTerminal terminal{"R1", "1", std::nullopt, std::nullopt,
                              jo::SortedJsonObject::from_entries({{"pin", core::JsonValue::string("x")}})};
  auto buffer = jo::JsonByteVec::growable();
  EXPECT_FALSE(jo::write_json(buffer, terminal));
  EXPECT_EQ(buffer.failure(), "additional property collides with a known field");
  // The counter has to refuse what the buffer refuses, or it would give a size for text that
  // cannot be written.
  jo::DesignB0ByteCounter counter(1 << 20);
  EXPECT_FALSE(jo::write_json(counter, terminal));
  EXPECT_EQ(counter.failure(), "additional property collides with a known field");
  // The value is null here, so it is the name alone that collides.
  jo::DesignNameSource source{"n", "r", "s", jo::SortedJsonObject::from_entries({{"role", core::JsonValue()}})};
  auto source_buffer = jo::JsonByteVec::growable();
  EXPECT_FALSE(jo::write_json(source_buffer, source));
  EXPECT_EQ(source_buffer.failure(), "additional property collides with a known field");

  // Names are compared by case, so Pin may stand beside the terminal's own pin.
  terminal.additional_properties = jo::SortedJsonObject::from_entries({{"Pin", core::JsonValue::integer(1)}});
  const std::string written = text_of(terminal);
  EXPECT_TRUE(written.ends_with(R"(,"Pin":1})")) << written;
  jo::DesignB0ByteCounter measured(1 << 20);
  EXPECT_TRUE(jo::write_json(measured, terminal));
  EXPECT_EQ(measured.count(), written.size());

  // A net's own members come first, its terminals' extra members after theirs, its own extra
  // members last in name order.
  jo::DesignNet net;
  net.uid = "u";
  net.terminals = {terminal};
  // The optional list is created here with one path of one level. An absent channel_index is
  // written as null, unlike the two absent members of the terminal, which leave no trace.
  net.hierarchy_paths.emplace().push_back({jo::DesignHierarchyLevel{std::nullopt, "C", "c.SchDoc", "U1", -3, "S"}});
  net.additional_properties =
      jo::SortedJsonObject::from_entries({{"zeta", core::JsonValue()}, {"alpha", core::JsonValue::boolean(false)}});
  EXPECT_EQ(text_of(net),
            R"({"uid":"u","name":"","auto_named":false,"source_sheets":[],"terminals":[{"designator":"R1","pin":"1","Pin":1}],)"
            R"("graphical":{},"aliases":[],"hierarchy_paths":[[{"channel_index":null,"channel_name":"C",)"
            R"("child_filename":"c.SchDoc","designator":"U1","repeat_value":-3,"sheet_symbol_uid":"S"}]],)"
            R"("alpha":false,"zeta":null})");
}

TEST(DesignTypeJson, KnownComponentsAndSourcePages) {
  jo::KnownComponent component;
  component.base.designator = "R1";
  // Entered as R, C and written as C, R: the output follows name order whatever the order of
  // entry.
  component.base.parameters = jo::StringMap::from_entries({{"R", "10k"}, {"C", "x"}});
  jo::LimitedJsonBuffer buffer(1 << 20);
  ASSERT_TRUE(jo::write_json(buffer, component));
  EXPECT_EQ(buffer.bytes(),
            R"({"base":{"designator":"R1","logical_designator":"","value":"","description":"","library_ref":"",)"
            R"("footprint":"","parameters":{"C":"x","R":"10k"},"fitted":true},"includes_in_netlist":true,)"
            R"("includes_in_bom":true})");
  // Without native attributes the norvex member is left out altogether; with them it comes last,
  // after the two flags.
  component.native = jo::NativeComponentAttributes{"Standard", 0, "id", "state", false, 2, 3, 1};
  jo::LimitedJsonBuffer with_native(1 << 20);
  ASSERT_TRUE(jo::write_json(with_native, component));
  EXPECT_TRUE(with_native.bytes().ends_with(
      R"("norvex":{"component_kind":"Standard","component_kind_value":0,"design_item_id":"id","annotation_state":"state",)"
      R"("annotation_locked":false,"declared_pin_count":2,"declared_all_pin_count":3,"declared_subpart_count":1}})"));
  // A limit inside the parameters stops there with the flag set.
  jo::LimitedJsonBuffer short_buffer(buffer.bytes().find("10k"));
  EXPECT_FALSE(jo::write_json(short_buffer, component));
  EXPECT_TRUE(short_buffer.exceeded());
  EXPECT_EQ(text_of(jo::SourcePage{}), R"({"physical_document_id":null,"source_sheet_file":null})");
}

TEST(DesignTypeJson, NetlistPinTypesAreCountedAsWritten) {
  jo::NetlistByteCounter counter;
  ASSERT_TRUE(jo::write_json(counter, jo::NetlistPinType::Power));
  // The counts include the quotes: power takes 5 + 2 = 7 bytes. The counter is not reset between
  // writes, so io adds 2 + 2 and gives 11.
  EXPECT_EQ(counter.count(), 7u);
  ASSERT_TRUE(jo::write_json(counter, jo::NetlistPinType::Io));
  EXPECT_EQ(counter.count(), 11u);
  jo::NetlistNet net;
  // Values 0 to 8 are cast to pin types, one terminal for each, so the counted sum has to agree
  // with the written text across all nine.
  for (int type = 0; type < 9; ++type) {
    jo::NetlistTerminal terminal;
    terminal.pin_type = static_cast<jo::NetlistPinType>(type);
    net.terminals.push_back(terminal);
  }
  jo::NetlistByteCounter measured;
  ASSERT_TRUE(jo::write_json(measured, net));
  EXPECT_EQ(measured.count(), text_of(net).size());

  // The counter is filled to the largest 64-bit value. One more byte must fail and leave the count
  // as it is, since wrapping round would report a tiny size.
  jo::NetlistByteCounter full;
  ASSERT_TRUE(full.count_bytes(std::numeric_limits<std::uint64_t>::max()));
  EXPECT_FALSE(full.write("x"));
  EXPECT_EQ(full.failure(), "netlist JSON byte count overflow");
  EXPECT_EQ(full.count(), std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace norvex::design::internal::json_input
