#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pcb/pcb_error.hpp"
#include "pcb/primitive_frames.hpp"
#include "pcb/side_sections.hpp"

namespace norvex::pcb::pcblib {

// One footprint of a parsed library's catalog: its name, its storage and the streams of that
// storage. The Parameters record is parsed on first use and kept, error included.
struct FootprintStorage {
  std::string catalog_name;
  std::optional<std::string> storage_path;  // absent: the footprint has no storage
  std::optional<std::string_view> data;
  std::optional<std::string_view> parameters;

  // Nothing without a Parameters stream; the record or the error of reading it otherwise.
  const std::optional<PcbResult<ParametersRecord>>& parameters_record() const;

 private:
  mutable std::optional<std::optional<PcbResult<ParametersRecord>>> parameters_record_;
};

// The frames of a footprint's Data stream, with "parse PcbLib footprint Data" and the stream's
// path in their context.
PcbResult<PrimitiveFrameIndex> parse_pcblib_footprint_data(std::string_view data, std::string_view stream_path);

}  // namespace norvex::pcb::pcblib
