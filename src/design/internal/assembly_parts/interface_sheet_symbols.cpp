/*
 * Copies ports, sheet entries and compile masks out of the sheet inputs into one value for the
 * interface check. Documents and sheets are matched by position, so both lists must be in the same
 * order. The document pass also builds an index from document id to position, and the symbol pass
 * needs that index to find the sheet that owns each symbol. Any failure ends the whole collection,
 * and no partial result is returned.
 */
#include "design/internal/assembly_parts/interface_sheet_symbols.hpp"

#include <algorithm>
#include <new>
#include <unordered_map>

#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

constexpr std::string_view kInterfacePhase = "compiler_assembly";

std::optional<std::string> present(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

}  // namespace

DesignResult<inter_sheet_scalar::validation::InterfaceValidationInput> collect_interface_sheet_symbols(
    const logical_hierarchy::LogicalHierarchy& hierarchy, std::span<const sources::SheetInput> sources) {
  namespace validation = inter_sheet_scalar::validation;
  validation::InterfaceValidationInput input;
  // With 3 documents and 2 sheets, paired is 2 and the third document yields no interface record.
  // That alone is no error, but a symbol owned by it fails in the loop further down.
  const std::size_t paired = std::min(hierarchy.documents.size(), sources.size());
  // The keys are views into the ids held by the hierarchy, which must stay unchanged while this
  // map is in use.
  std::unordered_map<std::string_view, std::size_t, core::StringHash, std::equal_to<>> owner_of;
  auto collected = allocating_step(
      [&]() -> DesignResult<void> {
        input.documents.reserve(paired);
        for (std::size_t i = 0; i < paired; ++i) {
          const local_aggregate::AggregateSource& aggregate = sources[i].local_aggregate_source;
          validation::InterfaceDocument document;
          document.identity = hierarchy.documents[i].logical_document_id;
          document.masks = aggregate.compile_masks;
          for (const local_aggregate::AggregateItem& item : aggregate.items) {
            // An item without points has to be skipped before the push below, since front() on an
            // empty list is undefined.
            if (item.kind != local_aggregate::AggregateItemKind::Port || item.points.empty()) continue;
            document.ports.push_back({item.name, item.points, present(item.object_id), item.points.front()});
          }
          input.documents.push_back(std::move(document));
        }
        for (std::size_t i = 0; i < hierarchy.documents.size(); ++i) {
          // Documents past the paired range are indexed too. When an id occurs twice, try_emplace
          // keeps the first position.
          owner_of.try_emplace(hierarchy.documents[i].logical_document_id, i);
        }
        return {};
      },
      [&] { return allocation_failed(kInterfacePhase, "interface_documents", paired); });
  if (!collected) return platform::forward_error(collected);
  if (!hierarchy.sheet_symbols.empty()) {
    if (auto r = reserve_items(input.sheet_symbols, hierarchy.sheet_symbols.size(), kInterfacePhase,
                               "interface_sheet_symbols");
        !r) {
      return platform::forward_error(r);
    }
  }
  for (const logical_hierarchy::LogicalSheetSymbol& symbol : hierarchy.sheet_symbols) {
    const auto owner = owner_of.find(symbol.logical_document_id);
    // Two cases end here: an owner id that no document has, and an owner whose position has no
    // sheet, such as position 2 with 2 sheets.
    if (owner == owner_of.end() || owner->second >= sources.size()) {
      return std::unexpected(invariant_failed(kInterfacePhase, "interface sheet-symbol owner is absent"));
    }
    const local_aggregate::AggregateSource& aggregate = sources[owner->second].local_aggregate_source;
    validation::InterfaceSheetSymbol interface;
    interface.identity = symbol.logical_sheet_symbol_id;
    interface.owner = symbol.logical_document_id;
    interface.children = symbol.child_logical_document_ids;
    interface.repeated = symbol.is_repeat;
    const netlist::ConnectivityPoint location{symbol.source_position.x, symbol.source_position.y, 0, 0};
    interface.masked = std::any_of(aggregate.compile_masks.begin(), aggregate.compile_masks.end(),
                                   [&](const local_scalar::CompileMaskRect& mask) { return mask.strictly_contains(location); });
    for (const local_aggregate::AggregateItem& item : aggregate.items) {
      if (item.kind != local_aggregate::AggregateItemKind::SheetEntry || item.points.empty()) continue;
      // The parent may name the symbol by any of three ids. One match is enough, and an entry is
      // added once even if several of them are equal.
      if (item.parent != symbol.source_object_id && item.parent != symbol.source_occurrence_id &&
          item.parent != symbol.logical_sheet_symbol_id) {
        continue;
      }
      interface.entries.push_back({item.name, present(item.object_id), item.points.front()});
    }
    input.sheet_symbols.push_back(std::move(interface));
  }
  return input;
}

}  // namespace norvex::design::internal::assembly_parts
