/*
 * Builds a sort key from a JSON endpoint and defines the order between two such keys. Reading is
 * tolerant: a missing or mistyped member yields an empty text or -1 instead of an error. Keys are
 * compared field by field, and the positions passed in by the caller decide between equal ones.
 */
#include "design/internal/json_input/legacy_endpoint_order.hpp"

#include <limits>
#include <tuple>

namespace norvex::design::internal::json_input {

namespace {

std::string text_member(const core::JsonValue& object, std::string_view name) {
  const core::JsonValue* member = object.find(name);
  return member != nullptr && member->is_string() ? member->as_string() : std::string();
}

// Gives -1 for a missing member, a non-number, a fraction or an unsigned value above the i64
// maximum, so these sort like a real -1. A boolean counts as 1 or 0.
std::int64_t integer_member(const core::JsonValue& object, std::string_view name) {
  const core::JsonValue* member = object.find(name);
  if (member == nullptr) return -1;
  if (member->is_bool()) return member->as_bool() ? 1 : 0;
  if (!member->is_number()) return -1;
  const core::JsonNumber& number = member->as_number();
  switch (number.kind()) {
    case core::JsonNumber::Kind::Signed:
      return number.signed_value();
    case core::JsonNumber::Kind::Unsigned:
      return number.unsigned_value() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                 ? static_cast<std::int64_t>(number.unsigned_value())
                 : -1;
    default:
      return -1;
  }
}

}  // namespace

LegacyEndpointSortKey LegacyEndpointSortKey::of(const core::JsonValue& endpoint) {
  LegacyEndpointSortKey key;
  if (!endpoint.is_object()) return key;
  for (auto [field, name] : {std::pair{&key.endpoint_id, "endpoint_id"}, std::pair{&key.role, "role"},
                             std::pair{&key.element_id, "element_id"}, std::pair{&key.object_id, "object_id"},
                             std::pair{&key.name, "name"}, std::pair{&key.source_sheet, "source_sheet"},
                             std::pair{&key.designator, "designator"}, std::pair{&key.pin, "pin"},
                             std::pair{&key.pin_name, "pin_name"}, std::pair{&key.pin_type, "pin_type"}}) {
    *field = text_member(endpoint, name);
  }
  key.sheet_index = integer_member(endpoint, "sheet_index");
  key.compiled_sheet_index = integer_member(endpoint, "compiled_sheet_index");
  // An empty object still counts as a point, with x and y both -1.
  const core::JsonValue* point = endpoint.find("connection_point");
  if (point != nullptr && point->is_object()) {
    key.has_connection_point = true;
    key.x = integer_member(*point, "x");
    key.y = integer_member(*point, "y");
  }
  return key;
}

bool LegacyEndpointSortKey::is_less(const LegacyEndpointSortKey& a, std::size_t position_a,
                                    const LegacyEndpointSortKey& b, std::size_t position_b) {
  // position is taken by reference because std::tie stores references; a by-value parameter would
  // be gone before the tuples are compared.
  const auto tie = [](const LegacyEndpointSortKey& k, const std::size_t& position) {
    return std::tie(k.endpoint_id, k.role, k.element_id, k.object_id, k.name, k.source_sheet, k.designator, k.pin,
                    k.pin_name, k.pin_type, k.sheet_index, k.compiled_sheet_index, k.has_connection_point, k.x, k.y,
                    position);
  };
  // Texts compare character by character, so pin "10" precedes "9". With all earlier fields equal,
  // an endpoint without a point precedes one that has it.
  return tie(a, position_a) < tie(b, position_b);
}

}  // namespace norvex::design::internal::json_input
