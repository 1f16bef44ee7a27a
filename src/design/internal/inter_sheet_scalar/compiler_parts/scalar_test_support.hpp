/*
 * Builds small nets, documents and sheet placements by hand, and a context whose closure can be
 * asked which nets ended up together. A test makes nets from endpoints, passes them to
 * context_for, runs linking code on the context and then asks joined about pairs of identities.
 * The builders take strings by value and move them into the record, so the order of their
 * assignments matters wherever one string is used twice.
 */
#pragma once

#include <string>
#include <vector>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/link_set.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/scalar_context.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts::testing {

// Small hand-built physical-local nets and hierarchies for the inter-sheet scalar tests.

inline compiled_net::CompiledEndpoint endpoint(std::string role, std::string name, std::string id = "") {
  compiled_net::CompiledEndpoint e;
  // The identity defaults to role and name with a colon between, so "port" and "CLK" give
  // "port:CLK". It is built before the next lines move both strings away.
  e.endpoint_id = id.empty() ? role + ":" + name : std::move(id);
  e.endpoint_role = std::move(role);
  e.endpoint_name = std::move(name);
  return e;
}

inline compiled_net::CompiledNet net(std::string id, std::string document,
                                     std::vector<compiled_net::CompiledEndpoint> endpoints = {}) {
  compiled_net::CompiledNet n;
  n.net_id = std::move(id);
  // Copied from the field, since id has already been moved from.
  n.net_name = n.net_id;
  n.scope = compiled_net::kPhysicalLocalScope;
  // Document "A" gives the logical identity "logical:A" and the physical document "A". The
  // prefixing copies the string, so it has to come before the move.
  n.logical_document_id = "logical:" + document;
  n.physical_documents = {std::move(document)};
  n.endpoints = std::move(endpoints);
  return n;
}

// A context whose closure holds the nets, under the given limits.
inline InterSheetScalarContext context_for(const std::vector<compiled_net::CompiledNet>& nets,
                                           const project::DesignLimits& limits = {}) {
  InterSheetScalarContext context;
  // The result is unwrapped unchecked, so the nets must be ones a closure can be built from.
  context.closure = *merge_closure_parents(nets);
  context.limits = limits;
  return context;
}

inline physical_hierarchy::PhysicalDocument document(std::string id, std::string logical,
                                                     std::optional<std::string> parent = std::nullopt,
                                                     std::optional<std::string> symbol = std::nullopt) {
  physical_hierarchy::PhysicalDocument d;
  d.id = std::move(id);
  d.logical_document_id = std::move(logical);
  d.parent_id = std::move(parent);
  d.parent_sheet_symbol_id = std::move(symbol);
  return d;
}

// All the parameters are strings, so the compiler cannot catch two that are swapped: first the
// placement's own identities, then the owner, then the child.
inline physical_hierarchy::PhysicalSheetSymbol placement(std::string id, std::string logical, std::string owner,
                                                         std::string child, std::string child_logical,
                                                         std::string object = "") {
  physical_hierarchy::PhysicalSheetSymbol s;
  s.id = std::move(id);
  s.logical_sheet_symbol_id = std::move(logical);
  s.owner_physical_document_id = std::move(owner);
  s.child_physical_document_id = std::move(child);
  s.child_logical_document_id = std::move(child_logical);
  s.source_object_id = std::move(object);
  return s;
}

// Whether two nets ended in one set of the closure.
inline bool joined(InterSheetScalarContext& context, std::string_view a, std::string_view b) {
  const auto position = [&](std::string_view id) {
    return static_cast<std::uint32_t>(context.closure.identities.find(id).value());
  };
  // Roots are compared because two members of one set need not share a direct parent. Both
  // identities must be known to the closure, as position unwraps the look-up.
  return context.closure.root_of(position(a)) == context.closure.root_of(position(b));
}

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts::testing
