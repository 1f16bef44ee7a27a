/*
 * Sizes the strings of a graph projection and charges them to the running totals in the projection
 * state. Sums go through ProjectionSize, which reports an overflow when its result is asked for,
 * and total_after then sets the new total against the budget's rule. Graph rows, joined strings
 * and diagnostics draw on the same string budget; graph rows also add to a separate graph total,
 * and diagnostics to a byte total of their own. New totals are worked out in locals and stored
 * last, so a refused charge leaves the old ones standing.
 */
#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"

#include "core/checked_arithmetic.hpp"
#include "core/running_count.hpp"
#include "design/internal/budget.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {

namespace {

namespace jo = json_output;

constexpr std::string_view kCountResource = "projection_count";
constexpr std::string_view kTotalResource = "total_generated_string_bytes";

DesignResult<std::string> copy_text(std::string_view text, std::string_view resource) {
  return try_copy_string(text, kGraphProjectionPhase, resource);
}

}  // namespace

DesignError projection_allocation(std::string_view resource, std::uint64_t requested) {
  return allocation_failed(kGraphProjectionPhase, resource, requested);
}

DesignError projection_count_overflow() { return arithmetic_overflow(kGraphProjectionPhase, kCountResource, kCheckedAdd); }

// Adds one row's bytes to a running size, which is written only when the whole row fits. With size
// 100, members of 20 bytes and an identity whose one member is named "ab" with the text "cde", the
// result is 100 + 20 + 5 = 125.
DesignResult<void> add_projection_row(std::uint64_t& size, const ProjectionSize& members,
                                      const jo::GraphSourceIdentity& source_identity) {
  auto own = members.result();
  if (!own) return platform::forward_error(own);
  std::uint64_t total = size;
  // The sum goes into the local total, so a wrapped value never reaches the caller's size.
  if (core::add_wraps(total, *own, &total)) return std::unexpected(projection_count_overflow());
  if (auto added = add_source_identity_projection_size(total, source_identity); !added) return added;
  size = total;
  return {};
}

// Counts string bytes recursively: a string counts its length, an array the sum of its elements,
// an object its member names plus their values, and numbers, booleans and null count zero. ["ab",
// 7, {"k": "xyz"}] gives 2 + 0 + (1 + 3) = 6. The recursion goes as deep as the value is nested.
DesignResult<std::uint64_t> json_value_projection_size(const core::JsonValue& value) {
  ProjectionSize size;
  if (value.is_string()) return size.text(value.as_string()).result();
  if (value.is_array()) {
    for (const core::JsonValue& element : value.as_array()) {
      auto inner = json_value_projection_size(element);
      if (!inner) return inner;
      size.add(*inner);
    }
    return size.result();
  }
  if (value.is_object()) {
    for (const auto& [name, member] : value.as_object()) {
      auto inner = json_value_projection_size(member);
      if (!inner) return inner;
      size.text(name).add(*inner);
    }
    return size.result();
  }
  return std::uint64_t{0};
}

DesignResult<void> add_source_identity_projection_size(std::uint64_t& size,
                                                       const jo::GraphSourceIdentity& source_identity) {
  // Starting from the caller's size lets the final overflow check cover the running total as well
  // as this identity. Integers, booleans and numbers add only their names: "id" with the value 7
  // adds 2.
  ProjectionSize total(size);
  for (const auto& [name, value] : source_identity) {
    total.text(name);
    if (const auto* text = std::get_if<std::string>(&value)) {
      total.text(*text);
    } else if (const auto* list = std::get_if<std::vector<core::JsonValue>>(&value)) {
      for (const core::JsonValue& element : *list) {
        auto inner = json_value_projection_size(element);
        if (!inner) return platform::forward_error(inner);
        total.add(*inner);
      }
    }
  }
  auto result = total.result();
  if (!result) return platform::forward_error(result);
  size = *result;
  return {};
}

// Sums the rows afresh and reads no running total, so the result can be set against one that was
// kept by charging.
DesignResult<std::uint64_t> recount_graph_string_bytes(const CompiledSchematicGraph& graph) {
  GraphStringRecount recount;
  for_each_graph_list(graph, [&](auto rows) { recount.add(rows); });
  return recount.result();
}

// Both totals are computed before either is stored, so they move together or not at all. With 90
// used, a graph total of 60 and a size of 10, they become 100 and 70. The budget is checked first,
// so its error wins where both sums would fail.
DesignResult<void> charge_graph_strings(GraphProjectionState& state, std::uint64_t size) {
  auto total = total_after(state.string_budget.used, size, state.string_budget.rule);
  if (!total) return platform::forward_error(total);
  std::uint64_t graph_total = 0;
  if (core::add_wraps(state.graph_string_bytes, size, &graph_total)) {
    return std::unexpected(projection_count_overflow());
  }
  state.string_budget.used = *total;
  state.graph_string_bytes = graph_total;
  return {};
}

