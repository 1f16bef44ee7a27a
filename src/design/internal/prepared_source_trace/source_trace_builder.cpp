#include "design/internal/prepared_source_trace/source_trace_builder.hpp"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "core/checked_reserve.hpp"
#include "design/internal/compiled_design/harness_linked_flat_net.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/last_copy_memo.hpp"
#include "design/internal/prepared_identity/keyed_entry_index.hpp"
#include "design/internal/prepared_source_trace/naming_carriers.hpp"
#include "design/internal/row_groups.hpp"
#include "core/seeded_hash.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/record/record_common.hpp"
#include "sch/schdoc/schdoc_authoring.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::prepared_source_trace {

namespace {

using compiled_design::CompiledDesign;
using compiled_design::CompiledNetItem;
using compiled_design::CompiledNetRow;
using sch::SchRecord;
using sch::schdoc::SchDocument;
using sch::schdoc::Warehouse;

constexpr Warehouse kWalked[] = {Warehouse::FileHeader, Warehouse::Additional};

std::string_view unique_id_of(const SchRecord& record) {
  const auto& id = record.common().unique_id;
  return id.has_value() ? id.view() : std::string_view();
}

// The authored kinds a compiled item of the given kind may stand for; none for an item that
// carries no name.
std::span<const std::string_view> accepted_kinds(std::string_view item_kind) {
  static constexpr std::string_view kPort[] = {"port"};
  static constexpr std::string_view kNetLabel[] = {"net_label"};
  static constexpr std::string_view kPowerPort[] = {"power_port"};
  static constexpr std::string_view kSheetEntry[] = {"sheet_entry"};
  static constexpr std::string_view kHarnessPort[] = {"port", "sheet_entry"};
  static constexpr std::string_view kHarnessEntry[] = {"harness_entry", "port", "sheet_entry"};
  // Every item is asked, most of them of kinds that carry no name; the named kinds differ in
  // length, so one comparison of the texts decides, and the first letters tell most other kinds
  // of that length apart first.
  const auto if_kind = [&](std::string_view name, std::span<const std::string_view> kinds) {
    return item_kind.front() == name.front() && item_kind == name ? kinds : std::span<const std::string_view>();
  };
  switch (item_kind.size()) {
    case 4: return if_kind("port", kPort);
    case 9: return if_kind("net_label", kNetLabel);
    case 10: return if_kind("power_port", kPowerPort);
    case 11: return if_kind("sheet_entry", kSheetEntry);
    case 12: return if_kind("harness_port", kHarnessPort);
    case 13: return if_kind("harness_entry", kHarnessEntry);
    default: return {};
  }
}

struct AuthoredField {
  std::string_view document_key;  // the logical document row's id: one copy for its fields
  TracedCarrierField field;
};

// The design error keeps its resource as a view of a static text: the writer's own resource
// names are mapped onto ours; one we do not know stays wrapped as the writer's error.
std::optional<std::string_view> static_resource(std::string_view resource) {
  static constexpr std::string_view kKnown[] = {"record_bytes", "unique_id_attempts"};
  for (std::string_view known : kKnown) {
    if (known == resource) return known;
  }
  return std::nullopt;
}

DesignError writer_error(sch::SchError error, const std::string& identity) {
  if (const auto* limit = std::get_if<sch::SchError::LimitExceeded>(&error.kind)) {
    if (auto resource = static_resource(limit->resource)) {
      return limit_exceeded("prepared_source_fields", *resource, limit->actual, limit->limit, identity);
    }
  }
  return DesignError{DesignError::Schematic{identity, std::move(error)}};
}

DesignResult<std::vector<AuthoredField>> authored_fields(const CompiledDesign& design,
                                                         std::span<const source::SourceView> views) {
  std::vector<AuthoredField> fields;
  for (const auto& logical : design.logical_documents) {
    if (logical.ordinal < 0 || static_cast<std::size_t>(logical.ordinal) >= views.size()) continue;
    const source::SourceView& view = views[static_cast<std::size_t>(logical.ordinal)];
    const SchDocument& document = *view.document;
    for (Warehouse warehouse : kWalked) {
      const auto& list = document.in(warehouse);
      const std::size_t length = std::min({list.records.size(), list.handles.size(), list.owners.size()});
      for (std::size_t at = 0; at < length; ++at) {
        const SchRecord& record = list.records[at];
        // The kind first: it is read off the record, where the records the compile ignores are
        // looked up in two tables, and most records carry no name.
        const auto kind = naming_carrier(record.variant());
        if (!kind) continue;
        if (view.source_ignore != nullptr && view.source_ignore->excludes(list.handles[at])) continue;
        const std::string_view unique_id = unique_id_of(record);
        if (unique_id.empty()) continue;
        auto written = sch::serialize_schematic_record(record);
        if (!written) return std::unexpected(writer_error(std::move(written.error()), *view.source_identity));
        if (!written->get(kind->field) && !written->get("%UTF8%" + std::string(kind->field))) continue;
        std::string owner_unique_id;
        if (const auto& owner = list.owners[at]) {
          if (auto location = sch::schdoc::locate_authoring_handle(document, *owner)) {
            owner_unique_id = unique_id_of(document.in(location->warehouse).records[location->position]);
          }
        }
        AuthoredField& authored = fields.emplace_back();
        authored.document_key = logical.id;
        authored.field = {*view.source_identity, std::string(kind->record_kind), std::string(unique_id),
                          std::move(owner_unique_id), std::string(kind->field), std::string(carrier_value(record)), {}};
      }
    }
  }
  return fields;
}

class Tracer {
 public:
  Tracer(const CompiledDesign& design, std::vector<AuthoredField>& fields,
         const prepared_identity::KeyedEntryIndex<NetReferenceTable>& net_refs, PreparedSourceTrace& trace)
      : design_(design), fields_(fields), net_refs_(net_refs), trace_(trace) {
    // First physical document of each id; the positions of the fields of each (UniqueID,
    // document), in authored order, found through one hashed table of the keys. Every field's
    // document is a logical document, numbered by its first row, so the keys compare numbers
    // where they would compare long document texts.
    pages_ = FirstIdIndex(design.physical_documents, [](const auto& row) -> std::string_view { return row.id; });
    documents_ = FirstIdIndex(design.logical_documents, [](const auto& row) -> std::string_view { return row.id; });
    core::reserve_bounded(document_of_, fields_.size());
    // The fields of a document stand together and name it by its row's one copy.
    LastCopyMemo<std::uint32_t> field_document;
    for (const AuthoredField& field : fields_) {
      document_of_.push_back(
          field_document.of(field.document_key, [&](std::string_view key) { return document_number(key); }));
    }
    core::reserve_bounded(page_document_of_, design.physical_documents.size());
    for (const auto& row : design.physical_documents) page_document_of_.push_back(document_number(row.logical_document_id));
    by_source_.build(
        fields_.size(), [this](std::size_t at) { return std::optional(source_key(at)); }, SourceKeyHash{},
        std::equal_to<>());
    // Nets by id, and the link groups whose own flat net is a recovered label net, by the net
    // that receives their labels; both keep design order. Only recovered label names read the
    // nets by id, and there are none without link groups.
    if (!design.link_groups.empty()) {
      for (std::size_t at = 0; at < design.nets.size(); ++at) nets_by_id_[design.nets[at].id].push_back(at);
      const compiled_design::HarnessLinkedFlatNets recovered(design);
      for (const auto& group : design.link_groups) {
        const auto own = nets_by_id_.find(group.net_id);
        if (own == nets_by_id_.end()) continue;
        if (!compiled_design::is_label_recovery_net(recovered, design.nets[own->second.front()])) continue;
        recoveries_by_target_[group.parent_net_id].push_back(&group);
      }
    }
  }

