/*
 * Reports where sheet symbols fail to connect: symbols whose child sheet is not in the design, and
 * entries for which the child sheet has no port of the same name. The finished links come in first
 * and are gathered into a set of linked entry names per symbol, so entries that already have a
 * link are passed over. Links must therefore be complete before this runs. Rows follow the order
 * of the design's symbols and their entries, and each one is charged against the diagnostics
 * ceiling.
 */
#include <unordered_map>
#include <unordered_set>

#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_design/hierarchy_parts/hierarchy_rows.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_design::hierarchy_parts {

namespace {

using KeySet = std::unordered_set<std::string, core::StringHash, std::equal_to<>>;

// An absent text and an empty one look alike to the caller. The view points into the optional,
// which has to outlive it.
std::string_view text_of(const std::optional<std::string>& text) {
  return text ? std::string_view(*text) : std::string_view();
}

// The port an entry of a repeated symbol stands for: REPEAT(name) names the port "name".
std::string_view port_name_of(const CompiledSheetSymbolRow& symbol, std::string_view entry) {
  // On an ordinary symbol an entry called "REPEAT(D0)" is taken literally, so the unpacking
  // applies to repeated symbols alone.
  if (!symbol.is_repeat) return entry;
  const std::size_t open = entry.find('(');
  if (open == std::string_view::npos) return entry;
  // Case and blanks around the keyword do not matter. Any other word before the bracket, or a
  // missing closing bracket, leaves the entry's name whole.
  if (naming::compare_ignore_case(core::trim_unicode_white_space(entry.substr(0, open)), "REPEAT") != 0) return entry;
  const std::size_t close = entry.find(')', open + 1);
  if (close == std::string_view::npos) return entry;
  // For "Repeat(D0)" the brackets stand at 6 and 9, so two characters from position 7 are taken
  // and the port is "D0". The result is a view into the entry's name.
  return core::trim_unicode_white_space(entry.substr(open + 1, close - open - 1));
}

// Both kinds of row share this one running total. It is charged before a row's texts are copied,
// so a design over the ceiling stops before that work.
DesignResult<void> charge_unresolved(HierarchyBuildContext& context) {
  return add_to_total(context.unresolved_total, 1,
                      CountRule{kHierarchyPhase, "diagnostics", "diagnostics", context.budget.limits.diagnostics});
}

// A key already in the set is no error and leaves the set as it was. Running out of memory becomes
// a returned error naming the given resource.
DesignResult<void> insert_key(KeySet& set, std::string key, std::string_view resource) {
  if (!platform::try_allocating([&] {
    set.insert(std::move(key));
  })) {
    return std::unexpected(allocation_failed(kHierarchyPhase, resource, 1));
  }
  return {};
}

}  // namespace

