/*
 * Joins nets across the child sheets of one sheet symbol that leads to several different logical
 * children. Rows are first grouped by symbol and linkable nets indexed by document; each group
 * then gathers the nets of its children and collects their port entries by key. Nets that share a
 * key are joined only if an off-sheet connector is among the entries. Groups are handled in the
 * order of their first rows, and the first failure stops the work.
 */
#include "design/internal/inter_sheet_scalar/compiler_parts/multisheet_groups.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/relative_names.hpp"
#include "design/internal/last_copy_memo.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {
namespace {

using physical_hierarchy::PhysicalSheetSymbol;

// The entries of one key within one symbol's children. `nets` has one element per entry, so a net
// with two entries of the key stands in it twice.
struct RelativeGroup {
  std::string name;
  std::vector<const compiled_net::CompiledNet*> nets;
  bool off_sheet = false;
};

DesignResult<void> merge_group(const std::vector<const PhysicalSheetSymbol*>& group,
                               const std::vector<compiled_net::CompiledNet>& nets,
                               const std::map<std::string_view, std::vector<std::uint32_t>>& nets_by_document,
                               InterSheetScalarContext& context) {
  std::set<std::string_view> logical_children;
  std::set<std::string_view> physical_children;
  for (const PhysicalSheetSymbol* row : group) {
    logical_children.insert(physical_hierarchy::child_logical_id(*row));
    physical_children.insert(row->child_physical_document_id);
  }
  // Rows that all lead to the same logical child are repeats of one sheet, not a multisheet
  // symbol, and are left unjoined.
  if (logical_children.size() < 2) return {};
  // The nets of the child sheets, in net order.
  std::vector<std::uint32_t> members;
  // The set holds a document once even if two rows lead to it, so its nets are not gathered twice.
  for (const std::string_view document : physical_children) {
    const auto found = nets_by_document.find(document);
    // A child sheet without linkable nets has no list in the index.
    if (found == nets_by_document.end()) continue;
    members.insert(members.end(), found->second.begin(), found->second.end());
  }
  // Documents come in the order of their ids, so lists such as {4, 5} and {1, 2} may follow each
  // other. Sorting gives 1, 2, 4, 5 and makes the earliest net the first of its relative group.
  std::sort(members.begin(), members.end());

  std::map<std::string, std::size_t> group_of_key;
  std::vector<RelativeGroup> relative_groups;
  for (const std::uint32_t position : members) {
    const compiled_net::CompiledNet& net = nets[position];
    auto entries = collect_port_relative_entries(net, context.limits, context.counters.name_resolution_candidate_tests,
                                                 context.generated_string_bytes);
    if (!entries) return platform::forward_error(entries);
    for (PortRelativeEntry& entry : *entries) {
      if (auto r = scalar_merge_candidate(context); !r) return r;
      const auto found = group_of_key.find(entry.key);
      if (found != group_of_key.end()) {
        RelativeGroup& relative = relative_groups[found->second];
        if (auto room = reserve_more(relative.nets, 1, kScalarPhase, "relative_group_nets"); !room) {
          return std::unexpected(allocation_failed(kScalarPhase, "relative_group_nets", 1));
        }
        relative.nets.push_back(&net);
        // One off-sheet entry is enough to mark the group, wherever it comes among the entries.
        relative.off_sheet = relative.off_sheet || entry.off_sheet;
        continue;
      }
      if (auto room = reserve_more(relative_groups, 1, kScalarPhase, "relative_groups"); !room) {
        return std::unexpected(allocation_failed(kScalarPhase, "relative_groups", 1));
      }
      if (!platform::try_allocating([&] {
        // The size is read before the group is appended, so it is the index the new group will
        // get. Only the key is moved out here; the name and the flag are still needed below.
        group_of_key.emplace(std::move(entry.key), relative_groups.size());
      })) {
        return std::unexpected(allocation_failed(kScalarPhase, "relative_groups", 1));
      }
      // The first entry of a key supplies the name recorded with every join of the group.
      relative_groups.push_back({std::move(entry.name), {&net}, entry.off_sheet});
    }
  }
  for (const RelativeGroup& relative : relative_groups) {
    // Decided only after all entries are in, since the off-sheet one may come last. A group made
    // up of ports alone is not joined here.
    if (!relative.off_sheet || relative.nets.size() < 2) continue;
    const std::string_view first = relative.nets.front()->net_id;
    // Joins run from the first net to the others: N1, N2, N3 give N1-N2 and N1-N3. Repeats of the
    // first net are passed over, so a group that holds one net twice records nothing.
    for (std::size_t i = 1; i < relative.nets.size(); ++i) {
      if (relative.nets[i]->net_id == first) continue;
      if (auto r = record_merge_relation(context, first, relative.nets[i]->net_id, relative.name,
                                         MergeRelationKind::MultisheetGroup);
          !r) {
        return r;
      }
    }
  }
  return {};
}

}  // namespace

DesignResult<void> merge_multisheet_groups(const std::vector<PhysicalSheetSymbol>& rows,
                                           const std::vector<compiled_net::CompiledNet>& nets,
                                           const ScalarLinkSet& link_set, InterSheetScalarContext& context) {
  std::vector<std::vector<const PhysicalSheetSymbol*>> groups;
  // The nets of each physical document by their first document, so that a group looks at the
  // nets of its child sheets only.
  std::map<std::string_view, std::vector<std::uint32_t>> nets_by_document;
  auto indexed = with_allocation_site(kScalarPhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("multisheet_groups", 1);
    std::map<std::pair<std::string_view, std::string_view>, std::size_t> group_of;
    for (const PhysicalSheetSymbol& row : rows) {
      // The key includes the owning document, so one logical symbol placed in two physical parents
      // makes two groups. If the key is new, the index stored is that of the group appended below;
      // otherwise the earlier index stands.
      const auto [at, inserted] =
          group_of.try_emplace({row.owner_physical_document_id, row.logical_sheet_symbol_id}, groups.size());
      if (inserted) {
        if (auto room = reserve_more(groups, 1, kScalarPhase, "multisheet_groups"); !room) {
          return std::unexpected(allocation_failed(kScalarPhase, "multisheet_groups", 1));
        }
        groups.emplace_back();
      }
      auto& group = groups[at->second];
      if (auto room = reserve_more(group, 1, kScalarPhase, "multisheet_symbol_group"); !room) {
        return std::unexpected(allocation_failed(kScalarPhase, "multisheet_symbol_group", 1));
      }
      group.push_back(&row);
    }
    // The nets of a document stand together: its id is looked up once for each run.
    LastCopyMemo<std::vector<std::uint32_t>*> document_nets;
    // Pointers to the lists may be kept between nets because a std::map does not move its values
    // when others are inserted.
    const auto nets_of_document = [&](std::string_view document) { return &nets_by_document[document]; };
    for (std::uint32_t i = 0; i < nets.size(); ++i) {
      // The test for an empty list must come first, as front() is read below. Filtering by the
      // link set here spares merge_group the check.
      if (nets[i].physical_documents.empty() || !link_set.contains(nets[i])) continue;
      // Positions are added in rising order, so each document's list is already sorted.
      document_nets.of_bytes(nets[i].physical_documents.front(), nets_of_document)->push_back(i);
    }
    return {};
  });
  if (!indexed) return indexed;
  for (const auto& group : groups) {
    if (auto r = merge_group(group, nets, nets_by_document, context); !r) return r;
  }
  return {};
}

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
