/*
 * Makes the named members by which the graph knows a pin's source, along one of two roads. The
 * direct road has the text writer fill a buffer and puts its texts straight into the identity.
 * When the writer succeeds but yields no texts, the pin goes over to the value road, where the
 * builder makes a JSON value and each of its members is converted to a variant alternative. An
 * error from the writer is handed to the caller at once and does not start the second road.
 */
#include "design/internal/compiled_graph/projection_parts/pin_source_identity.hpp"

#include <string>
#include <utility>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"
#include "design/internal/identity/source/graph_source_identity.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {

namespace {

using json_output::GraphSourceIdentity;
using json_output::GraphSourceIdentityValue;

}  // namespace

// Consumes its argument: strings and arrays are moved out of the members, so the value must not be
// read after the call. An array is taken over whole, without a look at its elements. The entries
// become an identity only after the last member has converted, so a refusal part way yields no
// partial identity.
DesignResult<GraphSourceIdentity> graph_source_identity_of_value(core::JsonValue&& normalized) {
  constexpr std::string_view kOutside =
      "normalized source identity is outside graph schema: data did not match any variant of untagged enum "
      "GraphSourceIdentityValue";
  if (!normalized.is_object()) return std::unexpected(invariant_failed(kGraphProjectionPhase, std::string(kOutside)));
  std::vector<GraphSourceIdentity::Entry> entries;
  // Room for every member is taken before the loop, so running short comes back as an error here
  // and the emplace_back below never has to grow the vector.
  if (!platform::try_reserve(entries, normalized.as_object().size())) {
    return std::unexpected(projection_allocation("source_identity_key", normalized.as_object().size()));
  }
  for (auto& [key, value] : normalized.as_object()) {
    GraphSourceIdentityValue converted;
    if (value.is_string()) {
      converted = value.take_string();
    } else if (value.is_bool()) {
      converted = value.as_bool();
    } else if (value.is_number()) {
      // The integer form is tried first, and the general number form takes what is left.
      // 9223372036854775808, for example, is one past the largest std::int64_t and has to stay a
      // general number.
      if (const auto integer = value.as_i64()) {
        converted = *integer;
      } else {
        converted = value.as_number();
      }
    } else if (value.is_array()) {
      converted = std::move(value.as_array());
    } else {
      // Null and nested objects end up here, and they get the same message as a value that is no
      // object at all.
      return std::unexpected(invariant_failed(kGraphProjectionPhase, std::string(kOutside)));
    }
    entries.emplace_back(std::move(key), std::move(converted));
  }
  return GraphSourceIdentity::from_entries(std::move(entries));
}

DesignResult<GraphSourceIdentity> pin_graph_source_identity_through_value(
    std::string_view component_source_uid, std::optional<std::int64_t> part_id, std::string_view pin_designator,
    std::string_view pin_name, std::optional<std::string_view> pin_source_uid, const project::DesignLimits& limits) {
  auto value = identity::source::build_pin_source_identity(component_source_uid, part_id, pin_designator, pin_name,
                                                           pin_source_uid, limits);
  if (!value) return platform::forward_error(value);
  return graph_source_identity_of_value(std::move(*value));
}

DesignResult<GraphSourceIdentity> pin_graph_source_identity(
    std::string_view component_source_uid, std::optional<std::int64_t> part_id, std::string_view pin_designator,
    std::string_view pin_name, std::optional<std::string_view> pin_source_uid, const project::DesignLimits& limits,
    bool limits_valid) {
  using identity::source::kSourceSubobjectKey;
  using identity::source::kSourceUuidKey;
  // Declared outside the writer call because the sub-object's text stays in this buffer until the
  // entry list takes it over by move.
  std::string pin_text;
  auto texts = identity::source::write_pin_identity_texts(component_source_uid, part_id, pin_designator, pin_name,
                                                          pin_source_uid, limits, pin_text, limits_valid);
  if (!texts) return platform::forward_error(texts);
  // The result has two layers: the outer one carries an error, the inner one may be empty. Empty
  // is no refusal; the other road then starts afresh from the same arguments.
  if (!*texts) {
    return pin_graph_source_identity_through_value(component_source_uid, part_id, pin_designator, pin_name,
                                                   pin_source_uid, limits);
  }
  // The members in the byte order of their names: the sub-object's sorts before the UID's.
  static_assert(kSourceSubobjectKey < kSourceUuidKey);
  // Both names are the compiler's own, held without a copy; a pin's own UID alone needs no list.
  GraphSourceIdentity identity;
  // The identity is declared outside the lambda so that what is built inside survives it, while an
  // allocation that fails in either branch turns into the error below.
  if (!platform::try_allocating([&] {
    if (!(*texts)->has_subobject) {
      identity.assign_one_text(kSourceUuidKey, std::string((*texts)->uuid));
      return;
    }
    std::vector<GraphSourceIdentity::Entry> entries;
    entries.reserve(2);
    entries.emplace_back(kSourceSubobjectKey, GraphSourceIdentityValue(std::move(pin_text)));
    entries.emplace_back(kSourceUuidKey, GraphSourceIdentityValue(std::string((*texts)->uuid)));
    identity = GraphSourceIdentity::from_entries(std::move(entries));
  })) {
    return std::unexpected(projection_allocation("source_identity_key", 2));
  }
  return identity;
}

}  // namespace norvex::design::internal::compiled_graph::projection_parts
