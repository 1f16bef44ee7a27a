/*
 * Joins nets, differential pairs and their classes by name, and records each join on both sides.
 * join_rows comes first: it takes over the rows and builds the name indexes that the other
 * functions search. Pairs then add themselves to their nets, and each class record is read into a
 * row whose members are looked up and linked. A name that does not lead to exactly one row gives a
 * warning and the work goes on; an error is returned when a charge or a limit on the shared budget
 * refuses. The indexes hold row positions, so rows must not be added, removed or reordered after
 * join_rows.
 */
#include "design_review/pcb_context/class_joins.hpp"

#include <fmt/format.h>

#include "core/error_text.hpp"
#include "pcb/board/board_records.hpp"
#include "pcb/records/property_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design_review::pcb_context {
namespace {

using documents::RoutingContextDiagnostic;

// Costs one element plus the bytes of the text. Both are charged before the append, so the list is
// unchanged on failure.
ContextResult<void> append_copy(std::vector<std::string>& list, std::string_view text, RoutingContextBudget& budget) {
  if (auto charged = budget.charge_element(); !charged) return charged;
  auto copy = copy_budgeted_text(budget, text);
  if (!copy) return platform::forward_error(copy);
  list.push_back(std::move(*copy));
  return {};
}

// Gives one warning per repeated name, not one per row. The index must have been built from these
// same rows and by the same name, or the positions would not match.
template <class Rows, class NameOf>
ContextResult<void> report_duplicates(const NameIndex& index, const Rows& rows, NameOf name_of, std::string_view code,
                                      std::string_view collection, std::vector<RoutingContextDiagnostic>& diagnostics,
                                      RoutingContextBudget& budget) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string_view name = name_of(rows[i]);
    const auto positions = rows_named(index, name);
    // Only the first row of a group reports it. For GND, VCC, gnd the key of GND has positions 0
    // and 2: row 0 warns of 2 occurrences, with its own spelling as the identity, and row 2 is
    // passed over. Rows with a blank name have no positions and give no warning.
    if (positions.size() < 2 || positions.front() != i) continue;
    if (auto pushed = push_routing_diagnostic(
            diagnostics, budget, code,
            fmt::format("Name {} occurs {} times and cannot be joined uniquely", core::quote_text(name),
                        positions.size()),
            {.collection = collection, .index = i, .identity = name});
        !pushed) {
      return pushed;
    }
  }
  return {};
}

// Name, unique id, enabled and stored members: the start of both kinds of class row.
struct ClassHead {
  std::string name;
  std::optional<std::string> unique_id;
  bool enabled = true;
  std::vector<std::string> stored_members;
};

// The first charge pays for the class row itself; the name, the id and each member are charged on
// top. The record's size and field lengths are not tested here: that is what
// check_pcb_source_record does.
ContextResult<ClassHead> project_class_head(std::string_view text, RoutingContextBudget& budget) {
  if (auto charged = budget.charge_element(); !charged) return platform::forward_error(charged);
  ClassHead head;
  auto name = take_budgeted_text(budget, pcb::read_property_text(text, "NAME"));
  if (!name) return platform::forward_error(name);
  head.name = std::move(*name);
  auto unique_id = admit_optional_text(budget, pcb::read_property_text(text, "UNIQUEID"));
  if (!unique_id) return platform::forward_error(unique_id);
  head.unique_id = std::move(*unique_id);
  // Only the exact bytes TRUE, or no ENABLED at all, make an enabled class.
  const std::string_view property_text = pcb::record_property_text(text);
  pcb::PropertyPairIter fields(property_text, pcb::PropertyTrim::Raw);
  const auto enabled = pcb::find_property_bytes(fields, "ENABLED");
  // The flag is only carried along. Members of a disabled class are resolved and linked like those
  // of an enabled one.
  head.enabled = !enabled || *enabled == "TRUE";
  auto members = project_stored_members(text, budget);
  if (!members) return platform::forward_error(members);
  head.stored_members = std::move(*members);
  return head;
}

// Resolves every stored member of a class: a member naming one row goes to `on_resolved`, any
// other is kept in `unresolved` (its warning pushed by the lookup).
template <class OnResolved>
ContextResult<void> resolve_members(const std::vector<std::string>& members, const NameIndex& index,
                                    const ReferenceContext& context, std::vector<std::string>& unresolved,
                                    std::vector<RoutingContextDiagnostic>& diagnostics, RoutingContextBudget& budget,
                                    OnResolved on_resolved) {
  // Members are handled in stored order, which the resolved and unresolved lists therefore keep.
  // Nothing removes repeats here: a member stored twice is looked up twice and passed on twice.
  for (const std::string& member : members) {
    auto resolved = resolve_referenced_row(member, index, context, diagnostics, budget);
    if (!resolved) return platform::forward_error(resolved);
    // Both branches can fail on the budget, and either failure ends the whole class. The outer
    // dereference tests whether a row was found, and the double one reads its position.
    if (auto done = *resolved ? on_resolved(**resolved) : append_copy(unresolved, member, budget); !done) return done;
  }
  return {};
}

}  // namespace

