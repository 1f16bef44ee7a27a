#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "design/internal/sheet_inputs/rows/physical_local_rows.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::physical_local {

using assembly_parts::rows::PhysicalComponentBinding;

// The designator of every component in every physical occurrence, by its exact identity
// (physical document, logical document index, component key). It borrows the bindings.
class PhysicalComponentBindingIndex {
 public:
  const PhysicalComponentBinding* find(std::string_view physical_document_id, std::uint64_t logical_document_index,
                                       std::uint64_t component_key) const;
  // The bindings of one occurrence, by component key: an occurrence looks its components up
  // among its own few bindings, by number alone.
  std::span<const PhysicalComponentBinding* const> occurrence(std::string_view physical_document_id,
                                                              std::uint64_t logical_document_index) const;
  std::size_t size() const { return sorted_.size(); }

 private:
  friend DesignResult<PhysicalComponentBindingIndex> bind_physical_components(
      std::span<const PhysicalComponentBinding> bindings);
  std::vector<const PhysicalComponentBinding*> sorted_;
};

// Every binding must carry its exact identity, and no identity may be bound twice; the first
// offending binding in list order decides the error.
DesignResult<PhysicalComponentBindingIndex> bind_physical_components(std::span<const PhysicalComponentBinding> bindings);

// The binding of a row of the occurrence; none for a row without component (key 0).
const PhysicalComponentBinding* lookup_physical_component_binding(const PhysicalComponentBindingIndex& index,
                                                                  std::string_view physical_document_id,
                                                                  std::uint64_t logical_document_index,
                                                                  std::uint64_t component_key);
// The same, among the bindings of the row's occurrence (see occurrence).
const PhysicalComponentBinding* lookup_occurrence_binding(std::span<const PhysicalComponentBinding* const> bindings,
                                                          std::uint64_t component_key);

}  // namespace norvex::design::internal::physical_local
