/*
 * Turns loosely written JSON objects into typed field values, matching member names without regard
 * to ASCII case. An object's members are first grouped by upper-cased name into a
 * JsonObjectReader, and the field readers then pull one value out of a group that may hold several
 * spellings or repeats. The LogicalReadContext is shared by these steps and gathers diagnostics,
 * unknown names, unmodeled objects, the graph's complete flag and the id registry. References need
 * two passes: ids are registered while collecting_ids is set, and lookups give a result once it is
 * off. An object's id should be assigned before its other fields are read, so that their
 * diagnostics can name the object.
 */
#include "multiboard/mbsdoc/read_context.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "core/checked_reserve.hpp"
#include "core/unicode_tables/unicode_tables.hpp"
#include "core/unicode_text.hpp"
#include "multiboard/mbsdoc/json/general_value.hpp"
#include "multiboard/mbsdoc/json/lenient_number.hpp"
#include "multiboard/mbsdoc/json/text_utilities.hpp"

namespace norvex::multiboard::mbsdoc {
namespace {

using Kind = LenientJsonValue::Kind;
using sv = std::string_view;

// The element kinds of logical.json with their known member names.
struct ElementFieldRow {
  sv kind_name;
  std::span<const sv> names;
};

// These lists decide which members are reported as unknown, not which can be read. A field reader
// still finds a name that is absent here, but the member is then also recorded as unknown. The
// order within a list has no effect.
constexpr sv kDocument[] = {"$type", "id", "parameters", "uniqueId", "modules", "powerPorts", "connections",
                            "conflicts", "placeableComponents", "virtualModules", "harnessDefinitions"};
constexpr sv kParameter[] = {"$type", "id", "name", "value"};
constexpr sv kModule[] = {"$type", "id", "parameters", "designator", "components", "entries",
                          "entryPinMap", "title", "isSystem", "source", "functionalBlocks"};
constexpr sv kFunctionalBlock[] = {"$type", "id", "parameters", "designator", "title", "source"};
constexpr sv kVirtualModule[] = {"$type", "id", "parameters", "designator", "components", "entries", "entryPinMap",
                                 "title"};
constexpr sv kPlaceableComponent[] = {"$type", "id", "parameters", "designator", "components",
                                      "entries", "entryPinMap", "comment", "source"};
constexpr sv kPowerPort[] = {"$type", "id"};
constexpr sv kExternalSource[] = {"$type", "sourceType", "sourceProject", "projectGuid",
                                  "projectName", "revisionGuid", "revisionName", "boardFileName"};
constexpr sv kComponent[] = {"$type", "id", "parameters", "designator", "comment", "order", "pins"};
constexpr sv kPin[] = {"$type", "id", "parameters", "pinId", "name", "number"};
constexpr sv kModuleEntry[] = {"$type", "id", "parameters", "definedDesignator", "calculatedDesignator",
                               "entryType", "isSystem", "logicalConnection", "linkedComponent"};
constexpr sv kConnectionEntry[] = {"$type", "id", "parameters", "definedDesignator", "calculatedDesignator",
                                   "entryType", "isSystem", "isInterConnection", "terminationType"};
constexpr sv kEntryPinMap[] = {"$type", "map"};
constexpr sv kEntryPinMapRow[] = {"key", "value"};
constexpr sv kSimpleConnection[] = {"$type", "id", "parameters", "designator", "entriesConnection"};
constexpr sv kCableConnection[] = {"$type", "id", "parameters", "designator", "source", "components", "entries",
                                   "entryPinMap", "entriesConnections", "connectionEntriesConnections",
                                   "interConnectedEntriesConnections"};
constexpr sv kEntriesConnection[] = {"$type", "id", "entry1", "entry2", "physicalConnections"};
constexpr sv kPhysicalConnection[] = {"$type", "id", "parameters", "designator", "pinPair"};
constexpr sv kPinPair[] = {"$type", "id", "parameters", "pin1", "pin2", "definedName"};
constexpr sv kConflictPinNetName[] = {"$type", "id", "isResolved", "relatedObjects", "object", "oldValue"};
constexpr sv kHarnessDefinition[] = {"$type", "id", "source", "componentDefinitions", "entryDefinitions",
                                     "connectionEntriesConnectionDefinitions"};
constexpr sv kComponentDefinition[] = {"$type", "id", "entryDefinitionId", "terminationType",
                                       "isManaged", "designItemId", "sourceLibraryName", "databaseTableName",
                                       "vaultGUID", "itemGUID", "comment", "matchedHarnessId"};
constexpr sv kEntryDefinition[] = {"$type", "id", "order", "terminationType", "entryType",
                                   "designator", "displayDesignator", "matchedHarnessId"};
constexpr sv kConnectionEntriesConnectionDefinition[] = {"$type", "id", "order", "entry1",
                                                         "entry2", "connections1", "connections2"};

// Searched from the top by kind_name, so each kind name should appear once. Several connection
// kinds share one member list, and a change to that list affects each of them.
constexpr ElementFieldRow kElementFieldTable[] = {
    {"document", kDocument},
    {"parameter", kParameter},
    {"module", kModule},
    {"functional_block", kFunctionalBlock},
    {"virtual_module", kVirtualModule},
    {"placeable_component", kPlaceableComponent},
    {"power_port", kPowerPort},
    {"external_source", kExternalSource},
    {"component", kComponent},
    {"pin", kPin},
    {"module_entry", kModuleEntry},
    {"connection_entry", kConnectionEntry},
    {"entry_pin_map", kEntryPinMap},
    {"entry_pin_map_row", kEntryPinMapRow},
    {"direct_connection", kSimpleConnection},
    {"wire_connection", kSimpleConnection},
    {"wire_group_connection", kSimpleConnection},
    {"cable_connection", kCableConnection},
    {"harness_connection", kCableConnection},
    {"entries_connection", kEntriesConnection},
    {"physical_connection", kPhysicalConnection},
    {"pin_pair", kPinPair},
    {"conflict_pin_net_name", kConflictPinNetName},
    {"harness_definition", kHarnessDefinition},
    {"component_definition", kComponentDefinition},
    {"entry_definition", kEntryDefinition},
    {"connection_entries_connection_definition", kConnectionEntriesConnectionDefinition},
};

// Compared with the number of members, not of distinct names. An object with 16 members is
// searched linearly, and one with 17 gets a hash index.
constexpr std::size_t kIndexedKeyGroups = 16;

std::string ascii_upper_key(std::string_view key) { return core::ascii_upper(key); }

// "$type" must match exactly, while the other names match in either case: "ID" is known where "id"
// is listed, but "$Type" counts as unknown.
bool is_known_key(std::span<const sv> known, std::string_view key) {
  for (sv name : known) {
    if (name == key) return true;
    if (name != "$type" && names_equal_ignore_ascii_case(name, key)) return true;
  }
  return false;
}

// The shared conversion to a signed 32-bit number.
enum class I32Outcome { Value, Nothing, Mismatch };
// The value has a meaning when the outcome is Value and stays 0 otherwise. Nothing stands for null
// or an empty string, which callers pass over silently; Mismatch stands for content that cannot
// become a number, which the field readers report.
struct I32Result {
  I32Outcome outcome;
  std::int32_t value = 0;
};

// Rounds to the nearest integer and gives nothing for NaN, infinities and values that would land
// outside 32 bits. The lower bound is included because -2147483648.5 is a tie that goes to the
// even -2147483648; the upper bound is excluded because 2147483647.5 would go to 2147483648. Ties
// elsewhere follow the same rule: 2.5 gives 2 and 3.5 gives 4.
std::optional<std::int32_t> rounded_i32(double value) {
  if (std::isnan(value) || !(value >= -2147483648.5 && value < 2147483647.5)) return std::nullopt;
  const double rounded = std::nearbyint(value);  // ties to even under the default rounding mode
  // Under another rounding mode -2147483648.3 could become -2147483649, and casting that would be
  // undefined behaviour. The clamp keeps the cast in range whatever the mode.
  return static_cast<std::int32_t>(std::clamp(rounded, -2147483648.0, 2147483647.0));
}

// Integers must fit as they are and are never wrapped. With accept_float set, 2.6 becomes 3;
// without it, every float is a mismatch, even 2.0. Booleans, arrays and objects fall to the
// default and are mismatches too.
I32Result convert_i32(const LenientJsonValue& value, bool accept_float) {
  switch (value.kind()) {
    case Kind::Null:
      return {I32Outcome::Nothing};
    case Kind::Integer: {
      const LenientInteger& integer = value.as_integer();
      // is_big is tested first, so int64() is called just for integers that are not big.
      if (!integer.is_big() && integer.int64() >= std::numeric_limits<std::int32_t>::min() &&
          integer.int64() <= std::numeric_limits<std::int32_t>::max()) {
        return {I32Outcome::Value, static_cast<std::int32_t>(integer.int64())};
      }
      return {I32Outcome::Mismatch};
    }
    case Kind::Float:
      if (accept_float) {
        if (const auto rounded = rounded_i32(value.as_float())) return {I32Outcome::Value, *rounded};
      }
      return {I32Outcome::Mismatch};
    case Kind::String:
      // Tests for a string of length zero. A string of blanks goes on to the parser instead.
      if (value.as_string().empty()) return {I32Outcome::Nothing};
      if (const auto parsed = parse_trimmed_i32(value.as_string())) return {I32Outcome::Value, *parsed};
      return {I32Outcome::Mismatch};
    default:
      return {I32Outcome::Mismatch};
  }
}

// For example "/modules" and 3 give "/modules/3". An index consists of digits, so it needs no JSON
// pointer escaping.
std::string element_path(const std::string& array_path, std::size_t index) {
  return fmt::format("{}/{}", array_path, index);
}

// Gives the diagnostic its own label, since the context needs its label again for the next one.
std::optional<std::string> copy_of(const std::optional<std::string>& text) { return text; }

}  // namespace

// Reports nothing: null, an empty string and a value of the wrong type all give an empty result,
// and the caller cannot tell them apart. Floats are accepted and rounded.
std::optional<std::int32_t> id_number_of(const LenientJsonValue& value) {
  const I32Result converted = convert_i32(value, true);
  if (converted.outcome != I32Outcome::Value) return std::nullopt;
  return converted.value;
}

// --- Registry -----------------------------------------------------------------------------

const IdKindTable* IdRegistry::find(LogicalObjectKind kind) const {
  // table_of holds positions counted from 1, so that 0 can mean that the kind has no table yet. Do
  // not keep the returned pointer across register_object, which may append to tables.
  const int at = table_of[static_cast<std::size_t>(kind)];
  return at == 0 ? nullptr : &tables[static_cast<std::size_t>(at - 1)];
}

// Ids of one kind that share a number, for instance under different parents, are kept side by side
// in order of registration. Duplicates are not removed, and lookups that take the front element
// get the id registered first.
void IdRegistry::register_object(LogicalObjectKind kind, const ObjectId& id) {
  int& at = table_of[static_cast<std::size_t>(kind)];
  if (at == 0) {
    tables.push_back(IdKindTable{kind, {}, {}});
    // Taken after the push_back, so the first table gets position 1 and is found at index 0.
    at = static_cast<int>(tables.size());
  }
  IdKindTable& table = tables[static_cast<std::size_t>(at - 1)];
  const std::int32_t number = own_id_number(id);
  auto [list, inserted] = table.by_number.try_emplace(number);
  // Each number enters number_order once, at its first appearance. Registering 5, 3, 5 leaves the
  // order 5, 3 and two ids in the list for 5.
  if (inserted) table.number_order.push_back(number);
  list->second.push_back(id);
}

// An unregistered kind and an unregistered number both give an empty span. The span points into
// the registry, so registering another id under the same kind and number can invalidate it.
std::span<const ObjectId> IdRegistry::registered_objects(LogicalObjectKind kind, std::int32_t number) const {
  const IdKindTable* table = find(kind);
  if (table == nullptr) return {};
  const auto found = table->by_number.find(number);
  if (found == table->by_number.end()) return {};
  return found->second;
}

// --- Object reader ------------------------------------------------------------------------

std::span<const LenientMember* const> JsonObjectReader::members_named(std::string_view name) const {
  // An empty index_ means that the object was small enough for new_object_reader to skip it, or
  // that it has no members. It does not by itself mean that the name is absent.
  if (!index_.empty()) {
    const auto found = index_.find(ascii_upper_key(name));
    if (found == index_.end()) return {};
    return groups_[found->second].members;
  }
  // The few keys of an ordinary object are compared in place, without an upper-cased copy.
  for (const KeyGroup& group : groups_) {
    if (group.upper_key.size() != name.size()) continue;
    bool equal = true;
    for (std::size_t i = 0; i < name.size() && equal; ++i) {
      const char c = name[i];
      // Just the requested name is folded, since the group's key is already upper case. Bytes
      // outside a to z are compared unchanged, so accented letters do match in their exact form
      // alone.
      equal = (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) == group.upper_key[i];
    }
    if (equal) return group.members;
  }
  return {};
}

// An unlisted kind gives an empty span, and new_object_reader then treats every member of that
// object as unknown.
std::span<const std::string_view> known_member_names(std::string_view kind_name) {
  for (const ElementFieldRow& row : kElementFieldTable) {
    if (row.kind_name == kind_name) return row.names;
  }
  return {};
}

// Members whose names differ in ASCII case alone, as "id" and "Id", land in one group in the order
// given, which the field readers rely on when they let a later value win. The reader stores
// pointers to the members, so the parsed JSON must outlive it.
JsonObjectReader new_object_reader(LogicalReadContext& context, bool is_root,
                                   std::span<const LenientMember* const> members, std::string path,
                                   std::string_view kind_name) {
  JsonObjectReader reader;
  reader.path = std::move(path);
  reader.kind_name = std::string(kind_name);
  reader.is_root = is_root;
  const std::span<const sv> known = known_member_names(kind_name);
  std::vector<std::string_view> unknown;
  // Compares exact spellings: "foo" twice is recorded once, while "foo" and "Foo" are recorded
  // separately.
  std::unordered_set<std::string_view> unknown_seen;
  std::unordered_map<std::string, std::size_t> building;
  const bool indexed = members.size() > kIndexedKeyGroups;
  core::reserve_bounded(reader.groups_, members.size());
  for (const LenientMember* member : members) {
    std::string upper = ascii_upper_key(member->first);
    // Starts one past the last group, which means that no group has this name yet. If it still has
    // that value after the search, a new group is appended at exactly that position.
    std::size_t group = reader.groups_.size();
    if (indexed) {
      // emplace copies the key, so the original can still be moved into groups_ below. For a
      // repeated name it returns the existing entry, whose group is reused.
      const auto [at, inserted] = building.emplace(upper, group);
      group = at->second;
      if (inserted) reader.groups_.push_back({std::move(upper), {}});
    } else {
      for (std::size_t g = 0; g < reader.groups_.size(); ++g) {
        if (reader.groups_[g].upper_key == upper) group = g;
      }
      if (group == reader.groups_.size()) reader.groups_.push_back({std::move(upper), {}});
    }
    reader.groups_[group].members.push_back(member);
    if (!is_known_key(known, member->first) && unknown_seen.insert(member->first).second) {
      unknown.push_back(member->first);
    }
  }
  if (indexed) {
    // Maps names to positions in groups_ rather than to addresses, so growth or a move of that
    // vector does not break the index.
    for (std::size_t g = 0; g < reader.groups_.size(); ++g) reader.index_.emplace(reader.groups_[g].upper_key, g);
  }
  for (std::string_view key : unknown) {
    record_unknown_field(*context.sink, kind_name, key, context.document_label);
  }
  return reader;
}

// Collects addresses of the object's own members, so the object must stay in place, unchanged, for
// as long as the reader is used.
JsonObjectReader open_object_reader(LogicalReadContext& context, const LenientJsonObject& object, std::string path,
                                    std::string_view kind_name) {
  std::vector<const LenientMember*> members;
  core::reserve_bounded(members, object.members.size());
  for (const LenientMember& member : object.members) members.push_back(&member);
  return new_object_reader(context, object.is_root, members, std::move(path), kind_name);
}

// Repeated object members are merged into one reader: "source" holding a and "Source" holding b
// read as a single object with both. A null is ignored, and another non-object is reported without
// discarding the objects found. The result is empty if no object is present, while an empty object
// gives a reader without members.
std::optional<JsonObjectReader> read_object_field(LogicalReadContext& context, const JsonObjectReader& reader,
                                                  std::string_view name, std::string_view kind_name,
                                                  bool clears_complete) {
  std::vector<const LenientMember*> objects;
  for (const LenientMember* member : find_members_ignore_case(reader, name)) {
    if (member->second.is_object()) {
      objects.push_back(member);
    } else {
      report_field_type_mismatch(context, reader, member->first, clears_complete);
    }
  }
  if (objects.empty()) return std::nullopt;
  std::vector<const LenientMember*> members;
  for (const LenientMember* object : objects) {
    for (const LenientMember& member : object->second.as_object().members) members.push_back(&member);
  }
  // Path and is_root come from the first object, so diagnostics about members merged in from a
  // later one point at the first spelling.
  return new_object_reader(context, objects.front()->second.as_object().is_root, members,
                           append_json_pointer_token(reader.path, objects.front()->first), kind_name);
}

// Reports anything but an object, null included. Unlike the field readers it has no
// clears_complete flag and leaves the graph's complete flag alone, so a caller that depends on the
// object must clear it.
std::optional<JsonObjectReader> require_object_reader(LogicalReadContext& context, const LenientJsonValue& value,
                                                      const std::string& path, std::string_view kind_name) {
  if (value.is_object()) return open_object_reader(context, value.as_object(), path, kind_name);
  push_reader_diagnostic(context, MultiboardCode::field_type_mismatch,
                         fmt::format("{} at {} is not a JSON object", kind_name, path),
                         {std::string(kind_name), std::nullopt, path, std::nullopt});
  return std::nullopt;
}

// Keeps an object the reader has no model for, so its content survives in general JSON form. The
// graph is marked incomplete whether the type is unknown or missing.
UnmodeledObject record_unmodeled_object(LogicalReadContext& context, const LenientJsonObject& object,
                                        const std::string& path, LogicalObjectKind expected,
                                        const std::optional<ObjectId>& owner) {
  std::optional<std::string> type_name;
  const LenientJsonValue* last_type = nullptr;
  for (const LenientMember& member : object.members) {
    // Only the exact spelling counts, and the last one wins. If that last one is not a string, the
    // type is treated as missing even when an earlier one was a string.
    if (member.first == "$type") last_type = &member.second;
  }
  if (last_type != nullptr && last_type->is_string()) type_name = last_type->as_string();
  const std::optional<std::string> id_text = unmodeled_object_id_text(context.scope, object.members, owner);
  const std::string kind_text(logical_object_kind_name(expected));
  if (!type_name) {
    push_reader_diagnostic(context, MultiboardCode::missing_required_field,
                           fmt::format("{} at {} has no '$type'", kind_text, path),
                           {kind_text, id_text, std::string("$type"), std::nullopt});
  } else {
    push_reader_diagnostic(context, MultiboardCode::unknown_type,
                           fmt::format("{} at {} is not modeled; connectivity is incomplete", *type_name, path),
                           {kind_text, id_text, *type_name, MultiboardDiagnosticSeverity::error});
  }
  context.graph.complete = false;
  UnmodeledObject unmodeled{path, type_name, to_general_json_object(object), true};
  // The graph gets a copy, so changes the caller makes to the returned object do not reach it.
  context.graph.unmodeled_objects.push_back(unmodeled);
  return unmodeled;
}

// --- Diagnostics --------------------------------------------------------------------------

void push_reader_diagnostic(LogicalReadContext& context, MultiboardDiagnosticCode code, std::string message,
                            ReaderLocation location) {
  // Must be worked out before the initializer below moves code and the parts of location away.
  const MultiboardDiagnosticSeverity severity =
      resolve_diagnostic_severity(code, location.severity, MultiboardDiagnosticSeverity::error);
  context.sink->diagnostics.push_back(MultiboardDiagnostic{
      .message = std::move(message),
      .document = copy_of(context.document_label),
      .subject = std::move(location.subject),
      .module_id = std::nullopt,
      .object_id = std::move(location.object_id),
      .detail = std::move(location.detail),
      .code = std::move(code),
      .severity = severity,
  });
}

// The key passed in is the spelling found in the document, so the reported path leads to the real
// member. clears_complete is for fields whose loss makes the graph unreliable; the flag is cleared
// here and never set again by these readers.
void report_field_type_mismatch(LogicalReadContext& context, const JsonObjectReader& reader, std::string_view key,
                                bool clears_complete) {
  push_reader_diagnostic(context, MultiboardCode::field_type_mismatch,
                         fmt::format("{} field '{}' has an unexpected JSON type", reader.kind_name, key),
                         {reader.kind_name, reader.object_id, append_json_pointer_token(reader.path, key),
                          std::nullopt});
  if (clears_complete) context.graph.complete = false;
}

// --- Field readers ------------------------------------------------------------------------

std::vector<const LenientMember*> find_members_ignore_case(const JsonObjectReader& reader, std::string_view name) {
  // Dropping nulls here makes an explicit null look like an absent member to every reader that
  // uses this list. The document order of the rest is kept.
  std::vector<const LenientMember*> found;
  for (const LenientMember* member : reader.members_named(name)) {
    if (!member->second.is_null()) found.push_back(member);
  }
  return found;
}

// The last member that converts wins, so "name": "A" followed by "Name": "B" gives "B". A member
// that cannot be shown as text is reported but does not erase an earlier value.
std::optional<std::string> read_string_field(LogicalReadContext& context, const JsonObjectReader& reader,
                                             std::string_view name) {
  std::optional<std::string> result;
  for (const LenientMember* member : find_members_ignore_case(reader, name)) {
    ScalarText text = scalar_display_text(member->second);
    if (auto* value = std::get_if<std::string>(&text)) {
      result = std::move(*value);
    } else {
      report_field_type_mismatch(context, reader, member->first, false);
    }
  }
  return result;
}

// Repeated members are combined with a logical or, so one true value is enough, whatever its
// position. An absent or blank field reads as false without a report.
bool read_bool_field(LogicalReadContext& context, const JsonObjectReader& reader, std::string_view name) {
  bool any_true = false;
  for (const LenientMember* member : find_members_ignore_case(reader, name)) {
    const LenientJsonValue& value = member->second;
    // Inside this switch, continue moves on to the next member, while break leaves the switch and
    // reaches the mismatch report below it. A new case must choose between them accordingly.
    switch (value.kind()) {
      case Kind::Boolean:
        any_true = any_true || value.as_bool();
        continue;
      case Kind::Integer:
        // A big integer counts as true before int64() is asked for.
        any_true = any_true || value.as_integer().is_big() || value.as_integer().int64() != 0;
        continue;
      case Kind::Float:
        any_true = any_true || value.as_float() != 0;
        continue;
      case Kind::String: {
        const std::string_view text = trim_whitespace_and(value.as_string(), true);
        if (text.empty()) continue;
        if (names_equal_ignore_ascii_case(text, "true")) {
          any_true = true;
          continue;
        }
        if (names_equal_ignore_ascii_case(text, "false")) continue;
        break;
      }
      default:
        break;
    }
    report_field_type_mismatch(context, reader, member->first, false);
  }
  return any_true;
}

// The last convertible member wins, and null or empty ones leave the earlier value standing.
// Floats are mismatches in a root object but are rounded in nested ones.
std::optional<std::int32_t> read_i32_field(LogicalReadContext& context, const JsonObjectReader& reader,
                                           std::string_view name, bool clears_complete) {
  std::optional<std::int32_t> result;
  for (const LenientMember* member : find_members_ignore_case(reader, name)) {
    const I32Result converted = convert_i32(member->second, !reader.is_root);
    if (converted.outcome == I32Outcome::Value) result = converted.value;
    if (converted.outcome == I32Outcome::Mismatch) report_field_type_mismatch(context, reader, member->first, clears_complete);
  }
  return result;
}

// Looks at the last member alone, nulls included, so 4 followed by null gives nothing where
// read_i32_field would give 4. Floats are accepted even in a root object.
std::optional<std::int32_t> read_i32_member(LogicalReadContext& context, const JsonObjectReader& reader,
                                            std::string_view name, bool clears_complete) {
  const auto members = reader.members_named(name);
  if (members.empty()) return std::nullopt;
  const LenientMember* last = members.back();
  const I32Result converted = convert_i32(last->second, true);
  if (converted.outcome == I32Outcome::Value) return converted.value;
  if (converted.outcome == I32Outcome::Mismatch) report_field_type_mismatch(context, reader, last->first, clears_complete);
  return std::nullopt;
}

// As read_i32_field, except that a zero never replaces an earlier value: 5 then 0 gives 5, 0 then
// 5 gives 5, 5 then 7 gives 7, and a single 0 gives 0.
std::optional<std::int32_t> read_i32_field_keep_nonzero(LogicalReadContext& context, const JsonObjectReader& reader,
                                                        std::string_view name, bool clears_complete) {
  std::optional<std::int32_t> result;
  for (const LenientMember* member : find_members_ignore_case(reader, name)) {
    const I32Result converted = convert_i32(member->second, !reader.is_root);
    if (converted.outcome == I32Outcome::Value) {
      if (!result || converted.value != 0) result = converted.value;
    } else if (converted.outcome == I32Outcome::Mismatch) {
      report_field_type_mismatch(context, reader, member->first, clears_complete);
    }
  }
  return result;
}

namespace {

// The position in variants is the resulting enum value, so reordering a caller's list changes what
// its documents mean.
std::optional<std::int32_t> variant_position(std::string_view text, std::span<const std::string_view> variants,
                                             bool ignore_case) {
  for (std::size_t i = 0; i < variants.size(); ++i) {
    if (variants[i] == text || (ignore_case && names_equal_ignore_ascii_case(variants[i], text))) {
      return static_cast<std::int32_t>(i);
    }
  }
  return std::nullopt;
}

// An optional sign, optional ASCII white space, then ASCII digits only: a number out of range.
bool is_signed_digit_run(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  while (at < text.size() && core::is_ascii_space(text[at])) ++at;
  // A sign without digits is not a number, so enum_of_text goes on to try it as a name.
  if (at == text.size()) return false;
  for (; at < text.size(); ++at) {
    if (!core::is_ascii_digit(text[at])) return false;
  }
  return true;
}

// Tries the exact name, then a number, then comma-separated names without regard to case, and
// finally the whole text as one name. The result may lie outside the variant list, as a number or
// a combination is not checked against its size. Blank text gives nothing, which read_enum_field
// reports.
std::optional<std::int32_t> enum_of_text(const std::string& raw, std::span<const std::string_view> variants) {
  if (const auto exact = variant_position(raw, variants, false)) return exact;
  const std::string_view text = trim_whitespace_and(raw, false);
  if (text.empty()) return std::nullopt;
  std::size_t first_end = 0;
  const char32_t first = core::next_code_point(text, first_end);
  // Text that starts with a letter skips the number attempt. Other text that is no number, such as
  // "_x", still falls through to the names.
  if (!core::unicode_tables::is_letter_16_0(first)) {
    if (const auto number = parse_trimmed_i32(text)) return number;
    // Digits that do not fit 32 bits stop here and are not tried as names.
    if (is_signed_digit_run(text)) return std::nullopt;
  }
  // Names joined by commas, combined as flags.
  std::int32_t combined = 0;
  bool every_piece = true;
  // Runs at least once, so a single name without a comma takes this path too. A trailing comma
  // leaves an empty last piece, which fails unless the list has an empty variant.
  for (std::size_t begin = 0;;) {
    const std::size_t comma = text.find(',', begin);
    const std::string_view piece =
        trim_whitespace_and(text.substr(begin, comma == std::string_view::npos ? text.npos : comma - begin), false);
    if (const auto position = variant_position(piece, variants, true)) {
      // Combines positions rather than bits derived from them: the names at 1 and 2 give 3, and
      // the name at 0 adds nothing.
      combined |= *position;
    } else {
      every_piece = false;
      break;
    }
    if (comma == std::string_view::npos) break;
    begin = comma + 1;
  }
  if (every_piece) return combined;
  // Reached when a piece was not a variant. It can still succeed for a variant whose own name
  // contains a comma.
  return variant_position(text, variants, true);
}

}  // namespace

// Returns a plain number, so callers must handle values beyond the variant list. With repeated
// members a zero does not replace an earlier value, as in read_i32_field_keep_nonzero.
std::optional<std::int32_t> read_enum_field(LogicalReadContext& context, const JsonObjectReader& reader,
                                            std::string_view name, std::span<const std::string_view> variants) {
  std::optional<std::int32_t> result;
  for (const LenientMember* member : find_members_ignore_case(reader, name)) {
    const LenientJsonValue& value = member->second;
    std::optional<std::int32_t> found;
    switch (value.kind()) {
      case Kind::Boolean:
        found = value.as_bool() ? 1 : 0;
        break;
      case Kind::Integer:
        if (!value.as_integer().is_big()) {
          // Keeps the low 32 bits instead of rejecting large numbers: 4294967297 becomes 1. This
          // differs from convert_i32, which treats the same input as a mismatch. Big integers
          // leave found empty and are reported.
          found = static_cast<std::int32_t>(static_cast<std::uint32_t>(value.as_integer().int64()));
        }
        break;
      case Kind::Float:
        // Read as the number it holds, as the other number fields read it.
        found = rounded_i32(value.as_float());
        break;
      case Kind::String:
        found = enum_of_text(value.as_string(), variants);
        break;
      default:
        break;
    }
    if (!found) {
      report_field_type_mismatch(context, reader, member->first, false);
      continue;
    }
    if (!result || *found != 0) result = *found;
  }
  return result;
}

// Repeated arrays are not joined; the last one replaces the earlier items, even if it is empty.
// The items point into the parsed JSON, and null elements are passed on, so callers must check
// each value.
std::vector<ArrayItem> read_array_field(LogicalReadContext& context, const JsonObjectReader& reader,
                                        std::string_view name, bool clears_complete) {
  std::vector<ArrayItem> items;
  for (const LenientMember* member : find_members_ignore_case(reader, name)) {
    std::string path = append_json_pointer_token(reader.path, member->first);
    const LenientJsonValue* value = &member->second;
    // Unwraps objects that carry their array in "$values", at whatever depth, and extends the path
    // to match: the first element is then at "/modules/$values/0". The spelling must be exact and
    // the last such member wins. An object without it stays an object and is reported below.
    while (value->is_object()) {
      const LenientJsonValue* inner = nullptr;
      for (const LenientMember& wrapped : value->as_object().members) {
        if (wrapped.first == "$values") inner = &wrapped.second;
      }
      if (inner == nullptr) break;
      path += "/$values";
      value = inner;
    }
    // Null members were filtered out already, so this catches a null found inside a wrapper.
    if (value->is_null()) continue;
    if (!value->is_array()) {
      report_field_type_mismatch(context, reader, member->first, clears_complete);
      continue;
    }
    // Cleared only once the member has proved to be an array, so a later member of the wrong type
    // leaves the earlier items intact.
    items.clear();
    const auto& elements = value->as_array();
    core::reserve_bounded(items, elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) items.push_back({element_path(path, i), &elements[i]});
  }
  return items;
}

// Elements without a text form are reported and left out, so positions in the result can differ
// from those in the document. The reported path keeps the original index.
std::vector<std::string> read_string_array_field(LogicalReadContext& context, const JsonObjectReader& reader,
                                                 std::string_view name) {
  std::vector<std::string> texts;
  for (ArrayItem& item : read_array_field(context, reader, name, false)) {
    ScalarText text = scalar_display_text(*item.value);
    if (auto* value = std::get_if<std::string>(&text)) {
      texts.push_back(std::move(*value));
      continue;
    }
    push_reader_diagnostic(context, MultiboardCode::field_type_mismatch,
                           fmt::format("{} array element at {} has an unexpected JSON type", reader.kind_name, item.path),
                           {reader.kind_name, reader.object_id, item.path, std::nullopt});
  }
  return texts;
}

// Works on raw members because an unmodeled object has no reader, and pushes no diagnostics of its
// own. One id of the wrong type gives an empty result at once, even after a usable one; without a
// usable id the number is 0.
std::optional<std::string> unmodeled_object_id_text(const std::string& scope,
                                                    std::span<const LenientMember> members,
                                                    const std::optional<ObjectId>& owner) {
  std::int32_t number = 0;
  bool have = false;
  for (const LenientMember& member : members) {
    if (!names_equal_ignore_ascii_case(member.first, "id")) continue;
    const I32Result converted = convert_i32(member.second, true);
    if (converted.outcome == I32Outcome::Nothing) continue;
    if (converted.outcome == I32Outcome::Mismatch) return std::nullopt;
    // Follows the same rule as assign_object_id, so a zero does not displace an earlier id.
    if (!have || converted.value != 0) number = converted.value;
    have = true;
  }
  return format_object_id(owner ? child_object_id(*owner, number) : ObjectId{scope, {number}});
}

// --- Ids and references -------------------------------------------------------------------

ObjectId assign_object_id(LogicalReadContext& context, JsonObjectReader& reader, LogicalObjectKind kind,
                          const std::optional<ObjectId>& parent) {
  // A missing or unusable id becomes 0, so two such siblings under one parent get equal ids.
  const std::int32_t number = read_i32_field_keep_nonzero(context, reader, "id", false).value_or(0);
  ObjectId id = parent ? child_object_id(*parent, number) : ObjectId{context.scope, {number}};
  // Registering outside the collecting pass would add ids a second time when the document is read
  // again to resolve its references.
  if (is_registered_kind(kind) && context.collecting_ids) context.id_registry.register_object(kind, id);
  // Set after the id was read, so a mismatch in the id field itself is reported without this new
  // text, while later diagnostics carry it.
  reader.object_id = format_object_id(id);
  return id;
}

std::optional<ObjectId> resolve_reference(LogicalReadContext& context, const JsonObjectReader& reader,
                                          std::string_view member, LogicalObjectKind target, std::int32_t number,
                                          bool clears_complete) {
  // A target may appear later in the document, so during collection a failed lookup proves nothing
  // and is not reported.
  if (context.collecting_ids) return std::nullopt;
  const auto found = context.id_registry.registered_objects(target, number);
  // Numbers can repeat under different parents, and the id registered first is taken. Where the
  // owner matters, resolve_entry_pin_row narrows the choice instead.
  if (!found.empty()) return found.front();
  push_reader_diagnostic(context, MultiboardCode::dangling_reference,
                         fmt::format("{} '{}' refers to missing {} {}", reader.kind_name, member,
                                     logical_object_kind_name(target), number),
                         {reader.kind_name, reader.object_id, std::string(member), std::nullopt});
  if (clears_complete) context.graph.complete = false;
  return std::nullopt;
}

// For references that give a number without a kind. A miss is reported but, unlike in
// resolve_reference, never clears the complete flag.
std::optional<LogicalObjectRef> resolve_object_reference(LogicalReadContext& context, const JsonObjectReader& reader,
                                                         std::string_view field, std::int32_t number) {
  if (context.collecting_ids) return std::nullopt;
  // The order settles which object is meant when kinds share a number: with both a pin 7 and a
  // module 7 registered, 7 gives the pin. A kind not listed here cannot be found through this
  // function.
  static constexpr LogicalObjectKind kOrder[] = {
      LogicalObjectKind::pin,
      LogicalObjectKind::module,
      LogicalObjectKind::component,
      LogicalObjectKind::parameter,
      LogicalObjectKind::entry,
      LogicalObjectKind::connection,
      LogicalObjectKind::entries_connection,
      LogicalObjectKind::physical_connection,
      LogicalObjectKind::functional_block,
      LogicalObjectKind::conflict,
      LogicalObjectKind::power_port,
      LogicalObjectKind::virtual_module,
      LogicalObjectKind::placeable_component,
      LogicalObjectKind::harness_definition,
      LogicalObjectKind::component_definition,
      LogicalObjectKind::entry_definition,
      LogicalObjectKind::connection_entries_connection_definition,
      LogicalObjectKind::pin_pair,
  };
  for (LogicalObjectKind kind : kOrder) {
    const auto found = context.id_registry.registered_objects(kind, number);
    if (!found.empty()) return LogicalObjectRef{found.front(), kind};
  }
  report_dangling_reference(context, reader, field, fmt::format("object {}", number));
  return std::nullopt;
}

// Does not look at collecting_ids, so callers must rule out the collecting pass first. The missing
// text is used as it stands, for example "object 7".
void report_dangling_reference(LogicalReadContext& context, const JsonObjectReader& reader, std::string_view member,
                               std::string missing) {
  push_reader_diagnostic(context, MultiboardCode::dangling_reference,
                         fmt::format("{} '{}' refers to missing {}", reader.kind_name, member, missing),
                         {reader.kind_name, reader.object_id, std::string(member), std::nullopt});
}

// Finds the pin and the entry that belong to the owner, as the same numbers can occur under other
// owners. With owner path 4, pin 2 matches at 4, 9, 2 and entry 6 at 4, 6. Either half can be
// empty, and nothing is reported here.
std::pair<std::optional<ObjectId>, std::optional<ObjectId>> resolve_entry_pin_row(const IdRegistry& registry,
                                                                                  const ObjectId& owner,
                                                                                  std::int32_t pin, std::int32_t entry) {
  const auto below = [&](const ObjectId& id, std::size_t extra) {
    // The length must be checked before std::equal, which reads as many elements from the id's
    // path as the owner's path has.
    return id.scope == owner.scope && id.id_path.size() == owner.id_path.size() + extra &&
           std::equal(owner.id_path.begin(), owner.id_path.end(), id.id_path.begin());
  };
  std::pair<std::optional<ObjectId>, std::optional<ObjectId>> found;
  for (const ObjectId& id : registry.registered_objects(LogicalObjectKind::pin, pin)) {
    // A pin sits two levels below the owner, with one object between them, while an entry sits
    // directly below it.
    if (below(id, 2)) {
      found.first = id;
      break;
    }
  }
  for (const ObjectId& id : registry.registered_objects(LogicalObjectKind::entry, entry)) {
    if (below(id, 1)) {
      found.second = id;
      break;
    }
  }
  return found;
}

// An entry without assigned pins gives an empty span rather than an error. The span points into
// the assignment, which must outlive it.
std::span<const ObjectId> pins_mapped_to_entry(const PinEntryAssignment& assignment, const ObjectId& entry) {
  const auto found = assignment.pins_by_entry.find(entry);
  if (found == assignment.pins_by_entry.end()) return {};
  return found->second;
}

}  // namespace norvex::multiboard::mbsdoc
