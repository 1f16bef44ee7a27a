#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sch/kind_fields/graphical_common.hpp"
#include "sch/fields/tracked_field.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// A splice point of a harness (RECORD 108), tied by identifiers to the wires it joins.
struct HarnessSplice {
  GraphicalCommon graphical;
  TrackedInteger style;
  std::vector<std::string> connected_wires;  // ConnectedWireUniqueId1, 2, ...
  std::vector<std::string> connected_wires_as_read;
  TrackedText connected_object;
  TrackedText text;  // "SPL" when not stored
  TrackedInteger font_id;
  TrackedInteger orientation;
  TrackedBool show_name;  // true when not stored
  TrackedInteger border_color;
  TrackedBool designator_locked;  // true when not stored
};

SchResult<HarnessSplice> parse_harness_splice(const RawFields& fields);
// A false ShowName or DesignatorLocked that has to be written is stored as "F", which reads
// back false (an absent key would read true).
SchResult<RawFields> write_harness_splice(const HarnessSplice& record);
void write_splice_text_field(RawFields& fields, bool parsed, bool upper_case_keys, std::string_view key,
                             std::string_view upper_key, std::string_view text, std::string_view text_as_read);

}  // namespace norvex::sch
