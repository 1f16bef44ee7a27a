/*
 * Builds the harness bundle rows of the hierarchy document in two passes over one name index of
 * the sheets' bundle ends. The first pass turns harness-named links into "hierarchical" rows,
 * joining the link's parent side to the bundle end found on the child sheet. The second runs only
 * in the FLAT and GLOBAL modes and chains ends of the same name key from page to page into "flat"
 * rows. Both hand their ends to one row builder, which charges the budgets of the shared context.
 * A failed step returns its error in place of the rows.
 */
#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

#include "core/unicode_text.hpp"
#include "design/budget.hpp"
#include "design/compiled_design/hierarchy_parts/hierarchy_rows.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::compiled_design::hierarchy_parts {

namespace {

// A bundle end on a sheet: the logical document, one of its physical instances and its
// bundle end record.
struct EndpointSide {
  // All three point into the design's own rows. The helpers read through them without a null test,
  // so a side must be filled in whole before it is used.
  const CompiledLogicalDocumentRow* document = nullptr;
  const CompiledPhysicalDocumentRow* page = nullptr;
  const HarnessBundleEndpoint* endpoint = nullptr;
};

// A bundle end taken from a harness link's parent.
struct LinkSide {
  // An index the link lacks stays empty and does not stop the row from being built.
  std::optional<std::int64_t> sheet_index;
  std::optional<std::int64_t> compiled_sheet_index;
  // The texts are views into the link they were read from, so a side must not outlive that link.
  std::string_view name;
  std::string_view object_id;
  std::string_view sheet_symbol_id;
};

// A bundle end not yet tied to a page: the first pass finds the page by its ordinal, the second by
// the logical document's id.
struct EndpointRow {
  const CompiledLogicalDocumentRow* document;
  const HarnessBundleEndpoint* endpoint;
};

// Members of a link's side, a JSON object or a typed row's member map.
template <class Side>
std::optional<std::int64_t> signed_member(const Side& object, std::string_view name) {
  const core::JsonValue* value = object.find(name);
  // A missing member is no error: a gap on the parent side is carried into the row, a gap in the
  // child's indexes makes the caller skip the link.
  if (value == nullptr) return std::nullopt;
  return value->as_i64();
}

// The fallback stands in for a member that is missing or not a string. A member holding an empty
// string is returned as it is, empty.
template <class Side>
std::string_view string_member(const Side& object, std::string_view name, std::string_view otherwise = {}) {
  const core::JsonValue* value = object.find(name);
  return value != nullptr && value->is_string() ? std::string_view(value->as_string()) : otherwise;
}

// The views of a JSON array of strings.
DesignResult<std::vector<std::string_view>> texts_of(const core::JsonValue& array) {
  // The result borrows the array's strings, so the array must stay alive and unchanged while the
  // views are in use.
  std::vector<std::string_view> out;
  if (auto reserved = reserve_items(out, array.as_array().size(), kHierarchyPhase, "bundle_identity_texts");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const core::JsonValue& text : array.as_array()) out.push_back(text.as_string());
  return out;
}

// The accessors below return references; this one empty list gives link sides something lasting to
// refer to.
const std::vector<std::string> kNoTexts;

// What each kind of end contributes: a link side stands for its one object id.
DesignResult<core::JsonValue> end_object_ids(HierarchyBuildContext& context, const LinkSide& side) {
  return unique_hierarchy_strings_from_text(context, side.object_id);
}
DesignResult<core::JsonValue> end_object_ids(HierarchyBuildContext& context, const EndpointSide& side) {
  return unique_hierarchy_strings(context, {side.endpoint->object_ids});
}
// A link side knows no harness or connector ids, so its full identity is the same one object id.
DesignResult<core::JsonValue> end_identities(HierarchyBuildContext& context, const LinkSide& side) {
  return unique_hierarchy_strings_from_text(context, side.object_id);
}
DesignResult<core::JsonValue> end_identities(HierarchyBuildContext& context, const EndpointSide& side) {
  return unique_hierarchy_strings(
      context, {side.endpoint->object_ids, side.endpoint->signal_harness_ids, side.endpoint->harness_connector_ids});
}
// For a link side these accessors give empty lists, so in a hierarchical row the member names,
// harness ids and connector ids come from the child alone.
const std::vector<std::string>& member_names_of(const LinkSide&) { return kNoTexts; }
const std::vector<std::string>& member_names_of(const EndpointSide& side) { return side.endpoint->member_names; }
const std::vector<std::string>& signal_harness_ids_of(const LinkSide&) { return kNoTexts; }
const std::vector<std::string>& signal_harness_ids_of(const EndpointSide& side) { return side.endpoint->signal_harness_ids; }
const std::vector<std::string>& harness_connector_ids_of(const LinkSide&) { return kNoTexts; }
const std::vector<std::string>& harness_connector_ids_of(const EndpointSide& side) {
  return side.endpoint->harness_connector_ids;
}

template <class Form, class Parent>
DesignResult<void> push_harness_bundle_link(HierarchyBuildContext& context, BundleLinkRows<Form>& rows, std::string_view name,
                                            std::string_view topology, const Parent& parent, const EndpointSide& child) {
  // The two kinds of parent have different fields, so the choice is made at compile time; an
  // ordinary branch would not compile for both.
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
  // Views of all four lists, which must live until the bundle's ids are made. With parent object A
  // and a child of object B and harness H this gathers A, B, A, B, H; the repeats are left for the
  // next call to drop.
  std::vector<std::string_view> every;
  for (const core::JsonValue* list : {&*parent_ids, &*child_ids, &*parent_all, &*child_all}) {
    auto texts = texts_of(*list);
    if (!texts) return platform::forward_error(texts);
    for (std::string_view text : *texts) every.push_back(text);
  }
  auto bundle_ids = unique_hierarchy_strings_from_views(context, every);
  if (!bundle_ids) return platform::forward_error(bundle_ids);

  // The signal members the bundle carries, counted against the harness expansion budget.
  const std::vector<std::string>& parent_members = member_names_of(parent);
  // Serves only to count distinct names, compared byte for byte. Parent members A, B and child
  // members B, C and an empty one count as 3.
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
  // The charge is made per row, before the row's lists are built. In a flat chain a middle end is
  // the child of one row and the parent of the next, so its members are charged in both.
  if (auto added = add_to_total(context.budget.total_harness_member_expansions_used, members.size(),
                                CountRule{kHierarchyPhase, "total_harness_member_expansions",
                                          "total_harness_member_expansions",
                                          context.budget.limits.total_harness_member_expansions});
      !added) {
    return platform::forward_error(added);
  }
  // Index 0 is the member names, 1 the signal harness ids, 2 the connector ids. The parent's
  // lists, the child's lists and the bundle object further down all depend on this order.
  core::JsonValue lists[3];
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
  core::JsonValue parent_object;
  if constexpr (kLinkParent) {
    // The object id stands twice, as the entry's own id and as its graphical id.
    auto texts = hierarchy_strings<4>(context, {parent.object_id, parent.object_id, parent.sheet_symbol_id, parent.name});
    if (!texts) return platform::forward_error(texts);
    parent_object = json_object_from_pairs({
        {"sheet_index", integer_or_null(parent.sheet_index)},
        {"compiled_sheet_index", integer_or_null(parent.compiled_sheet_index)},
        {"object_kind", core::JsonValue::string("sheet_entry")},
        {"object_id", std::move((*texts)[0])},
        {"graphical_id", std::move((*texts)[1])},
        {"object_ids", *parent_ids},
        {"sheet_symbol_id", std::move((*texts)[2])},
        {"name", std::move((*texts)[3])},
    });
  }
  // The ids are taken by constant reference and copied, because the same lists are written a
  // second time in the bundle object.
  const auto endpoint_object = [&](const EndpointSide& side, const core::JsonValue& ids) -> DesignResult<core::JsonValue> {
    auto side_name = hierarchy_string(context, side.endpoint->name);
    if (!side_name) return platform::forward_error(side_name);
    return json_object_from_pairs({
        {"sheet_index", core::JsonValue::integer(side.document->ordinal)},
        {"compiled_sheet_index", core::JsonValue::integer(side.page->ordinal)},
        {"object_kind", core::JsonValue::string("harness_port")},
        {"object_ids", ids},
        {"name", std::move(*side_name)},
    });
  };
  if constexpr (!kLinkParent) {
    auto object = endpoint_object(parent, *parent_ids);
    if (!object) return platform::forward_error(object);
    parent_object = std::move(*object);
  }
  if (auto room = reserve_more(row_storage(rows), 1, kHierarchyPhase, "harness_bundle_links"); !room) {
    return platform::forward_error(room);
  }
  // The number is the count of rows so far plus one, and both passes append to the same rows:
  // after four hierarchical rows the first flat one is numbered 5. Rows must therefore only be
  // appended, never removed or inserted.
  auto id = hierarchy_numbered_string(context, "harness-bundle-link-", row_storage(rows).size() + 1);
  if (!id) return platform::forward_error(id);
  auto topology_and_name = hierarchy_strings<2>(context, {topology, name});
  if (!topology_and_name) return platform::forward_error(topology_and_name);
  auto child_object = endpoint_object(child, *child_ids);
  if (!child_object) return platform::forward_error(child_object);
  core::JsonValue bundle = json_object_from_pairs({
      {"object_ids", std::move(*bundle_ids)},
      {"parent_object_ids", *parent_ids},
      {"child_object_ids", *child_ids},
      {"member_names", std::move(lists[0])},
      {"signal_harness_ids", std::move(lists[1])},
      {"harness_connector_ids", std::move(lists[2])},
  });
  // The two branches must be kept in step: a member added to one form has to be added to the
  // other. The JSON form also writes kind and an empty metadata object, which are not set on the
  // typed row here.
  if constexpr (Form::kTyped) {
    json_output::HarnessBundleLink row;
    row.id = take_text(std::move(*id));
    row.topology = take_text(std::move((*topology_and_name)[0]));
    row.name = take_text(std::move((*topology_and_name)[1]));
    row.parent = member_map(std::move(parent_object));
    row.child = member_map(std::move(*child_object));
    row.bundle = member_map(std::move(bundle));
    row.match_kind = "harness_bundle";
    return push_hierarchy_row(context, rows, std::move(row), "harness_bundle_links");
  } else {
    core::JsonValue row = json_object_from_pairs({
        {"id", std::move(*id)},
        {"kind", core::JsonValue::string("harness_bundle")},
        {"topology", std::move((*topology_and_name)[0])},
        {"name", std::move((*topology_and_name)[1])},
        {"parent", std::move(parent_object)},
        {"child", std::move(*child_object)},
        {"bundle", std::move(bundle)},
        {"match_kind", core::JsonValue::string("harness_bundle")},
        {"metadata", core::JsonValue::object()},
    });
    return push_hierarchy_row(context, rows, std::move(row), "harness_bundle_links");
  }
}

// A harness link's ends: the parent sheet's and child sheet's indexes, the parent's sheet
// symbol and the child's name key.
struct LinkKey {
  // The comparison is defaulted over all five fields, so a field added here narrows what counts as
  // a repeated link. An empty parent sheet equals another empty one and sorts before every number.
  std::optional<std::int64_t> parent_sheet;
  std::int64_t child_sheet;
  std::int64_t child_compiled_sheet;
  std::string parent_symbol;
  std::string key;
  auto operator<=>(const LinkKey&) const = default;
};

}  // namespace

