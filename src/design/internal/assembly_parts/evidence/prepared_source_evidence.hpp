#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "design/internal/assembly_parts/evidence/active_source_pins.hpp"
#include "design/internal/assembly_parts/evidence/parent_interface_row.hpp"
#include "core/shared_text.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::design::internal::assembly_parts::evidence {

// What ties the products of a compile back to the source objects they came from: the component
// bodies and the keys they are known under, where the record of every active pin sits, and the
// raw repeat value of every physical occurrence. Its maps are ordered, so its content is the
// same for the same input whatever the hashing seeds.

// The keys stand to the end of the compile, and the bodies of one component, or of one document,
// repeat them: each is a shared text, held once for every body that repeats it.
struct PreparedComponentBody {
  core::SharedText prepared_component_key;
  core::SharedText prepared_physical_key;
  core::SharedText prepared_logical_key;
  std::uint64_t component_source_ordinal = 0;
  bool operator==(const PreparedComponentBody&) const = default;
};

struct PreparedSourceEvidence {
  // What every sheet entry of a placed sheet symbol carries into its child, filled by the
  // parent interface stage.
  std::vector<ParentInterfaceRow> parent_interface_rows;
  std::vector<PreparedComponentBody> prepared_component_bodies;
  std::uint64_t parent_interface_reference_count = 0;
  // (document ordinal, pin ordinal) to the pin's record.
  ActiveSourcePins active_source_pins;
  // Physical occurrence text to its raw repeat value, when it has one.
  std::map<std::string, std::optional<std::int64_t>, std::less<>> prepared_repeat_keys;
  // The bytes of every key copied into the bodies and the repeat keys.
  std::uint64_t retained_string_count = 0;
  // Physical document id to the channel index of the document, for every document entered
  // through a sheet symbol: an index exactly when that symbol repeats its sheet. The stable
  // identities of a prepared design read it.
  std::map<std::string, std::optional<std::int64_t>, std::less<>> channel_indices;
};

}  // namespace norvex::design::internal::assembly_parts::evidence
