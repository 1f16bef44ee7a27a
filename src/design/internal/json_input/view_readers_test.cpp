/*
 * Checks the JSON form of compiled definitions and of the design and system sources inside them.
 * Sample builders fill the records with present, absent and empty members, and a round trip
 * through text must give back equal values. The remaining tests feed small hand-written texts to
 * single readers, some from running text and some from a tape, and compare the exact error
 * message. Together they fix three separate rules for a member: required, required but nullable,
 * and optional, where null is refused.
 */
#include "design/json_documents.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace norvex::design::internal::json_input {
namespace {

using namespace json_output;
using core::json_read::read_json;

// The document and the missing owner are fixed, so the keys made here differ only by their unique
// id.
SchematicSourceKey view_key(std::string uid) {
  return SchematicSourceKey{"Top.SchDoc", PersistedUidLocator{std::nullopt, SchematicObjectKind::NetLabel, std::move(uid)}};
}

SystemSourceKey view_system_key(SystemObjectKind kind, std::vector<std::int32_t> path) {
  return SystemSourceKey{"sys.MbsDoc", kind, std::move(path)};
}

// Builds a design source in which optional members occur both filled and empty, so that the round
// trip passes through both ways of writing them. The references agree with one another for
// readability; the readers do not depend on that.
DesignSource sample_design_source() {
  KnownCompileContext context;
  context.hierarchy_mode = "AUTOMATIC";
  // A negative number checks that the value is carried as signed. The flags not set in this
  // function keep the defaults of the struct.
  context.hierarchy_mode_value = -1;
  context.effective_hierarchy_mode = "HIERARCHICAL";
  context.allow_port_net_names = true;
  context.channel_designator_format = "$Component_$RoomName";
  context.channel_room_naming_style = 3;
  context.channel_room_level_separator = "_";
  context.new_indexing_of_sheet_symbols = true;
  context.deferred_options = {"UniqueIdsMappings"};
  DesignSource s;
  s.project_path = "Board.PrjPcb";
  s.components = {{"I1", "R1"}};
  s.terminals = {{"T1", "R1.1", std::nullopt}, {"T2", "R1.2", "B"}};
  s.compile_context = context;
  // The three rows cover an authored origin with its winning field, a generated one without, and
  // an unavailable one with a reason.
  s.net_naming = {{"N1", false, {"A", "B"}, "GND", std::nullopt, KnownNamingOrigin{NamingOriginKind::Authored, LocalWinningField{view_key("L1"), SourceFieldName::Text}}},
                  {"N2", true, {}, std::nullopt, "X", KnownNamingOrigin{NamingOriginKind::Generated, std::nullopt}},
                  {"N3", true, {}, std::nullopt, std::nullopt, UnavailableNamingOrigin{"no source"}}};
  s.schematic_graph.pages = {{"P1", "Top.SchDoc", "doc-1"}};
  // One context lacks a page and is not removed, the other has a page and is removed, so neither
  // the optional member nor the flag can be mixed up unnoticed.
  s.schematic_graph.fields = {{view_key("L1"), SourceFieldName::Text, "GND", {{std::nullopt, "doc-1", "N1", "GND", false}, {"P1", "doc-1", "N1", "GND", true}}}};
  // One binding holds all three kinds of target, which makes the reader choose an alternative anew
  // for each element of the list.
  s.schematic_graph.source_bindings = {{view_key("L1"), "P1", "doc-1", {LocalNetTarget{"N1"}, LocalTerminalTarget{"T1"}, LocalInstanceTarget{"I1"}}, {LocalIssue{std::nullopt, "r"}}}};
  s.schematic_graph.naming_gaps = {{std::nullopt, std::nullopt, "gap"}, {"N2", view_key("L2"), "gap2"}};
  s.schematic_graph.issues = {LocalIssue{CompiledSourceKey{view_system_key(SystemObjectKind::Pin, {1})}, "odd"}};
  return s;
}

// The counterpart for system sources: the rows run through exact, ambiguous, unresolved and not
// applicable bindings, and owner paths from empty to three numbers.
SystemSource sample_system_source() {
  SystemSource s;
  s.project_path = "sys.PrjMbd";
  s.modules = {{view_system_key(SystemObjectKind::Module, {0}), "M1", ExactInstance{"I1"}},
               {view_system_key(SystemObjectKind::Module, {1}), std::nullopt, Ambiguous{"two"}}};
  s.entries = {{view_system_key(SystemObjectKind::Entry, {0, 1}), view_system_key(SystemObjectKind::Module, {0}), std::nullopt}};
  s.pins = {{view_system_key(SystemObjectKind::Pin, {0, 1, 2}), std::nullopt, "1", std::nullopt, "A", std::nullopt,
             ExactChildTerminal{{{"I1"}, "T1"}}, ExactNet{"N1"}},
            {view_system_key(SystemObjectKind::Pin, {}), view_system_key(SystemObjectKind::Entry, {0, 1}), std::nullopt,
             "P", std::nullopt, std::nullopt, NotApplicable{"none"}, Unresolved{"why"}}};
  s.connections = {{view_system_key(SystemObjectKind::Connection, {3}), "C1"}};
  s.physical_connections = {{view_system_key(SystemObjectKind::PhysicalConnection, {4}), view_system_key(SystemObjectKind::Connection, {3})}};
  // The link carries each kind of endpoint. The unresolved one appears without a pin id and with
  // -5, since its id is optional and signed.
  s.links = {{view_system_key(SystemObjectKind::PinPair, {5}), view_system_key(SystemObjectKind::PhysicalConnection, {4}),
              {PresentEndpoint{view_system_key(SystemObjectKind::Pin, {0})}, NoPinEndpoint{}, UnresolvedEndpoint{std::nullopt, "u"},
               UnresolvedEndpoint{-5, "v"}, AmbiguousEndpoint{7, "w"}},
              "DEF", std::nullopt, ExactNet{"N1"}}};
  // The list is engaged and holds one row whose own two lists are empty; a source with no list at
  // all is a different value and is written differently.
  s.drawing_associations = std::vector<SystemDrawingAssociation>{{SystemDrawingSourceKey{"sys.MbsDoc", "logical.json", 3}, {}, {}}};
  s.issues = {LocalIssue{CompiledSourceKey{SystemDrawingSourceKey{"d", "p", 1}}, "i"}};
  return s;
}

// Three definitions cover the possible sources: design, system and none. The last has nothing but
// an id, so its lists are empty.
std::vector<CompiledDefinition> sample_definitions() {
  std::vector<CompiledDefinition> defs(3);
  defs[0].id = "D";
  // No definition in the sample is called D2, and the net N9 named below does not exist either.
  // The round trip still passes, because reading does not resolve references.
  defs[0].instances = {{"I1", std::nullopt}, {"I2", "D2"}};
  defs[0].terminals = {{"T1", "I1"}, {"T2", std::nullopt}};
  defs[0].nets = {{"N1", "GND", {StructuralTerminalMember{"T1"}, StructuralChildNetMember{"I2", "N9"}}}, {"N2", std::nullopt, {}}};
  defs[0].source = sample_design_source();
  defs[1].id = "S";
  defs[1].source = sample_system_source();
  defs[2].id = "E";
  return defs;
}

// Writes the value as the one member of an object, since the list writer works on members, and
// then cuts the object away.
template <class T>
std::string view_text(const T& value) {
  auto buffer = JsonByteVec::growable();
  JsonObjectOut<JsonByteVec> o(buffer);
  EXPECT_TRUE(o.open() && o.list("definitions", value) && o.close());
  const std::string& text = buffer.bytes();
  // The prefix {"definitions": is 15 characters long and the closing brace is one more, hence 16
  // fewer in all. The count holds only while the output has no spaces.
  return text.substr(15, text.size() - 16);  // the array alone
}

TEST(CompiledViewMembers, DefinitionsWithDesignAndSystemSourcesReadBackEqual) {
  const auto definitions = sample_definitions();
  const std::string text = view_text(definitions);
  core::JsonTextReader reader(text);
  auto back = read_json<std::vector<CompiledDefinition>>(reader);
  ASSERT_TRUE(back.has_value()) << back.error().text();
  // The value may end before the text does; finish makes sure that nothing follows the array.
  EXPECT_TRUE(reader.finish());
  EXPECT_EQ(*back, definitions);

  // The limit equals the length of the text, so the last byte must just fit. With one byte less,
  // the same write has to return false and leave its reason in the buffer.
  LimitedJsonBuffer limited(text.size());
  ASSERT_TRUE(write_array(limited, definitions, [](auto& s, const CompiledDefinition& d) { return write_json(s, d); }));
  EXPECT_EQ(limited.bytes(), text);
  LimitedJsonBuffer short_one(text.size() - 1);
  EXPECT_FALSE(write_array(short_one, definitions, [](auto& s, const CompiledDefinition& d) { return write_json(s, d); }));
  EXPECT_EQ(short_one.failure(), "JSON byte limit exceeded");
}

TEST(CompiledViewMembers, ASourceThatIsNeitherFormIsOneUntaggedFailureAtItsEnd) {
  auto definitions = sample_definitions();
  std::string text = view_text(std::vector<CompiledDefinition>{definitions[0]});
  // A required member of the graph's field contexts spelt wrong deep inside the design source.
  const std::size_t at = text.find("\"removed\"");
  // Without this check a renamed member would give npos, and the replacement below would throw
  // instead of failing with a clear message.
  ASSERT_NE(at, std::string::npos);
  // Both spellings are 9 characters long with their quotes, so the text keeps its length.
  text.replace(at, 9, "\"removal\"");
  // The newline puts the definition on the second line, so a position that ignored line breaks
  // would not match.
  text = "[\n" + text.substr(1);
  core::JsonTextReader reader(text);
  auto back = read_json<std::vector<CompiledDefinition>>(reader);
  ASSERT_FALSE(back.has_value());
  // The text ends with the source's brace, the definition's brace and the bracket. Starting at
  // size - 3 skips the last two and finds the brace that closes the source.
  const std::size_t source_end = text.rfind('}', text.size() - 3);
  EXPECT_EQ(back.error().message, "data did not match any variant of untagged enum DefinitionSource");
  // The error stands where the source ends and not at the misspelt member, because the mismatch is
  // known only after the whole value was taken in and no form accepted it.
  EXPECT_EQ(back.error().position, core::json_text_position(text, source_end));
}

// Reads from running text and returns only the message, without the position that the full error
// text may carry.
template <class T>
std::string view_failure(std::string_view text) {
  core::JsonTextReader reader(text);
  auto value = read_json<T>(reader);
  return value ? "ok" : value.error().message;
}

// The same for types read from a tape; the text must be valid JSON, as the tape is filled before
// the reader under test starts.
template <class T>
std::string view_tape_failure(std::string_view text) {
  core::JsonTextReader reader(text);
  core::JsonTape tape;
  EXPECT_TRUE(tape.read(reader));
  auto value = read_json<T>(tape.root());
  return value ? "ok" : value.error().message;
}

TEST(CompiledViewMembers, StructuralRowsAndIssuesFollowTheRules) {
  // definition_ref may be left out but not be null, so an absent value has a single spelling.
  EXPECT_EQ(view_failure<StructuralInstance>(R"({"id":"a","definition_ref":null})"), "invalid type: null, expected a string");
  EXPECT_EQ(view_failure<StructuralNet>(R"({"id":"a","name":"n"})"), "missing field `members`");
  // In array form the elements go by place. The optional name cannot be skipped in the middle, so
  // the list meant as members is taken for the name.
  EXPECT_EQ(view_failure<StructuralNet>(R"(["a",["b"]])"), "invalid type: sequence, expected a string");
  // The second element has no terminal_ref, and one element that fits no form fails the whole
  // list.
  EXPECT_EQ(view_failure<std::vector<StructuralMember>>(R"([["terminal","t"],{"terminal":null},{"type":{"terminal":null},"terminal_ref":"t"}])"),
            "data did not match any variant of untagged enum StructuralMember");
  // In array form the tag may be a string or a map of one name to null, as for the bindings.
  EXPECT_EQ(view_failure<std::vector<StructuralMember>>(R"([["terminal","t"],[{"terminal":null},"t"],["child_net","i","n"]])"), "ok");
  // The tag and the members must belong to the same form: "terminal" does not go with the members
  // of a child net. The array below makes the same mistake by its length.
  EXPECT_EQ(view_failure<std::vector<StructuralMember>>(R"([{"type":"terminal","instance_ref":"i","net_ref":"n"}])"),
            "data did not match any variant of untagged enum StructuralMember");
  EXPECT_EQ(view_failure<std::vector<StructuralMember>>(R"([["terminal","i","n"]])"),
            "data did not match any variant of untagged enum StructuralMember");
  EXPECT_EQ(view_failure<CompiledDefinition>(R"({"id":"d","instances":[],"terminals":[],"nets":[],"source":null})"),
            "data did not match any variant of untagged enum DefinitionSource");
  // Four elements are enough, since the fifth, the source, is optional and comes last. Written out
  // as null it is refused, as the case above shows.
  EXPECT_EQ(view_failure<CompiledDefinition>(R"(["d",[],[],[]])"), "ok");
  EXPECT_EQ(view_failure<CompiledDefinition>(R"({"id":"d","kind":"design"})"),
            "unknown field `kind`, expected one of `id`, `instances`, `terminals`, `nets`, `source`");
  // The reported length is the place at which a required element was missing, not the number of
  // elements given. The three optional members in front count as passed, so an empty array gives
  // 3.
  EXPECT_EQ(view_failure<QueryIssue>("[]"), "invalid length 3, expected struct QueryIssue with 4 elements");
  EXPECT_EQ(view_failure<QueryIssue>(R"({"reason":"r"})"), "ok");
  EXPECT_EQ(view_failure<QueryIssue>(R"({"source":null,"reason":"r"})"), "invalid type: null, expected struct SourceOccurrence");
  EXPECT_EQ(view_failure<QueryIssue>(R"({"target":[["a"]],"reason":"r"})"),
            "invalid length 1, expected struct NetOccurrence with 2 elements");
  // The number is refused where the source key is read, and that nested message comes out
  // unchanged, without the outer rows being named.
  EXPECT_EQ(view_failure<QueryIssue>(R"({"source":{"instance_path":[],"source_key":5},"reason":"r"})"),
            "data did not match any variant of untagged enum CompiledSourceKey");
  EXPECT_EQ(view_failure<NetOccurrence>(R"({"instance_path":[],"net_ref":"n","x":1})"),
            "unknown field `x`, expected `instance_path` or `net_ref`");
}

TEST(CompiledViewMembers, SourceMembersFollowTheRules) {
  // The members stand in reverse order and schema comes last; in object form the order does not
  // matter.
  EXPECT_EQ(view_tape_failure<CompiledSchematicGraphB0>(R"({"issues":[],"naming_gaps":[],"source_bindings":[],"fields":[],"pages":[],"schema":"norvex_tembly.compiled_schematic_graph.b0"})"), "ok");
  // The schema counts as the first element, so five lists are needed after it and only four are
  // given.
  EXPECT_EQ(view_tape_failure<CompiledSchematicGraphB0>(R"(["norvex_tembly.compiled_schematic_graph.b0",[],[],[],[]])"),
            "invalid length 5, expected struct CompiledSchematicGraphB0 with 6 elements");
  EXPECT_EQ(view_tape_failure<CompiledSchematicGraphB0>(R"({"schema":"norvex_tembly.compiled_schematic_graph.a0"})"),
            "unknown variant `norvex_tembly.compiled_schematic_graph.a0`, expected `norvex_tembly.compiled_schematic_graph.b0`");
  EXPECT_EQ(view_tape_failure<LocalElectricalTarget>(R"(["instance","i"])"), "ok");
  EXPECT_EQ(view_tape_failure<LocalElectricalTarget>(R"({"kind":"net","terminal_ref":"t"})"),
            "data did not match any variant of untagged enum LocalElectricalTarget");
  // The first element is net_ref and source_key may be absent, so the missing reason is found at
  // place 2. With an empty array net_ref itself is missing, since it is nullable but not optional,
  // and the length is 0.
  EXPECT_EQ(view_tape_failure<NamingGap>(R"(["n"])"), "invalid length 2, expected struct NamingGap with 3 elements");
  EXPECT_EQ(view_tape_failure<NamingGap>("[]"), "invalid length 0, expected struct NamingGap with 3 elements");
  // net_ref accepts null and source_key does not: the first is always expected, the second is
  // simply left out when there is none.
  EXPECT_EQ(view_tape_failure<NamingGap>(R"({"net_ref":null,"source_key":null,"reason":"r"})"),
            "invalid type: null, expected struct SchematicSourceKey");
  EXPECT_EQ(view_tape_failure<LocalIssue>("[]"), "invalid length 1, expected struct LocalIssue with 2 elements");
  // The single string lands in the place of the optional source key and is not taken for the
  // reason.
  EXPECT_EQ(view_tape_failure<LocalIssue>(R"(["r"])"), "data did not match any variant of untagged enum CompiledSourceKey");
  EXPECT_EQ(view_tape_failure<FieldContext>(R"({"page_ref":null,"physical_document_key":"d","net_ref":"n","effective_value":"v","removed":"false"})"),
            "invalid type: string \"false\", expected a boolean");
  // A bad value ends the reading at once, so the members that are also missing here are not
  // reported.
  EXPECT_EQ(view_tape_failure<AuthoredField>(R"({"field":"text"})"), "unknown variant `text`, expected `Name` or `Text`");
  EXPECT_EQ(view_tape_failure<AuthoredField>(R"({"field":1})"), "invalid type: integer `1`, expected string or map");
  EXPECT_EQ(view_tape_failure<CompileContext>(R"(["unavailable","r"])"), "ok");
  EXPECT_EQ(view_tape_failure<NamingOrigin>(R"({"status":"known","kind":"generated","winning_field":null})"),
            "data did not match any variant of untagged enum NamingOrigin");
  // The winning field comes last and may be left out, while a null in its place is refused both
  // above and below. Below, the null is reported before the extra fourth element.
  EXPECT_EQ(view_tape_failure<NamingOrigin>(R"(["known","derived"])"), "ok");
  EXPECT_EQ(view_tape_failure<KnownNamingOrigin>(R"(["known","derived",null,1])"), "invalid type: null, expected struct LocalWinningField");
  // original_name passes as null, but override_name must be present even when there is nothing to
  // say.
  EXPECT_EQ(view_tape_failure<DesignNetNaming>(R"({"net_ref":"n","auto_named":true,"aliases":[],"original_name":null,"origin":["known","derived"]})"),
            "missing field `override_name`");
  EXPECT_EQ(view_tape_failure<ComponentInfo>(R"({"instance_ref":"i","designator":"d","instance_path":[]})"),
            "unknown field `instance_path`, expected `instance_ref` or `designator`");
  EXPECT_EQ(view_tape_failure<std::vector<TerminalInfo>>("null"), "invalid type: null, expected a sequence");
  std::string known = R"({"status":"known","hierarchy_mode":"A","hierarchy_mode_value":2147483648,"effective_hierarchy_mode":"A","allow_port_net_names":true,"allow_sheet_entry_net_names":true,"netlist_single_pin_nets":true,"append_sheet_number_to_local_nets":true,"power_port_names_take_priority":true,"name_nets_hierarchically":true,"auto_sheet_numbering":true,"allow_device_sheet_editing":true,"channel_designator_format":"f","channel_room_naming_style":0,"channel_room_level_separator":"_","new_indexing_of_sheet_symbols":true,"reorder_documents_on_compile":true,"push_eco_to_annotation_file":true,"deferred_options":[]})";
  // The one bad number is hidden by the general mismatch when the context is read as a union;
  // asking for the known form directly names it.
  EXPECT_EQ(view_tape_failure<CompileContext>(known), "data did not match any variant of untagged enum CompileContext");
  EXPECT_EQ(view_tape_failure<KnownCompileContext>(known), "invalid value: integer `2147483648`, expected i32");
}

TEST(SystemSourceMembers, RecordsBindingsAndEndpointsFollowTheRules) {
  const std::string key = R"({"kind":"system","document_path":"s","object_kind":"module","owner_path":[]})";
  // A missing designator fails, while null in the next case passes and lets the reading go on to
  // the binding, which has no instance_ref.
  EXPECT_EQ(view_tape_failure<SystemModule>("{\"source_key\":" + key + R"(,"instance_binding":["exact","I"]})"),
            "missing field `designator`");
  EXPECT_EQ(view_tape_failure<SystemModule>("{\"source_key\":" + key + R"(,"designator":null,"instance_binding":{"status":"exact"}})"),
            "data did not match any variant of untagged enum InstanceBinding");
  // An entry must have an owner, so null is refused here, unlike the entry key of a pin.
  EXPECT_EQ(view_tape_failure<SystemEntry>("{\"source_key\":" + key + R"(,"owner_source_key":null,"designator":null})"),
            "invalid type: null, expected struct SystemSourceKey");
  EXPECT_EQ(view_tape_failure<NetBinding>(R"({"status":"unresolved","reason":"r","net_ref":"n"})"),
            "data did not match any variant of untagged enum NetBinding");
  // This form consists of its tag alone: an object with one member or an array of one element. An
  // extra reason or a missing tag leaves no form that fits.
  EXPECT_EQ(view_tape_failure<LinkEndpoint>(R"({"status":"no_pin"})"), "ok");
  EXPECT_EQ(view_tape_failure<LinkEndpoint>(R"(["no_pin"])"), "ok");
  EXPECT_EQ(view_tape_failure<LinkEndpoint>("[]"), "data did not match any variant of untagged enum LinkEndpoint");
  EXPECT_EQ(view_tape_failure<LinkEndpoint>(R"({"status":"no_pin","reason":"r"})"),
            "data did not match any variant of untagged enum LinkEndpoint");
  // The pin id of an ambiguous endpoint may not be null. Reading that form directly, as in the
  // next case, shows the cause, such as 1.5 not being an integer.
  EXPECT_EQ(view_tape_failure<LinkEndpoint>(R"({"status":"ambiguous","source_pin_id":null,"reason":"r"})"),
            "data did not match any variant of untagged enum LinkEndpoint");
  EXPECT_EQ(view_tape_failure<AmbiguousEndpoint>(R"({"status":"ambiguous","source_pin_id":1.5,"reason":"r"})"),
            "invalid type: floating point `1.5`, expected i32");
  EXPECT_EQ(view_tape_failure<SystemConnection>(R"([{"kind":"system","document_path":"s","object_kind":"connection","owner_path":[]}])"),
            "invalid length 1, expected struct SystemConnection with 2 elements");
  // The null is a valid second element, so only the third is one too many. The key says "module"
  // in a connection row, and that is not what is refused: the object kind is not checked against
  // the row.
  EXPECT_EQ(view_tape_failure<SystemConnection>("[" + key + ",null,1]"), "invalid length 3, expected 2 elements in sequence");
  // A source without drawing associations in array form stops at eight elements and misses its issues.
  EXPECT_EQ(view_tape_failure<SystemSource>(R"(["system","p",[],[],[],[],[],[]])"),
            "invalid length 9, expected struct SystemSource with 10 elements");
  // In object form the association list can simply be missing. Writing it as null is an error, as
  // it is for the required lists.
  EXPECT_EQ(view_tape_failure<SystemSource>(R"({"kind":"system","project_path":"p","modules":[],"entries":[],"pins":[],"connections":[],"physical_connections":[],"links":[],"issues":[]})"), "ok");
  EXPECT_EQ(view_tape_failure<SystemSource>(R"({"kind":"system","project_path":"p","modules":[],"entries":[],"pins":null,"connections":[],"physical_connections":[],"links":[],"issues":[]})"),
            "invalid type: null, expected a sequence");
  EXPECT_EQ(view_tape_failure<SystemSource>(R"({"kind":"system","project_path":"p","modules":[],"entries":[],"pins":[],"connections":[],"physical_connections":[],"links":[],"drawing_associations":null,"issues":[]})"),
            "invalid type: null, expected a sequence");
}

TEST(SystemSourceMembers, WritesNullsAndLeavesOutAMissingAssociationList) {
  SystemSource s;
  s.project_path = "p";
  auto buffer = JsonByteVec::growable();
  ASSERT_TRUE(write_json(buffer, s));
  EXPECT_EQ(buffer.bytes(),
            R"({"kind":"system","project_path":"p","modules":[],"entries":[],"pins":[],"connections":[],)"
            R"("physical_connections":[],"links":[],"issues":[]})");
  // An engaged but empty list is written as [], so reading can tell it from a list that was
  // absent.
  s.drawing_associations.emplace();
  auto with = JsonByteVec::growable();
  ASSERT_TRUE(write_json(with, s));
  EXPECT_NE(with.bytes().find(R"("links":[],"drawing_associations":[],"issues":[])"), std::string::npos);
  auto pin = JsonByteVec::growable();
  ASSERT_TRUE(write_json(pin, SystemPin{view_system_key(SystemObjectKind::Pin, {}), std::nullopt, std::nullopt, std::nullopt,
                                        std::nullopt, std::nullopt, NotApplicable{"n"}, ExactNet{"N"}}));
  // The absent members of a pin are written as null, so the output keeps the same set of names for
  // each pin.
  EXPECT_NE(pin.bytes().find(R"("entry_source_key":null,"pin_number":null,"pin_name":null,"snapshot_name":null,"resolved_snapshot_name":null)"),
            std::string::npos);
}

TEST(CompiledViewMembers, OptionalAndNullableMembersAreWrittenByTheirRules) {
  auto naming = JsonByteVec::growable();
  ASSERT_TRUE(write_json(naming, NamingOrigin{KnownNamingOrigin{NamingOriginKind::Generated, std::nullopt}}));
  // The winning field is left out and not written as null, which matches the reader that refuses
  // null there.
  EXPECT_EQ(naming.bytes(), R"({"status":"known","kind":"generated"})");
  auto issue = JsonByteVec::growable();
  // Four rows go into one buffer one after another. The writers add no separator, so the expected
  // text has the objects back to back.
  ASSERT_TRUE(write_json(issue, QueryIssue{std::nullopt, std::nullopt, std::nullopt, "r"}) &&
              write_json(issue, LocalIssue{std::nullopt, "r"}) && write_json(issue, NamingGap{std::nullopt, std::nullopt, "g"}) &&
              write_json(issue, CompileContext{UnavailableCompileContext{"u"}}));
  // The gap shows both rules in one row: net_ref is nullable and appears as null, source_key is
  // optional and does not appear at all.
  EXPECT_EQ(issue.bytes(), R"({"reason":"r"}{"reason":"r"}{"net_ref":null,"reason":"g"}{"status":"unavailable","reason":"u"})");
}

}  // namespace
}  // namespace norvex::design::internal::json_input
