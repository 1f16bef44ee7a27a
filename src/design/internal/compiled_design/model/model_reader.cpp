/*
 * Checks that a JSON document has the shape of the compiled design model and reports the first
 * fault as a contract error. The shape is held in constant tables, one per object type, which name
 * each member, the kind of value it takes and, for nested objects, the table to go on with.
 * check_object matches an object's members to its table and check_value tests one value, each
 * calling the other down the nesting. Table order decides which of several faults is reported, so
 * reordering rows changes the messages. Nothing is built from the document; the result is only
 * success or the fault.
 */
#include "design/internal/compiled_design/model/model_reader.hpp"

#include <array>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>

#include "design/model.hpp"

namespace norvex::design::internal::compiled_design::model {

namespace {

using core::JsonTapeKind;
using core::JsonTapeValue;

// These texts lie in static storage, so a Message can carry a view of one up through the recursion
// without copying it.
constexpr std::string_view kNotObject = "compiled design value must be an object";
constexpr std::string_view kMissing = "compiled design object is missing a required field";
constexpr std::string_view kUnknown = "compiled design object contains an unknown field";
constexpr std::string_view kBadLiteral = "compiled design literal marker is invalid";
constexpr std::string_view kNotSigned = "compiled design value must be a signed integer";
constexpr std::string_view kNotBoolean = "compiled design value must be a boolean";
constexpr std::string_view kNotArray = "compiled design value must be an array";
constexpr std::string_view kNotString = "compiled design value must be a string";

// Names the test that check_value applies. The nullable kinds accept null as a value, but the
// member itself must still be there.
enum class Kind : std::uint8_t {
  String,
  NullableString,
  Signed,
  NullableSigned,
  Boolean,
  StringArray,
  StringObject,
  Rows,
  // Only being an object is tested; its members may have any names and values.
  FreeObject,
  Literal,
  // Either null or an object that follows the member's own table.
  ConnectionPoint,
  Object,  // a nested object checked by its own table
};

// Declared ahead because a member rule points to an object rule, which in turn spans member rules.
struct ObjectRule;

// One row of a table. Rows, Object and ConnectionPoint follow the rule pointer without a null
// test, so entries of those kinds must set it.
struct MemberRule {
  std::string_view name;
  Kind kind;
  const ObjectRule* rule = nullptr;  // Rows and Object
  std::string_view literal = {};     // Literal
  // Lifts only the demand that the member be present. When it is present its value is tested as
  // usual, so "debug" may be left out but may not be null.
  bool optional = false;
};

// The span does not own its rows, so it has to refer to tables that live as long as it does; those
// below are constants at namespace scope.
struct ObjectRule {
  std::span<const MemberRule> members;
};

// At most 25 members per object.
constexpr std::size_t kMaxMembers = 25;

using Message = std::optional<std::string_view>;

// Declared ahead because check_value and check_object call each other.
Message check_object(JsonTapeValue value, const ObjectRule& rule);

// The tape keeps signed and unsigned numbers as separate kinds, so an unsigned one is accepted
// when it fits in 64 signed bits: 9223372036854775807 passes and 9223372036854775808 does not. A
// number such as 3.0 has neither kind and fails, though its value is whole.
bool is_signed(JsonTapeValue value) {
  if (value.kind() == JsonTapeKind::Signed) return true;
  return value.kind() == JsonTapeKind::Unsigned &&
         value.as_number().unsigned_value() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

// An empty Message means the value passed; otherwise it holds the text of the first fault met.
Message check_value(JsonTapeValue value, const MemberRule& member) {
  switch (member.kind) {
    case Kind::String:
      return value.is_string() ? Message{} : kNotString;
    case Kind::NullableString:
      return value.is_string() || value.is_null() ? Message{} : kNotString;
    case Kind::Signed:
      return is_signed(value) ? Message{} : kNotSigned;
    case Kind::NullableSigned:
      return is_signed(value) || value.is_null() ? Message{} : kNotSigned;
    case Kind::Boolean:
      return value.is_bool() ? Message{} : kNotBoolean;
    case Kind::StringArray:
      // The list itself is tested before its elements, so an object in its place is reported as
      // not an array. An empty list passes.
      if (!value.is_array()) return kNotArray;
      for (JsonTapeValue element : value.elements()) {
        if (!element.is_string()) return kNotString;
      }
      return {};
    case Kind::StringObject:
      if (!value.is_object()) return kNotObject;
      for (const auto& entry : value.members()) {
        if (!entry.value.is_string()) return kNotString;
      }
      return {};
    case Kind::Rows:
      if (!value.is_array()) return kNotArray;
      for (JsonTapeValue element : value.elements()) {
        // The first faulty row ends the search, and its message goes up unchanged, without the
        // row's index or name.
        if (Message fault = check_object(element, *member.rule)) return fault;
      }
      return {};
    case Kind::FreeObject:
      return value.is_object() ? Message{} : kNotObject;
    case Kind::Literal:
      // The string test comes first so that as_string is only called on a string; a number in this
      // place gives the same message as a wrong text.
      return value.is_string() && value.as_string() == member.literal ? Message{} : kBadLiteral;
    case Kind::ConnectionPoint:
      return value.is_null() ? Message{} : check_object(value, *member.rule);
    case Kind::Object:
      return check_object(value, *member.rule);
  }
  // Each enumerator returns above, so only a value outside the enumeration gets here.
  return {};
}

// Works in three steps: match the names, settle missing and then unknown members, and only then
// test the values. An object with a wrong set of members is therefore reported for that, whatever
// its values hold.
Message check_object(JsonTapeValue value, const ObjectRule& rule) {
  if (!value.is_object()) return kNotObject;
  // Slots follow the table's order, not the document's, which is what makes the reported fault
  // independent of how the members are arranged. A table longer than kMaxMembers would index past
  // the end.
  std::array<std::optional<JsonTapeValue>, kMaxMembers> found{};
  bool unknown = false;
  for (const auto& entry : value.members()) {
    bool known = false;
    for (std::size_t i = 0; i < rule.members.size(); ++i) {
      // Names are compared exactly, so "ID" does not stand for "id".
      if (rule.members[i].name == entry.name) {
        found[i] = entry.value;
        known = true;
        break;
      }
    }
    // An unknown name is only remembered here, because a missing field found after the loop takes
    // precedence over it.
    unknown = unknown || !known;
  }
  for (std::size_t i = 0; i < rule.members.size(); ++i) {
    if (!found[i] && !rule.members[i].optional) return kMissing;
  }
  if (unknown) return kUnknown;
  for (std::size_t i = 0; i < rule.members.size(); ++i) {
    // Only an optional member can still be empty at this point, since the others were settled
    // above.
    if (!found[i]) continue;
    if (Message fault = check_value(*found[i], rule.members[i])) return fault;
  }
  return {};
}

// ---- The member tables, each in the order its values are tested.

constexpr MemberRule kDiagnosticMembers[] = {
    {"severity", Kind::String}, {"code", Kind::String}, {"message", Kind::String}, {"source_id", Kind::NullableString}};
constexpr ObjectRule kDiagnostic{kDiagnosticMembers};

// The units must be this exact text; a point given in "mil" is refused rather than converted.
constexpr MemberRule kPointMembers[] = {
    {"x", Kind::Signed}, {"y", Kind::Signed}, {"units", Kind::Literal, nullptr, "norvex_coord"}};
constexpr ObjectRule kPoint{kPointMembers};

// The summary's counts and flags, in the order of its one member list.
template <class Row, class T>
constexpr MemberRule count_rule(const json_output::Field<Row, T>& field) {
  // Whatever is not a bool is taken as a signed integer, so a summary field of another type, such
  // as a text, would need a case of its own here.
  return {field.name, std::is_same_v<T, bool> ? Kind::Boolean : Kind::Signed};
}
// Builds the table from the field list that describes the summary row, so a count or flag added
// there is demanded here as well, with no second list to keep in step.
constexpr auto summary_rules() {
  constexpr auto& fields = json_output::kRowFields<CompiledDesignSummary>.fields;
  // The size is taken from the field list at compile time, and the loop below fills one slot for
  // each field, in list order.
  std::array<MemberRule, json_output::field_count<std::remove_cvref_t<decltype(fields)>>> rules{};
  std::size_t next = 0;
  json_output::all_fields(fields, [&](const auto& field) {
    rules[next++] = count_rule(field);
    return true;
  });
  return rules;
}
constexpr auto kSummaryMembers = summary_rules();
constexpr ObjectRule kSummary{kSummaryMembers};

// Texts come first, then numbers, flags and the two collections: with a wrong hierarchy_mode and a
// wrong allow_port_net_names, the text is the one reported.
constexpr MemberRule kOptionsMembers[] = {
    {"hierarchy_mode", Kind::String},
    {"effective_hierarchy_mode", Kind::String},
    {"channel_designator_format", Kind::String},
    {"channel_room_level_separator", Kind::String},
    {"hierarchy_mode_value", Kind::Signed},
    {"channel_room_naming_style", Kind::Signed},
    {"allow_port_net_names", Kind::Boolean},
    {"allow_sheet_entry_net_names", Kind::Boolean},
    {"netlist_single_pin_nets", Kind::Boolean},
    {"append_sheet_number_to_local_nets", Kind::Boolean},
    {"power_port_names_take_priority", Kind::Boolean},
    {"name_nets_hierarchically", Kind::Boolean},
    {"auto_sheet_numbering", Kind::Boolean},
    {"allow_device_sheet_editing", Kind::Boolean},
    {"new_indexing_of_sheet_symbols", Kind::Boolean},
    {"reorder_documents_on_compile", Kind::Boolean},
    {"push_eco_to_annotation_file", Kind::Boolean},
    {"option_sources", Kind::StringObject},
    {"deferred_options", Kind::StringArray}};
constexpr ObjectRule kOptions{kOptionsMembers};

// The path may be null, and the diagnostics use the same row table as the other objects that carry
// them.
constexpr MemberRule kAnnotationMembers[] = {
    {"status", Kind::String},
    {"path", Kind::NullableString},
    {"designator_record_count", Kind::Signed},
    {"sheet_number_record_count", Kind::Signed},
    {"net_name_override_count", Kind::Signed},
    {"diagnostics", Kind::Rows, &kDiagnostic}};
constexpr ObjectRule kAnnotation{kAnnotationMembers};

constexpr MemberRule kLogicalDocumentMembers[] = {
    {"id", Kind::String},
    {"source_path", Kind::String},
    {"file_name", Kind::String},
    {"ordinal", Kind::Signed},
    {"component_source_count", Kind::Signed},
    {"local_net_count", Kind::Signed},
    {"is_top_level_candidate", Kind::Boolean},
    {"sheet_symbol_ids", Kind::StringArray},
    {"parent_sheet_symbol_ids", Kind::StringArray},
    {"diagnostics", Kind::Rows, &kDiagnostic}};
constexpr ObjectRule kLogicalDocument{kLogicalDocumentMembers};

// Members such as parent_id and sheet_number may be null, but their keys must be written even
// then; leaving one out is a missing field.
constexpr MemberRule kPhysicalDocumentMembers[] = {
    {"id", Kind::String},
    {"logical_document_id", Kind::String},
    {"source_path", Kind::String},
    {"file_name", Kind::String},
    {"physical_instance_path", Kind::String},
    {"physical_instance_unique_id", Kind::String},
    {"room_name", Kind::String},
    {"physical_room_name", Kind::String},
    {"ordinal", Kind::Signed},
    {"channel_index", Kind::Signed},
    {"channel_prefix", Kind::NullableString},
    {"channel_alpha", Kind::NullableString},
    {"parent_id", Kind::NullableString},
    {"parent_sheet_symbol_id", Kind::NullableString},
    {"sheet_number", Kind::NullableString},
    {"document_number", Kind::NullableString},
    {"child_ids", Kind::StringArray},
    {"component_ids", Kind::StringArray},
    {"diagnostics", Kind::Rows, &kDiagnostic}};
constexpr ObjectRule kPhysicalDocument{kPhysicalDocumentMembers};

// The repeat bounds may each be null, and they are not compared with is_repeat or with each other.
constexpr MemberRule kSheetSymbolMembers[] = {
    {"id", Kind::String},
    {"logical_document_id", Kind::String},
    {"source_object_id", Kind::String},
    {"designator", Kind::String},
    {"child_filename", Kind::String},
    {"child_match_kind", Kind::String},
    {"child_logical_document_id", Kind::NullableString},
    {"child_source_path", Kind::NullableString},
    {"repeat_prefix", Kind::NullableString},
    {"repeat_start", Kind::NullableSigned},
    {"repeat_end", Kind::NullableSigned},
    {"child_candidate_logical_document_ids", Kind::StringArray},
    {"child_physical_document_ids", Kind::StringArray},
    {"is_repeat", Kind::Boolean},
    {"entry_count", Kind::Signed},
    {"diagnostics", Kind::Rows, &kDiagnostic}};
constexpr ObjectRule kSheetSymbol{kSheetSymbolMembers};

// The child's physical document must be given as text, while its logical document and source path
// may be null.
constexpr MemberRule kPhysicalSheetSymbolMembers[] = {
    {"id", Kind::String},
    {"logical_sheet_symbol_id", Kind::String},
    {"owner_logical_document_id", Kind::String},
    {"owner_physical_document_id", Kind::String},
    {"source_object_id", Kind::String},
    {"logical_designator", Kind::String},
    {"physical_designator", Kind::String},
    {"sheet_symbol_file_name", Kind::String},
    {"child_physical_document_id", Kind::String},
    {"child_physical_instance_path", Kind::String},
    {"child_physical_instance_unique_id", Kind::String},
    {"child_logical_document_id", Kind::NullableString},
    {"child_source_path", Kind::NullableString},
    {"child_channel_index", Kind::Signed},
    {"entry_count", Kind::Signed}};
constexpr ObjectRule kPhysicalSheetSymbol{kPhysicalSheetSymbolMembers};

// This table has 25 rows and so fills all the slots check_object keeps; adding a member here means
// raising kMaxMembers too.
constexpr MemberRule kComponentMembers[] = {
    {"id", Kind::String},
    {"logical_document_id", Kind::String},
    {"physical_document_id", Kind::String},
    {"source_object_id", Kind::String},
    {"source_unique_id_path", Kind::String},
    {"logical_designator", Kind::String},
    {"physical_designator", Kind::String},
    {"display_designator", Kind::String},
    {"lib_reference", Kind::String},
    {"design_item_id", Kind::String},
    {"footprint", Kind::String},
    {"component_kind", Kind::String},
    {"value", Kind::String},
    {"description", Kind::String},
    {"annotation_state", Kind::String},
    {"component_kind_value", Kind::Signed},
    {"pin_count", Kind::Signed},
    {"all_pin_count", Kind::Signed},
    {"part_count", Kind::Signed},
    {"current_part_id", Kind::Signed},
    {"include_in_netlist", Kind::Boolean},
    {"exclude_from_bom", Kind::Boolean},
    {"annotation_locked", Kind::Boolean},
    {"parameters", Kind::StringObject},
    {"diagnostics", Kind::Rows, &kDiagnostic}};
constexpr ObjectRule kComponent{kComponentMembers};

constexpr MemberRule kTerminalMembers[] = {{"id", Kind::String},
                                           {"designator", Kind::String},
                                           {"pin", Kind::String},
                                           {"pin_name", Kind::String},
                                           {"pin_type", Kind::String}};
constexpr ObjectRule kTerminal{kTerminalMembers};

// The connection point is the only member here that may be null; the others must be texts, though
// an empty text passes.
constexpr MemberRule kEndpointMembers[] = {
    {"id", Kind::String},         {"role", Kind::String},       {"element_id", Kind::String},
    {"object_id", Kind::String},  {"name", Kind::String},       {"parent_id", Kind::String},
    {"designator", Kind::String}, {"pin", Kind::String},        {"pin_name", Kind::String},
    {"connection_point", Kind::ConnectionPoint, &kPoint}};
constexpr ObjectRule kEndpoint{kEndpointMembers};

constexpr MemberRule kItemMembers[] = {
    {"id", Kind::String},        {"kind", Kind::String},
    {"name", Kind::String},      {"parent_id", Kind::String},
    {"element_id", Kind::String}, {"object_id", Kind::String},
    {"designator", Kind::String}, {"pin", Kind::String},
    {"pin_name", Kind::String},  {"physical_document_id", Kind::String},
    {"connection_point", Kind::ConnectionPoint, &kPoint},
    {"removed", Kind::Boolean},  {"inferred_from_harness", Kind::Boolean}};
constexpr ObjectRule kItem{kItemMembers};

// The parent and child net ids must be texts even when there is nothing to name, while
// original_name may be null. The nested rows stand last, so a bad auto_named is reported before a
// fault inside terminals.
constexpr MemberRule kNetMembers[] = {
    {"id", Kind::String},
    {"name", Kind::String},
    {"scope", Kind::String},
    {"parent_net_id", Kind::String},
    {"child_net_id", Kind::String},
    {"original_name", Kind::NullableString},
    {"override_name", Kind::NullableString},
    {"logical_document_id", Kind::NullableString},
    {"physical_document_ids", Kind::StringArray},
    {"aliases", Kind::StringArray},
    {"terminal_ids", Kind::StringArray},
    {"endpoint_ids", Kind::StringArray},
    {"item_ids", Kind::StringArray},
    {"source_net_ids", Kind::StringArray},
    {"link_ids", Kind::StringArray},
    {"auto_named", Kind::Boolean},
    {"single_pin", Kind::Boolean},
    {"terminals", Kind::Rows, &kTerminal},
    {"endpoints", Kind::Rows, &kEndpoint},
    {"items", Kind::Rows, &kItem},
    {"diagnostics", Kind::Rows, &kDiagnostic}};
constexpr ObjectRule kNet{kNetMembers};

// The schema stands first, so its fault is reported before one inside the summary or the rows. A
// missing or unknown member at the top level still comes ahead of it.
constexpr MemberRule kDocumentMembers[] = {
    {"schema", Kind::Literal, nullptr, kCompiledDesignModelSchema},
    {"summary", Kind::Object, &kSummary},
    {"options", Kind::Object, &kOptions},
    {"annotation", Kind::Object, &kAnnotation},
    {"logical_documents", Kind::Rows, &kLogicalDocument},
    {"physical_documents", Kind::Rows, &kPhysicalDocument},
    {"sheet_symbols", Kind::Rows, &kSheetSymbol},
    {"physical_sheet_symbols", Kind::Rows, &kPhysicalSheetSymbol},
    {"components", Kind::Rows, &kComponent},
    {"nets", Kind::Rows, &kNet},
    {"diagnostics", Kind::Rows, &kDiagnostic},
    {"source_path", Kind::NullableString},
    {"compile", Kind::FreeObject},
    {"debug", Kind::FreeObject, nullptr, {}, true}};
constexpr ObjectRule kDocument{kDocumentMembers};

}  // namespace

// Searches only the object's own members. The result is empty when the value is not an object or
// has no such member, while a null member comes back as a value.
std::optional<core::JsonTapeValue> find_debug_member(const core::JsonTapeValue& object) {
  if (!object.is_object()) return std::nullopt;
  for (const auto& entry : object.members()) {
    if (entry.name == "debug") return entry.value;
  }
  return std::nullopt;
}

// Tests shape alone: counts are not compared with the number of rows and ids are not looked up, so
// a net_count of -1 passes.
DesignResult<void> parse_compiled_design_model_b0(const core::JsonTapeValue& document) {
  if (const Message fault = check_object(document, kDocument)) {
    // The view is copied into a string here, since the error owns its reason.
    return std::unexpected(DesignError{DesignError::Contract{kCompiledDesignModelSchema, std::string(*fault)}});
  }
  return {};
}

}  // namespace norvex::design::internal::compiled_design::model
