#pragma once

// The state of one reading pass over logical.json, the object reader every element is read
// through, and the lenient field readers: a number where text is expected becomes text, numeric
// text where a number is expected becomes a number, and what cannot be used is reported as a
// diagnostic and read as absent. Nothing here fails.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "multiboard/diagnostics/diagnostics.hpp"
#include "multiboard/mbsdoc/json/lenient_value.hpp"
#include "multiboard/mbsdoc/logical_model.hpp"
#include "multiboard/mbsdoc/object_id.hpp"

namespace norvex::multiboard::mbsdoc {

using LenientMember = std::pair<std::string, LenientJsonValue>;

// The ids registered under one kind: the objects under each own id number in registration
// order, and the numbers in the order each was first registered.
struct IdKindTable {
  LogicalObjectKind kind;
  std::unordered_map<std::int32_t, std::vector<ObjectId>> by_number;
  std::vector<std::int32_t> number_order;
};

struct IdRegistry {
  std::vector<IdKindTable> tables;  // in the order the kinds were first used
  std::array<int, kLogicalObjectKindCount> table_of{};  // position + 1, 0 for none

  const IdKindTable* find(LogicalObjectKind kind) const;
  void register_object(LogicalObjectKind kind, const ObjectId& id);
  // The objects registered under a number, in registration order; empty when none.
  std::span<const ObjectId> registered_objects(LogicalObjectKind kind, std::int32_t number) const;
};

struct PendingEntryPinRow {
  ObjectId owner;
  std::int32_t key = 0;
  std::int32_t value = 0;
};

// The entry chosen for each pin by the entry pin map rows (the last row naming a pin decides).
struct PinEntryAssignment {
  std::vector<std::pair<ObjectId, ObjectId>> pairs;  // pin, entry; in the order pins were first met
  std::unordered_map<ObjectId, std::size_t, ObjectIdHash> pair_index;
  std::unordered_map<ObjectId, std::vector<ObjectId>, ObjectIdHash> pins_by_entry;
};

struct PinEntryMapping {
  std::string pin_key;
  std::vector<ObjectId> entries;  // every resolved row naming the pin, repeats kept
};

struct LogicalReadContext {
  std::string scope;
  MbsDocDiagnosticSink* sink = nullptr;
  IdRegistry id_registry;
  std::vector<PendingEntryPinRow> pending_entry_pin_rows;
  PinEntryAssignment pin_entry_assignment;
  std::unordered_map<std::string, std::optional<std::string>> pin_external_net_names;
  std::vector<PinEntryMapping> pin_entry_mappings;
  std::unordered_map<std::string, std::size_t> pin_entry_mapping_index;
  LogicalGraph graph;
  std::optional<std::string> document_label;
  bool collecting_ids = false;
};

// One object being read: its members indexed by ASCII-upper-cased key, every member kept.
class JsonObjectReader {
 public:
  JsonObjectReader() = default;
  // The key index views the reader's own key texts: a reader moves, it is never copied.
  JsonObjectReader(const JsonObjectReader&) = delete;
  JsonObjectReader& operator=(const JsonObjectReader&) = delete;
  JsonObjectReader(JsonObjectReader&&) = default;
  JsonObjectReader& operator=(JsonObjectReader&&) = default;

  std::string path;
  std::optional<std::string> object_id;
  std::string kind_name;
  bool is_root = false;

  // Every member stored under the name's upper-cased key, in document order (nulls included).
  std::span<const LenientMember* const> members_named(std::string_view name) const;

