#include "design/internal/prepared_parent_interface/parent_sheet_interface.hpp"

#include <algorithm>
#include <set>
#include <string>

#include "design/internal/budget.hpp"
#include "design/internal/naming/name_order.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::prepared_parent_interface {

namespace {

using compiled_design::CompiledNetRow;
using compiled_design::CompiledPhysicalDocumentRow;
using MemberKey = std::tuple<std::optional<std::uint64_t>, std::vector<std::string>, std::vector<std::string>>;
using PathKey = std::pair<std::vector<std::string>, std::optional<std::uint64_t>>;

template <class Rows>
std::map<std::string_view, std::size_t, std::less<>> first_by_id(const Rows& rows) {
  std::map<std::string_view, std::size_t, std::less<>> positions;
  for (std::size_t i = 0; i < rows.size(); ++i) positions.emplace(rows[i].id, i);
  return positions;
}

std::pair<std::uint64_t, std::uint64_t> pair_of(const sch::schdoc::ObjectHandle& handle) {
  return {handle.document_id, handle.serial};
}
std::pair<std::uint64_t, std::uint64_t> pair_of(const std::array<std::uint64_t, 2>& key) { return {key[0], key[1]}; }

// The channel a physical document instantiates, in the form the parent interface rows record it.
std::optional<std::uint64_t> instance_index(const CompiledPhysicalDocumentRow& document) {
  if (!document.repeat_value || *document.repeat_value < 0) return std::nullopt;
  return static_cast<std::uint64_t>(*document.repeat_value);
}

// The source net the flat net was published from: the same sheet entries, removed, on the same
// one document, with the same endpoints.
bool is_parent_interface_source_net(std::string_view document, const CompiledNetRow& net,
                                    const stage_rules::ObjectIdSet& entries, const CompiledNetRow& source) {
  return source.scope == "physical_local" && source.physical_document_ids.size() == 1 &&
         source.physical_document_ids.front() == document && source.terminals.empty() &&
         source.items.size() == net.items.size() && source.endpoints == net.endpoints &&
         stage_rules::removed_sheet_entry_items(source, entries);
}

bool malformed_member(const assembly_parts::evidence::ParentInterfaceExpectedMember& member) {
  const auto has_empty = [](const std::vector<std::string>& texts) {
    return std::any_of(texts.begin(), texts.end(), [](const std::string& text) { return text.empty(); });
  };
  return member.member_path.empty() || member.member_path.size() != member.type_path.size() ||
         has_empty(member.member_path) || has_empty(member.type_path);
}

}  // namespace

ParentSheetInterface::ParentSheetInterface(const compiled_design::CompiledDesign& design,
                                           std::span<const source::SourceView> views, std::span<const Row> rows)
    : design_(design),
      views_(views),
      rows_(rows),
      symbol_index_(design.physical_sheet_symbols),
      first_logical_(first_by_id(design.logical_documents)),
      first_physical_(first_by_id(design.physical_documents)) {
  for (std::size_t i = 0; i < rows.size(); ++i) rows_by_net_[{rows[i].physical, rows[i].whole_net}].push_back(i);
  for (const auto& symbol : design.physical_sheet_symbols) {
    children_of_symbol_[{symbol.owner_physical_document_id, symbol.source_object_id, symbol.logical_sheet_symbol_id}]
        .push_back(symbol.child_physical_document_id);
  }
}

const stage_rules::NetIndex& ParentSheetInterface::nets() {
  if (!nets_) nets_.emplace(design_.nets);
  return *nets_;
}

DesignResult<bool> ParentSheetInterface::is_parent_interface_net(const CompiledNetRow& net) {
  if (!net.terminals.empty() || net.physical_document_ids.size() != 1 || net.source_net_ids.size() != 1 ||
      !net.link_ids.empty() || net.items.empty()) {
    return false;
  }
  const std::string_view document = net.physical_document_ids.front();
  if (stage_rules::foreign_items(net, document)) return false;
  stage_rules::ObjectIdSet entries;
  for (const auto& item : net.items) entries.insert(item.object_id);
  if (stage_rules::foreign_endpoints(net, entries)) return false;

  std::vector<const Row*> selected;
  std::set<std::string_view> selected_entries;
  if (const auto on_net = rows_by_net_.find({document, net.source_net_ids.front()}); on_net != rows_by_net_.end()) {
    for (const std::size_t i : on_net->second) {
      if (!entries.contains(rows_[i].uid)) continue;
      selected.push_back(&rows_[i]);
      selected_entries.insert(rows_[i].uid);
    }
  }
  const CompiledNetRow* source = nets().find(net.source_net_ids.front());
  if (source == nullptr || !is_parent_interface_source_net(document, net, entries, *source)) return false;
  if (!std::equal(selected_entries.begin(), selected_entries.end(), entries.begin(), entries.end())) return false;
  if (selected.empty() || !occurrences_agree(selected)) return false;
  for (const Row* row : selected) {
    auto agrees = row_agrees(*row);
    if (!agrees || !*agrees) return agrees;
  }
  return true;
}