// Three outcomes: a position when exactly one row has the name, an empty optional after a pushed
// warning when none or several do, and an error only when the warning itself cannot be charged.
// Callers must test the result and then the optional inside it.
ContextResult<std::optional<std::size_t>> resolve_referenced_row(std::string_view name, const NameIndex& index,
                                                                 const ReferenceContext& context,
                                                                 std::vector<RoutingContextDiagnostic>& diagnostics,
                                                                 RoutingContextBudget& budget) {
  // The lookup goes by join key, so a reference to " gnd " finds the row GND. If the rows GND and
  // Gnd both exist, the same reference is ambiguous and no row is preferred.
  const auto rows = rows_named(index, name);
  if (rows.size() == 1) return std::optional<std::size_t>(rows.front());
  // A blank name has no rows and is therefore reported as missing.
  const bool missing = rows.empty();
  std::string message =
      missing ? fmt::format("Referenced {} {} was not found", context.kind_label, core::quote_text(name))
              : fmt::format("Referenced {} {} resolves to {} rows", context.kind_label, core::quote_text(name),
                            rows.size());
  if (auto pushed = push_routing_diagnostic(
          diagnostics, budget, missing ? context.missing_code : context.ambiguous_code, std::move(message),
          {.collection = context.collection, .index = context.source_index, .identity = context.identity});
      !pushed) {
    return platform::forward_error(pushed);
  }
  return std::optional<std::size_t>();
}

// Expects the index of these nets as join_rows builds it, keyed by the net name. A warning here
// comes from the rows themselves, so a repeated name is reported even if no pair or class refers
// to it.
ContextResult<void> report_duplicate_net_names(const NameIndex& net_index,
                                               const std::vector<documents::NetMembership>& nets,
                                               std::vector<RoutingContextDiagnostic>& diagnostics,
                                               RoutingContextBudget& budget) {
  return report_duplicates(
      net_index, nets, [](const auto& row) -> std::string_view { return row.net; }, "duplicate_net_name", "nets",
      diagnostics, budget);
}

// The same report for pairs, keyed by the pair name.
ContextResult<void> report_duplicate_pair_names(const NameIndex& pair_index,
                                                const std::vector<documents::DifferentialPair>& pairs,
                                                std::vector<RoutingContextDiagnostic>& diagnostics,
                                                RoutingContextBudget& budget) {
  return report_duplicates(
      pair_index, pairs, [](const auto& row) -> std::string_view { return row.name; },
      "duplicate_differential_pair_name", "differential_pairs", diagnostics, budget);
}

JoinedRows join_rows(std::vector<documents::NetMembership> nets, std::vector<documents::DifferentialPair> pairs) {
  JoinedRows rows{.nets = std::move(nets), .pairs = std::move(pairs)};
  // The index is built from the rows after they have moved to their final place, with the member
  // that the duplicate report also uses.
  rows.net_index = index_rows_by_name(rows.nets, [](const auto& row) -> std::string_view { return row.net; });
  rows.pair_index = index_rows_by_name(rows.pairs, [](const auto& row) -> std::string_view { return row.name; });
  // One set per net, at the same position as the net, so a position found through net_index is
  // also valid here.
  rows.pair_classes_of_net.resize(rows.nets.size());
  return rows;
}

// Links each pair to its two nets, positive side first. The sides are independent: if only the
// negative net is missing, the positive one still lists the pair, and the warning carries the
// pair's name and position.
ContextResult<void> project_differential_pairs(JoinedRows& rows, std::vector<RoutingContextDiagnostic>& diagnostics,
                                               RoutingContextBudget& budget) {
  for (std::size_t i = 0; i < rows.pairs.size(); ++i) {
    const documents::DifferentialPair& pair = rows.pairs[i];
    // Pointers are used so that the net names are not copied into the temporary list.
    for (const auto& [net, polarity] : {std::pair{&pair.positive_net, documents::PairPolarity::Positive},
                                        std::pair{&pair.negative_net, documents::PairPolarity::Negative}}) {
      auto row = resolve_referenced_row(*net, rows.net_index,
                                        {.collection = "differential_pairs",
                                         .identity = pair.name,
                                         .missing_code = "missing_pair_net",
                                         .ambiguous_code = "ambiguous_pair_net",
                                         .kind_label = "net",
                                         .source_index = i},
                                        diagnostics, budget);
      if (!row) return platform::forward_error(row);
      // The lookup has already pushed its warning, so there is nothing to add for this side.
      if (!*row) continue;
      if (auto charged = budget.charge_element(); !charged) return charged;
      auto name = copy_budgeted_text(budget, pair.name);
      if (!name) return platform::forward_error(name);
      // The entry keeps the pair's name and polarity, not its position. Only the net rows change
      // here, so the reference to the pair stays valid.
      rows.nets[**row].differential_pairs.push_back({std::move(*name), polarity});
    }
  }
  return {};
}

