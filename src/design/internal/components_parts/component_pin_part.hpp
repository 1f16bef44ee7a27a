#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvex::design::internal::components_parts {

// One part of a component as it is placed in one physical document: the pins of the part that
// are really placed there (not hidden by a compile mask) with the signals and owner net each
// carries, and the complete pin list of the part's symbol. A part is read within the step that
// builds it, so its texts view the rows they come from (the sheet sources, the caller's
// occurrence row, the logical and physical documents and the compiled nets the signal tables
// view); only a local signal the part makes for a pin is its own.

// Which part of which component is placed where: the caller's row, viewed.
struct ComponentPartOccurrence {
  std::string_view document;    // the physical document's identity
  std::string_view designator;  // the component's designator in that occurrence
  std::uint64_t logical_document_index = 0;
  std::uint64_t part_index = 0;  // the part's position among its document's components
};

struct ComponentActivePin {
  std::string_view uid;
  std::string_view name;
  std::string_view designator;
  std::string_view pin_designator;
  std::string_view document;
  std::string_view logical_file_name;
  std::string_view room;
  std::optional<std::string_view> owner_net;
  std::optional<std::string> local_signal;  // often made for the pin: its own text
  std::optional<std::string_view> global_signal;
  std::uint64_t source_object_id = 0;
  std::int32_t part_id = 0;
  std::int32_t location_x = 0;
  std::int32_t location_y = 0;
  bool common = false;  // a pin shared by every part of the component
  bool operator==(const ComponentActivePin&) const = default;
};

struct ComponentRawPin {
  std::string_view uid;
  std::string_view name;
  std::string_view designator;
  std::int64_t owner_part_display_mode = 0;
  std::int32_t owner_part_id = 0;
  std::int32_t location_x = 0;
  std::int32_t location_y = 0;
  bool operator==(const ComponentRawPin&) const = default;
};

struct ComponentPinPart {
  std::string_view designator;
  std::string_view document;
  std::string_view logical_file_name;
  std::string_view room;  // empty when the document has none
  std::vector<ComponentActivePin> active_pins;
  std::vector<ComponentRawPin> raw_pins;
  std::int64_t part_count = 0;  // the stored PartCount less one, never below 0
  std::int64_t display_mode = 0;
  std::int64_t display_mode_count = 0;
  std::int32_t part_id = 0;
  bool operator==(const ComponentPinPart&) const = default;
};

}  // namespace norvex::design::internal::components_parts
