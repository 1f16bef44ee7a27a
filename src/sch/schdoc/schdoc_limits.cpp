/*
 * Compares a caller's limits with a default-constructed set, so the header's defaults serve as the
 * ceilings and no second table of numbers has to be kept in step.
 */
#include "sch/schdoc/schdoc_limits.hpp"

#include <array>
#include <utility>

namespace norvex::sch::schdoc {

std::optional<LimitBreach> find_limit_breach(const SchDocumentLimits& limits) {
  const SchDocumentLimits ceilings;
  // A field added to the struct needs a row here and a higher count, or it goes unchecked; row
  // order decides which of several breaches is returned.
  const std::array<std::pair<std::string_view, std::pair<std::uint64_t, std::uint64_t>>, 8> fields{{
      {"json_input_bytes", {limits.json_input_bytes, ceilings.json_input_bytes}},
      {"json_output_bytes", {limits.json_output_bytes, ceilings.json_output_bytes}},
      {"json_recursion_depth", {limits.json_recursion_depth, ceilings.json_recursion_depth}},
      {"json_items", {limits.json_items, ceilings.json_items}},
      {"base64_input_bytes", {limits.base64_input_bytes, ceilings.base64_input_bytes}},
      {"base64_decoded_bytes", {limits.base64_decoded_bytes, ceilings.base64_decoded_bytes}},
      {"decompressed_blob_bytes", {limits.decompressed_blob_bytes, ceilings.decompressed_blob_bytes}},
      {"total_decompressed_blob_bytes", {limits.total_decompressed_blob_bytes, ceilings.total_decompressed_blob_bytes}},
  }};
  for (const auto& [name, values] : fields) {
    // Equality passes: json_items of 3'000'000 is accepted, 3'000'001 is returned as the breach.
    if (values.first > values.second) return LimitBreach{name, values.first, values.second};
  }
  return std::nullopt;
}

}  // namespace norvex::sch::schdoc
