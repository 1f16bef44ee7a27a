#pragma once

#include <cstdint>

#include "sch/kind_fields/coordinates.hpp"
#include "sch/kind_fields/graphical_common.hpp"

namespace norvex::sch {

// A size held in 64 bits without the 16-bit reduction of stored coordinates.
struct TrackedSize {
  SchCoord value;
  SchCoord value_as_read;
  bool present = false;  // either key was in the record
};

// A sheet port whose name the connectivity code uses as a net name (RECORD 18).
struct PortRecord {
  GraphicalCommon graphical;
  // The two flags after each text take the room it leaves at its end.
  [[no_unique_address]] CompactTrackedText name;
  TrackedFlag auto_size;
  TrackedFlag port_name_shown;  // the negation of PortNameIsHidden
  // The reader keeps these within a signed short, 0 to 3, 0 to 2, 0 or 4 and 0 to 3, and the
  // font setter refuses any other id.
  TrackedShort font_id;
  TrackedByte io_type;
  TrackedByte alignment;
  TrackedSize width;
  TrackedSize height;
  TrackedByte style;  // 0 or 4
  TrackedInteger text_color;
  TrackedByte border_width;
  CompactTrackedText harness_type;
  CompactTrackedText object_definition_id;
};
static_assert(sizeof(PortRecord) <= sizeof(GraphicalCommon) + 184);

// A power port (RECORD 17); with IsCrossSheetConnector set the same record is a cross-sheet
// connector, told apart by its record variant.
struct PowerPortRecord {
  GraphicalCommon graphical;
  // The two flags after the text take the room it leaves at its end.
  [[no_unique_address]] CompactTrackedText text;
  TrackedFlag show_net_name;
  TrackedFlag is_cross_sheet_connector;
  CompactTrackedText object_definition_id;
  // The reader keeps these within 0 to 10, a signed short and 0 to 3, and the font setter
  // refuses any other id.
  TrackedByte style;
  TrackedShort font_id;
  TrackedByte orientation;
};
static_assert(sizeof(PowerPortRecord) <= sizeof(GraphicalCommon) + 48);

SchResult<PortRecord> parse_port_record(RawFields fields);
SchResult<RawFields> write_port_record(const PortRecord& record);
PortRecord new_port_record(std::uint64_t& state);

// The fields' values must already be trimmed.
SchResult<PowerPortRecord> parse_power_port_record(RawFields fields, bool cross_sheet);
SchResult<RawFields> write_power_port_record(const PowerPortRecord& record, bool cross_sheet);
PowerPortRecord new_power_port_record(std::uint64_t& state);

}  // namespace norvex::sch
