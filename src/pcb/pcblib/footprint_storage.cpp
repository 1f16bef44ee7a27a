/*
 * Gives lazy access to a footprint's Parameters record and splits its Data stream into primitive
 * frames.
 */
#include "pcb/pcblib/footprint_storage.hpp"

#include "pcb/record_reader.hpp"

namespace norvex::pcb::pcblib {

const std::optional<PcbResult<ParametersRecord>>& FootprintStorage::parameters_record() const {
  // The outer optional says whether parsing was tried, the inner one whether there is a stream, so
  // an absent stream is settled only once too.
  if (!parameters_record_) {
    std::optional<std::string_view> storage;
    if (storage_path) storage = *storage_path;
    parameters_record_ = parse_footprint_parameters(parameters, storage);
  }
  return *parameters_record_;
}

PcbResult<PrimitiveFrameIndex> parse_pcblib_footprint_data(std::string_view data, std::string_view stream_path) {
  PcbErrorContext context;
  context.operation = "parse PcbLib footprint Data";
  context.stream = std::string(stream_path);
  RecordReader reader(context, data);
  return index_primitive_frames(reader, std::move(context), std::nullopt);
}

}  // namespace norvex::pcb::pcblib