template <class Form>
DesignResult<BundleLinkRows<Form>> build_harness_bundle_links(HierarchyBuildContext& context,
                                                              const LinkRows<Form>& links) {
  const HierarchyIndexes& indexes = context.indexes;
  // The bundle ends of every sheet by the case key of their names; the keys in byte order.
  std::map<std::string, std::vector<EndpointRow>, std::less<>> name_index;
  for (const CompiledLogicalDocumentRow& document : context.design.logical_documents) {
    for (const HarnessBundleEndpoint& endpoint : document.harness_bundles) {
      // An end without a name cannot be looked up, so it takes part in neither pass.
      if (!endpoint.is_bundle_endpoint || endpoint.name.empty()) continue;
      auto key = hierarchy_case_key(context, endpoint.name);
      if (!key) return platform::forward_error(key);
      if (!platform::try_allocating([&] {
        // The pointers refer to rows of the design, which must not change while the index lives.
        // Within a key the ends stand in document order, which decides the first match below.
        name_index[std::move(*key)].push_back({&document, &endpoint});
      })) {
        return std::unexpected(allocation_failed(kHierarchyPhase, "bundle_endpoint_name_index", 1));
      }
    }
  }
  BundleLinkRows<Form> rows = empty_rows<Form, json_output::HarnessBundleLink>();
  std::set<LinkKey> made;
  for (const auto& link : link_rows(links)) {
    if (link_match_kind(link) != "harness_name") continue;
    const auto* parent = link_side(link, "parent");
    const auto* child = link_side(link, "child");
    if (!is_side(parent) || !is_side(child)) continue;
    // Names fall back step by step: the parent's name to the trimmed sheet entry, the child's name
    // to the parent's. If the parent has only the sheet entry " BUS " and the child has no name,
    // all three are "BUS".
    const std::string_view entry = core::trim_unicode_white_space(string_member(*parent, "sheet_entry_name"));
    const std::string_view name = string_member(*parent, "name", entry);
    const std::string_view child_name = string_member(*child, "name", name);
    if (entry.empty() || child_name.empty()) continue;
    // The key comes from the child's name, since the end sought lies on the child sheet; the
    // parent's name only labels the row.
    auto key = hierarchy_case_key(context, child_name);
    if (!key) return platform::forward_error(key);
    const std::optional<std::int64_t> child_sheet = signed_member(*child, "sheet_index");
    const std::optional<std::int64_t> child_compiled = signed_member(*child, "compiled_sheet_index");
    const EndpointRow* match = nullptr;
    if (const auto rows_of_key = name_index.find(*key); rows_of_key != name_index.end()) {
      for (const EndpointRow& candidate : rows_of_key->second) {
        // Every candidate looked at is charged before it is compared, so a name shared by many
        // sheets uses up the budget faster. The first end on the child sheet wins.
        if (auto tested = charge_name_resolution_test(context); !tested) return platform::forward_error(tested);
        if (child_sheet && candidate.document->ordinal == *child_sheet) {
          match = &candidate;
          break;
        }
      }
    }
    // A match exists only if child_sheet has a value, which is why it is read below without
    // another test.
    if (match == nullptr || !child_compiled) continue;
    // The page must be an instance of the matched sheet. For a child with sheet index 2 and
    // compiled index 7, the page of ordinal 7 must belong to the logical document of ordinal 2;
    // otherwise the link gives no row.
    const auto page = indexes.physical_document_ordinal_index.find(*child_compiled);
    if (page == indexes.physical_document_ordinal_index.end() ||
        page->second->logical_document_id != match->document->id) {
      continue;
    }
    // This further test is charged before repeats are sorted out, so a repeated link pays as well.
    if (auto tested = charge_name_resolution_test(context); !tested) return platform::forward_error(tested);
    // The parent's compiled index and object id are not part of the key: of links that differ only
    // in those, the first makes the row and the rest are dropped. The name key is moved away here
    // and must not be read afterwards.
    LinkKey link_key{signed_member(*parent, "sheet_index"), *child_sheet, *child_compiled,
                     std::string(string_member(*parent, "sheet_symbol_id")), std::move(*key)};
    bool first = false;
    if (!platform::try_allocating([&] { first = made.insert(std::move(link_key)).second; })) {
      return std::unexpected(allocation_failed(kHierarchyPhase, "hierarchical_bundle_link_index", 1));
    }
    if (!first) continue;
    const LinkSide side{signed_member(*parent, "sheet_index"), signed_member(*parent, "compiled_sheet_index"), name,
                        string_member(*parent, "object_id"), string_member(*parent, "sheet_symbol_id")};
    if (auto pushed = push_harness_bundle_link<Form>(context, rows, name, "hierarchical", side,
                                               EndpointSide{match->document, page->second, match->endpoint});
        !pushed) {
      return platform::forward_error(pushed);
    }
  }

  // The mode is compared exactly; in any other mode the hierarchical rows are the whole result.
  const std::string_view mode = context.design.options.effective_hierarchy_mode;
  if (mode != "FLAT" && mode != "GLOBAL") return rows;
  std::vector<const CompiledPhysicalDocumentRow*> pages;
  if (auto r = reserve_items(pages, context.design.physical_documents.size(), kHierarchyPhase, "hierarchy_sort_rows");
      !r) {
    return platform::forward_error(r);
  }
  for (const CompiledPhysicalDocumentRow& page : context.design.physical_documents) pages.push_back(&page);
  // Page order sets the direction of the flat links, from lower to higher ordinal; pages of equal
  // ordinal keep the design's order.
  std::stable_sort(pages.begin(), pages.end(), [](const auto* a, const auto* b) { return a->ordinal < b->ordinal; });
  for (const auto& [key, key_rows] : name_index) {
    std::vector<EndpointRow> ordered;
    if (auto r = reserve_items(ordered, key_rows.size(), kHierarchyPhase, "flat_bundle_source_order"); !r) {
      return platform::forward_error(r);
    }
    ordered.assign(key_rows.begin(), key_rows.end());
    // Ends under one key may still be spelled differently. Sorting by the exact name puts "BUS"
    // before "Bus" on the same page, and equal names keep the index's order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const EndpointRow& a, const EndpointRow& b) { return a.endpoint->name < b.endpoint->name; });
    // Starts empty for each key, so a chain never runs from one bundle name into another.
    std::optional<EndpointSide> previous;
    for (const CompiledPhysicalDocumentRow* page : pages) {
      for (const EndpointRow& candidate : ordered) {
        // Each page is tried against each end of the key: 3 pages and 2 ends cost 6 tests, however
        // few of them belong together.
        if (auto tested = charge_name_resolution_test(context); !tested) return platform::forward_error(tested);
        if (candidate.document->id != page->logical_document_id) continue;
        const EndpointSide current{candidate.document, page, candidate.endpoint};
        // Each end is linked to the one before it, not to all earlier ones: ends on pages 1, 2 and
        // 3 give the rows 1 to 2 and 2 to 3, and a single end gives none. A sheet placed on two
        // pages is linked to itself, page to page.
        if (previous) {
          // The row takes the earlier end's spelling of the name.
          if (auto pushed = push_harness_bundle_link<Form>(context, rows, previous->endpoint->name, "flat", *previous,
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

// The template's body stands only in this source file, so these two instantiations are the forms
// other files can link against. A further row form needs its own line here.
template DesignResult<BundleLinkRows<JsonValueRows>> build_harness_bundle_links<JsonValueRows>(
    HierarchyBuildContext&, const LinkRows<JsonValueRows>&);
template DesignResult<BundleLinkRows<TypedRows>> build_harness_bundle_links<TypedRows>(HierarchyBuildContext&,
                                                                                       const LinkRows<TypedRows>&);

}  // namespace norvex::design::compiled_design::hierarchy_parts
