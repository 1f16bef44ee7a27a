#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pcb/pcb_error.hpp"

namespace norvex::pcb::models {

// The nine values a MODEL record holds.
struct ModelRecordValues {
  std::string name;
  std::string id;
  std::string model_source;
  bool embed = false;
  double rotx = 0;
  double roty = 0;
  double rotz = 0;
  double dz = 0;
  std::int64_t checksum = 0;
};

// The stored bytes of a MODEL record and the values they hold, so that an unchanged record is
// written back exactly as it was read.
struct ModelRecordSource {
  std::string record_bytes;  // length field, text and every trailing NUL
  ModelRecordValues snapshot;
};

// A board's 3D model entry: its name, id, source, placement (rotations in degrees, Z offset in
// internal units) and checksum.
struct ModelRecord {
  std::string name;
  std::string id;
  std::string model_source;
  std::optional<ModelRecordSource> source;
  double rotx = 0;
  double roty = 0;
  double rotz = 0;
  double dz = 0;
  std::int64_t checksum = 0;
  bool embed = false;

  ModelRecordValues values() const;
};

// Reads the record whose length field is at `offset`; returns it and the bytes it took (4 + L).
PcbResult<std::pair<ModelRecord, std::size_t>> parse_model_record(std::string_view data, std::size_t offset);
// The record's bytes: the stored ones when no value changed, a freshly written record otherwise.
// The model then holds the returned bytes as its source.
PcbResult<std::string> author_model_record(ModelRecord& model);
ModelRecord default_model_record();
// InvalidValue under "author PCB MODEL record", stream "Models/Data".
PcbError model_record_error(std::string_view message);

// The text of a rotation: three decimals ("90.000", "-12.500"), "nan", "inf" or "-inf".
std::string format_model_rotation(double degrees);

}  // namespace norvex::pcb::models
