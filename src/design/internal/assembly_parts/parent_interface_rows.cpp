/*
 * Builds rows that describe how a sheet entry on a parent document passes harness members into its
 * child document. collect_harness_interface_occurrences turns harness relations into records that
 * own their text; build_parent_interface_rows takes such records with the compiled nets, indexes
 * them and runs a RowBuilder. The builder walks the physical sheet symbols, finds their entries in
 * the source document and appends a row for an entry that has a harness occurrence. ParentIndexes
 * stores views and positions into the input, so the input must stay alive and unchanged until the
 * build returns. Text bytes and reference counts continue from the totals passed in, and the first
 * error ends the build.
 */
#include "design/internal/source/loaded_design.hpp"
#include "design/internal/assembly_parts/parent_interface_rows.hpp"

#include <new>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/checked_arithmetic.hpp"
#include "design/internal/assembly_parts/assembly_budget.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/flattened/compiler_parts/net_keys.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/source/source_fields.hpp"
#include "core/seeded_hash.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

constexpr std::string_view kParentPhase = "compiler_assembly";

using compiled_net::CompiledEndpoint;
using compiled_net::CompiledNet;
using IdMap = std::unordered_map<std::string_view, std::size_t, core::StringHash, std::equal_to<>>;
using ListMap = std::unordered_map<std::string_view, std::vector<std::size_t>, core::StringHash, std::equal_to<>>;

// Shared by the per-row count and the running total, so a wrap in either sum is reported as the
// same invariant failure.
DesignError reference_overflow() {
  return invariant_failed(kParentPhase, "parent interface reference count overflow");
}

// Stored keys view the text of the harness occurrences, while entry_row makes a key over its own
// local string. Such a key may serve for find but must not be inserted, since its text ends with
// the call. A new member would join the defaulted equality by itself but has to be added to
// OccurrenceKeyHash by hand.
struct OccurrenceKey {
  std::string_view symbol;
  std::string_view child;
  std::string_view occurrence;
  bool operator==(const OccurrenceKey&) const = default;
};
using OccurrenceKeyHash = core::TextMembersHash<&OccurrenceKey::symbol, &OccurrenceKey::child, &OccurrenceKey::occurrence>;

// The lists the stage looks things up in, each built once: documents and nets by identity,
// the nets of each single physical document, the link rows by parent net, the harness
// occurrences by symbol, child and occurrence, and the bound sheet symbols of each document.
struct ParentIndexes {
  // The numbers in these maps are positions in the matching input span, not ids, so they mean
  // nothing once a span is reordered.
  IdMap logical_document;
  IdMap physical_document;
  IdMap physical_net;
  ListMap nets_of_document;  // nets whose only physical document it is
  ListMap links_by_parent;
  // A list, because one sheet entry can carry several harness members under the same key; the
  // positions keep input order, which becomes the order of the row's expected members.
  std::unordered_map<OccurrenceKey, std::vector<std::size_t>, OccurrenceKeyHash> occurrences;
  // One slot per logical document, empty until run() meets the first symbol that document owns. An
  // engaged slot with an empty list means the document was bound and gave no sheet symbols.
  std::vector<std::optional<std::vector<source::SheetSymbolFields>>> bound_symbols;
};