DesignResult<std::vector<json_output::HierarchyUnresolved>> build_hierarchy_unresolved(
    HierarchyBuildContext& context, const std::vector<json_output::HierarchyLink>& links) {
  std::vector<json_output::HierarchyUnresolved> rows;
  // Outside a hierarchical scope the result is an empty list, not an error.
  if (!is_hierarchical_scope(context.design.options.effective_hierarchy_mode)) return rows;
  const HierarchyIndexes& indexes = context.indexes;

  // The outer key is the symbol's key as the link's parent side wrote it. It has to be spelled as
  // symbol_key gives it, because the lookup further down uses that text.
  std::unordered_map<std::string, KeySet, core::StringHash, std::equal_to<>> linked;
  for (const json_output::HierarchyLink& link : links) {
    const std::string_view symbol = text_of(link.parent.sheet_symbol_id);
    auto key = hierarchy_case_key(context, text_of(link.parent.sheet_entry_name));
    if (!key) return platform::forward_error(key);
    // The search goes by view, so the symbol's text is copied just once, for its first link.
    auto set = linked.find(symbol);
    if (set == linked.end()) {
      auto copy = hierarchy_temporary_string(context, symbol);
      if (!copy) return platform::forward_error(copy);
      if (!platform::try_allocating([&] {
        set = linked.emplace(std::move(*copy), KeySet{}).first;
      })) {
        return std::unexpected(allocation_failed(kHierarchyPhase, "linked_symbol_index", 1));
      }
    }
    if (auto inserted = insert_key(set->second, std::move(*key), "linked_entry_index"); !inserted) {
      return platform::forward_error(inserted);
    }
  }

  for (const CompiledSheetSymbolRow& symbol : context.design.sheet_symbols) {
    // This stays empty when the owning sheet is not in the design; the row is still written,
    // without a parent index.
    std::optional<std::int64_t> parent_index;
    if (const auto owner = indexes.logical_document_index.find(symbol.logical_document_id);
        owner != indexes.logical_document_index.end()) {
      parent_index = owner->second->ordinal;
    }
    // A symbol with no child id and one whose id names no sheet of the design both end as null and
    // are reported alike.
    const CompiledLogicalDocumentRow* child = nullptr;
    if (symbol.child_logical_document_id) {
      const auto found = indexes.logical_document_index.find(*symbol.child_logical_document_id);
      if (found != indexes.logical_document_index.end()) child = found->second;
    }
    const std::string_view key_of_symbol = symbol_key(symbol);
    if (child == nullptr) {
      if (auto charged = charge_unresolved(context); !charged) return platform::forward_error(charged);
      auto texts = hierarchy_strings<2>(context, {key_of_symbol, symbol.child_filename});
      if (!texts) return platform::forward_error(texts);
      json_output::HierarchyUnresolved row;
      row.kind = "missing_child_sheet";
      row.parent_sheet_index = row.parent_compiled_sheet_index = parent_index;
      row.sheet_symbol_id = std::move((*texts)[0]);
      row.child_filename = std::move((*texts)[1]);
      if (auto pushed = push_hierarchy_row(context, rows, std::move(row), "hierarchy_unresolved"); !pushed) {
        return platform::forward_error(pushed);
      }
      // With no child sheet there are no ports to compare with, so the symbol gets this single row
      // and none for its entries.
      continue;
    }
    // The set is built anew for each symbol, since its ports belong to that symbol's child sheet.
    // Ports that are not matchable are left out and so cannot satisfy an entry.
    KeySet ports;
    for (const CompiledPort& port : child->ports) {
      if (!port.matchable) continue;
      auto key = hierarchy_case_key(context, port.name);
      if (!key) return platform::forward_error(key);
      if (auto inserted = insert_key(ports, std::move(*key), "child_port_index"); !inserted) {
        return platform::forward_error(inserted);
      }
    }
    const auto linked_entries = linked.find(key_of_symbol);
    for (const CompiledSheetEntry& entry : symbol.entries) {
      auto entry_key = hierarchy_case_key(context, entry.name);
      if (!entry_key) return platform::forward_error(entry_key);
      // Unnamed entries, unmatchable ones and those with a harness type are never reported here.
      if (entry.name.empty() || !entry.matchable || !entry.harness_type.empty()) continue;
      // Links are compared by the entry's full name, before any REPEAT is taken off, because that
      // is the name they were indexed under.
      if (linked_entries != linked.end() && linked_entries->second.contains(*entry_key)) continue;
      const std::string_view port = port_name_of(symbol, entry.name);
      auto port_key = hierarchy_case_key(context, port);
      if (!port_key) return platform::forward_error(port_key);
      if (ports.contains(*port_key)) continue;
      if (auto charged = charge_unresolved(context); !charged) return platform::forward_error(charged);
      // The row keeps both names, for example "REPEAT(D0)" as the entry and "D0" as the port that
      // was looked for.
      auto texts = hierarchy_strings<3>(context, {key_of_symbol, entry.name, port});
      if (!texts) return platform::forward_error(texts);
      json_output::HierarchyUnresolved row;
      row.kind = "unmatched_child_port";
      row.parent_sheet_index = row.parent_compiled_sheet_index = parent_index;
      row.child_sheet_index = row.child_compiled_sheet_index = child->ordinal;
      row.sheet_symbol_id = std::move((*texts)[0]);
      row.entry_name = std::move((*texts)[1]);
      row.port_name = std::move((*texts)[2]);
      if (auto pushed = push_hierarchy_row(context, rows, std::move(row), "hierarchy_unresolved"); !pushed) {
        return platform::forward_error(pushed);
      }
    }
  }
  return rows;
}

}  // namespace norvex::design::internal::compiled_design::hierarchy_parts
