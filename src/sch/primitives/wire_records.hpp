#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sch/kind_fields/graphical_common.hpp"
#include "sch/kind_fields/vertex_list.hpp"

namespace norvex::sch {

// A short stroke from Location to Corner joining a wire to a bus (RECORD 37).
struct BusEntryRecord : CornerPoint, StrokeWidth {
  GraphicalCommon graphical;
};

// The interface a path is assigned to, which few paths store; held out of line.
struct WireInterfaceAssignment {
  TrackedText assigned_interface;
  TrackedText assigned_interface_signal;
};

// The path of a wire (RECORD 27), a bus (RECORD 26) or a harness bundle (RECORD 111). Its
// Location is read like any graphical record's but never written. The path as read is not kept
// beside the path: the writer reads it again from the kept fields.
struct WireData {
  GraphicalCommon graphical;
  VertexList vertices;
  // The reader keeps these within 32 bits.
  std::uint32_t underline_color = 0;
  std::uint32_t underline_color_as_read = 0;
  // Unset while neither of its fields was read or set.
  OutOfLine<WireInterfaceAssignment> interface_assignment_fields;
  std::int8_t line_width = 0;  // the reader keeps it within 0 to 3
  bool line_width_present = false;

  // AssignedInterface and AssignedInterfaceSignal.
  const WireInterfaceAssignment& interface_assignment() const { return interface_assignment_fields.value_or_default(); }
  // The same for a change; the record holds them from then on.
  WireInterfaceAssignment& interface_assignment_mut() { return interface_assignment_fields.ensure(); }
};
static_assert(sizeof(WireData) <= sizeof(GraphicalCommon) + 48);

SchResult<BusEntryRecord> parse_bus_entry_record(RawFields fields);
SchResult<RawFields> write_bus_entry_record(const BusEntryRecord& record);

// The fields must already have gone through trim_field_values.
SchResult<WireData> parse_wire_data(RawFields fields);
// The first vertex key the path of these fields reads whose text is not a number, which the
// path reads as 0: the vertex lands where its wire was never drawn and leaves the nets it joined.
// None when every vertex reads as stored.
std::optional<std::string> unreadable_path_key(const RawFields& fields);
// The first vertex key of these fields past what their stored counts read: the path ends at its
// count, and the vertices stored beyond it, with the pins and labels they reach, are left out.
// None for a path without counts (it reads the numbered vertices) or one the counts refuse.
std::optional<std::string> uncounted_path_key(const RawFields& fields);
// Whether the field `key` = `value` of these fields is a vertex key that their path reads and
// whose text is not a number it reads as spelled, which reads as 0. A wire's path reads the
// counted vertices when a count is stored, else the numbered ones; an outline (`counted_only`)
// reads only counted vertices.
bool unreadable_vertex_field(const RawFields& fields, std::string_view key, std::string_view value, bool counted_only);
SchResult<RawFields> write_wire_data(const WireData& record, std::uint8_t record_number);

}  // namespace norvex::sch