  // `accepted`: the authored kinds the item may stand for (accepted_kinds), some.
  void trace_item(const CompiledNetRow& net, const CompiledNetItem& item, std::span<const std::string_view> accepted) {
    const std::string_view item_unique_id = item.object_id.empty() ? item.element_id : item.object_id;
    std::string_view page = item.physical_document_id;
    const bool own_page = !page.empty();
    if (page.empty() && net.physical_document_ids.size() == 1) page = net.physical_document_ids.front();
    std::string_view document_key;
    std::optional<std::size_t> page_at;
    if (!page.empty()) {
      page_at = page_position(page);
      if (page_at) document_key = design_.physical_documents[*page_at].logical_document_id;
    } else if (net.logical_document_id) {
      document_key = *net.logical_document_id;
    }
    if (document_key.empty()) return gap(net.id, {}, item.kind, item_unique_id, "source document unavailable");

    std::size_t candidate_at = 0;
    std::size_t count = 0;
    if (!item_unique_id.empty()) {
      // The items of a net without a page name its logical document by one copy.
      const std::uint32_t document =
          page_at ? page_document_of_[*page_at]
                  : last_document_.of(document_key, [&](std::string_view key) { return document_number(key); });
      for (const std::size_t found : by_source_.find(SourceKey{item_unique_id, document}, SourceKeyHash{}, std::equal_to<>())) {
        const auto& kind = fields_[found].field.record_kind;
        if (std::find(accepted.begin(), accepted.end(), kind) == accepted.end()) continue;
        if (count++ == 0) candidate_at = found;
      }
    }
    if (count == 0) return gap(net.id, document_key, item.kind, item_unique_id, "source field unavailable");
    if (count > 1) return gap(net.id, document_key, item.kind, item_unique_id, "source object ambiguous");

    // The items of a net are traced one after another: its reference is looked up once.
    if (&net != net_ref_of_) {
      net_ref_of_ = &net;
      const auto* found = net_refs_.find(net.id);
      net_ref_ = found == nullptr ? std::nullopt : std::optional<core::SharedText>(found->second);
    }
    if (!net_ref_) return;
    AuthoredField& candidate = fields_[candidate_at];
    std::string_view effective = item.name;
    if (candidate.field.record_kind == "net_label") {
      const auto names = recovered_label_names(net.id, candidate, page);
      if (names.size() > 1) {
        return gap(net.id, candidate.document_key, item.kind, candidate.field.unique_id,
                   "carrier source effective value ambiguous");
      }
      if (names.size() == 1) effective = *names.begin();
    }
    candidate.field.contexts.push_back(
        {*net_ref_, own_page ? item.physical_document_id : core::SharedText(page), std::string(effective), item.removed});
  }

