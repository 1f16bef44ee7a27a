#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pcb/pcb_error.hpp"
#include "pcb/geometry/footprint_geometry.hpp"

namespace norvex::pcb::extraction {

struct ExtractionCompanions;
struct ExtractedFootprint;
class SourceIndexMap;

// The extended primitive information a footprint already generated for itself: (output index,
// upper-cased trimmed TYPE or none).
using ExtendedInformationKeys = std::set<std::pair<std::uint32_t, std::optional<std::string>>>;

// A field replacement of a companion record: (key, new value bytes).
using CompanionReplacement = std::pair<std::string, std::string>;

// The record with the value of the first field of each key (ASCII case ignored, blanks trimmed)
// put in place; bytes after the first NUL are kept. A key the record lacks fails and nothing is
// produced.
PcbResult<std::string> replace_companion_fields(std::string_view record,
                                                const std::vector<CompanionReplacement>& replacements);

// Carries the board's SharedUnion, CustomMaskShapes and extended primitive information records
// of the primitives written into `footprint` (those `map` knows) into the footprint, renumbered
// to their output indices; hidden paste Arcs move into footprint coordinates and, on a mirrored
// component, mask layers and paste layers take their partners through the board's layer pairs.
// `rotation_as_read` is the component's rotation as stored; `on_top` says its layer is TOP.
PcbResult<void> carry_source_companions(const ExtractionCompanions& companions, const SourceIndexMap& map,
                                        bool mirrored, ExtractedFootprint& footprint,
                                        const ExtendedInformationKeys& generated_keys,
                                        const FootprintPlacement& placement, double rotation_as_read, bool on_top);

}  // namespace norvex::pcb::extraction
