#pragma once

#include <string_view>
#include <vector>

#include "design/internal/assembly_parts/local_compile/link_context.hpp"
#include "design/internal/sheet_inputs/sources/sheet_input.hpp"
#include "design/errors.hpp"
#include "design/internal/local_scalar/context.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::assembly_parts::local_compile {

// Under the hierarchical modes a sheet entry and the child port of its name form a bridge
// between two sheets. Before the local nets are compiled, each document learns which of its
// items take part in one: the identities of its sheet entries that reach a port of a child, and
// of its ports that a parent's sheet entry reaches.

// One set of item identities (element, object and source occurrence ids) per logical document.
using BridgeInterfaceDocuments = std::vector<local_scalar::InterfaceRecord>;

// `count` empty sets; AllocationFailed {"compiler_assembly", "bridge_interface_documents",
// count}.
DesignResult<BridgeInterfaceDocuments> new_bridge_interface_documents(std::uint64_t count);

// The sets of every document; empty sets unless `effective_mode` is "HIERARCHICAL" or
// "STRICT_HIERARCHICAL". Child port names are cached in the context for the linked-entry step.
DesignResult<BridgeInterfaceDocuments> build_bridge_interface_documents(
    const logical_hierarchy::LogicalHierarchy& hierarchy, const std::vector<sources::SheetInput>& sheet_inputs,
    std::string_view effective_mode, const project::DesignLimits& limits, LinkContext& context);

// Caches, once per child reference of a sheet symbol, the name keys of the child document's
// ports, the members of bus-range port names included.
DesignResult<void> collect_linked_child_ports(const std::vector<std::string>& child_references,
                                              const std::vector<sources::SheetInput>& sheet_inputs,
                                              const project::DesignLimits& limits, LinkContext& context);

}  // namespace norvex::design::internal::assembly_parts::local_compile