// Fills the maps in one pass over each input span, so later lookups need no scan of whole spans.
// The source fields are not bound here; run() does that on demand.
DesignResult<ParentIndexes> index_parent_inputs(const ParentInterfaceInput& input) {
  ParentIndexes indexes;
  // All container growth sits inside this one call, so running out of memory comes back as a
  // DesignError and the partly filled indexes are dropped.
  if (!platform::try_allocating([&] {
    for (std::size_t i = 0; i < input.logical_documents.size(); ++i) {
      // try_emplace keeps the first position when an id occurs twice; the later duplicate is
      // ignored.
      indexes.logical_document.try_emplace(input.logical_documents[i].logical_document_id, i);
    }
    for (std::size_t i = 0; i < input.physical_documents.size(); ++i) {
      indexes.physical_document.try_emplace(input.physical_documents[i].id, i);
    }
    // Projections need the link rows and their members; without members no net is looked up by
    // its identity and no link by its parent.
    const bool projections = input.harness_link_members != nullptr && !input.harness_link_members->empty();
    for (std::size_t i = 0; i < input.physical_nets.size(); ++i) {
      const CompiledNet& net = input.physical_nets[i];
      if (projections) indexes.physical_net.try_emplace(net.net_id, i);
      // A net that lists no physical document, or two or more, is left out. It can therefore never
      // be chosen as a parent net, a whole net or a source of members in entry_row.
      if (net.physical_documents.size() == 1) indexes.nets_of_document[net.physical_documents.front()].push_back(i);
    }
    for (std::size_t i = 0; projections && i < input.link_nets.size(); ++i) {
      indexes.links_by_parent[input.link_nets[i].parent_net_id()].push_back(i);
    }
    for (std::size_t i = 0; i < input.harness_occurrences.size(); ++i) {
      const HarnessInterfaceOccurrence& h = input.harness_occurrences[i];
      indexes.occurrences[{h.logical_sheet_symbol_id, h.child_logical_document_id, h.occurrence}].push_back(i);
    }
    // Sized like logical_documents, so a position taken from the logical_document map is always a
    // valid slot.
    indexes.bound_symbols.resize(input.logical_documents.size());
  })) {
    return std::unexpected(allocation_failed(kParentPhase, "parent_interfaces", 1));
  }
  return indexes;
}

// Returns a reference to the stored list, or to one shared empty list when the key is absent, so
// callers can loop without a test. Unlike operator[], the lookup adds no entry to the map.
const std::vector<std::size_t>& listed(const ListMap& map, std::string_view key) {
  static const std::vector<std::size_t> kNone;
  const auto found = map.find(key);
  return found == map.end() ? kNone : found->second;
}

// Counts path elements, not characters: the paths {"A", "B"} and {"T"} give 3.
std::uint64_t path_count(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return a.size() + b.size();
}

class RowBuilder {
 public:
  // The budget starts at the bytes already generated, so the limits cover the text of earlier work
  // as well as these rows.
  RowBuilder(const ParentInterfaceInput& input, ParentIndexes& indexes, ParentInterfaceTotals& totals)
      : input_(input), indexes_(indexes), totals_(totals) {
    budget_.limits = input.limits;
    budget_.total_generated_string_bytes_used = totals.generated_string_bytes;
  }

  // Rows come out in the order of the physical sheet symbols, then of the bound symbols and their
  // entries. Two physical symbols that share an owner document reuse the same bound fields, so the
  // source is read once per document.
  DesignResult<void> run() {
    std::vector<source::SourceView> views;
    for (const auto& symbol : input_.physical_sheet_symbols) {
      const auto document = indexes_.logical_document.find(symbol.owner_logical_document_id);
      // A symbol whose owner is not among the logical documents is passed over without an error.
      if (document == indexes_.logical_document.end()) continue;
      const std::size_t d = document->second;
      // The position of a logical document is also used as its position in compile_order, so both
      // lists must have the same order. A position past the end of compile_order is skipped, not
      // reported.
      if (d >= input_.design->compile_order.size()) continue;
      auto& bound = indexes_.bound_symbols[d];
      if (!bound) {
        // Two steps of indexing: with compile_order {2, 0} and d = 1, the source read is
        // schematic_sources[0].
        const source::LoadedSchematicSource& source =
            input_.design->schematic_sources[input_.design->compile_order[d]];
        auto fields = source::bind_sheet_symbol_fields(source.document, source.source_ignore);
        if (!fields) return platform::forward_error(fields);
        bound = std::move(*fields);
      }
      for (const source::SheetSymbolFields& fields : *bound) {
        const auto* record = fields.symbol.record->get_if<sch::SchRecordVariant::SheetSymbol>();
        const std::string_view uid = source::sheet_symbol_unique_id(*record);
        // An empty id is rejected first, so a record without one can't pair with a symbol whose
        // source id is also empty. There is no break after a match, so every record with this id
        // is handled.
        if (uid.empty() || uid != symbol.source_object_id) continue;
        for (const source::OrdinalSourceField& entry : fields.entries) {
          if (auto r = entry_row(symbol, fields, entry); !r) return r;
        }
      }
    }
    // The byte count goes back to the totals only after the last symbol has succeeded; an early
    // error return leaves the starting value there.
    totals_.generated_string_bytes = budget_.total_generated_string_bytes_used;
    return {};
  }

