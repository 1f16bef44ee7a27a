/*
 * Feeds small, loosely written logical.json texts through the lenient parser and
 * index_logical_document, then checks the graph, the exact diagnostic lines in order, and what the
 * key lookups find. Most tests go through index_text, which returns root, graph and diagnostics
 * together in one Indexed. Expected lines are compared as whole lists, so an additional, lost or
 * reordered diagnostic fails a test even when the graph is right. Object keys are the scope
 * followed by the numbers of the owners down to the object, joined by backslashes, so u\1\2\3 is
 * pin 3 of component 2 of module 1.
 */
#include "multiboard/mbsdoc/logical_reader.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

#include "multiboard/mbsdoc/id_index.hpp"
#include "multiboard/mbsdoc/json/lenient_reader.hpp"
#include "multiboard/mbsdoc/logical_test_support.hpp"
#include "multiboard/mbsdoc/lookups.hpp"

namespace norvex::multiboard::mbsdoc {
namespace {

using namespace testing;

// Handed to the parser by index_text. The direct parse of {id: 12.5} further down goes without it
// because that text has no uniqueId.
constexpr std::string_view kLogicalTextMember[] = {"uniqueId"};

// Result of one indexing run. The lookups return pointers that tests compare with addresses inside
// graph, so the Indexed must outlive every pointer taken from it.
struct Indexed {
  LenientJsonObject root;
  LogicalGraph graph;
  // Built from diagnostics in the same order, so lines[i] and diagnostics[i] describe the same
  // event; tests check the text here and then severity, subject or object_id there.
  std::vector<std::string> lines;  // "code: message"
  std::vector<MultiboardDiagnostic> diagnostics;
};

// The name is the fallback scope for a text without a uniqueId. Passing std::nullopt removes that
// fallback and leaves the scope empty.
Indexed index_text(const std::string& text, std::optional<std::string> name = std::string("sys.MbsDoc")) {
  auto parsed = parse_lenient_json(text, kLogicalTextMember);
  // EXPECT and not ASSERT, because the fatal gtest macros return without a value and so do not
  // compile in a function that returns Indexed. The text is streamed to identify the failing case.
  EXPECT_TRUE(parsed.has_value() && parsed->has_value()) << text;
  Indexed out;
  // Moved into its final place before indexing, since index_logical_document reads out.root and
  // not the parse result.
  out.root = std::get<LenientJsonObject>(std::move((*parsed)->value));
  MbsDocDiagnosticSink sink;
  out.graph = index_logical_document(out.root, sink, name);
  // The lines must be formatted before the diagnostics are moved out of the sink below; the other
  // way round this loop would find nothing to format.
  for (const MultiboardDiagnostic& d : sink.diagnostics) out.lines.push_back(d.line());
  out.diagnostics = std::move(sink.diagnostics);
  return out;
}

// Writes the value to text first, so a document built from Json passes through the same lenient
// parser as the handwritten ones.
Indexed index_json(const Json& document) { return index_text(text_of(document)); }

TEST(ObjectIds, KeyTextParentAndChild) {
  const ObjectId id{"sys", {4, -2, 17}};
  // A negative number keeps its minus sign inside the key, and an id with an empty path is the
  // bare scope with no trailing backslash.
  EXPECT_EQ(format_object_id(id), "sys\\4\\-2\\17");
  EXPECT_EQ(format_object_id(ObjectId{"sys", {}}), "sys");
  // A path of one number belongs to a top-level object, which has no parent: the scope alone is
  // not returned as one.
  EXPECT_FALSE(parent_object_id(ObjectId{"sys", {4}}).has_value());
  EXPECT_EQ(parent_object_id(ObjectId{"sys", {4, 9}}), (ObjectId{"sys", {4}}));
  EXPECT_EQ(child_object_id(ObjectId{"sys", {4}}, 9), (ObjectId{"sys", {4, 9}}));
}

TEST(LogicalReader, IdsAreReadLenientlyAndTheRootRefusesFloats) {
  struct Case {
    Json id;
    std::int32_t expected;
    bool mismatch;
  };
  // Halves round to the even neighbour: 12.5 gives 12 and 13.5 gives 14. Padded digits are
  // accepted, and empty text or null gives 0 silently. Hexadecimal text, a boolean and 3000000000,
  // which is above the 32-bit maximum of 2147483647, also give 0 but with a diagnostic.
  for (const Case& c : std::initializer_list<Case>{
           {flt(12.5), 12, false},
           {flt(13.5), 14, false},
           {str(" 7 "), 7, false},
           {str(""), 0, false},
           {Json(), 0, false},
           {str("0x10"), 0, true},
           {boolean(true), 0, true},
           {num(3000000000), 0, true},
       }) {
    const Indexed r = index_json(obj({{"uniqueId", str("sys")}, {"modules", arr({obj({{"id", c.id}})})}}));
    ASSERT_EQ(r.graph.modules.size(), 1u);
    // A refused id does not drop the module: it stays in the graph under number 0.
    EXPECT_EQ(r.graph.modules[0].id, (ObjectId{"sys", {c.expected}})) << text_of(c.id);
    EXPECT_EQ(r.lines.size(), c.mismatch ? 1u : 0u) << text_of(c.id);
    if (c.mismatch) {
      EXPECT_EQ(r.lines[0], "field_type_mismatch: module field 'id' has an unexpected JSON type");
      EXPECT_EQ(r.diagnostics[0].detail, "/modules/0/id");
    }
  }
  // Members id = 5 and ID = 0 give 5; id = 0 and ID = 5 give 5; id = 5 and ID = 6 give 6.
  for (const auto& [text, expected] : std::initializer_list<std::pair<const char*, int>>{
           {"{modules: [{id: 5, ID: 0}]}", 5}, {"{modules: [{id: 0, ID: 5}]}", 5}, {"{modules: [{id: 5, ID: 6}]}", 6}}) {
    // Names differing in case fill the same field, and a later 0 does not replace an earlier
    // nonzero number. Just the path is compared, because these texts have no uniqueId and take
    // their scope from the default name.
    EXPECT_EQ(index_text(text).graph.modules[0].id.id_path, ObjectIdPath{expected}) << text;
  }

  // The root object is the one place a float is not taken as a number.
  auto root = parse_lenient_json("{id: 12.5}");
  ASSERT_TRUE(root.has_value() && root->has_value());
  MbsDocDiagnosticSink sink;
  // Set up by hand with no more than a sink and a scope, to call assign_object_id on the root
  // reader directly instead of walking a document.
  LogicalReadContext context;
  context.sink = &sink;
  context.scope = "s";
  JsonObjectReader reader = open_object_reader(context, (*root)->as_object(), "", "document");
  // With no owner the path is the single number, here 0 since the float is refused. The reader was
  // opened with the path "", so the diagnostic's detail is "/id".
  EXPECT_EQ(assign_object_id(context, reader, LogicalObjectKind::module, std::nullopt), (ObjectId{"s", {0}}));
  ASSERT_EQ(sink.diagnostics.size(), 1u);
  EXPECT_EQ(sink.diagnostics[0].detail, "/id");
}

TEST(LogicalReader, UnknownFieldsAreTalliedAndTypeNamesAreExact) {
  // Unknown names are tallied per kind of object and exact spelling. The modules hold foo in three
  // objects, giving 3, while FOO has its own line. On the root, foo is written twice with the same
  // spelling and counts once. ID on the third module is a known field in another case, so it
  // replaces 3 with 9, but $TYPE is not accepted as $type. In the last connection the second
  // $type, a number, overrides the valid first one, so the type counts as missing.
  const Indexed r = index_text(
      "{uniqueId: 'u', modules: [{id: 1, foo: 1}, {id: 2, foo: 2, FOO: 3}, {id: 3, foo: 4, $TYPE: 'x', ID: 9}],"
      " connections: [{'$type': '__logicalwireconnection', id: 4}, 3, {'$type': '__logicalWireConnection', id: 5,"
      " '$type': 5}], foo: 1, foo: 2, Foo: 3}");
  EXPECT_EQ(r.lines, (std::vector<std::string>{
                         "unknown_field: unknown field 'foo' on document (1 occurrence)",
                         "unknown_field: unknown field 'Foo' on document (1 occurrence)",
                         "unknown_field: unknown field 'foo' on module (3 occurrences)",
                         "unknown_field: unknown field 'FOO' on module (1 occurrence)",
                         "unknown_field: unknown field '$TYPE' on module (1 occurrence)",
                         "unknown_type: __logicalwireconnection at /connections/0 is not modeled; connectivity is "
                         "incomplete",
                         "field_type_mismatch: connection at /connections/1 is not a JSON object",
                         "missing_required_field: connection at /connections/2 has no '$type'",
                     }));
  EXPECT_FALSE(r.graph.complete);
  EXPECT_EQ(r.graph.modules[2].id, (ObjectId{"u", {9}}));
  // Of the three unusable connections, two are kept as raw objects. A type name that differs only
  // in case is not modeled, and because it stands among the connections it counts as affecting
  // connectivity.
  ASSERT_EQ(r.graph.unmodeled_objects.size(), 2u);
  EXPECT_TRUE(r.graph.unmodeled_objects[0].affects_connectivity);
  EXPECT_EQ(r.graph.unmodeled_objects[0].type_name, "__logicalwireconnection");
  EXPECT_EQ(r.diagnostics[5].severity, MultiboardDiagnosticSeverity::error);
  // The id is read even from an object whose type is not modeled, so the diagnostic can point to
  // it.
  EXPECT_EQ(r.diagnostics[5].object_id, "u\\4");
}

TEST(LogicalReader, FieldReadersConvertLeniently) {
  const Indexed r = index_text(
      "{uniqueId: 'u', modules: ["
      " {id: 1, designator: 12, title: true, isSystem: 'TRUE', source: {sourceType: ' Managed '}},"
      " {id: 2, designator: [1], isSystem: 'yes', source: {sourceType: 'Local, Managed'}},"
      " {id: 3, isSystem: false, IsSystem: 1, source: {sourceType: 5}, components: [{id: 31, order: 2.5}, {id: 32,"
      "  order: '12'}, {id: 33, order: 3.5}]},"
      " {id: 6, source: {sourceType: 'Other', sourceProject: 7}, components: {'$values': [{id: 61, order: 3000000000}]}},"
      " {id: 7, source: 'text', components: 5},"
      // A double where a variant is expected is read as the number it holds.
      " {id: 8, source: {sourceType: 1.0}, entries: [{id: 81, entryType: 1.0}, {id: 82, entryType: 'female'}]}]}");
  // Scalars become text where text is expected: 12 gives "12" and true gives "True". Enum names
  // ignore case and surrounding blanks, and a number such as 5 is kept as it is. For a repeated
  // boolean the later spelling wins, so isSystem false followed by IsSystem 1 is true.
  const auto& m = r.graph.modules;
  EXPECT_EQ(m[0].designator, "12");
  EXPECT_EQ(m[0].title, "True");
  EXPECT_TRUE(m[0].is_system);
  EXPECT_EQ(m[0].external_source->source_type, 1);
  EXPECT_EQ(m[0].external_source->path, "/modules/0/source");
  EXPECT_FALSE(m[1].designator.has_value());
  EXPECT_FALSE(m[1].is_system);
  EXPECT_EQ(m[1].external_source->source_type, 1);
  EXPECT_TRUE(m[2].is_system);
  EXPECT_EQ(m[2].external_source->source_type, 5);
  EXPECT_EQ(m[2].components[0].order, 2);
  EXPECT_EQ(m[2].components[1].order, 12);
  EXPECT_EQ(m[2].components[2].order, 4);
  // An unknown name falls back to 0 and is reported, yet the rest of the source object is still
  // read.
  EXPECT_EQ(m[3].external_source->source_type, 0);
  EXPECT_EQ(m[3].external_source->source_project, "7");
  // An array may come wrapped in an object with $values; the wrapper then shows up in the path of
  // its elements.
  EXPECT_EQ(m[3].components[0].path, "/modules/3/components/$values/0");
  EXPECT_FALSE(m[4].external_source.has_value());
  EXPECT_TRUE(m[4].components.empty());
  EXPECT_EQ(m[5].external_source->source_type, 1);
  EXPECT_EQ(m[5].entries[0].entry_type, kEntryTypeFemale);
  EXPECT_EQ(m[5].entries[1].entry_type, kEntryTypeFemale);
  EXPECT_EQ(r.lines, (std::vector<std::string>{
                         "field_type_mismatch: module field 'designator' has an unexpected JSON type",
                         "field_type_mismatch: module field 'isSystem' has an unexpected JSON type",
                         "field_type_mismatch: external_source field 'sourceType' has an unexpected JSON type",
                         "field_type_mismatch: component field 'order' has an unexpected JSON type",
                         "field_type_mismatch: module field 'source' has an unexpected JSON type",
                         "field_type_mismatch: module field 'components' has an unexpected JSON type",
                     }));
  // Field mismatches cost a value or a whole member, such as components: 5, but do not clear
  // complete.
  EXPECT_TRUE(r.graph.complete);
}

TEST(LogicalReader, IdCollisionsWithinAndAcrossKinds) {
  const Indexed r = index_text(
      "{uniqueId: 'u', modules: [{id: 5}, {id: 5}, {id: 5}, {id: 7}, {id: -3}],"
      " connections: [{'$type': '__logicalWireConnection', id: 7}, {'$type': '__logicalDirectConnection', id: -3,"
      " entriesConnection: {id: 40, physicalConnections: [{'$type': '__logicalWire', id: 41, pinPair: {id: 5, pin1: -1000,"
      " pin2: -1000}}]}}]}");
  // Same-kind collisions give one line for each object after the first, so three modules with id 5
  // give two lines. The cross-kind lines follow in ascending order of id: -3, 5, 7. Ids are
  // compared by their own number and not by the whole key, which is why the nested pin pair 5
  // meets the top-level module 5.
  EXPECT_EQ(r.lines, (std::vector<std::string>{
                         "missing_required_field: entries_connection has no 'entry1'",
                         "missing_required_field: entries_connection has no 'entry2'",
                         "id_collision_same_kind: module id 5 is used by more than one module",
                         "id_collision_same_kind: module id 5 is used by more than one module",
                         "id_collision_cross_kind: id -3 is shared by kinds connection, module; Norvex refuses a "
                         "document where two objects other than a pin pair share an id",
                         "id_shared_across_kinds: id 5 is shared by kinds module, pin_pair; Norvex keeps the object "
                         "that is not a pin pair, and references resolve by kind",
                         "id_collision_cross_kind: id 7 is shared by kinds connection, module; Norvex refuses a "
                         "document where two objects other than a pin pair share an id",
                     }));
  EXPECT_EQ(r.diagnostics[2].object_id, "u\\5");
  EXPECT_EQ(r.diagnostics[4].subject, "connection, module");
  EXPECT_EQ(r.diagnostics[5].severity, MultiboardDiagnosticSeverity::info);
  EXPECT_FALSE(r.graph.complete);
  // The later module under a shared id is the one found by key; connections keep the first.
  EXPECT_EQ(find_module_by_key(r.graph, "u\\5"), &r.graph.modules[2]);
  // The pin pair's placeholder ends name no pin.
  const auto& pair = r.graph.connections[1].entries_connections[0].physical_connections[0].pin_pair;
  ASSERT_TRUE(pair.has_value());
  EXPECT_TRUE(pair->pin1.placeholder);
  // The placeholder end keeps its number and produces no dangling reference line, unlike an
  // ordinary number that finds no pin.
  EXPECT_EQ(pair->pin1.number, -1000);

  // A pin pair sharing an id with one other kind keeps the graph complete.
  const Indexed shared = index_text(
      "{uniqueId: 'u', modules: [{id: 7, components: [{id: 8, pins: [{id: 9}]}], entries: [{id: 10}],"
      " entryPinMap: {map: [{key: 9, value: 10}]}}],"
      " connections: [{'$type': '__logicalWireConnection', id: 11, entriesConnection: {id: 12, entry1: 10, entry2: 10,"
      " physicalConnections: [{'$type': '__logicalWire', id: 13, pinPair: {id: 7, pin1: 9, pin2: 9}}]}}]}");
  // Everything else in this document resolves, with pin 9 mapped to entry 10 and that entry on
  // both sides of the link, so the shared id 7 is the sole thing that could affect complete.
  EXPECT_EQ(shared.lines, (std::vector<std::string>{
                              "id_shared_across_kinds: id 7 is shared by kinds module, pin_pair; Norvex keeps the "
                              "object that is not a pin pair, and references resolve by kind"}));
  EXPECT_TRUE(shared.graph.complete);
}

TEST(LogicalReader, ScopeFromTheUniqueIdOrTheDocumentName) {
  const Indexed named = index_text("{modules: [{id: 4}]}");
  EXPECT_EQ(named.lines, (std::vector<std::string>{
                             "unique_id_missing: logical.json has no uniqueId; ids are scoped by 'sys.MbsDoc'"}));
  EXPECT_EQ(format_object_id(named.graph.modules[0].id), "sys.MbsDoc\\4");
  EXPECT_EQ(index_text("{modules: [{id: 4}]}", std::nullopt).graph.modules[0].id.scope, "");
  struct Case {
    const char* text;
    const char* scope;
    std::vector<std::string> lines;
  };
  const std::string missing = "unique_id_missing: logical.json has no uniqueId; ids are scoped by 'sys.MbsDoc'";
  // Empty text, null and an array all fall back to the document name, while the number 12 is taken
  // as the scope "12". The array gives two lines, first the wrong type and then the missing id.
  for (const Case& c : std::initializer_list<Case>{
           {"{uniqueId: ''}", "sys.MbsDoc", {missing}},
           {"{UNIQUEID: 'A', uniqueId: 'B'}", "B", {}},
           {"{uniqueId: 12}", "12", {}},
           {"{uniqueId: null}", "sys.MbsDoc", {missing}},
           {"{uniqueId: [1]}", "sys.MbsDoc", {"field_type_mismatch: logical.json uniqueId is not a string", missing}},
       }) {
    const Indexed r = index_text(c.text);
    EXPECT_EQ(r.graph.scope, c.scope) << c.text;
    EXPECT_EQ(r.lines, c.lines) << c.text;
  }
}

TEST(LogicalReader, EntryPinMapsAssignPinsToEntries) {
  // Rows P -> E1, E2, E1: one warning, E1 wins.
  const Indexed r = index_text(
      "{uniqueId: 'u', modules: [{id: 1, components: [{id: 2, pins: [{id: 3}, {id: 4}]}], entries: [{id: 5}, {id: 6},"
      " {id: 7, linkedComponent: 2}, {id: 8, linkedComponent: 9}], entryPinMap: {map: [{key: 3, value: 5},"
      " {key: 3, value: 6}, {key: 3, value: 5}, {key: '4', value: 6.0}, {key: 99, value: 5}, {value: 5}, {key: null},"
      " {}]}}]}");
  // Row diagnostics come in row order, then the entries' linkedComponent, and the multiple mapping
  // last. A row lacking both numbers is reported for its key alone. Pin 3 has three rows but two
  // distinct entries, hence "2 entries".
  EXPECT_EQ(r.lines,
            (std::vector<std::string>{
                "dangling_reference: entry_pin_map_row 'entryPinMap.key' refers to missing pin 99 of this owner",
                "missing_required_field: entry_pin_map_row has no 'key'",
                "missing_required_field: entry_pin_map_row has no 'key'",
                "missing_required_field: entry_pin_map_row has no 'key'",
                "dangling_reference: module_entry 'linkedComponent' refers to missing component 9",
                "pin_mapped_to_multiple_entries: pin u\\1\\2\\3 is mapped to 2 entries; the last row wins (u\\1\\5)",
            }));
  const LogicalModule& module = r.graph.modules[0];
  EXPECT_EQ(module.entry_pin_map.size(), 5u);  // rows without both numbers are dropped, unresolved ones kept
  // Pin 3 is listed once although two rows name entry 5, and the overridden row leaves nothing in
  // entry 6, which holds just pin 4 from the row with key '4' and value 6.0.
  EXPECT_EQ(module.entries[0].pins, (std::vector<ObjectId>{{"u", {1, 2, 3}}}));
  EXPECT_EQ(module.entries[1].pins, (std::vector<ObjectId>{{"u", {1, 2, 4}}}));
  EXPECT_EQ(module.entries[2].linked_component, (ObjectId{"u", {1, 2}}));
  EXPECT_EQ(find_entry_of_pin(r.graph, "u\\1\\2\\3"), &module.entries[0]);
  EXPECT_EQ(find_entry_of_pin(r.graph, "u\\1\\2\\9"), nullptr);
  EXPECT_TRUE(r.graph.complete);
}

// The walk-order lists hold every pin or entry only while what a key finds is that object: a
// repeated key empties its list, so that callers look each one up instead.
TEST(LogicalReader, WalkOrderListsHoldOnlyWhileEachKeyFindsItsObject) {
  struct Case {
    const char* text;
    std::size_t pins;
    std::size_t entries;
  };
  // The second case repeats pin 3 and empties the pin list alone; the third repeats entry 5 and
  // empties the entry list alone.
  const Case cases[] = {
      {"{uniqueId: 'u', modules: [{id: 1, components: [{id: 2, pins: [{id: 3}, {id: 4}]}], entries: [{id: 5}, {id: 6}],"
       " entryPinMap: {map: [{key: 3, value: 5}, {key: 4, value: 6}]}}]}",
       2, 2},
      {"{uniqueId: 'u', modules: [{id: 1, components: [{id: 2, pins: [{id: 3}, {id: 3}]}], entries: [{id: 5}, {id: 6}],"
       " entryPinMap: {map: [{key: 3, value: 5}]}}]}",
       0, 2},
      {"{uniqueId: 'u', modules: [{id: 1, components: [{id: 2, pins: [{id: 3}, {id: 4}]}], entries: [{id: 5}, {id: 5}],"
       " entryPinMap: {map: [{key: 3, value: 5}, {key: 4, value: 5}]}}]}",
       2, 0},
  };
  for (const Case& c : cases) {
    const Indexed r = index_text(c.text);
    const auto pins = pins_of_unique_keys(r.graph);
    const auto entries = entries_of_unique_keys(r.graph);
    ASSERT_EQ(pins.size(), c.pins) << c.text;
    ASSERT_EQ(entries.size(), c.entries) << c.text;
    // Compares addresses and not ids, since two objects under one key have equal ids and would
    // hide a lookup that finds the wrong one.
    for (const LogicalPin* pin : pins) EXPECT_EQ(find_pin_by_key(r.graph, format_object_id(pin->id)), pin) << c.text;
    for (const LogicalEntry* entry : entries) {
      for (const ObjectId& pin : entry->pins) EXPECT_EQ(find_entry_of_pin(r.graph, format_object_id(pin)), entry) << c.text;
    }
  }
}

TEST(LogicalReader, PinPairsResolveThroughTheEntriesTheyLink) {
  // Entry 6 holds pin 3 and entry 7 holds pin 4, so pair 13 fits its link and pair 15 has its ends
  // swapped. Pin 5 exists but is mapped to no entry, and 88 does not exist; the two messages
  // differ accordingly.
  const Indexed r = index_text(
      "{uniqueId: 'u', modules: [{id: 1, components: [{id: 2, pins: [{id: 3}, {id: 4}, {id: 5}]}],"
      " entries: [{id: 6}, {id: 7}], entryPinMap: {map: [{key: 3, value: 6}, {key: 4, value: 7}]}}],"
      " connections: [{'$type': '__logicalCableConnection', id: 10, entriesConnections: [{id: 11, entry1: 6, entry2: 7,"
      " physicalConnections: [{'$type': '__logicalPinToPinConnection', id: 12, pinPair: {id: 13, pin1: 3, pin2: 4}},"
      " {'$type': '__logicalPinToPinConnection', id: 14, pinPair: {id: 15, pin1: 4, pin2: 3}},"
      " {'$type': '__logicalPinToPinConnection', id: 16, pinPair: {id: 17, pin1: 5, pin2: 88}},"
      " {'$type': '__logicalPinToPinConnection', id: 18},"
      " {'$type': '__logicalWire', id: 19, pinPair: 3},"
      " {'$type': '__logicalwire', id: 20}]}], entries: [{id: 21, isInterConnection: true}],"
      " interConnectedEntriesConnections: [{id: 22, entry1: 6, entry2: 99}]}]}");
  EXPECT_EQ(r.lines,
            (std::vector<std::string>{
                "dangling_reference: pin_pair 'pin1' refers to missing pin 5, which exists but is not mapped to an "
                "entry of its link",
                "dangling_reference: pin_pair 'pin2' refers to missing pin 88, which is not a pin mapped to an entry "
                "of its link",
                "missing_required_field: physical_connection has no 'pinPair'",
                "field_type_mismatch: physical_connection field 'pinPair' has an unexpected JSON type",
                "unknown_type: __logicalwire at /connections/0/entriesConnections/0/physicalConnections/5 is not "
                "modeled; connectivity is incomplete",
                "dangling_reference: entries_connection 'entry2' refers to missing entry 99",
                "pin_pair_side_mismatch: pin1 is not on the entry1 side or pin2 is not on the entry2 side",
            }));
  EXPECT_FALSE(r.graph.complete);
  const LogicalConnection& cable = r.graph.connections[0];
  EXPECT_EQ(all_entries_connections(cable).size(), 2u);
  // Connections 12, 14, 16, 18 and 19 count, even those left without a usable pinPair. Number 20,
  // of an unmodeled type, is held apart in unmodeled_physical_connections.
  EXPECT_EQ(all_physical_connections(cable).size(), 5u);
  EXPECT_EQ(cable.entries_connections[0].unmodeled_physical_connections.size(), 1u);
  EXPECT_TRUE(cable.entries[0].is_inter_connection);
  EXPECT_TRUE(cable.entries[0].is_connection_entry);
  // Links are recorded from either end and not deduplicated: pair 13 adds pin 4 for pin 3, and the
  // swapped pair 15 adds it again despite its side mismatch.
  EXPECT_EQ(r.graph.pin_pair_links.at("u\\1\\2\\3"), (std::vector<ObjectId>{{"u", {1, 2, 4}}, {"u", {1, 2, 4}}}));
  EXPECT_EQ(find_connection_pin_target(r.graph, "u\\10\\11\\12\\13")->pin2.pin, (ObjectId{"u", {1, 2, 4}}));
  // The lookup takes the key of a pin pair, so the key of a pin finds nothing.
  EXPECT_EQ(find_connection_pin_target(r.graph, "u\\1\\2\\3"), nullptr);
  EXPECT_EQ(r.diagnostics[6].object_id, "u\\10\\11\\14\\15");
}

TEST(LogicalReader, ConflictsAndHarnessDefinitions) {
  const Indexed r = index_text(
      "{uniqueId: 'u', modules: [{id: 1, components: [{id: 2, pins: [{id: 3, parameters: [{id: 4, name:"
      " 'ExternalNetName', value: 'GND'}, {id: 5, name: 'ExternalNetName', value: 'VCC'}]}]}]}],"
      " conflicts: [{'$type': '__logicalConflictPinNetName', id: 6, object: 3, relatedObjects: [1, '2', null, 77],"
      " oldValue: 'OLD'}, {'$type': '__logicalConflictPinNetName', id: 8}, {id: 9, x: 1}, 5],"
      " harnessDefinitions: [{id: 20, componentDefinitions: [{id: 1, terminationType: 'CrimpFerrule', comment: 12,"
      " isManaged: 'true'}, 3], entryDefinitions: [{entryType: 'Female'}, {entryType: 3}],"
      " connectionEntriesConnectionDefinitions: [{connections1: ['a', null, 'b', 4], connections2: ['x', 'y']}]}]}");
  // Harness definitions are reported before conflicts although the text has them after, because
  // the order follows the reader's walk. A conflict without $type is reported under the base name
  // __logicalConflict.
  EXPECT_EQ(r.lines, (std::vector<std::string>{
                         "field_type_mismatch: component_definition at /harnessDefinitions/0/componentDefinitions/1 is "
                         "not a JSON object",
                         "field_type_mismatch: connection_entries_connection_definition array element at "
                         "/harnessDefinitions/0/connectionEntriesConnectionDefinitions/0/connections1/1 has an "
                         "unexpected JSON type",
                         "field_type_mismatch: conflict_pin_net_name array element at /conflicts/0/relatedObjects/2 "
                         "has an unexpected JSON type",
                         "dangling_reference: conflict_pin_net_name 'relatedObjects' refers to missing object 77",
                         "missing_required_field: conflict_pin_net_name has no 'object'",
                         "unknown_type: __logicalConflict at /conflicts/2 is not modeled in this release",
                         "field_type_mismatch: conflict at /conflicts/3 is not a JSON object",
                     }));
  EXPECT_TRUE(r.graph.complete);
  // The conflict without an object is reported but kept; the untyped one and the number 5 are not
  // in this list.
  ASSERT_EQ(r.graph.conflicts.size(), 2u);
  const LogicalConflict& conflict = r.graph.conflicts[0];
  EXPECT_EQ(conflict.object->kind, LogicalObjectKind::pin);
  // The pin has two ExternalNetName parameters, GND and VCC, and the first supplies the current
  // value.
  EXPECT_EQ(conflict.current_value, "GND");
  EXPECT_EQ(conflict.old_value, "OLD");
  // Bare numbers resolve to whatever kind bears them: 1 is the module and '2' the component. The
  // null and the missing 77 are reported and left out.
  ASSERT_EQ(conflict.related_objects.size(), 2u);
  EXPECT_EQ(conflict.related_objects[0].kind, LogicalObjectKind::module);
  EXPECT_EQ(conflict.related_objects[1].kind, LogicalObjectKind::component);
  EXPECT_FALSE(r.graph.unmodeled_objects[0].affects_connectivity);
  const HarnessDefinition& harness = r.graph.harness_definitions.at(0);
  EXPECT_EQ(harness.component_definitions.at(0).termination_type, 1);
  EXPECT_EQ(harness.component_definitions[0].comment, "12");
  EXPECT_TRUE(harness.component_definitions[0].is_managed);
  EXPECT_EQ(harness.component_definitions[0].id, (ObjectId{"u", {20, 1}}));
  EXPECT_EQ(harness.entry_definitions.at(0).entry_type, 1);
  EXPECT_EQ(harness.entry_definitions.at(1).entry_type, 3);
  // The null is dropped before the two arrays are paired by position, so b meets y and not the
  // gap. The 4 has no partner in connections2 and yields no pair.
  EXPECT_EQ(harness.connection_entries_connection_definitions.at(0).connections,
            (std::vector<std::pair<std::string, std::string>>{{"a", "x"}, {"b", "y"}}));
}

}  // namespace
}  // namespace norvex::multiboard::mbsdoc
