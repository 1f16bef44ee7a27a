#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norvex::design::components_parts {

// One part of a component as it is placed in one physical document: the pins of the part that
// are really placed there (not hidden by a compile mask) with the signals and owner net each
// carries, and the complete pin list of the part's symbol. Every text is an owned copy.

// Which part of which component is placed where: the caller's row.
struct ComponentPartOccurrence {
  std::string document;    // the physical document's identity
  std::string designator;  // the component's designator in that occurrence
  std::uint64_t logical_document_index = 0;
  std::uint64_t part_index = 0;  // the part's position among its document's components
};

struct ComponentActivePin {
  std::string uid;
  std::string name;
  std::string designator;
  std::string pin_designator;
  std::string document;
  std::string logical_file_name;
  std::string room;
  std::optional<std::string> owner_net;
  std::optional<std::string> local_signal;
  std::optional<std::string> global_signal;
  std::uint64_t source_object_id = 0;
  std::int32_t part_id = 0;
  std::int32_t location_x = 0;
  std::int32_t location_y = 0;
  bool common = false;  // a pin shared by every part of the component
  bool operator==(const ComponentActivePin&) const = default;
};

struct ComponentRawPin {
  std::string uid;
  std::string name;
  std::string designator;
  std::int64_t owner_part_display_mode = 0;
  std::int32_t owner_part_id = 0;
  std::int32_t location_x = 0;
  std::int32_t location_y = 0;
  bool operator==(const ComponentRawPin&) const = default;
};

struct ComponentPinPart {
  std::string designator;
  std::string document;
  std::string logical_file_name;
  std::string room;  // empty when the document has none
  std::vector<ComponentActivePin> active_pins;
  std::vector<ComponentRawPin> raw_pins;
  std::int64_t part_count = 0;  // the stored PartCount less one, never below 0
  std::int64_t display_mode = 0;
  std::int64_t display_mode_count = 0;
  std::int32_t part_id = 0;
  bool operator==(const ComponentPinPart&) const = default;
};

}  // namespace norvex::design::components_parts
