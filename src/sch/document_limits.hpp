#pragma once

#include <cstdint>

#include "sch/sch_error.hpp"

namespace norvex::sch {

// The ceilings of the schematic document reader and its JSON. A limits record may lower them;
// one that asks for more than a ceiling is refused.
struct SchDocumentLimits {
  std::uint64_t json_input_bytes = 536870912;
  std::uint64_t json_output_bytes = 536870912;
  std::uint64_t json_recursion_depth = 128;
  std::uint64_t json_items = 3000000;
  std::uint64_t base64_input_bytes = 100663296;
  std::uint64_t base64_decoded_bytes = 67108864;
  std::uint64_t decompressed_blob_bytes = 268435456;
  std::uint64_t total_decompressed_blob_bytes = 536870912;

  // LimitExceeded for the first member above its ceiling, in member order.
  SchResult<void> check() const;
};

// The most object identifiers a document container hands out.
inline constexpr std::uint64_t kSchdocObjectIdsLimit = 18446744073709551614ull;

}  // namespace norvex::sch