 private:
  DesignResult<std::string> copy(std::string_view text, std::string_view resource) {
    return copy_string_with_budget(budget_, text, resource);
  }

  // Whether a net's endpoint is a harness entry of this entry, member and channel.
  static bool harness_entry_of(const CompiledEndpoint& e, std::string_view uid, std::string_view occurrence,
                               const std::optional<std::uint64_t>& channel) {
    // The channel has to agree too: a child with no channel key pairs with endpoints that have no
    // repeat value, and a child with key 3 pairs only with endpoints repeated as 3.
    return e.endpoint_role == "harness_entry" && e.endpoint_object_id == uid && e.endpoint_occurrence_id == occurrence &&
           e.repeat_value() == channel;
  }

  // Builds one row in a local variable and appends it as the last step, so a failure on the way
  // leaves no partial row in the totals. An entry without a harness occurrence is a success that
  // adds nothing.
  DesignResult<void> entry_row(const physical_hierarchy::PhysicalSheetSymbol& symbol,
                               const source::SheetSymbolFields& fields, const source::OrdinalSourceField& bound_entry) {
    // Symbol ordinal 2 and entry ordinal 0 give "sheet_symbol:2:entry:0". The text must match the
    // occurrence strings of the harness records and of the net endpoints character for character,
    // as both are compared with it below.
    std::string occurrence = "sheet_symbol:";
    append_decimal(occurrence, fields.symbol_ordinal);
    occurrence += ":entry:";
    append_decimal(occurrence, bound_entry.ordinal);
    const auto found = indexes_.occurrences.find(
        {symbol.logical_sheet_symbol_id, physical_hierarchy::child_logical_id(symbol), occurrence});
    if (found == indexes_.occurrences.end()) return {};
    const auto* entry = bound_entry.field.record->get_if<sch::SchRecordVariant::SheetEntry>();
    const std::string_view entry_uid = entry->common.unique_id ? std::string_view(*entry->common.unique_id) : "";

    ParentInterfaceRow row;
    // Each text is paired with its target and the resource name its error would carry, so all of
    // them go through the same budgeted copy. The first copy that fails ends the row.
    for (const auto& [target, text, resource] :
         {std::tuple{&row.logical, std::string_view(symbol.owner_logical_document_id), "parent_interface_logical"},
          std::tuple{&row.logical_symbol, std::string_view(symbol.logical_sheet_symbol_id),
                     "parent_interface_logical_symbol"},
          std::tuple{&row.physical, std::string_view(symbol.owner_physical_document_id), "parent_interface_physical"},
          std::tuple{&row.child, std::string_view(symbol.child_physical_document_id), "parent_interface_child"},
          std::tuple{&row.owner, std::string_view(symbol.source_object_id), "parent_interface_owner"},
          std::tuple{&row.uid, entry_uid, "parent_interface_uid"},
          std::tuple{&row.occurrence, std::string_view(occurrence), "parent_interface_occurrence"},
          std::tuple{&row.value, entry->name.value.view(), "parent_interface_value"}}) {
      auto text_copy = copy(text, resource);
      if (!text_copy) return platform::forward_error(text_copy);
      *target = std::move(*text_copy);
    }
    if (const auto child = indexes_.physical_document.find(symbol.child_physical_document_id);
        child != indexes_.physical_document.end()) {
      const auto& key = input_.physical_documents[child->second].channel_value;
      // A missing or negative channel value leaves the key unset, while 0 is a real key. The key
      // has to be set before the loops below, which pass it to harness_entry_of.
      if (key && *key >= 0) row.child_channel_key = static_cast<std::uint64_t>(*key);
    }
    row.symbol_record_key = {fields.symbol.handle.document_id, fields.symbol.handle.serial};
    row.entry_record_key = {bound_entry.field.handle.document_id, bound_entry.field.handle.serial};
    // Only nets that lie wholly in the parent's physical document are candidates from here on.
    const auto& parent_nets = listed(indexes_.nets_of_document, row.physical);

    for (const std::size_t h : found->second) {
      const HarnessInterfaceOccurrence& expected = input_.harness_occurrences[h];
      // The expected member is recorded before any net is sought, so it appears in the row even
      // when no net carries it.
      if (auto r = add_expected(row, expected); !r) return r;
      const CompiledNet* parent = nullptr;
      for (const std::size_t n : parent_nets) {
        for (const CompiledEndpoint& e : input_.physical_nets[n].endpoints) {
          // Entry, channel, path and member index must all agree. The first such net in input
          // order is taken, and the second break leaves the net loop as well.
          if (harness_entry_of(e, row.uid, row.occurrence, row.child_channel_key) &&
              e.endpoint_path() == expected.harness_entries_path && e.bus_member_index() == expected.member_index) {
            parent = &input_.physical_nets[n];
            break;
          }
        }
        if (parent) break;
      }
      if (!parent) continue;
      // One parent net can have several link rows, and each may add its own projection for this
      // expected member.
      for (const std::size_t l : listed(indexes_.links_by_parent, parent->net_id)) {
        if (auto r = add_projection(row, expected, *parent, input_.link_nets[l]); !r) return r;
      }
    }

    // Looks for the net that holds the sheet entry itself, not one of its harness members. Several
    // matching endpoints in one net count once, but a second net sets the flag: with the entry in
    // nets A and C, neither is recorded as the whole net.
    std::optional<const CompiledNet*> whole;
    bool several = false;
    for (const std::size_t n : parent_nets) {
      const CompiledNet& net = input_.physical_nets[n];
      const bool holds = std::any_of(net.endpoints.begin(), net.endpoints.end(), [&](const CompiledEndpoint& e) {
        return e.endpoint_role == "sheet_entry" && e.endpoint_object_id == row.uid &&
               e.endpoint_occurrence_id == row.occurrence;
      });
      if (!holds) continue;
      if (whole) several = true;
      whole = &net;
    }
    if (whole && !several) {
      auto id = copy((*whole)->net_id, "parent_interface_whole_net");
      if (!id) return platform::forward_error(id);
      row.whole_net = std::move(*id);
    }
    // Collects what the parent nets really carry at this entry, with no comparison against the
    // expected members. Endpoints that match no expected path or index are therefore listed too,
    // in net order and then endpoint order.
    for (const std::size_t n : parent_nets) {
      for (const CompiledEndpoint& e : input_.physical_nets[n].endpoints) {
        if (!harness_entry_of(e, row.uid, row.occurrence, row.child_channel_key)) continue;
        if (auto room = reserve_more(row.source_members, 1, kParentPhase, "parent_interface_source_members"); !room) {
          return std::unexpected(allocation_failed(kParentPhase, "parent_interface_source_members", 1));
        }
        auto path = copy_strings_with_budget(budget_, e.endpoint_path(), "parent_interface_source_path");
        if (!path) return platform::forward_error(path);
        row.source_members.push_back({std::move(*path), e.bus_member_index()});
      }
    }

    // Each row starts at 14, and every listed item adds its path elements plus a fixed amount. One
    // source member with a path of 2 adds 4, and one expected member with paths of 2 and 1 adds 9,
    // so that row counts 27.
    std::uint64_t references = 14;
    // add_wraps reports true on overflow, so the lambda is true when the sum still fits.
    const auto add = [&](std::uint64_t amount) { return !core::add_wraps(references, amount, &references); };
    for (const auto& source : row.source_members) {
      if (!add(source.source_path.size()) || !add(2)) return std::unexpected(reference_overflow());
    }
    for (const auto& member : row.expected) {
      if (!add(path_count(member.member_path, member.type_path)) || !add(6)) return std::unexpected(reference_overflow());
    }
    for (const auto& projection : row.projections) {
      if (!add(path_count(projection.member_path, projection.type_path)) || !add(6)) {
        return std::unexpected(reference_overflow());
      }
    }
    if (core::add_wraps(totals_.cross_references, references, &totals_.cross_references)) {
      return std::unexpected(reference_overflow());
    }
    // The total already includes this row when it is compared; a total equal to the limit passes.
    if (totals_.cross_references > input_.limits.total_cross_references) {
      return std::unexpected(limit_exceeded(kParentPhase, "total_cross_references", totals_.cross_references,
                                            input_.limits.total_cross_references));
    }
    if (auto room = reserve_more(totals_.parent_interfaces, 1, kParentPhase, "parent_interfaces"); !room) {
      return std::unexpected(allocation_failed(kParentPhase, "parent_interfaces", 1));
    }
    totals_.parent_interfaces.push_back(std::move(row));
    return {};
  }

