#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "design/assembly_parts/sources/sheet_input.hpp"
#include "design/components_parts/component_pin_part.hpp"
#include "design/components_parts/component_signal_index.hpp"
#include "design/design_error.hpp"
#include "design/local_scalar/sources.hpp"
#include "design/logical_hierarchy/logical_records.hpp"
#include "design/project/design_limits.hpp"

namespace norvex::design::components_parts {

// What one placed part of a component holds in one physical document: the part's pins that are
// placed there and not hidden by a compile mask, each with its signals, owner net and room, and
// the pins of the part's symbol. Pin signal texts are charged to the caller's retained-bytes
// counter, shared by every part of one component.

struct ComponentPinPartSources {
  const std::vector<assembly_parts::sources::SheetInput>& sheet_inputs;
  const std::vector<logical_hierarchy::LogicalDocument>& logical_documents;
  const ComponentSignalIndexes& signals;
  const project::DesignLimits& limits;
};

DesignResult<ComponentPinPart> build_component_pin_parts(const ComponentPartOccurrence& occurrence,
                                                         const ComponentPinPartSources& sources,
                                                         std::uint64_t& retained_bytes);

// One pin of a part's symbol with its own copies: uid and name charged as pin signals, the
// designator copied; the owner part id and the connection point must fit Int32.
DesignResult<ComponentRawPin> read_raw_pin_fields(const local_scalar::RawPin& raw, std::uint64_t& retained_bytes,
                                                 std::uint64_t per_text_limit, std::uint64_t total_limit);

// A copy of a pin-signal text charged to `retained_bytes`: LimitExceeded {"compiler_assembly",
// "component_pin_signal_bytes"} above the per-text limit, then ArithmeticOverflow or
// LimitExceeded {"compiler_assembly", "component_pin_signal_retained_bytes"} for the total.
DesignResult<std::string> copy_pin_signal_name(std::string_view text, std::uint64_t& retained_bytes,
                                               std::uint64_t per_text_limit, std::uint64_t total_limit);

}  // namespace norvex::design::components_parts