DesignResult<void> charge_graph_strings(GraphProjectionState& state, const ProjectionSize& size) {
  auto value = size.result();
  if (!value) return platform::forward_error(value);
  return charge_graph_strings(state, *value);
}

// The size starts at zero, so members and identity are summed first and charged in one step; a row
// is never charged in part.
DesignResult<void> charge_graph_row(GraphProjectionState& state, const ProjectionSize& members,
                                    const jo::GraphSourceIdentity& source_identity) {
  std::uint64_t size = 0;
  if (auto added = add_projection_row(size, members, source_identity); !added) return added;
  return charge_graph_strings(state, size);
}

// Records a warning once for each pair of code and source. The message is not part of that key: a
// second message for the same pair is dropped and charged to nothing. The limits are checked
// before any copy is made, and the totals change only after the copies and the index entry exist.
DesignResult<void> add_projection_diagnostic(GraphProjectionState& state, std::string_view code,
                                             std::string_view message, std::string_view source) {
  // A repeat returns success before any limit is looked at, so it cannot fail even when the list
  // is full.
  if (const auto sources = state.diagnostic_index.find(code);
      sources != state.diagnostic_index.end() && sources->second.contains(source)) {
    return {};
  }
  // Diagnostics counted before this list take up part of the limit. With 3 prior ones and 4 in the
  // list, the new one makes 8, which a limit of 8 allows and a limit of 7 refuses.
  ProjectionSize count(state.prior_diagnostic_count);
  count.add(state.diagnostics.size()).add(1);
  auto made = count.result();
  if (!made) return platform::forward_error(made);
  if (*made > state.limits.diagnostics) {
    return std::unexpected(limit_exceeded(kGraphProjectionPhase, "diagnostics", *made, state.limits.diagnostics));
  }
  ProjectionSize bytes;
  bytes.text(code).text(message).text(source);
  auto own = bytes.result();
  if (!own) return platform::forward_error(own);
  auto diagnostic_bytes = ProjectionSize(state.diagnostic_bytes_total).add(*own).result();
  if (!diagnostic_bytes) return platform::forward_error(diagnostic_bytes);
  if (*diagnostic_bytes > state.limits.diagnostic_bytes) {
    return std::unexpected(
        limit_exceeded(kGraphProjectionPhase, "diagnostic_bytes", *diagnostic_bytes, state.limits.diagnostic_bytes));
  }
  // The same bytes count twice, against the diagnostics' own ceiling above and against the shared
  // string budget here.
  auto total = total_after(state.string_budget.used, *own, state.string_budget.rule);
  if (!total) return platform::forward_error(total);

  // Room is made before the index changes. Otherwise a push_back that failed to grow would leave a
  // pair indexed but not listed, and later repeats would be dropped as already known.
  if (auto room = reserve_one_more(state.diagnostics, "projection_diagnostics"); !room) return room;
  auto code_copy = copy_text(code, "projection_diagnostic_code");
  if (!code_copy) return platform::forward_error(code_copy);
  auto message_copy = copy_text(message, "projection_diagnostic_message");
  if (!message_copy) return platform::forward_error(message_copy);
  auto source_copy = copy_text(source, "projection_diagnostic_source");
  if (!source_copy) return platform::forward_error(source_copy);
  TextSet* sources = nullptr;
  if (!platform::try_allocating([&] {
    // try_emplace hands back the existing set when the code is already known. If inserting the
    // source then fails, the code keeps a set without that source, and the repeat test above still
    // finds no match.
    sources = &state.diagnostic_index.try_emplace(std::string(code)).first->second;
  })) {
    return std::unexpected(projection_allocation("projection_diagnostic_code_index", code.size()));
  }
  if (!platform::try_allocating([&] {
    sources->emplace(source);
  })) {
    return std::unexpected(projection_allocation("projection_diagnostic_source_index", source.size()));
  }
  state.diagnostics.push_back(DesignDiagnostic{DiagnosticSeverity::Warning, std::move(*code_copy),
                                               std::move(*message_copy), std::move(*source_copy)});
  state.diagnostic_bytes_total = *diagnostic_bytes;
  state.string_budget.used = *total;
  return {};
}

DesignResult<TextPair> try_copy_string_pair(std::string_view first, std::string_view second,
                                            std::string_view resource) {
  auto a = copy_text(first, resource);
  if (!a) return platform::forward_error(a);
  auto b = copy_text(second, resource);
  if (!b) return platform::forward_error(b);
  return TextPair{std::move(*a), std::move(*b)};
}

DesignResult<TextTriple> try_copy_string_triple(std::string_view first, std::string_view second,
                                                std::string_view third, std::string_view resource) {
  auto pair = try_copy_string_pair(first, second, resource);
  if (!pair) return platform::forward_error(pair);
  auto c = copy_text(third, resource);
  if (!c) return platform::forward_error(c);
  return TextTriple{std::move(pair->first), std::move(pair->second), std::move(*c)};
}

