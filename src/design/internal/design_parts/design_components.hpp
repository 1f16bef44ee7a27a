#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/products.hpp"
#include "design/json_rows.hpp"
#include "design/budgets.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::project {
struct ManagedVariation;
}  // namespace norvex::design::internal::project

namespace norvex::design::internal::json_output {
struct DesignComponent;
}  // namespace norvex::design::internal::json_output

// The rows themselves, and the design document they go into, are in design_b0.hpp.
namespace norvex::design::internal::design_parts {

using json_output::DesignComponent;

// Physical document id to its file name (a repeated id keeps the later name).
using FileNameIndex = std::unordered_map<std::string_view, std::string_view, core::StringHash, std::equal_to<>>;
DesignResult<FileNameIndex> index_physical_document_file_names(
    std::span<const compiled_design::CompiledPhysicalDocumentRow> documents);

// {"pin_count", "prefix", "type"} of a designator.
DesignResult<json_output::JsonMemberMap> classify_design_component(std::string_view designator, std::int64_t pin_count);

// The component rows of a design whose sheets are each placed once: one per netlist component,
// in netlist order, each given the compiled component that wins its designator (the last one in
// the netlist with that designator).
DesignResult<std::vector<DesignComponent>> build_design_b0_netlist_components(
    const compiled_design::CompiledDesign& design, const std::vector<project::ManagedVariation>* variations,
    const project::DesignLimits& limits);
// The same from the design's netlist built already.
DesignResult<std::vector<DesignComponent>> build_design_b0_netlist_components(
    const compiled_design::CompiledDesign& design, const compiled_design::CompiledDesignNetlist& netlist,
    const std::vector<project::ManagedVariation>* variations, const project::DesignLimits& limits);

// The component rows of a design with repeated sheet instances: one per compiled component with
// a designator, ordered by physical document, designator and id, each with the flat nets that
// reach its designator and its own fields as extra members.
DesignResult<std::vector<DesignComponent>> build_design_b0_compiled_components(
    const compiled_design::CompiledDesign& design, const std::vector<project::ManagedVariation>* variations,
    const project::DesignLimits& limits);

}  // namespace norvex::design::internal::design_parts
