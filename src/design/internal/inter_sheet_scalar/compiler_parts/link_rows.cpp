/*
 * Builds the net row that links one parent net to one child net. The identity is settled first,
 * from the documents, the symbol and the link name; then the evidence of both nets is merged, and
 * the hierarchy details and the identity are put in last. Each step that fails ends the build with
 * its error, so a caller gets a complete row or none, though generated text already charged to the
 * context and an identity already claimed remain so.
 */
#include "design/internal/inter_sheet_scalar/compiler_parts/link_rows.hpp"

#include "design/internal/budget.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/evidence_union.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {
namespace {

using compiled_net::CompiledNet;

// The true flag makes a failed growth report the length the list would have reached instead of 1.
constexpr EvidenceGrowth kEvidence{kScalarPhase, "deduplicated_evidence", true};
constexpr EvidenceGrowth kStrings{kScalarPhase, "deduplicated_strings", true};
constexpr LinkEvidenceGrowth kLinkGrowth{
    kEvidence, {kScalarPhase, "deduplicated_visited_objects", true}, kStrings, "inter_sheet_evidence_id"};

}  // namespace

DesignResult<CompiledNet> build_inter_sheet_link_row(const ScalarLinkRequest& request, LinkIdentities& identities,
                                                     InterSheetScalarContext& context) {
  // Both nets, both documents, the symbol row and the child id list are dereferenced without a
  // test, so the request must set them; only the alias may be null.
  const CompiledNet& parent = *request.parent_net;
  const CompiledNet& child = *request.child_net;
  std::string match;
  // Index 0 adds nothing to the identity. With index 2, a link CLK from PT to PM through SM-obj
  // becomes PT:link:PM:SM-obj:CLK:match:2.
  if (request.match_index != 0) append_decimal(match, request.match_index);
  auto base = scalar_generated_text(
      context, {request.parent_document->id, ":link:", request.child_document->id, ":", request.row->source_object_id,
                ":", request.link_name, request.match_index != 0 ? ":match:" : "", match});
  if (!base) return platform::forward_error(base);
  // Both callbacks charge the same context, so duplicate candidates count against the text limits
  // whether they are built or only skipped.
  auto identity = identities.claim(
      std::move(*base),
      [&](std::uint64_t length) {
        return charge_generated_length(length, context.limits.generated_string_bytes,
                                       context.limits.total_generated_string_bytes, context.generated_string_bytes,
                                       kScalarTexts);
      },
      [&](std::initializer_list<std::string_view> pieces) { return scalar_generated_text(context, pieces); });
  if (!identity) return platform::forward_error(identity);

  CompiledNet row;
  row.scope = kInterSheetLinkScope;
  auto documents =
      merge_evidence_texts(parent.physical_documents, child.physical_documents, kStrings, kLinkGrowth.text_copy);
  if (!documents) return platform::forward_error(documents);
  row.physical_documents = std::move(*documents);
  FieldCopier copy(kScalarPhase);
  copy(row.net_name, request.link_name, "inter_sheet_name");
  // The optional has to hold a string before the copier can write into it.
  row.original_name.emplace();
  copy(*row.original_name, request.link_name, "inter_sheet_original_name");
  if (!copy.result()) return platform::forward_error(copy.result());
  if (request.alias) {
    if (auto room = reserve_items(row.aliases, 1, kScalarPhase, "inter_sheet_aliases"); !room) {
      return platform::forward_error(room);
    }
    auto alias = try_copy_string(*request.alias, kScalarPhase, "inter_sheet_alias");
    if (!alias) return platform::forward_error(alias);
    row.aliases.push_back(std::move(*alias));
  }
  auto terminals = merge_evidence(parent.terminals, child.terminals, terminal_identity, kEvidence);
  if (!terminals) return platform::forward_error(terminals);
  row.terminals = std::move(*terminals);
  auto endpoints = merge_evidence(parent.endpoints, child.endpoints, endpoint_identity, kEvidence);
  if (!endpoints) return platform::forward_error(endpoints);
  row.endpoints = std::move(*endpoints);
  auto active = merge_evidence(parent.active_items, child.active_items, item_identity, kEvidence);
  if (!active) return platform::forward_error(active);
  row.active_items = std::move(*active);
  // This has to run before the rare members are taken below, because it stores the merged harness
  // entries and artifacts in them. Taking them later, adding the two net ids and setting them back
  // keeps both.
  if (auto merged = merge_link_evidence(parent, child, row, kLinkGrowth); !merged) {
    return platform::forward_error(merged);
  }
  compiled_net::CompiledNetRareMembers rare = row.take_rare_members();
  copy(rare.parent_net_id, parent.net_id, "inter_sheet_parent_net_id");
  copy(rare.child_net_id, child.net_id, "inter_sheet_child_net_id");
  if (!copy.result()) return platform::forward_error(copy.result());
  if (!row.set_rare_members(std::move(rare))) {
    return std::unexpected(allocation_failed(kScalarPhase, "inter_sheet_rare_members", 1));
  }
  // Reserved now so that the final push_back has its room and does not allocate.
  if (auto room = reserve_items(row.link_ids, 1, kScalarPhase, "inter_sheet_link_ids"); !room) {
    return platform::forward_error(room);
  }
  compiled_net::CompiledNetHierarchy hierarchy;
  hierarchy.hierarchy_match_kind = "name";
  copy(hierarchy.hierarchy_parent_entry, request.parent_entry_name, "hierarchy_parent_entry_name");
  copy(hierarchy.hierarchy_link_name, request.link_name, "hierarchy_link_name");
  copy(hierarchy.hierarchy_child_name, request.child_name, "hierarchy_child_name");
  if (!copy.result()) return platform::forward_error(copy.result());
  // Room for the whole list is reserved at once, so the loop can fail only while copying an id.
  if (auto room = reserve_items(hierarchy.hierarchy_child_ids, request.child_object_ids->size(), kScalarPhase,
                                "hierarchy_child_object_ids");
      !room) {
    return platform::forward_error(room);
  }
  for (const std::string_view id : *request.child_object_ids) {
    auto text = try_copy_string(id, kScalarPhase, "hierarchy_child_object_id");
    if (!text) return platform::forward_error(text);
    hierarchy.hierarchy_child_ids.push_back(std::move(*text));
  }
  if (!platform::try_allocating([&] { row.hierarchy = std::move(hierarchy); })) {
    return std::unexpected(allocation_failed(kScalarPhase, "hierarchy", 1));
  }
  // One net with a name of its own is enough to make the link count as named.
  row.auto_named = parent.auto_named && child.auto_named;
  // The copy comes before the move; the other way round the net id would be read from a moved-from
  // string.
  row.net_id = *identity;
  row.link_ids.push_back(std::move(*identity));
  return row;
}

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
