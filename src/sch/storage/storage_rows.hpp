#pragma once

// The rows of the Storage stream: one per embedded image file and orientation. Rows are
// matched to Image records by storage key when a file is read, and built from the Image
// records when one is written. Names compare after full Unicode lower-casing.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sch/storage/stream_errors.hpp"
#include "sch/storage/auxiliary_stream.hpp"

namespace norvex::sch {

// What row building and row assignment need of one Image record.
struct ImageReference {
  std::uint32_t orientation = 0;  // 0, 1, 2, 3 for 0, 90, 180, 270 degrees
  std::string file_name;
  std::shared_ptr<const std::string> payload;  // absent when reading
  bool embedded = false;
};

// The file name for an unrotated image, "FileName={}|Orientation={} Degrees" for a rotated one.
std::string image_storage_key(std::string_view file_name, std::uint32_t orientation);

// One optional row index per reference, in the order of the references.
std::vector<std::optional<std::size_t>> assign_image_storage_keys(std::span<const AuxiliaryRow> rows,
                                                                  std::span<const ImageReference> images);

// The rows the Image records need, in group order; rows whose data did not change keep the
// compressed bytes they were read with.
std::expected<std::vector<AuxiliaryRow>, SchError> build_image_storage(std::span<const ImageReference> images,
                                                                       std::span<const AuxiliaryRow> existing);

// Keeps the first row of every name.
std::vector<AuxiliaryRow> dedupe_rows_ignoring_case(std::vector<AuxiliaryRow> rows);

}  // namespace norvex::sch