  // Whether the net has a reference: the one its items looked up when they were traced last.
  bool referenced(const CompiledNetRow& net) const {
    return &net == net_ref_of_ ? net_ref_.has_value() : net_refs_.find(net.id) != nullptr;
  }

  // Forgets the texts and the net it remembered of the rows traced so far, for a caller that
  // has just cut one of them: a text it held may be let go, and another come to stand there.
  void forget_rows() {
    last_page_at_ = {};
    last_document_ = {};
    net_ref_of_ = nullptr;
    net_ref_.reset();
  }

 private:
  // The position of the page's first physical document. A net's items mostly stand on one page
  // and name it by one shared copy, so the last page's position is handed on without hashing its
  // long id again.
  std::optional<std::size_t> page_position(std::string_view page) {
    return last_page_at_.of(page, [&](std::string_view id) { return pages_.find(id); });
  }

  using SourceKey = std::pair<std::string_view, std::uint32_t>;
  struct SourceKeyHash {
    std::uint64_t operator()(const SourceKey& key) const {
      core::WordHasher hasher;
      hasher.add(core::hash_bytes(key.first));
      hasher.add(key.second);
      return hasher.finish();
    }
  };
  SourceKey source_key(std::size_t at) const { return {fields_[at].field.unique_id, document_of_[at]}; }
  // The document's number: the position of its first logical document row, or one past the
  // last for a text no row carries (which no field names).
  std::uint32_t document_number(std::string_view document) const {
    const auto found = documents_.find(document);
    return static_cast<std::uint32_t>(found ? *found : design_.logical_documents.size());
  }

