/*
 * Refuses a limits record that asks for more than the built-in ceilings, by comparing it member by
 * member with a default-constructed one.
 */
#include "sch/document_limits.hpp"

#include <string_view>

namespace norvex::sch {

SchResult<void> SchDocumentLimits::check() const {
  const SchDocumentLimits ceilings;
  struct Member {
    std::string_view name;
    std::uint64_t value;
    std::uint64_t ceiling;
  };
  // A new limit needs a row here, or a value above its ceiling goes unnoticed.
  const Member members[] = {
      {"json_input_bytes", json_input_bytes, ceilings.json_input_bytes},
      {"json_output_bytes", json_output_bytes, ceilings.json_output_bytes},
      {"json_recursion_depth", json_recursion_depth, ceilings.json_recursion_depth},
      {"json_items", json_items, ceilings.json_items},
      {"base64_input_bytes", base64_input_bytes, ceilings.base64_input_bytes},
      {"base64_decoded_bytes", base64_decoded_bytes, ceilings.base64_decoded_bytes},
      {"decompressed_blob_bytes", decompressed_blob_bytes, ceilings.decompressed_blob_bytes},
      {"total_decompressed_blob_bytes", total_decompressed_blob_bytes, ceilings.total_decompressed_blob_bytes},
  };
  for (const Member& m : members) {
    // A value equal to its ceiling passes: a json_recursion_depth of 128 is accepted and 129 is
    // refused.
    if (m.value > m.ceiling) return std::unexpected(limit_exceeded_error(m.name, m.value, m.ceiling));
  }
  return {};
}

}  // namespace norvex::sch
