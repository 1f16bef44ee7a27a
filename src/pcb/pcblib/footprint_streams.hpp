#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pcb/pcb_error.hpp"
#include "pcb/pcblib/authored_footprint.hpp"
#include "pcb/pcblib/library_writer.hpp"

namespace norvex::pcb::pcblib {

// Appends every footprint's storage and streams to the layout (the storage names come in the
// same order as the footprints), then SectionKeys when a storage name differs from its name.
PcbStatus write_footprint_streams(PcbLibLayout& layout, std::span<const SourceFreeFootprint> footprints,
                                  std::span<const std::string> storage_names);

// The CornerRadiusChamfer record of a rounded-rectangle Pad with an exact corner radius.
struct CornerRecordParts {
  std::string_view layer;  // "TOP" or "BOTTOM"
  std::string percentage;  // six decimals
  std::string index;
  std::uint32_t length = 0;  // of the record text with its NUL
};
PcbResult<std::optional<CornerRecordParts>> write_corner_radius_chamfer(std::uint64_t physical_index,
                                                                        const primitives::SourceFreePad& pad);
// The CornerRadiusChamfer stream of a footprint, or nothing when no Pad needs a record.
PcbResult<std::optional<std::string>> corner_radius_chamfer_stream(const SourceFreeFootprint& footprint);

// The ExtendedPrimitiveInformation Data and record count of a footprint: one mask record per
// custom-Pad shape with a mask setting.
struct MaskRecords {
  std::string data;
  std::uint32_t count = 0;
};
PcbResult<MaskRecords> custom_pad_mask_records(const SourceFreeFootprint& footprint);

PcbError corner_radius_authoring_error(std::string_view message);
PcbError extended_primitive_information_error(std::string_view message);

}  // namespace norvex::pcb::pcblib