  // The names the recovered label nets carried into this net give the label, each once: taken
  // only from links of the label's own object whose child net lies on the label's document and
  // page.
  std::set<std::string_view> recovered_label_names(std::string_view net_id, const AuthoredField& label,
                                                   std::string_view page) const {
    std::set<std::string_view> names;
    const auto groups = recoveries_by_target_.find(net_id);
    if (groups == recoveries_by_target_.end()) return names;
    for (const compiled_design::CompiledLinkGroup* group : groups->second) {
      for (const compiled_design::CompiledLinkRow& row : group->rows) {
        if (row.label_detail != label.field.unique_id) continue;
        if (child_net_on(row.child_net_id, label.document_key, page)) names.insert(row.net_label_name);
      }
    }
    return names;
  }

  bool child_net_on(std::string_view net_id, std::string_view document_key, std::string_view page) const {
    const auto found = nets_by_id_.find(net_id);
    if (found == nets_by_id_.end()) return false;
    return std::any_of(found->second.begin(), found->second.end(), [&](std::size_t at) {
      const CompiledNetRow& child = design_.nets[at];
      return child.logical_document_id && *child.logical_document_id == document_key &&
             std::find(child.physical_document_ids.begin(), child.physical_document_ids.end(), page) !=
                 child.physical_document_ids.end();
    });
  }

  void gap(std::string_view net_id, std::string_view document_key, std::string_view kind, std::string_view unique_id,
           std::string_view reason) {
    // The text says which sheet holds the objects it is about, when the document is a sheet's
    // logical one ("logical:{index}:{path}"): a refusal built of it names the file to mend.
    std::string_view sheet;
    if (document_key.starts_with("logical:")) {
      const std::size_t path = document_key.find(':', std::string_view("logical:").size());
      if (path != std::string_view::npos) sheet = document_key.substr(path + 1);
      sheet = sheet.substr(sheet.find_last_of("/\\") == std::string_view::npos ? 0 : sheet.find_last_of("/\\") + 1);
    }
    trace_.gap_texts.push_back(sheet.empty() ? std::string(reason) : fmt::format("{} in {}", reason, sheet));
    trace_.naming_gaps.push_back(
        {std::string(net_id), std::string(document_key), std::string(kind), std::string(unique_id), std::string(reason)});
  }

  const CompiledDesign& design_;
  std::vector<AuthoredField>& fields_;
  const prepared_identity::KeyedEntryIndex<NetReferenceTable>& net_refs_;
  PreparedSourceTrace& trace_;
  FirstIdIndex pages_;
  FirstIdIndex documents_;
  std::vector<std::uint32_t> document_of_;  // by field position
  std::vector<std::uint32_t> page_document_of_;  // the number of each physical document's logical document
  RowGroups<SourceKey> by_source_;  // the fields of each (UniqueID, document number)
  LastCopyMemo<std::optional<std::size_t>> last_page_at_;
  LastCopyMemo<std::uint32_t> last_document_;
  const CompiledNetRow* net_ref_of_ = nullptr;
  std::optional<core::SharedText> net_ref_;  // the identity of that net, one copy for its places
  std::map<std::string_view, std::vector<std::size_t>, std::less<>> nets_by_id_;
  std::map<std::string_view, std::vector<const compiled_design::CompiledLinkGroup*>, std::less<>>
      recoveries_by_target_;
};

// The fields that carry a context, moved out in order of (document path, UniqueID, owner
// UniqueID, field), ties in authored order. The fields of a document stand together and share
// its path, so each path is ranked once and the fields are filed by rank, where a sort would
// compare the same long paths again and again; positions are sorted rather than the fields.
void take_carrier_fields(std::vector<AuthoredField>& fields, std::vector<TracedCarrierField>& out) {
  std::vector<std::string_view> paths;
  std::size_t carried = 0;
  for (const AuthoredField& authored : fields) {
    const std::string_view path = authored.field.document_path;
    if (authored.field.contexts.empty()) continue;
    ++carried;
    if (paths.empty() || paths.back() != path) paths.push_back(path);
  }
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  // The carried fields' positions under their path's rank, each rank's run in authored order,
  // so that only the fields of one path are sorted among themselves, by their texts.
  std::vector<std::size_t> rank_of;  // by carried field, in authored order
  core::reserve_bounded(rank_of, carried);
  std::vector<std::size_t> starts(paths.size() + 1, 0);  // of each rank's run in `order`
  std::string_view last_path;
  std::size_t last_rank = 0;
  for (const AuthoredField& authored : fields) {
    const TracedCarrierField& field = authored.field;
    if (field.contexts.empty()) continue;
    if (rank_of.empty() || field.document_path != last_path) {
      last_path = field.document_path;
      last_rank = static_cast<std::size_t>(std::lower_bound(paths.begin(), paths.end(), last_path) - paths.begin());
    }
    rank_of.push_back(last_rank);
    ++starts[last_rank + 1];
  }
  for (std::size_t rank = 1; rank < starts.size(); ++rank) starts[rank] += starts[rank - 1];
  std::vector<std::size_t> order(carried);
  {
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    std::size_t carried_at = 0;
    for (std::size_t at = 0; at < fields.size(); ++at) {
      if (!fields[at].field.contexts.empty()) order[next[rank_of[carried_at++]]++] = at;
    }
  }
  for (std::size_t rank = 0; rank + 1 < starts.size(); ++rank) {
    std::sort(order.begin() + starts[rank], order.begin() + starts[rank + 1], [&](std::size_t a, std::size_t b) {
      const TracedCarrierField& x = fields[a].field;
      const TracedCarrierField& y = fields[b].field;
      const auto by_text =
          std::tie(x.unique_id, x.owner_unique_id, x.field) <=> std::tie(y.unique_id, y.owner_unique_id, y.field);
      return by_text != 0 ? by_text < 0 : a < b;
    });
  }
  core::reserve_bounded(out, out.size() + order.size());
  for (const std::size_t at : order) out.push_back(std::move(fields[at].field));
}

}  // namespace