// Returns the class row and, as a side effect, adds the class to each net it resolves. The number
// k is used only as the source index of warnings. After an error the nets may already hold part of
// the class, so the rows should not be used further.
ContextResult<documents::NetClass> project_net_class(std::string_view record_text, std::uint64_t k, JoinedRows& rows,
                                                     std::vector<RoutingContextDiagnostic>& diagnostics,
                                                     RoutingContextBudget& budget) {
  auto head = project_class_head(record_text, budget);
  if (!head) return platform::forward_error(head);
  documents::NetClass row{.name = std::move(head->name),
                          .unique_id = std::move(head->unique_id),
                          .enabled = head->enabled,
                          .stored_members = std::move(head->stored_members)};
  const ReferenceContext context{.collection = "net_classes",
                                 .identity = row.name,
                                 .missing_code = "missing_net_class_member",
                                 .ambiguous_code = "ambiguous_net_class_member",
                                 .kind_label = "net",
                                 .source_index = k};
  auto joined = resolve_members(row.stored_members, rows.net_index, context, row.unresolved_members, diagnostics,
                                budget, [&](std::size_t j) -> ContextResult<void> {
                                  documents::NetMembership& net = rows.nets[j];
                                  // The class lists the net under the spelling of the net row,
                                  // while stored_members keeps its own: a member "gnd" that finds
                                  // GND stays "gnd" there and appears as "GND" in resolved_nets.
                                  if (auto appended = append_copy(row.resolved_nets, net.net, budget); !appended) {
                                    return appended;
                                  }
                                  return append_copy(net.net_classes, row.name, budget);
                                });
  if (!joined) return platform::forward_error(joined);
  return row;
}

// Works like a net class but one step further: each member names a pair, and through the pair the
// class also reaches its nets. The pair and each net get the class name, and the class gets the
// names of both.
ContextResult<documents::DifferentialPairClass> project_differential_pair_class(
    std::string_view record_text, std::uint64_t k, JoinedRows& rows, std::vector<RoutingContextDiagnostic>& diagnostics,
    RoutingContextBudget& budget) {
  auto head = project_class_head(record_text, budget);
  if (!head) return platform::forward_error(head);
  documents::DifferentialPairClass row{.name = std::move(head->name),
                                       .unique_id = std::move(head->unique_id),
                                       .enabled = head->enabled,
                                       .stored_members = std::move(head->stored_members)};
  // Positions of the nets this class row already lists. Pairs can share a net: with P1 on A and B
  // and P2 on A and C, resolved_nets becomes A, B, C.
  std::set<std::size_t> nets_of_class;
  const ReferenceContext context{.collection = "differential_pair_classes",
                                 .identity = row.name,
                                 .missing_code = "missing_differential_pair_class_member",
                                 .ambiguous_code = "ambiguous_differential_pair_class_member",
                                 .kind_label = "differential pair",
                                 .source_index = k};
  auto joined = resolve_members(
      row.stored_members, rows.pair_index, context, row.unresolved_members, diagnostics, budget,
      [&](std::size_t p) -> ContextResult<void> {
        documents::DifferentialPair& pair = rows.pairs[p];
        // These two lists are not filtered for repeats, unlike the net lists below: a pair stored
        // twice appears twice in resolved_pairs, but its nets only once.
        if (auto appended = append_copy(row.resolved_pairs, pair.name, budget); !appended) return appended;
        if (auto appended = append_copy(pair.stored_classes, row.name, budget); !appended) return appended;
        // The pair's own resolution has already warned about a net that is missing or shared.
        for (const std::string* net_name : {&pair.positive_net, &pair.negative_net}) {
          const auto positions = rows_named(rows.net_index, *net_name);
          // The class relies on project_differential_pairs for warnings about these nets. Without
          // that call an unresolved net would be left out here with no trace.
          if (positions.size() != 1) continue;
          const std::size_t j = positions.front();
          documents::NetMembership& net = rows.nets[j];
          if (nets_of_class.insert(j).second) {
            if (auto appended = append_copy(row.resolved_nets, net.net, budget); !appended) return appended;
          }
          // This set lives in the joined rows and lasts across class records, while nets_of_class
          // starts empty for each one. If two class records share a name and a net, both list the
          // net, but the net lists the class name once.
          if (rows.pair_classes_of_net[j].insert(row.name).second) {
            if (auto appended = append_copy(net.differential_pair_classes, row.name, budget); !appended) {
              return appended;
            }
          }
        }
        return {};
      });
  if (!joined) return platform::forward_error(joined);
  return row;
}

}  // namespace norvex::design_review::pcb_context
