#pragma once

#include <cstdint>
#include <string>

#include "sch/kind_fields/coordinates.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "sch/kind_fields/anchor_point.hpp"
#include "sch/record/record_common.hpp"
#include "sch/fields/tracked_field.hpp"

namespace norvex::sch {

// The part of every graphical record kind: the common record part (which owns the stored
// fields), the location, the two colours and the identifiers, with the flags that steer writing.
//
// Every graphical record has one, so the flags are single bits, placed in the room the common
// part leaves at its end.
struct GraphicalCommon {
  [[no_unique_address]] RecordCommon common;
  bool location_x_present : 1 = false;
  bool location_y_present : 1 = false;
  bool location_valid : 1 = true;
  bool from_record : 1 = false;
  bool upper_case_keys : 1 = false;
  // Whether the record stored UniqueID or its "%UTF8%" twin.
  bool unique_id_present : 1 = false;
  TrackedColor color;
  TrackedColor area_color;
  // The UniqueID as read, which the writer compares the current identifier (the common part's)
  // with; nothing changes it after reading.
  CompactText unique_id_as_read;
  // Few records store one; unset when the record stores none.
  OutOfLine<TrackedText> wiring_diagram_origin_unique_id;
  SchPoint location;

  // The fields the record was read from; the writers start from a copy of them.
  const RawFields& stored_fields() const { return common.kept_fields; }
  WriteContext write_context() const { return WriteContext{from_record, upper_case_keys, &common.kept_fields}; }
};
// Beyond the common part: the flags, two colours, the identifier as read, the rare identifier
// and the location, with the padding any layout of the common part can leave.
static_assert(sizeof(GraphicalCommon) <= sizeof(RecordCommon) + 80);

// Parts several kinds hold, each value with whether its key was stored; a kind derives from the
// parts it has, so that each is declared once and read and written by one description.
struct StrokeWidth {  // LineWidth
  std::int64_t line_width = 0;
  bool line_width_present = false;
};
struct CornerPoint {  // Corner.X, Corner.X_Frac, Corner.Y, Corner.Y_Frac
  SchPoint corner;
  bool corner_x_present = false;
  bool corner_y_present = false;
};
struct SolidFill {  // IsSolid
  bool is_solid = false;
  bool is_solid_present = false;
};
struct TransparentFill {  // Transparent
  bool transparent = false;
  bool transparent_present = false;
};

// Reads the common part; the fields are kept in the record's common part.
SchResult<GraphicalCommon> parse_graphical_fields(RawFields fields, bool any_upper_key_counts);
// The same, read into the common part of a record made new (as it stands when made), so that a
// record's reader makes no copy of its own to move in; on a failure `out` is left part read.
SchResult<void> read_graphical_fields(RawFields fields, bool any_upper_key_counts, GraphicalCommon& out);
SchResult<RawFields> write_graphical_fields(const GraphicalCommon& graphical, std::uint8_t record_number);
GraphicalCommon new_record_common(std::uint64_t& unique_id_state);

// What a graphical record's common part holds beyond what parse_record_common reads from its
// kept fields: an owner part or display mode not stored reads as 0, and no lock is read.
void settle_graphical_record_common(RecordCommon& common);
// The same for a reader that knows already whether the kept fields store OwnerPartId and
// OwnerPartDisplayMode.
void settle_graphical_record_common(RecordCommon& common, bool owner_part_id_stored, bool display_mode_stored);
void adopt_unique_id(GraphicalCommon& graphical);
void copy_unique_id_fields(RawFields& out, const RawFields& stored);
void fill_absent_colors(GraphicalCommon& graphical);
// An absent colour becomes colour 0, as read too, so it is not written unless edited.
void fill_absent_color(TrackedColor& color);
// A colour fixed by the kind, as value and as read alike.
inline void set_fixed_color(TrackedColor& color, std::uint32_t value) { color = TrackedColor{value, value}; }
// The colours of a kind that fills no area: an absent colour as above, the area colour silver.
void fill_outline_colors(GraphicalCommon& graphical);

// The Location and Corner a writer stores, for the record writer's width check.
AnchorPoints graphical_anchor_points(const GraphicalCommon& graphical);
PointParts point_parts(const SchPoint& point);

}  // namespace norvex::sch