DesignResult<PreparedSourceTrace> build_prepared_source_trace(const CompiledDesign& design,
                                                              std::span<const source::SourceView> views,
                                                              const NetReferenceTable& net_refs) {
  const prepared_identity::KeyedEntryIndex indexed(net_refs);
  return build_prepared_source_trace_indexed(design, views, indexed);
}

DesignResult<PreparedSourceTrace> build_prepared_source_trace_indexed(
    const CompiledDesign& design, std::span<const source::SourceView> views,
    const prepared_identity::KeyedEntryIndex<NetReferenceTable>& net_refs,
    const std::function<void(std::size_t)>& unreferenced, std::vector<std::size_t>* referenced) {
  auto fields = authored_fields(design, views);
  if (!fields) return platform::forward_error(fields);
  PreparedSourceTrace trace;
  // A recovered label name reads other nets, by id, after their own turn; with no link group
  // there is none, and each net is handed on as soon as its items are traced, while its row is
  // still at hand, rather than in a walk of its own that reads every row again.
  const bool hand_on_in_walk = unreferenced && design.link_groups.empty();
  {
    // The tracer's indexes go before the fields are taken out.
    Tracer tracer(design, *fields, net_refs, trace);
    for (std::size_t n = 0; n < design.nets.size(); ++n) {
      const CompiledNetRow& net = design.nets[n];
      // Most items carry no name: they are passed over here, without a call each.
      for (const auto& item : net.items) {
        if (const auto accepted = accepted_kinds(item.kind); !accepted.empty()) tracer.trace_item(net, item, accepted);
      }
      if (!hand_on_in_walk) continue;
      if (tracer.referenced(net)) {
        if (referenced != nullptr) referenced->push_back(n);
      } else {
        unreferenced(n);
        tracer.forget_rows();
      }
    }
  }
  take_carrier_fields(*fields, trace.carrier_fields);
  if ((unreferenced || referenced != nullptr) && !hand_on_in_walk) {
    for (std::size_t n = 0; n < design.nets.size(); ++n) {
      if (net_refs.find(design.nets[n].id) != nullptr) {
        if (referenced != nullptr) referenced->push_back(n);
      } else if (unreferenced) {
        unreferenced(n);
      }
    }
  }
  return trace;
}

}  // namespace norvex::design::internal::prepared_source_trace
