/*
 * Builds the view of one root structural definition and attaches rows saying which source record
 * each field, pin, component and wire of a compiled design came from. The records of the design's
 * logical documents are collected first; design_source then files them in an index and makes the
 * rows, and view_of wraps those rows and the root into a single definition. Several helpers share
 * two things: a table of shared texts, and net_refs, a list parallel to design.nets whose null
 * entries mark nets without an identity. The steps in design_source run in a fixed order, because
 * two optional callbacks tell the caller when some of the inputs are no longer read.
 */
#include "design/internal/prepared_compiled_view/prepared_compiled_view.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/checked_reserve.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/id_index.hpp"
#include "design/json_documents.hpp"
#include "design/internal/prepared_compiled_view/owned_source_index.hpp"
#include "design/internal/prepared_compiled_view/owned_source_records.hpp"
#include "design/internal/prepared_compiled_view/source_bindings.hpp"
#include "design/internal/prepared_identity/keyed_entry_index.hpp"
#include "design/internal/prepared_identity/terminal_identity_index.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::prepared_compiled_view {

namespace {

namespace jo = json_output;
namespace pst = prepared_source_trace;

// Turns an empty net reference into an absent one, so that a gap with no net says so instead of
// naming an empty one.
std::optional<std::string> unless_empty(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

// The one record of that source identity, or none when there are none or several.
const OwnedSourceRecord* only(const OwnedSourceIndex& owned, std::span<const std::size_t> candidates) {
  // The size test also guards front(), which must not be called on an empty span. Several
  // candidates are treated like none, because choosing the first would tie a product to a source
  // that may be the wrong one.
  return candidates.size() == 1 ? &owned.record(candidates.front()) : nullptr;
}

// Each carrier field ends either as one authored field with all its contexts or, when no single
// record matches, as one naming gap for each context. A field with neither a record nor a context
// therefore leaves nothing behind. New gaps are appended to `gaps`, and the order of the carrier
// fields is kept.
std::vector<jo::AuthoredField> authored_fields(const OwnedSourceIndex& owned,
                                               std::span<const pst::TracedCarrierField> carrier_fields,
                                               std::vector<jo::NamingGap>& gaps, core::SharedTextTable& texts) {
  std::vector<jo::AuthoredField> fields;
  // A field's uses mostly stand on its own page, and the fields come sheet by sheet.
  LastSharedText pages(texts);
  for (const pst::TracedCarrierField& traced : carrier_fields) {
    const auto kind = schematic_object_kind_of(traced.record_kind);
    // A record kind with no schematic counterpart stops here with a null record, so the empty
    // optional is not dereferenced. The look-up also takes the owner's UniqueID, which keeps apart
    // two objects that share their own UniqueID under different owners.
    const OwnedSourceRecord* record =
        kind ? only(owned, owned.by_field(traced.document_path, traced.unique_id, traced.owner_unique_id, *kind)) : nullptr;
    if (record == nullptr) {
      for (const pst::CarrierContext& context : traced.contexts) {
        // The source key is left out because no one record was found to give it; the net, if the
        // context has one, is all the gap can name.
        gaps.push_back({unless_empty(context.net_ref), std::nullopt, std::string(kSourceLocatorUnavailable)});
      }
      continue;
    }
    jo::AuthoredField field;
    field.source_key = record->source_key;
    // The comparison is exact and respects case: "Text" gives Text, while "TEXT" or any other
    // spelling gives Name.
    field.field = traced.field == "Text" ? jo::SourceFieldName::Text : jo::SourceFieldName::Name;
    field.raw_value = traced.raw_value;
    core::reserve_bounded(field.contexts, traced.contexts.size());
    for (const pst::CarrierContext& context : traced.contexts) {
      const core::SharedText& page = pages.share(context.physical_document_key);
      std::optional<core::SharedText> page_ref;
      // A context without a page keeps an empty physical document key but gets no page reference,
      // so it does not point at a page that does not exist.
      if (!page.empty()) page_ref = page;
      field.contexts.push_back(
          {std::move(page_ref), page, texts.adopt(context.net_ref), context.effective_value, context.removed});
    }
    fields.push_back(std::move(field));
  }
  return fields;
}

// Spreads each traced gap over the published nets its net id reaches. `net_refs` must run parallel
// to design.nets. The gaps are appended, so those already in the list stay in front.
void traced_naming_gaps(const OwnedSourceIndex& owned, const compiled_design::CompiledDesign& design,
                        std::span<const std::string* const> net_refs,
                        std::span<const pst::TracedNamingGap> naming_gaps, std::vector<jo::NamingGap>& gaps) {
  // The map below visits every net with its source nets and links, work that is wasted when there
  // is no gap to look up.
  if (naming_gaps.empty()) return;
  // The published nets a net id reaches: the net itself and every net it was joined into
  // through its source nets or links.
  std::map<std::string_view, std::vector<std::string_view>, std::less<>> reached;
  for (std::size_t n = 0; n < design.nets.size(); ++n) {
    const auto& net = design.nets[n];
    // A net without an identity is left out of the map, so a gap that reaches just such nets is
    // published below without a net.
    if (net_refs[n] == nullptr) continue;
    const std::string_view net_ref = *net_refs[n];
    // Keys and values are views into the design and into the net identities, so both must stay
    // unchanged while the map is in use.
    reached[net.id].push_back(net_ref);
    for (const auto& id : net.source_net_ids) reached[id].push_back(net_ref);
    for (const auto& id : net.link_ids) reached[id].push_back(net_ref);
  }
  for (const pst::TracedNamingGap& gap : naming_gaps) {
    // The key stays absent when the kind is unknown or the UniqueID fits no record or several; the
    // gap is still published with its reason.
    std::optional<jo::SchematicSourceKey> source_key;
    if (const auto kind = schematic_object_kind_of(gap.item_kind)) {
      if (const auto* record = only(owned, owned.by_unique_id(gap.logical_document_id, *kind, gap.item_unique_id))) {
        source_key = record->source_key;
      }
    }
    // This local list hides the parameter of the same name. It is a copy, since it is sorted and
    // thinned out below while the map's entry may serve a later gap with the same net id.
    std::vector<std::string_view> net_refs;
    if (const auto found = reached.find(gap.net_id); found != reached.end()) net_refs = found->second;
    // One net can file itself twice under an id, for instance as a source net and as a link.
    // Sorting brings equal names together, as std::unique needs, and sets the published order: an
    // id reached first by "net-b" and then by "net-a" gives gaps for "net-a", then "net-b".
    std::sort(net_refs.begin(), net_refs.end());
    net_refs.erase(std::unique(net_refs.begin(), net_refs.end()), net_refs.end());
    if (net_refs.empty()) {
      // The key may be moved here because this path ends at once; the loop below has to copy it,
      // as several gaps can carry the same key.
      gaps.push_back({std::nullopt, std::move(source_key), gap.reason});
      continue;
    }
    for (const std::string_view net_ref : net_refs) gaps.push_back({std::string(net_ref), source_key, gap.reason});
  }
}

jo::KnownCompileContext compile_context(const compiled_design::CompiledDesignOptions& options) {
  // The compile context is the options without where each came from.
  return static_cast<const CompileOptionValues&>(options);
}

// Makes one row for each component identity, in the identities' order. A design component without
// an identity gets no row, and an identity without a design component gets an empty designator.
// With "c1" listed twice as R1 and R1b, its row says R1.
std::vector<jo::ComponentInfo> components(const compiled_design::CompiledDesign& design,
                                          const prepared_identity::PreparedSourceIdentities& identities) {
  // The first component of each id gives its designator.
  const FirstIdIndex designators(design.components, [](const auto& component) -> const std::string& { return component.id; });
  std::vector<jo::ComponentInfo> rows;
  core::reserve_bounded(rows, identities.components.size());
  for (const auto& [key, instance_ref] : identities.components) {
    const auto designator = designators.find(key);
    rows.push_back({instance_ref, designator ? design.components[*designator].physical_designator : std::string()});
  }
  return rows;
}

// The position of each member row's pin among the terminal identities, in the rows' order.
std::vector<std::uint32_t> member_terminals(const prepared_identity::TerminalIdentityIndex& terminal_identities,
                                            const prepared_parent_interface::TerminalPartitions& partitions) {
  // Every member row adds an entry, kNoTerminal when its pin has no identity. The list thus stays
  // parallel to terminal_members, and terminals() can use one index for both.
  std::vector<std::uint32_t> positions;
  core::reserve_bounded(positions, partitions.terminal_members.size());
  for (const auto& row : partitions.terminal_members) {
    const auto position = terminal_identities.position(row.member.component_key, row.member.pin);
    // Positions are below 2^32 - 1, as every list of rows is.
    positions.push_back(position ? static_cast<std::uint32_t>(*position) : kNoTerminal);
  }
  return positions;
}

// Makes one row for each terminal identity, in the identities' order. `member_terminals` must have
// an entry for every row of partitions.terminal_members, as the function of that name gives. A
// first pass finds the naming row of each pin, a second writes the result.
std::vector<jo::TerminalInfo> terminals(const prepared_identity::TerminalIdentityIndex& terminal_identities,
                                        std::span<const std::uint32_t> member_terminals,
                                        const prepared_parent_interface::TerminalPartitions& partitions) {
  // The first member row of each pin gives its name: the rows are read in their order and each
  // names the pin's identity unless an earlier row did.
  constexpr std::size_t kUnnamed = std::numeric_limits<std::size_t>::max();
  const auto& members = partitions.terminal_members;
  // Indexed by terminal identity, not by member row. An entry that is still kUnnamed after the
  // loop belongs to a pin that no member row mentions.
  std::vector<std::size_t> first_row(terminal_identities.size(), kUnnamed);
  for (std::size_t row = 0; row < members.size(); ++row) {
    const std::uint32_t position = member_terminals[row];
    // The test for kNoTerminal has to come first, because that value is no valid index into
    // first_row. If rows 0 and 2 both have position 0, first_row[0] is set to 0 and row 2 changes
    // nothing.
    if (position != kNoTerminal && first_row[position] == kUnnamed) first_row[position] = row;
  }
  std::vector<jo::TerminalInfo> rows;
  core::reserve_bounded(rows, terminal_identities.size());
  for (std::size_t position = 0; position < terminal_identities.size(); ++position) {
    const auto& [key, terminal_ref] = terminal_identities.entry(position);
    const std::size_t row = first_row[position];
    // A pin whose first row has an empty name gets an empty string; an absent name means that the
    // pin has no member row at all.
    rows.push_back({terminal_ref, key.pin,
                    row != kUnnamed ? std::optional<std::string>(members[row].member.pin_name) : std::nullopt});
  }
  return rows;
}

// Rows follow the order of design.nets, and nets without an identity are skipped. `net_refs` must
// have an entry for each net.
std::vector<jo::DesignNetNaming> net_naming(const compiled_design::CompiledDesign& design,
                                            std::span<const std::string* const> net_refs) {
  std::vector<jo::DesignNetNaming> rows;
  for (std::size_t n = 0; n < design.nets.size(); ++n) {
    const auto& net = design.nets[n];
    if (net_refs[n] == nullptr) continue;
    // The origin is the same for each row: it states that the provider of the chosen name is
    // unavailable, whatever names the net itself carries.
    rows.push_back({*net_refs[n], net.auto_named, net.aliases, net.original_name, net.override_name,
                    jo::UnavailableNamingOrigin{std::string(kNamingProviderNotRetained)}});
  }
  return rows;
}

// Follows each physical document to its logical document, from there by ordinal to a source view,
// and takes the document path from that view. The pages keep the order of the physical documents.
std::vector<jo::PageOccurrence> pages(const compiled_design::CompiledDesign& design, std::span<const source::SourceView> views,
                                      core::SharedTextTable& texts) {
  std::map<std::string_view, std::int64_t, std::less<>> ordinals;
  // try_emplace keeps the first ordinal when a logical id occurs twice.
  for (const auto& logical : design.logical_documents) ordinals.try_emplace(logical.id, logical.ordinal);
  std::vector<jo::PageOccurrence> rows;
  for (const auto& physical : design.physical_documents) {
    const auto ordinal = ordinals.find(physical.logical_document_id);
    // A page gets no row when its logical document is unknown or its ordinal lies outside the
    // views: with one view loaded, ordinal 0 passes while 5 and -1 do not. This check is what
    // makes the index on the next line valid.
    if (ordinal == ordinals.end() || ordinal->second < 0 || static_cast<std::uint64_t>(ordinal->second) >= views.size()) continue;
    const auto* identity = views[static_cast<std::size_t>(ordinal->second)].source_identity;
    const core::SharedText page = texts.share(std::string_view(physical.id));
    // A view without an identity gives an empty document path, but its page is still listed. The
    // page's id and its physical document key are the same text.
    rows.push_back({page, identity == nullptr ? core::SharedText() : texts.share(std::string_view(*identity)), page});
  }
  return rows;
}

// The design's source rows of the root definition, every look-up they need made and let go here.
jo::DesignSource design_source(const compiled_design::CompiledDesign& design, std::span<const source::SourceView> views,
                               std::span<const OwnedSourceRecord> records,
                               std::span<const pst::TracedCarrierField> carrier_fields,
                               const prepared_identity::PreparedSourceIdentities& identities,
                               const prepared_identity::TerminalIdentityIndex& terminal_identities,
                               const prepared_parent_interface::TerminalPartitions& partitions,
                               std::span<const pst::TracedNamingGap> naming_gaps,
                               const std::function<void()>& fields_made,
                               const std::function<void()>& bindings_made) {
  // Components and pins, most of the records, are bound by their handles alone: only the
  // records of the other kinds are filed by UniqueID.
  OwnedSourceIndex::KindSet searched;
  // The enumerators' values serve as bit positions in the set, so KindSet must have a bit for each
  // kind.
  searched.set();
  searched.reset(static_cast<std::size_t>(jo::SchematicObjectKind::Component));
  searched.reset(static_cast<std::size_t>(jo::SchematicObjectKind::Pin));
  const OwnedSourceIndex owned(records, searched);
  // The pages, documents and nets the rows name, one copy of each for every row naming it.
  core::SharedTextTable texts;

  // Each net's identity, looked up once for all the rows that name the net; the index stands
  // until the bindings, whose member rows name their nets by id.
  std::vector<const std::string*> net_refs(design.nets.size(), nullptr);
  // Held in an optional so that it can be destroyed before the function ends, as soon as the
  // bindings are made.
  std::optional<NetIdentityIndex> net_identities(std::in_place, identities.nets);
  for (std::size_t n = 0; n < design.nets.size(); ++n) {
    // net_naming still reads these pointers after the index is gone, so they must lead into
    // identities.nets and not into storage owned by the index. A net that is not found keeps its
    // null entry.
    if (const auto* net_ref = net_identities->find(design.nets[n].id)) net_refs[n] = &net_ref->second;
  }

  jo::DesignSource source;
  source.project_path = design.source_path.value_or(std::string());
  auto& graph = source.schematic_graph;
  // Both this call and the next append to graph.naming_gaps, so the gaps of unmatched fields come
  // before the traced ones. Swapping the calls would change the published order.
  graph.fields = authored_fields(owned, carrier_fields, graph.naming_gaps, texts);
  traced_naming_gaps(owned, design, net_refs, naming_gaps, graph.naming_gaps);
  // Nothing below this point may read carrier_fields or naming_gaps, because the caller may
  // release them inside this call.
  if (fields_made) fields_made();

  // Each member row's pin is looked up once, for its binding and for the pin's name.
  const std::vector<std::uint32_t> member_positions = member_terminals(terminal_identities, partitions);
  SourceBindings bound =
      bind_sources(owned, identities, *net_identities, terminal_identities, member_positions, partitions, design,
                   net_refs, texts);
  // The last look-up of a net by id is done, so the index is freed before the remaining rows are
  // made.
  net_identities.reset();
  graph.source_bindings = std::move(bound.bindings);
  graph.issues = std::move(bound.issues);
  // From here the nets' items and pages may be gone. The nets themselves must remain, in number
  // and order, because net_naming still walks design.nets side by side with net_refs.
  if (bindings_made) bindings_made();
  // Issues of the partitions and of the identities concern no particular record, so they carry no
  // source key. They follow the issues of the bindings.
  for (const auto& text : partitions.issues) graph.issues.push_back({std::nullopt, text});
  for (const auto& text : identities.coverage_gaps) graph.issues.push_back({std::nullopt, text});

  source.components = components(design, identities);
  source.terminals = terminals(terminal_identities, member_positions, partitions);
  source.compile_context = compile_context(design.options);
  source.net_naming = net_naming(design, net_refs);
  // Uses the same text table as the fields and bindings, so a page's row shares its text with the
  // rows that name that page.
  graph.pages = pages(design, views, texts);
  return source;
}

// The view of one root definition and its source rows.
compilation::CompiledViewC0 view_of(jo::DesignSource source, compiled_graph::StructuralDefinition root) {
  // Both parameters are taken by value, which leaves it to the caller whether the root is moved in
  // or copied.
  jo::CompiledDefinition definition;
  definition.id = std::move(root.id);
  definition.instances = std::move(root.instances);
  definition.terminals = std::move(root.terminals);
  definition.nets = std::move(root.nets);
  definition.source = jo::DefinitionSource{std::move(source)};

  compilation::CompiledViewC0 view;
  // The id has to be copied before the next line moves the definition away.
  view.root_definition_ref = definition.id;
  view.definitions.push_back(std::move(definition));
  return view;
}

}  // namespace

// Pairs the id of each logical document with its ordinal as a position among the views. Documents
// whose ordinal fits no view are passed on as well, not dropped here.
DesignResult<std::vector<OwnedSourceRecord>> collect_design_source_records(const compiled_design::CompiledDesign& design,
                                                                           std::span<const source::SourceView> views) {
  std::vector<LogicalSourceDocument> documents;
  // A reservation that fails is returned as this function's error, before any document is added.
  if (auto reserved = reserve_items(documents, design.logical_documents.size(), "prepared_design",
                                    "logical_source_documents");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const auto& logical : design.logical_documents) {
    // A negative ordinal names no source view, like one past the last.
    const std::size_t view = logical.ordinal < 0 ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(logical.ordinal);
    documents.push_back({logical.id, view});
  }
  return collect_owned_source_records(documents, views);
}

// Does the whole build in one call: it collects the records and indexes the terminals itself, then
// moves the root into the view. Collecting the records is the one step whose failure is passed on.
DesignResult<compilation::CompiledViewC0> build_prepared_compiled_view(
    const compiled_design::CompiledDesign& design, std::span<const source::SourceView> views,
    std::span<const pst::TracedCarrierField> carrier_fields, const prepared_identity::PreparedSourceIdentities& identities,
    const prepared_parent_interface::TerminalPartitions& partitions, compiled_graph::StructuralDefinition root,
    std::span<const pst::TracedNamingGap> naming_gaps) {
  auto records = collect_design_source_records(design, views);
  if (!records) return platform::forward_error(records);
  const prepared_identity::TerminalIdentityIndex terminal_identities(identities);
  // No callbacks are given, which is why design_source tests each one before calling it: calling
  // an empty std::function throws.
  return view_of(design_source(design, views, *records, carrier_fields, identities, terminal_identities, partitions,
                               naming_gaps, {}, {}),
                 std::move(root));
}

compilation::CompiledViewC0 build_prepared_compiled_view(
    const compiled_design::CompiledDesign& design, std::span<const source::SourceView> views,
    std::span<const OwnedSourceRecord> records, std::span<const pst::TracedCarrierField> carrier_fields,
    const prepared_identity::PreparedSourceIdentities& identities,
    const prepared_identity::TerminalIdentityIndex& terminal_identities,
    const prepared_parent_interface::TerminalPartitions& partitions, const compiled_graph::StructuralDefinition& root,
    std::span<const pst::TracedNamingGap> naming_gaps, const std::function<void()>& fields_made,
    const std::function<void()>& bindings_made) {
  // The root's rows are copied only once the source rows are made and the look-ups they needed
  // are gone, so that the copy does not stand through the bindings' peak.
  jo::DesignSource source =
      design_source(design, views, records, carrier_fields, identities, terminal_identities, partitions, naming_gaps,
                    fields_made, bindings_made);
  // `root` is const here and view_of takes it by value, so this call makes the copy and leaves the
  // caller's definition untouched.
  return view_of(std::move(source), root);
}

}  // namespace norvex::design::internal::prepared_compiled_view
