#pragma once

// The README.md of a review bundle: the root's kind, the number of definitions and what the
// bundle wrote and left unavailable.

#include <cstdint>
#include <string>
#include <string_view>

#include "design_review/review_error.hpp"

namespace norvex::design_review {

struct ReadmeCounts {
  std::string_view root_kind;  // "Design" or "System"
  std::uint64_t definitions = 0;
  std::uint64_t source_exports = 0;
  std::uint64_t notes_exports = 0;
  std::uint64_t pcb_contexts = 0;
  std::uint64_t graphics_pages = 0;
  std::uint64_t unavailable = 0;
};

// The text within `max_output_bytes`, or "Review output exceeds max_output_bytes".
ReviewResult<std::string> write_readme(const ReadmeCounts& counts, std::uint64_t max_output_bytes);

}  // namespace norvex::design_review
