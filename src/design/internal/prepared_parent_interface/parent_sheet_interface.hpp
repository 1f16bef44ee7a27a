#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "design/internal/assembly_parts/evidence/prepared_source_evidence.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/source/loaded_design.hpp"
#include "design/internal/source/source_fields.hpp"
#include "design/internal/stage_rules/net_rules.hpp"

namespace norvex::design::internal::prepared_parent_interface {

// Recognises the flat nets that are nothing but the parent side of a sheet symbol's interface:
// every member a sheet entry carried into a child sheet, no terminal of their own. The compiled
// nets, the compile's parent interface rows and the parent sheet's own records must all tell
// the same story; any doubt answers no, and the net is then partitioned like any other.
//
// Built once per design: rows, documents and sheet symbols are indexed here, and the sheet
// symbols of a parent sheet are bound once, when a row first asks for them. The nets are indexed
// by id only when a net first gets past the checks of its own row: most nets have terminals and
// are answered without it, and indexing every net would read every net's long id.
class ParentSheetInterface {
 public:
  ParentSheetInterface(const compiled_design::CompiledDesign& design, std::span<const source::SourceView> views,
                       std::span<const assembly_parts::evidence::ParentInterfaceRow> rows);

  // Fails only with the error of binding a parent sheet's sheet symbols.
  DesignResult<bool> is_parent_interface_net(const compiled_design::CompiledNetRow& net);

 private:
  using Row = assembly_parts::evidence::ParentInterfaceRow;
  using HandlePair = std::pair<std::uint64_t, std::uint64_t>;

  // The sheet symbols of one parent sheet and, for each (symbol, entry) handle pair, the
  // positions of the entries that carry it, in binding order.
  struct BoundSheet {
    std::vector<source::SheetSymbolFields> symbols;
    std::map<std::pair<HandlePair, HandlePair>, std::vector<std::pair<std::size_t, std::size_t>>> entries;
  };

  bool occurrences_agree(std::span<const Row* const> rows) const;
  DesignResult<bool> row_agrees(const Row& row);
  DesignResult<const BoundSheet*> bound_sheet(std::size_t ordinal);
  const stage_rules::NetIndex& nets();

  const compiled_design::CompiledDesign& design_;
  std::span<const source::SourceView> views_;
  std::span<const Row> rows_;
  std::optional<stage_rules::NetIndex> nets_;  // made by nets() when first asked for
  stage_rules::PhysicalSheetSymbolIndex symbol_index_;
  // (physical document, parent net) to the rows on it, in row order.
  std::map<std::pair<std::string_view, std::string_view>, std::vector<std::size_t>> rows_by_net_;
  std::map<std::string_view, std::size_t, std::less<>> first_logical_;
  std::map<std::string_view, std::size_t, std::less<>> first_physical_;
  // (owner physical document, sheet symbol UniqueID, logical sheet symbol) to the child
  // documents of the physical sheet symbols that match, in design order.
  std::map<std::tuple<std::string_view, std::string_view, std::string_view>, std::vector<std::string_view>>
      children_of_symbol_;
  std::map<std::size_t, BoundSheet> bound_sheets_;
};

}  // namespace norvex::design::internal::prepared_parent_interface
