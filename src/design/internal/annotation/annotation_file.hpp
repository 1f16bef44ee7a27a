#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/errors.hpp"
#include "design/budgets.hpp"
#include "design/project_file.hpp"
#include "design/source_names.hpp"

namespace norvex::design::internal::annotation {

// Decodes the file's bytes as a project text is decoded and parses them; a given path becomes
// the file's normalized identity.
DesignResult<AnnotationFile> load_annotation_file(std::string_view bytes, std::optional<std::string_view> path,
                                                  const project::DesignLimits& limits);
DesignResult<AnnotationFile> parse_annotation_text(std::string_view text, std::optional<std::string> path,
                                                   project::ProjectTextEncoding encoding);

// The slot of the first field name that the key is, followed by a row number of decimal
// digits that fits 64 bits; names compare ignoring ASCII case.
std::optional<std::pair<std::size_t, std::uint64_t>> parse_annotation_row_key(std::string_view key,
                                                                               std::span<const std::string_view> fields);

DesignResult<AnnotationState> annotation_state_from_file(const AnnotationFile& file);

// A copy of the state, for a document that holds it; a failed allocation is the failure of the
// state's serialization.
DesignResult<AnnotationState> copy_annotation_state(const AnnotationState& state);

}  // namespace norvex::design::internal::annotation
