/*
 * Turns pairs of harness bundle ends into numbered link rows, in two passes that share one name
 * index and one output list. The first pass takes the hierarchy links matched by harness name and
 * looks up the child end each one leads to. The second runs only in FLAT or GLOBAL mode and chains
 * the ends of equal name key from page to page. Both passes hand a pair to
 * push_harness_bundle_link, which gathers the identities and members of the two ends and appends
 * the row. Work and text are charged to the context's budget as they go, and the first failure
 * ends the build.
 */
#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_design/hierarchy_parts/hierarchy_rows.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_design::hierarchy_parts {

namespace {

// A bundle end on a sheet: the logical document, one of its physical instances and its
// bundle end record.
struct EndpointSide {
  // The three pointers are borrowed from the design. The document's ordinal becomes the row's
  // sheet index and the page's ordinal its compiled sheet index, so the page has to be an instance
  // of this document.
  const CompiledLogicalDocumentRow* document = nullptr;
  const CompiledPhysicalDocumentRow* page = nullptr;
  const HarnessBundleEndpoint* endpoint = nullptr;
};

// A bundle end taken from a harness link's parent.
struct LinkSide {
  // The views point into the hierarchy link the side was made from, so a side must not outlive
  // that link.
  std::optional<std::int64_t> sheet_index;
  std::optional<std::int64_t> compiled_sheet_index;
  std::string_view name;
  std::string_view object_id;
  std::string_view sheet_symbol_id;
};

// A named bundle end before a page is chosen. One of these becomes several EndpointSide values
// when its document has several physical pages.
struct EndpointRow {
  const CompiledLogicalDocumentRow* document;
  const HarnessBundleEndpoint* endpoint;
};

// The LinkSide overloads below return this by reference, and push_harness_bundle_link keeps
// pointers to it, so it has to be an object that outlives the calls and not a temporary.
const std::vector<std::string> kNoTexts;

// What each kind of end contributes: a link side stands for its one object id.
DesignResult<std::vector<std::string>> end_object_ids(HierarchyBuildContext& context, const LinkSide& side) {
  // An empty object id gives an empty list, since empty texts are dropped.
  return unique_hierarchy_strings_from_text(context, side.object_id);
}
DesignResult<std::vector<std::string>> end_object_ids(HierarchyBuildContext& context, const EndpointSide& side) {
  return unique_hierarchy_strings(context, {side.endpoint->object_ids});
}
// A link side knows no harnesses or connectors, so its identities are the same as its object ids.
DesignResult<std::vector<std::string>> end_identities(HierarchyBuildContext& context, const LinkSide& side) {
  return unique_hierarchy_strings_from_text(context, side.object_id);
}
DesignResult<std::vector<std::string>> end_identities(HierarchyBuildContext& context, const EndpointSide& side) {
  // The order of the lists sets the order of the result, and a text found in two of them stays at
  // its first place: {a}, {b, a}, {c} gives a, b, c.
  return unique_hierarchy_strings(
      context, {side.endpoint->object_ids, side.endpoint->signal_harness_ids, side.endpoint->harness_connector_ids});
}
const std::vector<std::string>& member_names_of(const LinkSide&) { return kNoTexts; }
const std::vector<std::string>& member_names_of(const EndpointSide& side) { return side.endpoint->member_names; }
const std::vector<std::string>& signal_harness_ids_of(const LinkSide&) { return kNoTexts; }
const std::vector<std::string>& signal_harness_ids_of(const EndpointSide& side) { return side.endpoint->signal_harness_ids; }
const std::vector<std::string>& harness_connector_ids_of(const LinkSide&) { return kNoTexts; }
const std::vector<std::string>& harness_connector_ids_of(const EndpointSide& side) {
  return side.endpoint->harness_connector_ids;
}

// Parent is LinkSide for a hierarchical row and EndpointSide for a flat one; the overloads above
// hide the difference wherever both kinds can answer. Nothing is appended to rows until the last
// statement, so a failure on the way leaves the list without a partial row, though charges already
// made to the budget stay.
template <class Parent>
DesignResult<void> push_harness_bundle_link(HierarchyBuildContext& context, std::vector<json_output::HarnessBundleLink>& rows,
                                            std::string_view name, std::string_view topology, const Parent& parent,
                                            const EndpointSide& child) {
  // Tested with if constexpr below, because each branch uses members that only one of the two
  // parent types has.
  constexpr bool kLinkParent = std::is_same_v<Parent, LinkSide>;

  // Identities: of each end alone, of each end with its harnesses and connectors, of the bundle.
  auto parent_ids = end_object_ids(context, parent);
  if (!parent_ids) return platform::forward_error(parent_ids);
  auto child_ids = end_object_ids(context, child);
  if (!child_ids) return platform::forward_error(child_ids);
  auto parent_all = end_identities(context, parent);
  if (!parent_all) return platform::forward_error(parent_all);
  auto child_all = end_identities(context, child);
  if (!child_all) return platform::forward_error(child_all);
  // Holds views into the four lists above, so those lists must stay unmoved and unchanged until
  // bundle_ids has been built from it.
  std::vector<std::string_view> every;
  if (auto reserved = reserve_items(every, parent_ids->size() + child_ids->size() + parent_all->size() + child_all->size(),
                                    kHierarchyPhase, "bundle_identity_texts");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const std::vector<std::string>* list : {&*parent_ids, &*child_ids, &*parent_all, &*child_all}) {
    every.insert(every.end(), list->begin(), list->end());
  }
  // Object ids of both ends come first, then whatever the wider identities add. Parent ids {A},
  // child ids {B}, parent identities {A} and child identities {B, H} give A, B, H.
  auto bundle_ids = unique_hierarchy_strings_from_views(context, every);
  if (!bundle_ids) return platform::forward_error(bundle_ids);

  // The signal members the bundle carries, counted against the harness expansion budget.
  const std::vector<std::string>& parent_members = member_names_of(parent);
  // Counts distinct names over both ends. Members {X, Y} on the parent and {Y, Z} on the child are
  // charged as 3, not 4; with a link parent only the child's names count.
  std::unordered_set<std::string_view, core::StringHash, std::equal_to<>> members;
  if (!platform::try_allocating([&] {
    for (const auto* list : {&parent_members, &child.endpoint->member_names}) {
      for (const std::string& member : *list) {
        if (!member.empty()) members.insert(member);
      }
    }
  })) {
    return std::unexpected(allocation_failed(kHierarchyPhase, "harness_member_count_index", 1));
  }
  // Charged before the member names are copied below, so a bundle over the limit stops before
  // those copies are made.
  if (auto added = add_to_total(context.budget.total_harness_member_expansions_used, members.size(),
                                CountRule{kHierarchyPhase, "total_harness_member_expansions",
                                          "total_harness_member_expansions",
                                          context.budget.limits.total_harness_member_expansions});
      !added) {
    return platform::forward_error(added);
  }
  // The three arrays run in step: index 0 is member names, 1 signal harness ids, 2 harness
  // connector ids. The moves into the bundle at the end rely on that order.
  std::vector<std::string> lists[3];
  const std::vector<std::string>* parent_lists[3] = {&parent_members, &signal_harness_ids_of(parent),
                                                     &harness_connector_ids_of(parent)};
  const std::vector<std::string>* child_lists[3] = {&child.endpoint->member_names, &child.endpoint->signal_harness_ids,
                                                    &child.endpoint->harness_connector_ids};
  for (int i = 0; i < 3; ++i) {
    auto list = unique_hierarchy_strings(context, {*parent_lists[i], *child_lists[i]});
    if (!list) return platform::forward_error(list);
    lists[i] = std::move(*list);
  }

  // The ends and the row.
  json_output::HarnessBundleLink row;
  if constexpr (kLinkParent) {
    // The object id stands twice, as the entry's own id and as its graphical id.
    auto texts = hierarchy_strings<4>(context, {parent.object_id, parent.object_id, parent.sheet_symbol_id, parent.name});
    if (!texts) return platform::forward_error(texts);
    json_output::HierarchyLinkEnd& end = row.parent;
    end.sheet_index = parent.sheet_index;
    end.compiled_sheet_index = parent.compiled_sheet_index;
    end.object_kind = "sheet_entry";
    end.object_id = std::move((*texts)[0]);
    end.graphical_id = std::move((*texts)[1]);
    // Copied, not moved, because the bundle takes the same list as its parent_object_ids further
    // down.
    end.object_ids = *parent_ids;
    end.sheet_symbol_id = std::move((*texts)[2]);
    end.name = std::move((*texts)[3]);
  }
  // Fills an end from a bundle end record. The ids are copied since the caller still needs them
  // for the bundle, and object_id, graphical_id and sheet_symbol_id keep their defaults.
  const auto endpoint_end = [&](const EndpointSide& side, const std::vector<std::string>& ids,
                                json_output::HierarchyLinkEnd& end) -> DesignResult<void> {
    auto side_name = hierarchy_string(context, side.endpoint->name);
    if (!side_name) return platform::forward_error(side_name);
    end.sheet_index = side.document->ordinal;
    end.compiled_sheet_index = side.page->ordinal;
    end.object_kind = "harness_port";
    end.object_ids = ids;
    end.name = std::move(*side_name);
    return {};
  };
  if constexpr (!kLinkParent) {
    if (auto made = endpoint_end(parent, *parent_ids, row.parent); !made) return made;
  }
  if (auto room = reserve_more(rows, 1, kHierarchyPhase, "harness_bundle_links"); !room) {
    return platform::forward_error(room);
  }
  // The number is the place the row will take, so rows must not grow between here and the push.
  // Both passes append to the same list, so flat rows continue the count: after two hierarchical
  // rows the first flat one is harness-bundle-link-0003.
  auto id = hierarchy_numbered_string(context, "harness-bundle-link-", rows.size() + 1);
  if (!id) return platform::forward_error(id);
  auto topology_and_name = hierarchy_strings<2>(context, {topology, name});
  if (!topology_and_name) return platform::forward_error(topology_and_name);
  if (auto made = endpoint_end(child, *child_ids, row.child); !made) return made;
  json_output::HarnessBundle& bundle = row.bundle;
  // The id lists are moved only here, after both ends have taken their copies.
  bundle.object_ids = std::move(*bundle_ids);
  bundle.parent_object_ids = std::move(*parent_ids);
  bundle.child_object_ids = std::move(*child_ids);
  bundle.member_names = std::move(lists[0]);
  bundle.signal_harness_ids = std::move(lists[1]);
  bundle.harness_connector_ids = std::move(lists[2]);
  row.id = std::move(*id);
  row.topology = std::move((*topology_and_name)[0]);
  row.name = std::move((*topology_and_name)[1]);
  row.match_kind = "harness_bundle";
  return push_hierarchy_row(context, rows, std::move(row), "harness_bundle_links");
}

// A harness link's ends: the parent sheet's and child sheet's indexes, the parent's sheet
// symbol and the child's name key.
struct LinkKey {
  // Members compare in the order they are declared. Two absent parent sheets are equal, and an
  // absent one sorts before every index.
  std::optional<std::int64_t> parent_sheet;
  std::int64_t child_sheet;
  std::int64_t child_compiled_sheet;
  std::string parent_symbol;
  std::string key;
  auto operator<=>(const LinkKey&) const = default;
};

}  // namespace

