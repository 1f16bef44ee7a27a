#pragma once

#include <utility>
#include <vector>

#include "sch/kind_fields/graphical_common.hpp"
#include "sch/fields/tracked_field.hpp"
#include "sch/kind_fields/vertex_list.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// A harness line drawn on a sheet (RECORD 218): a polyline with a width and two colours,
// optionally assigned to an interface and an interface signal. It has no location of its own.
struct SignalHarness {
  GraphicalCommon graphical;
  VertexList vertices;
  VertexList vertices_as_read;
  TrackedText unique_id;  // the UniqueID as read, with its presence flags
  TrackedText assigned_interface;
  TrackedText assigned_interface_signal;
  TrackedInteger line_width;
  TrackedInteger color;
  TrackedInteger underline_color;
};

SchResult<SignalHarness> parse_signal_harness(const RawFields& fields);
SchResult<RawFields> write_signal_harness(const SignalHarness& record);
// The current vertices as (x, y) in mils.
std::vector<std::pair<double, double>> signal_harness_vertices_mils(const SignalHarness& record);

}  // namespace norvex::sch
