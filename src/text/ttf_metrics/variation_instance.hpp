#pragma once

// A variable face requested by the name of one of its named instances ("Inter Bold"): the
// instance's coordinates, and the per-glyph horizontal metrics recomputed there. Every
// instance whose metrics cannot be reproduced exactly is refused.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "text/ttf_metrics/face_metrics.hpp"
#include "text/ttf_metrics/font_metrics_error.hpp"
#include "text/ttf_metrics/opened_face.hpp"

namespace norvex::text::ttf_metrics {

// (axis tag, user value) pairs.
using SelectedCoordinates = std::vector<std::pair<std::uint32_t, float>>;

// The coordinates of the named instance whose full name (family, a blank, subfamily) equals
// the requested family ignoring ASCII case; nothing when none does.
std::optional<SelectedCoordinates> find_named_instance(const OpenedFace& face, std::string_view family);
// Sets the coordinates and tells whether the face's normalized coordinates are exactly the
// ones fvar and avar give for them.
bool apply_normalized_coordinates(OpenedFace& face, const SelectedCoordinates& coordinates);
// Nothing when no instance is selected (the record unchanged); otherwise the per-glyph
// `variation_rsb_exact` list, the record's horizontal metrics replaced.
MetricsResult<std::optional<std::vector<bool>>> select_variation_instance(FaceMetrics& metrics, std::string_view file,
                                                                          std::string_view path,
                                                                          std::string_view family);

}  // namespace norvex::text::ttf_metrics
