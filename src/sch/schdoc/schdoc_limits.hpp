#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace norvex::sch::schdoc {

// The eight ceilings under which schematic documents and libraries are read and rendered as
// JSON. Readers set every field to its default, which is also its ceiling; a caller may lower
// a field, never raise it. The field name is the resource name a refusal reports.
struct SchDocumentLimits {
  std::uint64_t json_input_bytes = 536'870'912;
  std::uint64_t json_output_bytes = 536'870'912;
  std::uint64_t json_recursion_depth = 128;
  std::uint64_t json_items = 3'000'000;
  std::uint64_t base64_input_bytes = 100'663'296;
  std::uint64_t base64_decoded_bytes = 67'108'864;
  std::uint64_t decompressed_blob_bytes = 268'435'456;
  std::uint64_t total_decompressed_blob_bytes = 536'870'912;
};

// The first field above its ceiling, in field order.
struct LimitBreach {
  std::string_view resource;
  std::uint64_t actual = 0;
  std::uint64_t limit = 0;
};

std::optional<LimitBreach> find_limit_breach(const SchDocumentLimits& limits);

}  // namespace norvex::sch::schdoc
