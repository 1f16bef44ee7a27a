#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvex::design::internal::components_parts {

// One pin of a component's body evidence: a pin of a placed part, or a pin inferred from the
// component's symbol for a part that is not placed. The evidence is read beside the parts it
// was built from: its texts view those parts (a local signal the part's own text) and what they
// view.
struct ManagedPin {
  std::string_view uid;
  std::string_view name;
  std::string_view component_designator;  // of the placed part that carries the pin
  std::string_view pin_designator;
  std::string_view physical_document;  // the sheet occurrence of the placed part
  std::string_view logical_document;   // the document of the sheet the component is defined on
  std::string_view room;
  std::optional<std::string_view> owner_net;
  std::optional<std::string_view> local_signal;
  std::optional<std::string_view> global_signal;
  std::uint64_t source_ordinal = 0;  // 0: no source record
  std::int32_t part_id = 0;
  std::int32_t location_x = 0;
  std::int32_t location_y = 0;
  bool inferred = false;
  bool common = false;  // the symbol gives the pin to every part
  bool operator==(const ManagedPin&) const = default;
};

// A duplicate pin dropped from the body evidence, by where its record stands.
struct DuplicatePinSource {
  std::string_view physical_document;
  std::uint64_t source_ordinal = 0;
  bool operator==(const DuplicatePinSource&) const = default;
};

struct ComponentBodyEvidence {
  std::vector<ManagedPin> pins;  // in managed pin order, without duplicates
  std::vector<DuplicatePinSource> duplicate_sources;
  bool operator==(const ComponentBodyEvidence&) const = default;
};

}  // namespace norvex::design::internal::components_parts
