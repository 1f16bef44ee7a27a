#pragma once

// Identities of the objects of a system document: the document's id scope and the chain of
// "id" numbers from the top-level object down to the object. Its key text is the key of every
// id map and the identity that diagnostics and the system side carry.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "multiboard/mbsdoc/object_id_path.hpp"

namespace norvex::multiboard::mbsdoc {

struct ObjectId {
  std::string scope;
  ObjectIdPath id_path;

  bool operator==(const ObjectId&) const = default;
};

struct ObjectIdHash {
  std::size_t operator()(const ObjectId& id) const;
};

// The scope, then a backslash and the decimal id for each id of the path: sys\4\-2\17.
std::string format_object_id(const ObjectId& id);
// The same text in a buffer of the calling thread, replaced by the next call: for lookups by
// key text, which need the text only for the moment and would otherwise allocate it each time.
std::string_view object_id_key_text(const ObjectId& id);
// The owner: the path without its last id; none for fewer than two ids.
std::optional<ObjectId> parent_object_id(const ObjectId& id);
ObjectId child_object_id(const ObjectId& owner, std::int32_t id);
// The last id of the path, 0 for an empty one.
std::int32_t own_id_number(const ObjectId& id);

// The kinds under which objects are identified and reported; kinds below harness_definition
// are the ones whose ids are registered while reading.
enum class LogicalObjectKind : std::uint8_t {
  module,
  component,
  pin,
  parameter,
  entry,
  connection,
  entries_connection,
  physical_connection,
  pin_pair,
  functional_block,
  conflict,
  power_port,
  virtual_module,
  placeable_component,
  harness_definition,
  component_definition,
  entry_definition,
  connection_entries_connection_definition,
};

inline constexpr std::size_t kLogicalObjectKindCount = 18;

std::string_view logical_object_kind_name(LogicalObjectKind kind);
inline bool is_registered_kind(LogicalObjectKind kind) { return kind < LogicalObjectKind::harness_definition; }

}  // namespace norvex::multiboard::mbsdoc
