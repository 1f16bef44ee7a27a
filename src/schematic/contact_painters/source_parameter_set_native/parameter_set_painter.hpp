#pragma once

// A parameter set (a directive on the sheet): a pole ending in a circle, the large style with
// the letter "i" and the set's name; or, when one of its parameters says "DifferentialPair" is
// "True", the differential-pair mark drawn over its shadow. Then its junction dots, then every
// parameter it owns as a text in a group of its own inside the set's group.

#include <array>
#include <cstdint>
#include <optional>

#include "schematic/source/managed_matrix/managed_matrix.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

// Each channel up to 128 scaled to 64 percent, higher ones less 47.
std::uint32_t parameter_set_shadow_color(std::uint32_t color);

// The six points of one stepped line (upper or lower) through the placement.
std::optional<std::array<NativeIntPoint, 6>> transform_differential_pair_points(const ManagedMatrix& placement,
                                                                               bool upper);

// Whether the set's first counted "DifferentialPair" parameter says "True".
bool is_differential_pair(const SourceDocument& document, Slot slot);

SourceRenderResult<void> paint_native_parameter_set(const SourceDocument& document, Slot slot, const SourceView& view,
                                                    FontRegistry& fonts, PaintSink& sink);

}  // namespace norvex::schematic
