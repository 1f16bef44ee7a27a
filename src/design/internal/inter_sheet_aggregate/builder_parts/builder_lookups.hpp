#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/aggregate_model.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/builder_budget.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"
#include "design/internal/naming/name_order.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {

// The builder pairs every sheet entry of a parent with the ports of its child sheets, by name
// and by type. Instead of walking all items of a sheet for each entry, it finds them in
// indexes built once per sheet; a lookup is charged one step for every item it yields, or one
// when it yields none, so that the budgets bound the work while a large valid project stays
// within them.

using ItemPositions = std::vector<std::uint32_t>;

// The ports of a sheet by name ignoring case and its sheet entries by the key of the symbol
// that owns them, each list in item order.
class SheetItemIndex {
 public:
  static DesignResult<std::unique_ptr<SheetItemIndex>> build(const local_aggregate::AggregateSource& sheet);
  const ItemPositions& ports_named(std::string_view name) const;
  const ItemPositions& entries_owned_by(std::string_view owner_key) const;

 private:
  std::unordered_map<std::string_view, ItemPositions, naming::IgnoreCaseHash, naming::IgnoreCaseEqual> ports_;
  std::unordered_map<std::string_view, ItemPositions> entries_;
};

// The indexes of the sheets, each built the first time a step asks for it.
class BuilderLookups {
 public:
  DesignResult<const SheetItemIndex*> of(const local_aggregate::AggregateSource& sheet);

 private:
  std::map<const local_aggregate::AggregateSource*, std::unique_ptr<SheetItemIndex>> sheets_;
};

// The ports of `sheet` named `name`, charged one cross reference and one name test per port
// found (one each when there is none).
DesignResult<const ItemPositions*> charged_ports_named(AggregateBuilderBudget& budget, BuilderLookups& lookups,
                                                       const local_aggregate::AggregateSource& sheet,
                                                       std::string_view name);
// The sheet entries of `sheet` owned by a symbol, charged one cross reference per entry found
// (one when there is none).
DesignResult<const ItemPositions*> charged_entries_owned_by(AggregateBuilderBudget& budget, BuilderLookups& lookups,
                                                            const local_aggregate::AggregateSource& sheet,
                                                            std::string_view owner_key);

// The first definition of each type name ignoring case.
class DefinitionTypeIndex {
 public:
  static DesignResult<DefinitionTypeIndex> build(const std::vector<local_aggregate::ResolvedHarnessDefinition>& list);
  const local_aggregate::ResolvedHarnessDefinition* find(std::string_view type) const;

 private:
  const std::vector<local_aggregate::ResolvedHarnessDefinition>* list_ = nullptr;
  std::unordered_map<std::string_view, std::size_t, naming::IgnoreCaseHash, naming::IgnoreCaseEqual> first_;
};

// The rows of a port type list by (document, port), in list order; the builder keeps it in
// step with the list as rows are appended.
class PortTypeRows {
 public:
  DesignResult<void> add(const PortHarnessTypeRecord& row, std::uint32_t position);
  const ItemPositions& rows_of(std::string_view document, std::string_view port) const;

 private:
  std::unordered_map<std::string, ItemPositions> rows_;
};

// A text that no document or occurrence identity holds, to join the parts of working keys.
std::string joined_key(std::initializer_list<std::string_view> parts);

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