  // Both paths are copied before the push, so the list never holds a member with one path missing.
  // entry_row calls this once for each occurrence under the entry's key, and the copies are
  // charged to the shared budget.
  DesignResult<void> add_expected(ParentInterfaceRow& row, const HarnessInterfaceOccurrence& expected) {
    if (auto room = reserve_more(row.expected, 1, kParentPhase, "parent_interface_expected"); !room) {
      return std::unexpected(allocation_failed(kParentPhase, "parent_interface_expected", 1));
    }
    auto member = copy_strings_with_budget(budget_, expected.harness_entries_path, "parent_interface_member_path");
    if (!member) return platform::forward_error(member);
    auto type = copy_strings_with_budget(budget_, expected.harness_type_path, "parent_interface_type_path");
    if (!type) return platform::forward_error(type);
    row.expected.push_back({expected.member_index, std::move(*member), std::move(*type)});
    return {};
  }

  // A link row of the parent net that reaches exactly one matching harness entry of its child
  // net becomes a projection of the expected member.
  DesignResult<void> add_projection(ParentInterfaceRow& row, const HarnessInterfaceOccurrence& expected,
                                    const CompiledNet& parent, const CompiledNet& link) {
    if (!input_.harness_link_members) return {};
    // A link is looked up by its own net id, not by its parent or child. A link with no member
    // record, an unknown child net or a child net outside row.child simply gives no projection.
    const auto member_entry = input_.harness_link_members->find(link.net_id);
    if (member_entry == input_.harness_link_members->end()) return {};
    const flattened::HarnessLinkMember& member = member_entry->second;
    const auto child_net = indexes_.physical_net.find(link.child_net_id());
    if (child_net == indexes_.physical_net.end()) return {};
    const CompiledNet& child = input_.physical_nets[child_net->second];
    // The child net must lie in one physical document, the one this symbol instantiates. Without
    // this test, a link into another instance of the same child sheet could be credited to this
    // row.
    if (child.physical_documents.size() != 1 || child.physical_documents.front() != row.child) return {};
    const CompiledEndpoint* matched = nullptr;
    std::size_t matches = 0;
    // The two lists are read in step, so the shorter length bounds the loop; surplus items in the
    // longer list are ignored.
    const std::size_t pairs = std::min(member.child_occurrences.size(), member.child_entry_names.size());
    for (const CompiledEndpoint& e : child.endpoints) {
      // The endpoint must carry the expected member's path and index and have no repeat value. The
      // parent side, in contrast, is matched with the channel key.
      if (e.endpoint_role != "harness_entry" || e.endpoint_path() != expected.harness_entries_path ||
          e.bus_member_index() != expected.member_index || e.repeat_value()) {
        continue;
      }
      const bool entry = std::any_of(expected.child_entries.begin(), expected.child_entries.end(),
                                     [&](const HarnessChildEntry& c) {
                                       if (c.object_id != e.endpoint_object_id || c.occurrence != e.endpoint_occurrence_id) {
                                         return false;
                                       }
                                       for (std::size_t j = 0; j < pairs; ++j) {
                                         // Occurrence and name must agree at the same position.
                                         // With occurrences {a, b} and names {CLK, D}, an entry a
                                         // named "clk" matches at position 0, since case is
                                         // ignored, but an entry a named "D" does not.
                                         if (member.child_occurrences[j] == c.occurrence &&
                                             naming::compare_ignore_case(member.child_entry_names[j], c.name) == 0) {
                                           return true;
                                         }
                                       }
                                       return false;
                                     });
      if (!entry) continue;
      matched = &e;
      ++matches;
    }
    // No match leaves nothing to project, and two or more leave the child end ambiguous. Past this
    // line matched is not null, which the copy of its object id below depends on.
    if (matches != 1) return {};
    if (auto room = reserve_more(row.projections, 1, kParentPhase, "parent_interface_projections"); !room) {
      return std::unexpected(allocation_failed(kParentPhase, "parent_interface_projections", 1));
    }
    ParentInterfaceProjection projection;
    // The index and both paths come from the link's member record; the expected member served only
    // to select the endpoint.
    projection.member_index = member.member_index;
    auto member_path = copy_strings_with_budget(budget_, member.member_path, "parent_interface_member_path");
    if (!member_path) return platform::forward_error(member_path);
    projection.member_path = std::move(*member_path);
    auto type_path = copy_strings_with_budget(budget_, member.type_path, "parent_interface_type_path");
    if (!type_path) return platform::forward_error(type_path);
    projection.type_path = std::move(*type_path);
    for (const auto& [target, text, resource] :
         {std::tuple{&projection.parent_net, std::string_view(parent.net_id), "parent_interface_parent_net"},
          std::tuple{&projection.child_net, std::string_view(child.net_id), "parent_interface_child_net"},
          std::tuple{&projection.link, std::string_view(link.net_id), "parent_interface_link"},
          std::tuple{&projection.child_uid, std::string_view(matched->endpoint_object_id), "parent_interface_child_uid"}}) {
      auto text_copy = copy(text, resource);
      if (!text_copy) return platform::forward_error(text_copy);
      *target = std::move(*text_copy);
    }
    row.projections.push_back(std::move(projection));
    return {};
  }