// Every row of one sheet entry stands for one child occurrence of its sheet symbol, and the
// physical sheet symbols place exactly those children, each once.
bool ParentSheetInterface::occurrences_agree(std::span<const Row* const> rows) const {
  std::map<std::pair<HandlePair, HandlePair>, std::vector<const Row*>> groups;
  for (const Row* row : rows) groups[{pair_of(row->symbol_record_key), pair_of(row->entry_record_key)}].push_back(row);
  if (groups.empty()) return false;
  for (const auto& [handles, group] : groups) {
    const Row& first = *group.front();
    if (std::any_of(group.begin(), group.end(),
                    [&](const Row* row) { return row->logical_symbol != first.logical_symbol; })) {
      return false;
    }
    const auto placed = children_of_symbol_.find({first.physical, first.owner, first.logical_symbol});
    if (placed == children_of_symbol_.end()) return false;
    const std::set<std::string_view> expected(placed->second.begin(), placed->second.end());
    if (expected.size() != placed->second.size()) return false;
    std::set<std::string_view> children;
    for (const Row* row : group) children.insert(row->child);
    if (children.size() != group.size() || children != expected) return false;
  }
  return true;
}

DesignResult<const ParentSheetInterface::BoundSheet*> ParentSheetInterface::bound_sheet(std::size_t ordinal) {
  if (const auto found = bound_sheets_.find(ordinal); found != bound_sheets_.end()) return &found->second;
  const source::SourceView& view = views_[ordinal];
  auto symbols = source::bind_sheet_symbol_fields(*view.document, *view.source_ignore);
  if (!symbols) return platform::forward_error(symbols);
  BoundSheet sheet;
  sheet.symbols = std::move(*symbols);
  for (std::size_t s = 0; s < sheet.symbols.size(); ++s) {
    const auto& symbol = sheet.symbols[s];
    for (std::size_t e = 0; e < symbol.entries.size(); ++e) {
      sheet.entries[{pair_of(symbol.symbol.handle), pair_of(symbol.entries[e].field.handle)}].emplace_back(s, e);
    }
  }
  return &bound_sheets_.emplace(ordinal, std::move(sheet)).first->second;
}

// The row names a sheet entry that the parent sheet really holds, a child document really
// placed by that symbol, and harness members that are well formed and each projected once.
DesignResult<bool> ParentSheetInterface::row_agrees(const Row& row) {
  if (row.expected.empty()) return false;
  const auto logical = first_logical_.find(row.logical);
  if (logical == first_logical_.end()) return false;
  const std::int64_t ordinal = design_.logical_documents[logical->second].ordinal;
  if (ordinal < 0 || static_cast<std::uint64_t>(ordinal) >= views_.size()) return false;
  auto sheet = bound_sheet(static_cast<std::size_t>(ordinal));
  if (!sheet) return platform::forward_error(sheet);

  bool found_entry = false;
  if (const auto candidates = (*sheet)->entries.find({pair_of(row.symbol_record_key), pair_of(row.entry_record_key)});
      candidates != (*sheet)->entries.end()) {
    for (const auto& [s, e] : candidates->second) {
      const source::SheetSymbolFields& symbol = (*sheet)->symbols[s];
      const auto* symbol_record = symbol.symbol.record->get_if<sch::SchRecordVariant::SheetSymbol>();
      const auto* entry = symbol.entries[e].field.record->get_if<sch::SchRecordVariant::SheetEntry>();
      if (symbol_record == nullptr || entry == nullptr) continue;
      if (source::sheet_symbol_unique_id(*symbol_record) != row.owner) continue;
      if (!entry->common.unique_id || std::string_view(*entry->common.unique_id) != row.uid) continue;
      if (entry->name.value.view() != row.value) continue;
      const std::string_view harness_type = entry->harness_type.value.view();
      if (!harness_type.empty() &&
          !std::all_of(row.expected.begin(), row.expected.end(), [&](const auto& member) {
            return !member.type_path.empty() && naming::compare_ignore_case(member.type_path.back(), harness_type) == 0;
          })) {
        continue;
      }
      std::string key = "sheet_symbol:";
      append_decimal(key, symbol.symbol_ordinal);
      key += ":entry:";
      append_decimal(key, symbol.entries[e].ordinal);
      if (key != row.occurrence) continue;
      found_entry = true;
      break;
    }
  }
  if (!found_entry) return false;

  const auto child = first_physical_.find(row.child);
  if (child == first_physical_.end()) return false;
  const CompiledPhysicalDocumentRow& child_document = design_.physical_documents[child->second];
  if (!child_document.parent_id || *child_document.parent_id != row.physical ||
      instance_index(child_document) != row.child_channel_key) {
    return false;
  }
  if (symbol_index_.interface_sheet_symbol(row.physical, row.child, row.owner) == nullptr) return false;

  std::set<MemberKey> members;
  for (const auto& member : row.expected) members.emplace(member.member_index, member.member_path, member.type_path);
  if (members.size() != row.expected.size()) return false;
  if (std::any_of(row.expected.begin(), row.expected.end(), malformed_member)) return false;
  std::set<MemberKey> projected;
  for (const auto& projection : row.projections) {
    projected.emplace(projection.member_index, projection.member_path, projection.type_path);
  }
  if (projected != members || row.projections.size() != row.expected.size()) return false;
  std::set<PathKey> expected_paths;
  for (const auto& member : row.expected) expected_paths.emplace(member.member_path, member.member_index);
  std::set<PathKey> source_paths;
  for (const auto& member : row.source_members) source_paths.emplace(member.source_path, member.member_index);
  if (expected_paths != source_paths) return false;

  std::vector<stage_rules::HarnessLinkRow> links;
  if (auto reserved = reserve_items(links, row.projections.size(), "prepared_design", "harness_link_rows"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (const auto& projection : row.projections) {
    links.push_back({projection.parent_net, projection.child_net, projection.link, projection.child_uid});
  }
  return stage_rules::linked_harness_entries(nets(), row.physical, row.child, row.uid, links);
}

}  // namespace norvex::design::internal::prepared_parent_interface
