#pragma once

#include <cstdint>
#include <span>

#include "design/internal/sheet_inputs/rows/multipart_parts.hpp"
#include "design/internal/sheet_inputs/sources/sheet_input.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::assembly_parts {

struct AssignedMultipartDesignators {
  rows::MultipartDesignators designators;
  std::uint64_t generated_bytes = 0;  // the designator keys charged
};

// The designators of components split into parts (three or more declared, annotated): per
// document those of which it holds two parts with ids above 0, for the project those of which
// some placed part has an id above 1. Keys are name keys; each counted component charges its
// key to a total of this call's own, held against total_generated_string_bytes.
DesignResult<AssignedMultipartDesignators> assign_multipart_designators(std::span<const sources::SheetInput> sources,
                                                                        std::uint64_t generated_string_bytes,
                                                                        std::uint64_t total_generated_string_bytes);

}  // namespace norvex::design::internal::assembly_parts
