#pragma once

#include <cstdint>

#include "sch/kind_fields/graphical_common.hpp"
#include "sch/fields/tracked_field.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// A text label on a sheet (RECORD 109) that also carries a component's library reference keys.
struct HarnessLayoutLabel {
  GraphicalCommon graphical;
  TrackedText text;  // held decoded; stored with "~1", "~2" and "~~" escapes
  TrackedInteger orientation;
  TrackedInteger justification;
  TrackedInteger alignment;  // 1 when absent
  TrackedInteger font_id;
  TrackedBool is_mirrored;
  TrackedText url;
  TrackedInteger text_color;
  TrackedBool show_only_first_line;
  TrackedBool designator_locked;
  TrackedBool use_library_name;  // stored negated as NotUseLibraryName
  TrackedInteger component_kind;
  TrackedText vault_guid;
  TrackedText item_guid;
  TrackedText revision_guid;
  TrackedText design_item_id;
  TrackedText source_library_name;
  TrackedText library_path;
  TrackedText lib_reference;
  TrackedText database_table_name;
};

SchResult<HarnessLayoutLabel> parse_harness_layout_label(const RawFields& fields);
SchResult<RawFields> write_harness_layout_label(const HarnessLayoutLabel& record);

}  // namespace norvex::sch
