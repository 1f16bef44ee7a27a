#include "multiboard/mbsdoc/object_id.hpp"

#include <array>
#include <charconv>
#include <functional>

#include "core/seeded_hash.hpp"

namespace norvex::multiboard::mbsdoc {

std::size_t ObjectIdHash::operator()(const ObjectId& id) const {
  core::WordHasher hasher;
  hasher.add(core::hash_bytes(id.scope));
  for (const std::int32_t n : id.id_path) hasher.add(static_cast<std::uint32_t>(n));
  return hasher.finish();
}

namespace {

// The ids are written into a small buffer of the stack and appended in one piece: key texts are
// made for every lookup of a large system.
void append_object_id(std::string& out, const ObjectId& id) {
  out.append(id.scope);
  constexpr std::size_t kMostPerId = 12;  // a backslash, a sign and ten digits
  std::array<char, 8 * kMostPerId> buffer;
  char* at = buffer.data();
  for (std::int32_t n : id.id_path) {
    if (at + kMostPerId > buffer.data() + buffer.size()) {
      out.append(buffer.data(), at);
      at = buffer.data();
    }
    *at++ = '\\';
    at = std::to_chars(at, at + kMostPerId - 1, n).ptr;
  }
  out.append(buffer.data(), at);
}

}  // namespace

std::string format_object_id(const ObjectId& id) {
  // Made in a buffer first so that the text is allocated once at its size, or not at all when
  // it is short.
  thread_local std::string buffer;
  buffer.clear();
  append_object_id(buffer, id);
  return buffer;
}

std::string_view object_id_key_text(const ObjectId& id) {
  thread_local std::string buffer;
  buffer.clear();
  append_object_id(buffer, id);
  return buffer;
}

std::optional<ObjectId> parent_object_id(const ObjectId& id) {
  if (id.id_path.size() < 2) return std::nullopt;
  return ObjectId{id.scope, ObjectIdPath(id.id_path.begin(), id.id_path.end() - 1)};
}

ObjectId child_object_id(const ObjectId& owner, std::int32_t id) {
  ObjectId child{owner.scope, owner.id_path};
  child.id_path.push_back(id);
  return child;
}

std::int32_t own_id_number(const ObjectId& id) { return id.id_path.empty() ? 0 : id.id_path.back(); }

std::string_view logical_object_kind_name(LogicalObjectKind kind) {
  static constexpr std::array<std::string_view, kLogicalObjectKindCount> kNames = {
      "module",
      "component",
      "pin",
      "parameter",
      "entry",
      "connection",
      "entries_connection",
      "physical_connection",
      "pin_pair",
      "functional_block",
      "conflict",
      "power_port",
      "virtual_module",
      "placeable_component",
      "harness_definition",
      "component_definition",
      "entry_definition",
      "connection_entries_connection_definition",
  };
  return kNames[static_cast<std::size_t>(kind)];
}

}  // namespace norvex::multiboard::mbsdoc
