#pragma once

#include <cstdint>
#include <optional>

#include "sch/kind_fields/graphical_common.hpp"
#include "sch/kind_fields/vertex_list.hpp"

namespace norvex::sch {

// A dot joining crossing wires (RECORD 29).
struct JunctionRecord {
  GraphicalCommon graphical;
  TrackedInteger size;
  TrackedBool locked;
};

// A text naming the net it touches (RECORD 25). A net label is never hidden.
struct NetLabelRecord {
  GraphicalCommon graphical;
  // The flag and the bool after the text take the room it leaves at its end.
  [[no_unique_address]] CompactTrackedText text;
  TrackedFlag is_mirrored;
  bool is_hidden = false;
  // The reader keeps these within a signed short, 0 to 3 and 0 to 8, and the font setter
  // refuses any other id.
  TrackedShort font_id;
  TrackedByte orientation;
  TrackedByte justification;
};
// A document holds a label per named net: a change that grows the record should be a choice.
static_assert(sizeof(NetLabelRecord) <= sizeof(GraphicalCommon) + 32);

// A rectangle whose contents the compiler leaves out (RECORD 211).
struct CompileMaskRecord : CornerPoint, StrokeWidth {
  GraphicalCommon graphical;
  TrackedBool collapsed;
};

// A polygon drawn over part of a sheet (RECORD 225). Without stored vertices its outline is
// Location, Location, Corner, Corner.
struct BlanketRecord : CornerPoint, StrokeWidth {
  GraphicalCommon graphical;
  VertexList vertices;
  VertexList vertices_as_read;
  std::optional<VertexList> default_vertices;
  TrackedInteger line_style;
  bool line_style_ext_present = false;
  TrackedBool collapsed;
};

SchResult<JunctionRecord> parse_junction_record(RawFields fields);
SchResult<NetLabelRecord> parse_net_label_record(RawFields fields);
SchResult<CompileMaskRecord> parse_compile_mask_record(RawFields fields);
SchResult<BlanketRecord> parse_blanket_record(RawFields fields);

SchResult<RawFields> write_junction_record(const JunctionRecord& record);
SchResult<RawFields> write_net_label_record(const NetLabelRecord& record);
SchResult<RawFields> write_compile_mask_record(const CompileMaskRecord& record);
SchResult<RawFields> write_blanket_record(const BlanketRecord& record);

NetLabelRecord new_net_label_record(std::uint64_t& state);

void write_collapsed_field(bool from_record, bool upper_case_keys, RawFields& out, bool value, bool changed);

}  // namespace norvex::sch
