/*
 * Turns each schematic of the compile order into a SheetInput holding its parameters, its scalar
 * source and its aggregate source. The logical sheet symbols are indexed once for the whole
 * design; each sheet then binds its own symbols, sorts its parameters by owner, and extracts the
 * scalar source before the aggregate one, which reads the scalar wires. Aggregate records are
 * counted first, so that a sheet whose estimated geometric work is over the limit is refused
 * before its lines, items and connectors are extracted. Refusals travel back as error values, and
 * one refused sheet refuses the whole result.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/sheet_inputs/sources/local_sources.hpp"

#include <array>
#include <optional>
#include <span>
#include <unordered_map>

#include "core/checked_arithmetic.hpp"
#include "core/special_members.hpp"
#include "design/internal/sheet_inputs/sources/local_scalar_source.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/local_aggregate/extract/aggregate_items.hpp"
#include "design/internal/local_aggregate/extract/aggregate_lines.hpp"
#include "design/internal/local_aggregate/extract/harness_connectors.hpp"
#include "design/internal/local_aggregate/extract/sheet_masks.hpp"
#include "design/internal/source/source_fields.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "design/internal/source/source_records.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts::sources {

NORVEX_DEFAULT_COPY_MOVE(SheetInput);

namespace {

using sch::SchRecordVariant;
using sch::schdoc::ObjectHandle;

// The phase an error reports: the first for parameters, symbol keys and the list of sheets, the
// second for counting, estimating and extracting aggregates.
constexpr std::string_view kSourcesPhase = "compiler_assembly";
constexpr std::string_view kAggregateExtractPhase = "local_aggregate_extract";

DesignError estimate_overflow() {
  return arithmetic_overflow(kAggregateExtractPhase, "geometric_candidate_tests", "checked_add_or_mul");
}

// The first logical sheet symbol of each (owner document, source identity), found once for all
// documents instead of by a walk over every symbol for every sheet symbol of every document.
using SymbolByOccurrence = std::unordered_map<std::string, std::size_t, core::StringHash, std::equal_to<>>;

// Joins the two parts with a zero byte, the extra 1 in the reserved size. Without it ("ab", "c")
// and ("a", "bc") would give the same key. Whoever stores and whoever looks up must both build
// their keys here.
DesignResult<std::string> occurrence_key(std::string_view owner, std::string_view occurrence) {
  std::string key;
  if (auto reserved = reserve_items(key, owner.size() + 1 + occurrence.size(), kSourcesPhase,
                                    "component_parameter_symbol_key");
      !reserved) {
    return platform::forward_error(reserved);
  }
  key.append(owner).push_back('\0');
  key.append(occurrence);
  return key;
}

DesignResult<SymbolByOccurrence> index_symbols(const logical_hierarchy::LogicalHierarchy& hierarchy) {
  SymbolByOccurrence index;
  if (auto reserved = reserve_items(index, hierarchy.sheet_symbols.size(), kSourcesPhase,
                                    "component_parameter_symbol_owners");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (std::size_t i = 0; i < hierarchy.sheet_symbols.size(); ++i) {
    const logical_hierarchy::LogicalSheetSymbol& symbol = hierarchy.sheet_symbols[i];
    auto key = occurrence_key(symbol.logical_document_id, symbol.source_occurrence_id);
    if (!key) return platform::forward_error(key);
    // An existing key is left alone, so if symbols 4 and 9 share document and identity, 4 stays.
    // The value is a position in hierarchy.sheet_symbols, good only for this same hierarchy.
    index.try_emplace(std::move(*key), i);
  }
  return index;
}

using SymbolOwners = std::unordered_map<ObjectHandle, std::string, sch::schdoc::ObjectHandleHash>;

// Maps the record handle of each sheet symbol in one document to its logical id, so that a
// parameter's owner can be looked up directly. Both sides must name the symbol alike: document_id
// and the identity built here have to match the logical_document_id and source_occurrence_id that
// were indexed.
DesignResult<SymbolOwners> sheet_symbol_owners(const std::vector<source::SheetSymbolFields>& symbols,
                                               std::string_view document_id,
                                               const logical_hierarchy::LogicalHierarchy& hierarchy,
                                               const SymbolByOccurrence& by_occurrence) {
  SymbolOwners owners;
  if (auto reserved = reserve_items(owners, symbols.size(), kSourcesPhase, "component_parameter_symbol_owners");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const source::SheetSymbolFields& bound : symbols) {
    const auto* record = bound.symbol.record->get_if<SchRecordVariant::SheetSymbol>();
    std::string identity(source::sheet_symbol_unique_id(*record));
    // A symbol without a unique id goes by its ordinal, for example "sheet_symbol:3" for ordinal
    // 3. Changing this spelling here alone would make the lookup below miss such symbols.
    if (identity.empty()) {
      identity = "sheet_symbol:";
      append_decimal(identity, bound.symbol_ordinal);
    }
    auto key = occurrence_key(document_id, identity);
    if (!key) return platform::forward_error(key);
    const auto found = by_occurrence.find(*key);
    // A symbol the hierarchy does not know gets no owner entry, and its parameters are later
    // passed over without an error.
    if (found == by_occurrence.end()) continue;
    owners.emplace(bound.symbol.handle, hierarchy.sheet_symbols[found->second].logical_sheet_symbol_id);
  }
  return owners;
}

// Points at a parameter inside the document instead of copying it, so the document must outlive
// the list.
struct OwnedParameter {
  ObjectHandle owner;
  const sch::ParameterRecord* parameter = nullptr;
};

// The Parameter records of the document whose owner is one of its records, in record order.
DesignResult<std::vector<OwnedParameter>> owned_parameters(const source::SourceExtractionContext& context) {
  const sch::schdoc::SchDocument& document = *context.document;
  const auto& header = document.in(sch::schdoc::Warehouse::FileHeader).handles;
  const auto& additional = document.in(sch::schdoc::Warehouse::Additional).handles;
  std::vector<OwnedParameter> owned;
  DesignResult<void> result;
  const source::ParameterNames names(document, *context.ignore);
  source::for_each_physical_record(document, [&](const sch::SchRecord& record, const ObjectHandle& handle,
                                                 const sch::schdoc::OptionalOwnerRef& owner,
                                                 const source::WarehouseSlot& at) {
    // Returning from the callback does not end the walk, so after the first failure the remaining
    // records are passed over here and the error is handed on once the walk is done.
    if (!result || !context.takes_part(handle)) return;
    const auto* parameter = record.get_if<SchRecordVariant::Parameter>();
    if (parameter == nullptr) return;
    const auto slot = source::resolve_field_owner(document, record, owner, names.of(record, at));
    if (!slot) return;
    // Header and additional records are treated as one list, header first. With 10 header and 4
    // additional records, slot 2 of the additional ones becomes position 12 and leads back to
    // additional[2]; a header slot of 12 leads to the same record. Position 14 and above names no
    // record, and the parameter is dropped.
    std::uint64_t position = slot->index;
    // A position that wraps around could look like a valid small one, so the parameter is dropped
    // before the range check.
    if (slot->warehouse != sch::schdoc::Warehouse::FileHeader &&
        core::add_wraps(position, static_cast<std::uint64_t>(header.size()), &position)) {
      return;
    }
    if (position >= header.size() + additional.size()) return;
    const ObjectHandle owner_key =
        position < header.size() ? header[position] : additional[position - header.size()];
    result = push_item(owned, OwnedParameter{owner_key, parameter}, "source_ignore_preparation", "owned_parameters");
  });
  if (!result) return platform::forward_error(result);
  return owned;
}

// Sorts the document's parameters by owner. Those of the first header record become sheet
// parameters, those of a known sheet symbol go under its logical id, and the rest are dropped.
// Sheet parameters are unique by name, while those of a symbol keep repeated names in record
// order.
DesignResult<void> collect_parameters(const source::SourceExtractionContext& context, const SymbolOwners& owners,
                                      SheetInput& input) {
  auto owned = owned_parameters(context);
  if (!owned) return platform::forward_error(owned);
  const auto& header = context.document->in(sch::schdoc::Warehouse::FileHeader).handles;
  // An empty header leaves no first record, and then no parameter counts as the sheet's own.
  const std::optional<ObjectHandle> first = header.empty() ? std::nullopt : std::optional(header[0]);
  std::unordered_map<std::string, std::size_t, core::StringHash, std::equal_to<>> sheet_index;
  // Most parameters belong to components, which take none of them here: a parameter's record,
  // long out of cache on a large project, is read only once its owner is known to take it.
  const auto name_of = [](const OwnedParameter& entry) { return entry.parameter->name.value.view(); };
  const auto value_of = [](const OwnedParameter& entry) { return entry.parameter->text.value.view(); };
  for (const OwnedParameter& entry : *owned) {
    if (first && entry.owner == *first) {
      const std::string_view name = name_of(entry);
      const std::string_view value = value_of(entry);
      const auto found = sheet_index.find(name);
      // A repeated name overwrites the value but keeps the place of the first: Rev=A, Title=X,
      // Rev=B ends as Rev=B, Title=X.
      if (found != sheet_index.end()) {
        auto copy = try_copy_string(value, kSourcesPhase, "component_sheet_parameters");
        if (!copy) return platform::forward_error(copy);
        input.component_sheet_parameters[found->second].second = std::move(*copy);
        continue;
      }
      NamedParameter pair;
      FieldCopier copy(kSourcesPhase);
      copy(pair.first, name, "component_sheet_parameters");
      copy(pair.second, value, "component_sheet_parameters");
      if (!copy.result()) return platform::forward_error(copy.result());
      if (auto room = reserve_more(input.component_sheet_parameters, 1, kSourcesPhase, "component_sheet_parameters");
          !room) {
        return room;
      }
      // The index entry is made before the push, while pair.first still holds its text and size()
      // is the place the pair is about to take. Room for the pair was reserved above, so the push
      // cannot fail and leave the index pointing past the end.
      if (!platform::try_allocating([&] {
        sheet_index.emplace(pair.first, input.component_sheet_parameters.size());
      })) {
        return std::unexpected(allocation_failed(kSourcesPhase, "component_sheet_parameter_index", 1));
      }
      input.component_sheet_parameters.push_back(std::move(pair));
      continue;
    }
    const auto owner = owners.find(entry.owner);
    if (owner == owners.end()) continue;
    NamedParameter pair;
    FieldCopier copy(kSourcesPhase);
    copy(pair.first, name_of(entry), "sheet_symbol_parameters");
    copy(pair.second, value_of(entry), "sheet_symbol_parameters");
    if (!copy.result()) return platform::forward_error(copy.result());
    // The first parameter of a symbol also creates its list, so making the list and growing it are
    // guarded together and either failure becomes an error value.
    if (!platform::try_allocating([&] {
      input.sheet_symbol_parameters[owner->second].push_back(std::move(pair));
    })) {
      return std::unexpected(allocation_failed(kSourcesPhase, "sheet_symbol_parameters", 1));
    }
  }
  return {};
}

// Gathers the counts that the estimate works on, leaving out ignored records. The mask count comes
// from the caller, which has already extracted the masks.
DesignResult<AggregateSourceCounts> count_aggregate_sources(const source::SourceExtractionContext& context,
                                                            const std::vector<source::SheetSymbolFields>& symbols,
                                                            std::uint64_t mask_count) {
  const sch::schdoc::SchDocument& document = *context.document;
  const source::SourceIgnore& ignore = *context.ignore;
  AggregateSourceCounts counts;
  // The kinds are counted in one walk over the sheet rather than one walk each.
  const auto kinds = source::count_unignored_of_kinds(
      document, ignore,
      std::array{SchRecordVariant::PowerPort, SchRecordVariant::Port, SchRecordVariant::NetLabel,
                 SchRecordVariant::CrossSheetConnector, SchRecordVariant::SignalHarness, SchRecordVariant::Wire,
                 SchRecordVariant::Bus});
  // The results follow the order of the array above, so the two must be changed together.
  // Component pins are no part of that walk and are counted by a call of their own.
  counts.power_ports = kinds[0];
  counts.ports = kinds[1];
  counts.net_labels = kinds[2];
  counts.cross_sheet_connectors = kinds[3];
  counts.component_pins = source::count_unignored_component_pins(document, ignore);
  counts.signal_harnesses = kinds[4];
  counts.wires = kinds[5];
  counts.buses = kinds[6];
  counts.compile_masks = mask_count;
  for (const source::SheetSymbolFields& symbol : symbols) {
    auto sum = checked_add(counts.sheet_entries, symbol.entries.size(), kAggregateExtractPhase, "aggregate_items");
    if (!sum) return platform::forward_error(sum);
    counts.sheet_entries = *sum;
  }
  // The connectors are bound here only for their number and that of their entries; the binding is
  // dropped on return.
  auto connectors = source::bind_harness_connector_fields(document, ignore);
  if (!connectors) return platform::forward_error(connectors);
  counts.harness_connectors = connectors->size();
  for (const source::HarnessConnectorFields& connector : *connectors) {
    auto sum = checked_add(counts.harness_entries, connector.entries.size(), kAggregateExtractPhase, "aggregate_items");
    if (!sum) return platform::forward_error(sum);
    counts.harness_entries = *sum;
  }
  return counts;
}

// Extracts the aggregate source of one sheet and holds it to three limits: geometric tests before
// the main extraction, harness members and net items after it. The validated limits are used
// throughout, not the ones passed in. A value equal to its limit is accepted.
DesignResult<local_aggregate::AggregateSource> extract_aggregate_sources(
    const source::SourceExtractionContext& context, std::uint64_t position,
    const std::vector<source::SheetSymbolFields>& symbols, std::span<const connectivity::ConnectivityWire> wires,
    const project::DesignLimits& limits) {
  auto validated = project::validate_design_limits(limits);
  if (!validated) return platform::forward_error(validated);
  local_aggregate::AggregateSource aggregate;
  auto sheet = try_copy_string(context.source_identity, kAggregateExtractPhase, "aggregate_source_sheet");
  if (!sheet) return platform::forward_error(sheet);
  aggregate.sheet = std::move(*sheet);
  aggregate.sheet_unit_class = local_aggregate::find_sheet_record(context);
  auto masks = local_aggregate::extract_compile_masks(context);
  if (!masks) return platform::forward_error(masks);
  auto counts = count_aggregate_sources(context, symbols, masks->size());
  if (!counts) return platform::forward_error(counts);
  auto estimate = estimate_geometric_candidate_tests(*counts);
  if (!estimate) return platform::forward_error(estimate);
  // This has to come before the extraction calls below, since it is there to stop a sheet before
  // that work is spent on it.
  if (*estimate > validated->geometric_candidate_tests) {
    return std::unexpected(limit_exceeded(kAggregateExtractPhase, "geometric_candidate_tests", *estimate,
                                          validated->geometric_candidate_tests));
  }
  if (auto done = local_aggregate::extract_aggregate_wires(context, aggregate, wires); !done) {
    return platform::forward_error(done);
  }
  // An item is a net label, power port, port or sheet entry the counts have seen, so the list is
  // made once at most that long: room left by doubling would stand as long as the sheet does.
  // When that room is refused the list grows item by item, as its own checks ask.
  (void)platform::try_reserve(aggregate.items,
                              counts->net_labels + counts->power_ports + counts->ports + counts->sheet_entries);
  if (auto done = local_aggregate::extract_aggregate_items(context, aggregate, *masks); !done) {
    return platform::forward_error(done);
  }
  if (auto done = local_aggregate::extract_harness_connectors(context, position, aggregate, *masks,
                                                              validated->geometric_candidate_tests);
      !done) {
    return platform::forward_error(done);
  }
  for (const local_aggregate::HarnessDefinition& definition : aggregate.harness_definitions) {
    if (definition.entries.size() > validated->harness_members_per_bundle) {
      return std::unexpected(limit_exceeded(kAggregateExtractPhase, "harness_members_per_bundle",
                                            definition.entries.size(), validated->harness_members_per_bundle));
    }
  }
  // The total covers what was extracted, not the records counted earlier, and connector entries
  // are added to the connectors themselves. For 3 wires, 1 signal harness, 5 items and 2
  // connectors of 4 entries each it is 3 + 1 + 5 + 2 + 8 = 19. Compile masks and harness
  // definitions do not count.
  std::uint64_t total = 0;
  for (const std::uint64_t part :
       {static_cast<std::uint64_t>(aggregate.wires.size()), static_cast<std::uint64_t>(aggregate.buses.size()),
        static_cast<std::uint64_t>(aggregate.bus_entries.size()),
        static_cast<std::uint64_t>(aggregate.signal_harnesses.size()),
        static_cast<std::uint64_t>(aggregate.connectors.size()), static_cast<std::uint64_t>(aggregate.items.size())}) {
    auto sum = checked_add(total, part, kAggregateExtractPhase, "aggregate_items");
    if (!sum) return platform::forward_error(sum);
    total = *sum;
  }
  for (const local_aggregate::AggregateConnector& connector : aggregate.connectors) {
    auto sum = checked_add(total, connector.entries.size(), kAggregateExtractPhase, "aggregate_items");
    if (!sum) return platform::forward_error(sum);
    total = *sum;
  }
  if (total > validated->net_items) {
    return std::unexpected(limit_exceeded(kAggregateExtractPhase, "net_items", total, validated->net_items));
  }
  // Moved only now, because the item and connector extraction above still read the masks.
  aggregate.compile_masks = std::move(*masks);
  return aggregate;
}

}  // namespace

// Adds up products of counts as a bound on the work. Take 2 signal harnesses, 3 harness entries, 1
// connector, 4 net labels, 5 wires, 1 port and 2 masks. Harnesses give (2 + 4) * (3 + 1) = 24 and
// 2 * 3 * 1 = 6, entries against other objects 3 * (4 + 3 + 5) = 36, masks 2 * (3 + 1 + 3) = 14,
// together 80.
DesignResult<std::uint64_t> estimate_geometric_candidate_tests(const AggregateSourceCounts& c) {
  // Once set, the flag stays set and the helpers return 0, so later sums mean nothing and only the
  // check at the end counts. A product that overflows refuses the estimate even where its other
  // factor would be zero.
  bool overflow = false;
  const auto add = [&](std::uint64_t a, std::uint64_t b) {
    std::uint64_t r = 0;
    overflow = overflow || core::add_wraps(a, b, &r);
    return r;
  };
  const auto mul = [&](std::uint64_t a, std::uint64_t b) {
    std::uint64_t r = 0;
    overflow = overflow || core::mul_wraps(a, b, &r);
    return r;
  };
  // A port weighs three times as much as other objects, in the entry term as well as in the mask
  // term.
  const std::uint64_t three_ports = mul(3, c.ports);
  const std::uint64_t sh = c.signal_harnesses;
  std::uint64_t g = mul(add(sh, mul(sh, sh)), add(c.harness_entries, c.harness_connectors));
  g = add(g, mul(mul(sh, c.harness_entries), c.harness_connectors));
  std::uint64_t others = add(c.component_pins, c.net_labels);
  for (const std::uint64_t count :
       {c.power_ports, three_ports, c.sheet_entries, c.cross_sheet_connectors, c.buses, c.wires}) {
    others = add(others, count);
  }
  // Without harness entries this term is zero, however many wires and pins the sheet has.
  g = add(g, mul(c.harness_entries, others));
  std::uint64_t masked = add(c.sheet_entries, c.power_ports);
  for (const std::uint64_t count : {three_ports, c.harness_connectors, c.harness_entries}) masked = add(masked, count);
  g = add(g, mul(c.compile_masks, masked));
  if (overflow) return std::unexpected(estimate_overflow());
  return g;
}

namespace {

// Builds the input of the sheet at place p of the compile order. The same p picks the logical
// document and the compile order entry, so both lists must run in the same order.
DesignResult<SheetInput> extract_sheet_input(const source::LoadedDesign& design,
                                             const logical_hierarchy::LogicalHierarchy& hierarchy,
                                             const SymbolByOccurrence& by_occurrence, std::size_t p,
                                             const project::DesignLimits& limits) {
  // Guards hierarchy.documents[p] below. The caller bounds p by the compile order alone, which may
  // be longer than the list of documents.
  if (p >= hierarchy.documents.size()) {
    return std::unexpected(invariant_failed(kSourcesPhase, "logical parameter document is absent"));
  }
  // The compile order holds indices into schematic_sources, so p itself is not an index into that
  // list.
  const source::LoadedSchematicSource& loaded = design.schematic_sources.at(design.compile_order[p]);
  // The scalar extraction binds the sheet's components; the aggregate labels read the binding
  // the sheet's sets keep.
  const source::SourceExtractionContext context{loaded.source_identity, &loaded.document, &loaded.source_ignore};
  // Bound once and used twice: for the owners of the parameters and for the sheet entry count of
  // the aggregate estimate.
  auto symbols = source::bind_sheet_symbol_fields(loaded.document, loaded.source_ignore);
  if (!symbols) return platform::forward_error(symbols);
  auto owners = sheet_symbol_owners(*symbols, hierarchy.documents[p].logical_document_id, hierarchy, by_occurrence);
  if (!owners) return platform::forward_error(owners);
  SheetInput input;
  if (auto done = collect_parameters(context, *owners, input); !done) return platform::forward_error(done);
  auto scalar = extract_local_scalar_source(context, limits);
  if (!scalar) return platform::forward_error(scalar);
  // The scalar source is stored before the aggregate extraction, which reads its wires from there.
  input.local_scalar_source = std::move(*scalar);
  auto aggregate = extract_aggregate_sources(context, p, *symbols, input.local_scalar_source.wires, limits);
  if (!aggregate) return platform::forward_error(aggregate);
  input.local_aggregate_source = std::move(*aggregate);
  return input;
}

}  // namespace

// Returns one input per compile order entry, at the same place as in that order, or a single error
// and no inputs at all. An empty order gives an empty list without the hierarchy being read.
DesignResult<std::vector<SheetInput>> extract_local_sources(const source::LoadedDesign& design,
                                                            const logical_hierarchy::LogicalHierarchy& hierarchy,
                                                            const project::DesignLimits& limits) {
  std::vector<SheetInput> inputs;
  const std::vector<std::size_t>& order = design.compile_order;
  if (order.empty()) return inputs;
  if (auto reserved = reserve_items(inputs, order.size(), kSourcesPhase, "sheet_inputs"); !reserved) {
    return platform::forward_error(reserved);
  }
  auto by_occurrence = index_symbols(hierarchy);
  if (!by_occurrence) return platform::forward_error(by_occurrence);
  // Each sheet is extracted on its own, from its own records and limits, so the sheets are taken
  // last to first: the loader has just read them first to last, and a project too large for the
  // processor's cache still holds the records of its last sheets there. The sheets that follow
  // read the inputs first to last, the last extracted first. The refusal reported is still that
  // of the first sheet refused in compile order: a later sheet's refusal gives way to it.
  inputs.resize(order.size());
  std::optional<DesignError> refused;
  // The test reads p before the decrement, so the body sees size - 1 down to 0 and the unsigned
  // index never wraps inside it.
  for (std::size_t p = order.size(); p-- > 0;) {
    auto input = extract_sheet_input(design, hierarchy, *by_occurrence, p, limits);
    if (!input) {
      // Overwrites an earlier refusal on purpose. If sheets 1 and 3 of 5 are refused, 3 is stored
      // first and then replaced by 1. The loop must therefore go on after a refusal, as a sheet
      // nearer the front may still be refused.
      refused = std::move(input.error());
      continue;
    }
    // After a refusal no list will be returned, so further inputs are dropped instead of being
    // kept in memory.
    if (!refused) inputs[p] = std::move(*input);
  }
  if (refused) return std::unexpected(std::move(*refused));
  return inputs;
}

}  // namespace norvex::design::internal::assembly_parts::sources
