#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/special_members.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/local_scalar/sources.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::assembly_parts::sources {

// What one schematic document contributes to a compile once it has been read: its scalar and
// aggregate sources, and the parameters the component stages evaluate against. The compile
// keeps one per logical document, in the loaded design's order.

// A (name, value) pair as the record stores it.
using NamedParameter = std::pair<std::string, std::string>;
using NamedParameters = std::vector<NamedParameter>;

// Parameters of the sheet symbols, by the identity of the logical sheet symbol they belong to;
// each list keeps record order and may repeat names.
using SheetSymbolParameters = std::unordered_map<std::string, NamedParameters, core::StringHash, std::equal_to<>>;

struct SheetInput {
  local_scalar::LocalScalarSources local_scalar_source;
  local_aggregate::AggregateSource local_aggregate_source;
  // The parameters owned by the document's first record: one entry per distinct name, at the
  // place of its first occurrence with the value of its last.
  NamedParameters component_sheet_parameters;
  SheetSymbolParameters sheet_symbol_parameters;

  // Defined once in local_sources.cpp: the input is destroyed, copied and moved in many sources.
  SheetInput() = default;
  NORVEX_DECLARE_COPY_MOVE(SheetInput);
};

}  // namespace norvex::design::internal::assembly_parts::sources