DesignResult<std::vector<std::string>> try_copy_string_list(std::span<const std::string> texts,
                                                            std::string_view resource) {
  std::vector<std::string> copy;
  // An empty list asks for no memory. Otherwise the capacity is at least four: 2 texts reserve 4,
  // and 6 reserve 6. The error reports the number of texts, not the raised capacity.
  if (!texts.empty() && !platform::try_reserve(copy, std::max<std::size_t>(texts.size(), 4))) {
    return std::unexpected(projection_allocation(resource, texts.size()));
  }
  for (const std::string& text : texts) {
    auto element = copy_text(text, resource);
    if (!element) return platform::forward_error(element);
    copy.push_back(std::move(*element));
  }
  return copy;
}

DesignResult<std::vector<std::string>> try_single_string_list(std::string_view text, std::string_view resource) {
  std::vector<std::string> list;
  // Keeps the same minimum capacity as the list copy above, which leaves room for three more texts
  // without growing.
  if (!platform::try_reserve(list, 4)) return std::unexpected(projection_allocation(resource, 1));
  auto copy = copy_text(text, resource);
  if (!copy) return platform::forward_error(copy);
  list.push_back(std::move(*copy));
  return list;
}

namespace {

// The length of the joined parts after the checks on one text and on the compile's total: the
// total it would reach.
DesignResult<std::pair<std::uint64_t, std::uint64_t>> checked_projection_string(
    const GraphProjectionState& state, std::initializer_list<std::string_view> parts) {
  // Nearly every text passes both checks: those are answered from the sums alone, and only a
  // text that fails one takes the checks below, which name its error.
  core::CheckedSum joined;
  for (const std::string_view part : parts) joined.add(part.size());
  // The wrap test has to come first, since a wrapped sum could look small enough to pass. For
  // "ab", "/" and "cde" with 10 bytes used and enough room under both limits, the answer is the
  // pair 6 and 16.
  if (!joined.wrapped() && joined.value() <= state.limits.generated_string_bytes) {
    const core::CountAfter reached =
        core::count_after(state.string_budget.used, joined.value(), state.string_budget.rule.limit);
    if (reached.within()) return std::pair{joined.value(), reached.total};
  }
  // Repeats the sums through the checks that build errors, in a fixed order: overflow, the ceiling
  // for one text, then the shared total. The first to fail decides which error the caller sees.
  ProjectionSize length;
  for (const std::string_view part : parts) length.text(part);
  auto sum = length.result();
  if (!sum) return platform::forward_error(sum);
  if (auto fits = check_text_length(*sum, state.limits.generated_string_bytes, kGraphProjectionPhase,
                                    "generated_string_bytes");
      !fits) {
    return platform::forward_error(fits);
  }
  auto total = total_after(state.string_budget.used, *sum, state.string_budget.rule);
  if (!total) return platform::forward_error(total);
  return std::pair{*sum, *total};
}

}  // namespace

// Joins the parts into one string reserved at its full length. The charge is stored last, so a
// failed reservation leaves the budget as it was.
DesignResult<std::string> join_projection_string(GraphProjectionState& state,
                                                 std::initializer_list<std::string_view> parts,
                                                 bool convert_backslashes, std::string_view resource) {
  auto checked = checked_projection_string(state, parts);
  if (!checked) return platform::forward_error(checked);
  auto text = reserve_text(checked->first, kGraphProjectionPhase, resource);
  if (!text) return text;
  for (const std::string_view part : parts) text->append(part);
  // Swaps one byte for one byte, so the length checked and charged above still holds: "a\b"
  // becomes "a/b", three bytes either way.
  if (convert_backslashes) std::replace(text->begin(), text->end(), '\\', '/');
  state.string_budget.used = checked->second;
  return text;
}

// Charges what join_projection_string would charge for the same parts, but builds no text. The
// caller must not also join those parts through that function, or they count twice.
DesignResult<void> charge_projection_string(GraphProjectionState& state, std::initializer_list<std::string_view> parts) {
  auto checked = checked_projection_string(state, parts);
  if (!checked) return platform::forward_error(checked);
  state.string_budget.used = checked->second;
  return {};
}

// The row is moved from only when the callback runs, and the assignment replaces whatever the
// place held. The callback itself reports no error, so a refusal can come only from the emplacing
// function.
DesignResult<void> push_graph_terminal_occurrence(std::vector<jo::GraphTerminalOccurrence>& terminals,
                                                  std::vector<std::uint64_t>& positions,
                                                  jo::GraphTerminalOccurrence&& row) {
  return emplace_graph_terminal_occurrence(terminals, positions, [&](jo::GraphTerminalOccurrence& place) {
    place = std::move(row);
    return DesignResult<void>{};
  });
}

// Makes room without adding an element, so an allocation failure shows up here as an error and not
// at the later insertion.
DesignResult<void> reserve_terminal_resolution_diagnostic(std::vector<json_output::GraphText>& list) {
  return reserve_one_more(list, "terminal_resolution_diagnostics");
}

}  // namespace norvex::design::internal::compiled_graph::projection_parts
