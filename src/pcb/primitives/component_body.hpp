#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/layers/layers.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/records/primitive_frames.hpp"
#include "pcb/primitives/primitive_header.hpp"
#include "pcb/primitives/region.hpp"

namespace norvex::pcb::primitives {

// A ComponentBody (object id 12) as a view of its record. A shape-based body keeps the bytes
// after its properties as they are; any other body has a binary64 outline and holes there.
struct ComponentBodyPrimitive {
  PrimitiveHeader header;
  std::string_view properties;
  std::optional<std::string_view> outline;  // absent for a shape-based body
  std::string_view hole_block;
  std::string_view contour_span;  // from the outline count to the end of the holes
  std::string_view trailing;
  // The property text does not end with its NUL but the byte after it is one.
  bool terminator_outside = false;
  std::string_view record;
  std::string_view payload;
  std::uint64_t byte_offset = 0;
  std::uint16_t hole_count = 0;
};

// A body of a footprint library: errors carry the section's context with the frame's index.
PcbResult<ComponentBodyPrimitive> decode_component_body(const PrimitiveFrame& frame, const PcbErrorContext& context,
                                                        std::uint64_t record_index);
// A body of a board being extracted: errors carry a context naming only the kind.
PcbResult<ComponentBodyPrimitive> decode_component_body_for_extraction(const PrimitiveFrame& frame);

// MODEL.CHECKSUM as a 32-bit pattern, when it reads as an unsigned or a signed 32-bit value.
std::optional<std::uint32_t> component_body_model_checksum(const ComponentBodyPrimitive& body);

// The footprint record of a board body: its outline and holes moved into footprint
// coordinates, the footprint layer's byte, no owning component, the given property text.
PcbResult<std::string> extract_component_body_contour(const ComponentBodyPrimitive& body,
                                                      const FootprintPlacement& placement,
                                                      const PcbLayer& footprint_layer, std::string_view properties);

// The four projections a body can be authored with are written as 0 to 3; any other number
// can be held but not authored.
struct BodyProjection {
  std::int32_t value = 0;
  bool other = false;
};

struct SourceFreeBodyModel {
  std::string id;
  std::string name;
  std::string model_source;
  std::uint32_t checksum = 0;
  std::int32_t x = 0;  // 2D position, internal units
  std::int32_t y = 0;
  double rotation = 0;  // 2D, degrees
  double rotx = 0;
  double roty = 0;
  double rotz = 0;
  std::int32_t dz = 0;
};

// A ComponentBody described for a footprint written from scratch.
struct SourceFreeComponentBody {
  LayerReference layer;
  std::vector<RegionPoint> outline;  // no closing point, no holes
  std::string identifier;
  std::optional<std::string> name;
  std::int32_t standoff_height = 0;
  std::uint32_t overall_height = 0;
  std::int32_t cavity_height = 0;
  BodyProjection projection;
  std::uint32_t colour = 0;
  double opacity = 1;
  bool extruded = false;
  std::optional<SourceFreeBodyModel> model;
};

struct ValidatedComponentBody {
  std::uint8_t legacy_layer_byte = 0;
  std::size_t properties_length = 0;  // the NUL included
};

PcbResult<ValidatedComponentBody> validate_source_free_component_body(const SourceFreeComponentBody& body);
// The property text of an authored body in Windows-1252, ending with its NUL.
PcbResult<std::string> component_body_properties(const SourceFreeComponentBody& body);
// The whole record of an authored body, checked first.
PcbResult<std::string> write_source_free_component_body(const SourceFreeComponentBody& body);

// Whole mils, a point and four fraction digits, "mil": 12345 gives "1.2345mil".
std::string format_overall_height(std::uint32_t units);
// X, Y, 2D rotation, ROTX, ROTY, ROTZ and DZ of a body's model as written.
std::vector<std::string> format_body_model_placement(const std::optional<SourceFreeBodyModel>& model);
// Appends the code-page bytes of a text.
void push_code_page_text(std::string& out, std::string_view text);
// "key=value" pairs joined by "|", then one NUL; keys and values copied as they are.
PcbResult<std::string> encode_component_body_properties(
    const std::vector<std::pair<std::string_view, std::string_view>>& pairs);

PcbError component_body_authoring_error(std::string_view message);
PcbError component_body_copy_error(std::string_view message);

}  // namespace norvex::pcb::primitives