  const ParentInterfaceInput& input_;
  ParentIndexes& indexes_;
  ParentInterfaceTotals& totals_;
  StringBudget budget_;
};

}  // namespace

// The result owns its strings, so it doesn't depend on the relations afterwards. When it is passed
// on as harness_occurrences, the vector has to outlive the build, because the index keys view its
// text.
DesignResult<std::vector<HarnessInterfaceOccurrence>> collect_harness_interface_occurrences(
    std::span<const inter_sheet_aggregate::builder_parts::HarnessRelation> relations) {
  std::vector<HarnessInterfaceOccurrence> occurrences;
  // The texts were counted against the limits when the aggregate model took them; these are
  // plain copies of bounded rows.
  if (!platform::try_allocating([&] {
    // One record is added per relation, so this reservation covers the whole loop and the
    // emplace_back calls don't move earlier records.
    occurrences.reserve(relations.size());
    for (const inter_sheet_aggregate::builder_parts::HarnessRelation& relation : relations) {
      HarnessInterfaceOccurrence& occurrence = occurrences.emplace_back();
      occurrence.member_index = relation.leaf_index;
      occurrence.logical_sheet_symbol_id = relation.symbol_id;
      occurrence.child_logical_document_id = relation.child_document_id;
      // This is the entry's occurrence on the parent side; the ports copied below carry the
      // occurrences on the child side.
      occurrence.occurrence = relation.entry_source_occurrence_id;
      occurrence.child_entries.reserve(relation.occurrences.size());
      for (const auto& port : relation.occurrences) {
        occurrence.child_entries.push_back({port.name, port.source_occurrence_id, port.object_id});
      }
      occurrence.harness_entries_path = relation.entries_path;
      occurrence.harness_type_path = relation.type_path;
    }
  })) {
    return std::unexpected(allocation_failed(kParentPhase, "harness_interface_occurrences", relations.size()));
  }
  return occurrences;
}

// Appends to the totals without clearing them, so rows already there stay in front. The design
// pointer is tested first because run() dereferences it, and the indexes live in this frame
// because the builder keeps only a reference to them.
DesignResult<void> build_parent_interface_rows(const ParentInterfaceInput& input, ParentInterfaceTotals& totals) {
  if (input.design == nullptr) return std::unexpected(invariant_failed(kParentPhase, "compiler has no loaded design"));
  auto indexes = index_parent_inputs(input);
  if (!indexes) return platform::forward_error(indexes);
  RowBuilder builder(input, *indexes, totals);
  return builder.run();
}

}  // namespace norvex::design::internal::assembly_parts