// Rows come out in link order for the hierarchical pass, then in key order for the flat pass. A
// link whose child end or page can't be found gives no row and no error; only budget, allocation
// and output failures are returned.
DesignResult<std::vector<json_output::HarnessBundleLink>> build_harness_bundle_links(
    HierarchyBuildContext& context, const std::vector<json_output::HierarchyLink>& links) {
  const HierarchyIndexes& indexes = context.indexes;
  // The bundle ends of every sheet by the case key of their names; the keys in byte order.
  std::map<std::string, std::vector<EndpointRow>, std::less<>> name_index;
  for (const CompiledLogicalDocumentRow& document : context.design.logical_documents) {
    for (const HarnessBundleEndpoint& endpoint : document.harness_bundles) {
      // Ends are found by name alone, so one without a name could never be matched.
      if (!endpoint.is_bundle_endpoint || endpoint.name.empty()) continue;
      auto key = hierarchy_case_key(context, endpoint.name);
      if (!key) return platform::forward_error(key);
      if (!platform::try_allocating([&] {
        // The stored pointers lead into context.design, whose documents and bundle lists must not
        // change while the index is in use. Ends under one key keep document order, which decides
        // the first match below.
        name_index[std::move(*key)].push_back({&document, &endpoint});
      })) {
        return std::unexpected(allocation_failed(kHierarchyPhase, "bundle_endpoint_name_index", 1));
      }
    }
  }
  std::vector<json_output::HarnessBundleLink> rows;
  // Keys of the hierarchical rows already made, so that several links between the same two ends
  // give one row.
  std::set<LinkKey> made;
  const auto text_of = [](const std::optional<std::string>& text) {
    return text ? std::string_view(*text) : std::string_view();
  };
  for (const json_output::HierarchyLink& link : links) {
    if (link.match_kind != "harness_name") continue;
    const json_output::HierarchyLinkEnd& parent = link.parent;
    // The trimmed entry name only decides whether the link is considered. The row takes its name
    // from parent.name as it stands.
    const std::string_view entry = core::trim_unicode_white_space(text_of(parent.sheet_entry_name));
    const std::string_view name = parent.name;
    const std::string_view child_name = link.child.name;
    if (entry.empty() || child_name.empty()) continue;
    auto key = hierarchy_case_key(context, child_name);
    if (!key) return platform::forward_error(key);
    const std::optional<std::int64_t> child_sheet = link.child.sheet_index;
    const std::optional<std::int64_t> child_compiled = link.child.compiled_sheet_index;
    const EndpointRow* match = nullptr;
    if (const auto rows_of_key = name_index.find(*key); rows_of_key != name_index.end()) {
      for (const EndpointRow& candidate : rows_of_key->second) {
        // Charged before the comparison, so even candidates that don't match count and a long list
        // of equal names stays within the budget.
        if (auto tested = charge_name_resolution_test(context); !tested) return platform::forward_error(tested);
        if (child_sheet && candidate.document->ordinal == *child_sheet) {
          match = &candidate;
          break;
        }
      }
    }
    // A match is set only when child_sheet has a value, so passing this test also makes the later
    // *child_sheet valid.
    if (match == nullptr || !child_compiled) continue;
    // The compiled index must lead to a page of the very document that holds the matched end;
    // otherwise the row would pair a bundle end with a page of another sheet.
    const auto page = indexes.physical_document_ordinal_index.find(*child_compiled);
    if (page == indexes.physical_document_ordinal_index.end() ||
        page->second->logical_document_id != match->document->id) {
      continue;
    }
    if (auto tested = charge_name_resolution_test(context); !tested) return platform::forward_error(tested);
    // The child's name goes in as its case key, so links to "Bus" and "bus" from one sheet symbol
    // to one page are the same link. The parent's symbol is part of the key, so two symbols that
    // place the same page still give two rows.
    LinkKey link_key{parent.sheet_index, *child_sheet, *child_compiled, std::string(text_of(parent.sheet_symbol_id)),
                     std::move(*key)};
    bool first = false;
    if (!platform::try_allocating([&] { first = made.insert(std::move(link_key)).second; })) {
      return std::unexpected(allocation_failed(kHierarchyPhase, "hierarchical_bundle_link_index", 1));
    }
    // The first link wins: its name and object id stand in the row, and later ones with the same
    // key are dropped.
    if (!first) continue;
    const LinkSide side{parent.sheet_index, parent.compiled_sheet_index, name, text_of(parent.object_id),
                        text_of(parent.sheet_symbol_id)};
    if (auto pushed = push_harness_bundle_link(context, rows, name, "hierarchical", side,
                                               EndpointSide{match->document, page->second, match->endpoint});
        !pushed) {
      return platform::forward_error(pushed);
    }
  }

  const std::string_view mode = context.design.options.effective_hierarchy_mode;
  // In other modes ends are joined only through hierarchy links, so the rows made so far are the
  // whole result.
  if (mode != "FLAT" && mode != "GLOBAL") return rows;
  std::vector<const CompiledPhysicalDocumentRow*> pages;
  if (auto r = reserve_items(pages, context.design.physical_documents.size(), kHierarchyPhase, "hierarchy_sort_rows");
      !r) {
    return platform::forward_error(r);
  }
  for (const CompiledPhysicalDocumentRow& page : context.design.physical_documents) pages.push_back(&page);
  // The chain follows page ordinals, not the order in the design; pages of equal ordinal keep
  // their design order.
  std::stable_sort(pages.begin(), pages.end(), [](const auto* a, const auto* b) { return a->ordinal < b->ordinal; });
  for (const auto& [key, key_rows] : name_index) {
    std::vector<EndpointRow> ordered;
    if (auto r = reserve_items(ordered, key_rows.size(), kHierarchyPhase, "flat_bundle_source_order"); !r) {
      return platform::forward_error(r);
    }
    ordered.assign(key_rows.begin(), key_rows.end());
    // Names under one key may differ in case. Sorting by exact name fixes their order within a
    // page: "Bus" comes before "bus" in byte order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const EndpointRow& a, const EndpointRow& b) { return a.endpoint->name < b.endpoint->name; });
    // Starts empty for each key, so a chain never runs from one name to another.
    std::optional<EndpointSide> previous;
    for (const CompiledPhysicalDocumentRow* page : pages) {
      for (const EndpointRow& candidate : ordered) {
        // Each pair of page and candidate costs one test, also when the document doesn't fit: 4
        // pages and 3 ends under a key charge 12.
        if (auto tested = charge_name_resolution_test(context); !tested) return platform::forward_error(tested);
        if (candidate.document->id != page->logical_document_id) continue;
        const EndpointSide current{candidate.document, page, candidate.endpoint};
        // Each end is linked to the one before it, not to all the others. Ends on pages 1, 2 and 3
        // give the rows 1-2 and 2-3, and a single end gives none. The row carries the earlier
        // end's spelling of the name.
        if (previous) {
          if (auto pushed = push_harness_bundle_link(context, rows, previous->endpoint->name, "flat", *previous,
                                                      current);
              !pushed) {
            return platform::forward_error(pushed);
          }
        }
        previous = current;
      }
    }
  }
  return rows;
}

}  // namespace norvex::design::internal::compiled_design::hierarchy_parts
