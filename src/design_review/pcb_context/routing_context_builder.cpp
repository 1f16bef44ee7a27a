/*
 * Turns one captured board into the text of its routing-context document. The build first refuses
 * a board whose relevant sections were not read whole, then decodes nets and pairs into rows,
 * joins classes to them, projects the rules against those classes and counts the results. One
 * budget is charged along the whole way and one diagnostics list collects the warnings, so the
 * order of the steps decides both which limit is hit first and how the warnings are ordered. Names
 * that do not join end up as warnings, while damage and exceeded limits end the build with an
 * error. The finished text is read back and checked before it is returned.
 */
#include "design_review/pcb_context/routing_context_builder.hpp"

#include <fmt/format.h>

#include "core/bytes.hpp"
#include "core/checked_reserve.hpp"
#include "core/compound_file_reader.hpp"
#include "core/unicode_text.hpp"
#include "design_review/pcb_context/class_joins.hpp"
#include "design_review/pcb_context/routing_context_check.hpp"
#include "design_review/pcb_context/scope/rule_projection.hpp"
#include "pcb/board/board_records.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design_review::pcb_context {
namespace {

using documents::RoutingContextDiagnostic;

constexpr std::string_view kExactSource = "PCB context requires its exact source and basename display";

// The reason is wrapped as a PCB decode error, so it reads like the board reader's own errors, and
// the selector is put in front because such an error does not say which board it is about.
ContextError section_error(std::string_view selector, std::string_view section, std::string_view reason) {
  return ContextError(
      std::string(selector) + ": " +
      pcb::make_pcb_error(pcb::PcbErrorKind::Decode, pcb::error_context_for_stream("read routing context", section, ""),
                          fmt::format("section {} failed to parse: {}", section, reason))
          .message());
}

// A section kept only up to its first unreadable record, with its last record cut short by the
// end of its stream (the board keeps what remains of it), or with fewer records than its Header
// counts would make the document claim the board's nets, rules and classes whole, so a damaged
// section ends the build, naming the board. Its records are framed by a length prefix after
// `leader` bytes.
template <class Section>
ContextResult<void> check_section_intact(std::string_view selector, std::string_view section, const Section* read,
                                         std::size_t leader) {
  // A null pointer means the board has no such section, which counts as an empty one and not as
  // damage.
  if (read == nullptr) return {};
  if (read->unreadable_bytes != 0) {
    return std::unexpected(
        section_error(selector, section, fmt::format("{} bytes left unread", read->unreadable_bytes)));
  }
  const std::string_view data = read->data;
  // The frames are walked again over the raw data: `held` counts the whole records passed and `at`
  // is the offset of the next one. Both are 64-bit, so adding a 32-bit length cannot wrap the
  // offset.
  std::uint64_t held = 0;
  std::uint64_t at = 0;
  // The loop condition guarantees that the leader and the four length bytes lie within the data,
  // which keeps the load in bounds and the subtraction for `left` from going below zero.
  for (; held < read->record_count && at + leader + 4 <= data.size(); ++held) {
    const std::uint64_t declared = core::load_le<std::uint32_t>(data.data() + at + leader);
    const std::uint64_t left = data.size() - at - leader - 4;
    // With no leader and a stream of 10 bytes, a first record declaring 8 leaves 6 after its
    // length, so the error reports record 0, 8 declared and 6 left. A length equal to what is left
    // is accepted.
    if (declared > left) {
      return std::unexpected(section_error(
          selector, section, fmt::format("its record {} declares {} bytes, the stream ends after {}", held, declared, left)));
    }
    at += leader + 4 + declared;
  }
  // Reached when the data ran out, or had too few bytes for another length prefix, before the
  // counted records were found.
  if (held < read->record_count) {
    return std::unexpected(section_error(
        selector, section, fmt::format("its Header counts {} records, its data holds {}", read->record_count, held)));
  }
  // Bytes after the last counted record are refused too, since they may be records the Header does
  // not count. A count of 1 with a 6-byte record in a 12-byte stream stops at offset 10 and
  // reports 2 bytes.
  if (at < data.size()) {
    return std::unexpected(section_error(selector, section,
                                         fmt::format("its data holds {} bytes after the {} records its Header counts",
                                                     data.size() - at, read->record_count)));
  }
  return {};
}

// A count equal to the limit passes.
ContextResult<void> check_count(std::size_t count, const design::ContractLimits& limits) {
  if (count > limits.max_array_elements) return std::unexpected(ContextError(kCollectionExceeded));
  return {};
}

// Whether an entry path is one of the sections the context reads, or lies within one.
bool reads_section_of(std::string_view path) {
  // Without a slash, find gives npos and the whole path is compared, so both "Nets6" and
  // "Nets6/Data" match. Only the first segment counts: "Other/Nets6" does not.
  const std::string_view first = path.substr(0, path.find('/'));
  // Sections are found whatever the case of their names.
  for (std::string_view section : {"Nets6", "Classes6", "DifferentialPairs6", "Rules6"}) {
    if (core::ascii_equal_ignore_case(first, section)) return true;
  }
  return false;
}

// Passes a failed result's error on to a caller with a different value type. Call it only after
// the result was tested and found to hold an error.
template <class T>
auto failed(ContextResult<T>& result) {
  return platform::forward_error(result);
}

ContextResult<documents::NetMembership> net_row(std::string_view text, RoutingContextBudget& budget) {
  // The element is charged and the record checked before any decoding, so a record over a limit
  // costs no decoding work.
  if (auto charged = budget.charge_element(); !charged) return failed(charged);
  if (auto checked = check_pcb_source_record(budget.limits(), text); !checked) return failed(checked);
  // The record's text is decoded once for both of its values: the decoding, not the search,
  // is what a net costs.
  const pcb::PropertyPairs pairs = pcb::decode_property_text(pcb::record_property_text(text));
  documents::NetMembership row;
  auto net = take_budgeted_text(budget, pcb::read_decoded_property(pairs, "NAME"));
  if (!net) return failed(net);
  row.net = std::move(*net);
  auto unique_id = admit_optional_text(budget, pcb::read_decoded_property(pairs, "UNIQUEID"));
  if (!unique_id) return failed(unique_id);
  row.unique_id = std::move(*unique_id);
  return row;
}

ContextResult<documents::DifferentialPair> pair_row(std::string_view payload, RoutingContextBudget& budget) {
  if (auto charged = budget.charge_element(); !charged) return failed(charged);
  // Here the check covers the property text taken out of the payload, while net_row checks the
  // record's text as it was given.
  const std::string_view text = pcb::record_property_text(payload);
  if (auto checked = check_pcb_source_record(budget.limits(), text); !checked) return failed(checked);
  const pcb::PropertyPairs pairs = pcb::decode_property_text(text);
  documents::DifferentialPair row;
  auto name = take_budgeted_text(budget, std::string(find_pair_value_ignore_case(pairs, "NAME")));
  if (!name) return failed(name);
  row.name = std::move(*name);
  auto unique_id = admit_optional_text(budget, std::string(find_pair_value_ignore_case(pairs, "UNIQUEID")));
  if (!unique_id) return failed(unique_id);
  row.unique_id = std::move(*unique_id);
  // The pointers let both sides share one path, positive first. The names are stored as the record
  // gives them; whether they match a net is decided later, in project_differential_pairs.
  for (auto [member, key] : {std::pair{&row.positive_net, "POSITIVENETNAME"},
                             std::pair{&row.negative_net, "NEGATIVENETNAME"}}) {
    auto value = copy_budgeted_text(budget, find_pair_value_ignore_case(pairs, key));
    if (!value) return failed(value);
    *member = std::move(*value);
  }
  return row;
}

}  // namespace