 private:
  friend JsonObjectReader new_object_reader(LogicalReadContext&, bool, std::span<const LenientMember* const>,
                                            std::string, std::string_view);
  struct KeyGroup {
    std::string upper_key;
    std::vector<const LenientMember*> members;
  };
  std::vector<KeyGroup> groups_;
  std::unordered_map<std::string_view, std::size_t> index_;  // only for objects of many keys
};

// --- The object reader ------------------------------------------------------------------

JsonObjectReader new_object_reader(LogicalReadContext& context, bool is_root,
                                   std::span<const LenientMember* const> members, std::string path,
                                   std::string_view kind_name);
JsonObjectReader open_object_reader(LogicalReadContext& context, const LenientJsonObject& object, std::string path,
                                    std::string_view kind_name);
std::optional<JsonObjectReader> read_object_field(LogicalReadContext& context, const JsonObjectReader& reader,
                                                  std::string_view name, std::string_view kind_name,
                                                  bool clears_complete);
std::optional<JsonObjectReader> require_object_reader(LogicalReadContext& context, const LenientJsonValue& value,
                                                      const std::string& path, std::string_view kind_name);
UnmodeledObject record_unmodeled_object(LogicalReadContext& context, const LenientJsonObject& object,
                                        const std::string& path, LogicalObjectKind expected,
                                        const std::optional<ObjectId>& owner);
// The known member names of an element kind; empty for a kind outside the table.
std::span<const std::string_view> known_member_names(std::string_view kind_name);

// --- Diagnostics --------------------------------------------------------------------------

struct ReaderLocation {
  std::optional<std::string> subject;
  std::optional<std::string> object_id;
  std::optional<std::string> detail;
  std::optional<MultiboardDiagnosticSeverity> severity;  // none: the code's default
};
void push_reader_diagnostic(LogicalReadContext& context, MultiboardDiagnosticCode code, std::string message,
                            ReaderLocation location);
void report_field_type_mismatch(LogicalReadContext& context, const JsonObjectReader& reader, std::string_view key,
                                bool clears_complete);

// --- Field readers --------------------------------------------------------------------------

// Non-null members matching the name ignoring ASCII case, in document order.
std::vector<const LenientMember*> find_members_ignore_case(const JsonObjectReader& reader, std::string_view name);
std::optional<std::string> read_string_field(LogicalReadContext& context, const JsonObjectReader& reader,
                                             std::string_view name);
bool read_bool_field(LogicalReadContext& context, const JsonObjectReader& reader, std::string_view name);
std::optional<std::int32_t> read_i32_field(LogicalReadContext& context, const JsonObjectReader& reader,
                                           std::string_view name, bool clears_complete);
std::optional<std::int32_t> read_i32_member(LogicalReadContext& context, const JsonObjectReader& reader,
                                            std::string_view name, bool clears_complete);
std::optional<std::int32_t> read_i32_field_keep_nonzero(LogicalReadContext& context, const JsonObjectReader& reader,
                                                        std::string_view name, bool clears_complete);
std::optional<std::int32_t> read_enum_field(LogicalReadContext& context, const JsonObjectReader& reader,
                                            std::string_view name, std::span<const std::string_view> variants);

struct ArrayItem {
  std::string path;
  const LenientJsonValue* value;
};
std::vector<ArrayItem> read_array_field(LogicalReadContext& context, const JsonObjectReader& reader,
                                        std::string_view name, bool clears_complete);
std::vector<std::string> read_string_array_field(LogicalReadContext& context, const JsonObjectReader& reader,
                                                 std::string_view name);
// A number as an id reference holds it: an integer of 32 bits, a double in range (rounded to
// nearest, ties to even) or a text of an integer; none for anything else, null and "" included.
std::optional<std::int32_t> id_number_of(const LenientJsonValue& value);
std::optional<std::string> unmodeled_object_id_text(const std::string& scope,
                                                    std::span<const LenientMember> members,
                                                    const std::optional<ObjectId>& owner);

// --- Ids and references -----------------------------------------------------------------------

ObjectId assign_object_id(LogicalReadContext& context, JsonObjectReader& reader, LogicalObjectKind kind,
                          const std::optional<ObjectId>& parent);
std::optional<ObjectId> resolve_reference(LogicalReadContext& context, const JsonObjectReader& reader,
                                          std::string_view member, LogicalObjectKind target, std::int32_t number,
                                          bool clears_complete);
std::optional<LogicalObjectRef> resolve_object_reference(LogicalReadContext& context, const JsonObjectReader& reader,
                                                         std::string_view field, std::int32_t number);
void report_dangling_reference(LogicalReadContext& context, const JsonObjectReader& reader, std::string_view member,
                               std::string missing);
std::pair<std::optional<ObjectId>, std::optional<ObjectId>> resolve_entry_pin_row(const IdRegistry& registry,
                                                                                  const ObjectId& owner,
                                                                                  std::int32_t pin, std::int32_t entry);
std::span<const ObjectId> pins_mapped_to_entry(const PinEntryAssignment& assignment, const ObjectId& entry);

}  // namespace norvex::multiboard::mbsdoc
