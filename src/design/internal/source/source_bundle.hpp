#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/project/design_limits.hpp"
#include "design/internal/source/loaded_design.hpp"
#include "design/internal/source/loader_diagnostics.hpp"
#include "design/loaded_sources.hpp"

namespace norvex::design::internal::source {

// Loads a bundle of exactly one schematic document and nothing else.
DesignResult<LoadedDesign> load_standalone_source(DesignSourceBundle bundle, const project::DesignLimits& limits);

// Parses every source of the bundle as a SchDoc named after its identity and prepares its
// admission. With `diagnostics` a source that does not parse becomes a diagnostic and is left
// out; without, it ends the load. Findings of the sheets' reader go to `diagnostics`, or without
// it into `findings`.
struct ParsedSources {
  std::vector<LoadedSchematicSource> sources;
  LoadedSourceCounts counts;
  LoaderDiagnostics::Finished findings;
};
DesignResult<ParsedSources> parse_bundle_sources(DesignSourceBundle& bundle, LoaderDiagnostics* diagnostics,
                                                 LoaderUsage* usage, const project::DesignLimits& limits);

// The whole file at `root` joined with `relative`; larger than `max_bytes`, it is refused
// unread with LimitExceeded {phase "native_io"} under `resource`.
DesignResult<std::string> read_design_source(const std::filesystem::path& root, std::string_view relative,
                                             std::uint64_t max_bytes = UINT64_MAX,
                                             std::string_view resource = "project_bytes");

DesignResult<std::vector<std::size_t>> single_index_list();

}  // namespace norvex::design::internal::source