// The steps run from cheap refusals to costly work: availability, container findings, names and
// limits, section integrity and counts, and only then the rows. A failure at any step returns an
// error and no partial text.
ContextResult<std::string> write_pcb_routing_context(const CapturedPcbSources& sources, std::string_view selector,
                                                     const design::ContractLimits& limits) {
  const auto outcome = find_captured_pcb_source(sources, selector);
  if (!outcome) return platform::forward_error(outcome);
  // A missing board is a valid capture outcome but has no content to describe, so callers must
  // test for it before asking for a context.
  const auto* available = std::get_if<PcbSourceAvailable>(*outcome);
  if (!available) return std::unexpected(ContextError("A missing PCB source cannot produce routing context"));
  // The board's sections are found by listing its streams: with an entry of a section the
  // context reads that no listing gave or whose sectors end early, or one no path reaches, which
  // may be one of them, the context would claim the section whole.
  for (const core::CompoundFileFinding& lost : available->board.inventory->container_findings) {
    if (lost.path.empty() || reads_section_of(lost.path)) {
      return std::unexpected(ContextError(std::string(selector) + ": PCB source holds what was not read: " + lost.text));
    }
  }
  const auto board = pcb::parse_pcbdoc(available->board.inventory);
  if (!board) return std::unexpected(board.error().message());
  auto board_name = pcb_source_basename(selector);
  if (!board_name) return platform::forward_error(board_name);
  const auto valid = design::validate_contract_limits(limits);
  if (!valid) return std::unexpected(valid.error().message());
  // Built from the validated limits and shared by each later step, so texts and elements of nets,
  // pairs, classes and rules add up against the same allowance.
  RoutingContextBudget budget(*valid);
  if (selector.empty()) return std::unexpected(ContextError(kExactSource));
  const auto display = pcb_source_display_basename(selector);
  if (!display) return platform::forward_error(display);
  // The two basename rules must agree, so that the board name has one reading. "board.PcbDoc"
  // gives "board" by both; "board." gives "board." and "board", and "C:board.PcbDoc" gives
  // "C:board" and "board", so both of these are refused.
  if (*display != *board_name) return std::unexpected(ContextError(kExactSource));

  const pcb::PropertySection* nets = board->property_section(pcb::PropertySectionKind::Nets6);
  const pcb::PropertySection* classes = board->property_section(pcb::PropertySectionKind::Classes6);
  const auto& pairs = board->differential_pairs;
  const auto& rules = board->rules;
  if (auto intact = check_section_intact(selector, "Nets6", nets, 0); !intact) return failed(intact);
  if (auto intact = check_section_intact(selector, "Classes6", classes, 0); !intact) return failed(intact);
  if (auto intact = check_section_intact(selector, "DifferentialPairs6", pairs ? &*pairs : nullptr, 0); !intact) {
    return failed(intact);
  }
  // Rule records have two bytes before their length prefix, the other three sections none. With
  // the wrong leader the walk would read lengths from the wrong offset and report intact sections
  // as damaged.
  if (auto intact = check_section_intact(selector, "Rules6", rules ? &*rules : nullptr, 2); !intact) return failed(intact);
  // The limit applies to each section by itself, not to their sum, and is tested before space is
  // reserved for rows.
  for (std::size_t count : {nets ? nets->records.size() : 0, classes ? classes->records.size() : 0,
                            pairs ? pairs->records.size() : 0, rules ? rules->records.size() : 0}) {
    if (auto counted = check_count(count, *valid); !counted) return failed(counted);
  }
  // Stays empty when the board has no Classes6 section, so the loops below need no null test.
  std::span<const pcb::PropertyRecord> class_records;
  if (classes) class_records = classes->records;
  // Each class record is checked here, including those of kinds that neither projection below
  // takes, so an oversized record fails the build even if it would not appear in the document.
  for (const auto& record : class_records) {
    if (auto checked = check_pcb_source_record(*valid, record.text); !checked) return failed(checked);
  }

  documents::PcbRoutingContext context;
  auto source = copy_budgeted_text(budget, selector);
  if (!source) return failed(source);
  context.source = std::move(*source);
  auto board_text = copy_budgeted_text(budget, *board_name);
  if (!board_text) return failed(board_text);
  context.board = std::move(*board_text);

  std::vector<documents::NetMembership> net_rows;
  if (nets) {
    core::reserve_bounded(net_rows, nets->records.size());
    // One row for each record, in record order and with duplicates kept, so a row's index is also
    // its record's position in the section. Warnings use that index as their source index.
    for (const auto& record : nets->records) {
      auto row = net_row(record.text, budget);
      if (!row) return failed(row);
      net_rows.push_back(std::move(*row));
    }
  }
  std::vector<documents::DifferentialPair> pair_rows;
  if (pairs) {
    core::reserve_bounded(pair_rows, pairs->records.size());
    for (const auto& record : pairs->records) {
      auto row = pair_row(record.payload, budget);
      if (!row) return failed(row);
      pair_rows.push_back(std::move(*row));
    }
  }
  // The rows move into the join state, which indexes them by name. From here until they are moved
  // into the context, memberships are added to the rows held there.
  JoinedRows joined = join_rows(std::move(net_rows), std::move(pair_rows));
  auto& diagnostics = context.diagnostics;
  // Shared names are reported before anything refers to them, so these warnings come ahead of the
  // ambiguous references they cause.
  if (auto reported = report_duplicate_net_names(joined.net_index, joined.nets, diagnostics, budget); !reported) {
    return failed(reported);
  }
  if (auto reported = report_duplicate_pair_names(joined.pair_index, joined.pairs, diagnostics, budget); !reported) {
    return failed(reported);
  }
  if (auto projected = project_differential_pairs(joined, diagnostics, budget); !projected) return failed(projected);
  // k runs over all class records, not just those of this kind, so a warning's index finds the
  // record in Classes6. With kinds 0, 6, 0 the net classes get k 0 and 2, and the pair class gets
  // 1.
  for (std::size_t k = 0; k < class_records.size(); ++k) {
    if (pcb::class_kind(class_records[k].text) != 0) continue;
    auto row = project_net_class(class_records[k].text, k, joined, diagnostics, budget);
    if (!row) return failed(row);
    context.net_classes.push_back(std::move(*row));
  }
  // A second pass, not a branch in the first, keeps the warnings of all net classes ahead of those
  // of the pair classes. A record of a kind other than 0 or 6 gives no row.
  for (std::size_t k = 0; k < class_records.size(); ++k) {
    if (pcb::class_kind(class_records[k].text) != 6) continue;
    auto row = project_differential_pair_class(class_records[k].text, k, joined, diagnostics, budget);
    if (!row) return failed(row);
    context.differential_pair_classes.push_back(std::move(*row));
  }
  std::span<const pcb::RuleRecord> rule_records;
  if (rules) rule_records = rules->records;
  // Must follow both class passes, because the rules are projected against the finished class
  // lists.
  auto rule_rows =
      project_pcb_rules(rule_records, context.net_classes, context.differential_pair_classes, diagnostics, budget);
  if (!rule_rows) return failed(rule_rows);
  context.rules = std::move(*rule_rows);
  // Moved out only now: the class projections above write class names into these rows, and the
  // join state must not be used for them afterwards.
  context.net_memberships = std::move(joined.nets);
  context.differential_pairs = std::move(joined.pairs);

  std::vector<std::pair<std::string, std::uint64_t>> kinds;
  {
    // The keys are views into the rules' own kind texts, so the rules must not change while this
    // map is in use, and the block ends its life early. The map sorts by bytes: kinds Width,
    // Clearance, Width give Clearance 1, then Width 2.
    std::map<std::string_view, std::uint64_t> counted;
    for (const auto& rule : context.rules) ++counted[rule.kind];
    for (const auto& [kind, count] : counted) {
      // The copies are charged like other document text, so this can still fail on the budget
      // although the rules were already accepted.
      auto key = copy_budgeted_text(budget, kind);
      if (!key) return failed(key);
      kinds.emplace_back(std::move(*key), count);
    }
  }
  auto& summary = context.summary;
  // The counts come from the lists in the context, after the moves, so they describe what is
  // written. The net class count, for instance, leaves out class records of other kinds.
  summary.net_count = context.net_memberships.size();
  summary.net_class_count = context.net_classes.size();
  summary.differential_pair_count = context.differential_pairs.size();
  summary.differential_pair_class_count = context.differential_pair_classes.size();
  summary.rule_count = context.rules.size();
  summary.enabled_rule_count = static_cast<std::uint64_t>(
      std::ranges::count_if(context.rules, [](const documents::DesignRule& rule) { return rule.enabled == true; }));
  summary.rules_by_kind = documents::CountMap::from_entries(std::move(kinds));

  auto text = documents::write_routing_context_text(context, valid->max_output_bytes);
  if (!text) return std::unexpected(text.error().text());
  // The text goes through the same check that a reader of the document uses, with the selector and
  // board name it must carry. A text that fails is dropped and its error returned.
  if (auto checked = read_checked_routing_context(*text, selector, *board_name, *valid); !checked) {
    return failed(checked);
  }
  return std::move(*text);
}

}  // namespace norvex::design_review::pcb_context
