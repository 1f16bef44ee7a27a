/*
 * Evaluates display formulas, which start with "=" and join parameter values and quoted literals,
 * and bill of materials expressions, which use the same grammar without the sign.
 * parse_formula_expression splits an expression into parts that are views, looking up names
 * through find_row, and concatenate_formula_parts measures and joins them.
 * build_display_parameter_rows is the widest entry: it answers a single name directly or merges
 * several parameter lists into one set of rows before evaluating. Name comparisons are charged to
 * a counter, and lengths are checked before memory is reserved.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/netlist/support/component_formula.hpp"

#include <new>
#include <unordered_map>

#include "core/checked_arithmetic.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/unicode_tables/unicode_tables.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/netlist/support/net_sort_key.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::netlist::support {

namespace {

namespace ut = core::unicode_tables;

// Errors raised here carry the phase of the net sort key.
constexpr std::string_view kFormulaPhase = kNetSortPhase;

bool starts_name(char32_t c) { return c == '_' || ut::is_letter_16_0(c); }
// Accepts whatever has a numeric type, not just decimal digits, so R1 is one name. A number cannot
// start a name.
bool continues_name(char32_t c) {
  return starts_name(c) || ut::numeric_type_16_0(c) != ut::NumericType::None;
}

// One candidate test: the counter moves only when the comparison may be made.
DesignResult<void> charge_candidate_test(std::uint64_t& counter, std::uint64_t ceiling) {
  return charge_tests(counter, CountRule{kFormulaPhase, "name_resolution_candidate_tests",
                                         "name_resolution_candidate_tests", ceiling});
}

// The value of the first row whose name equals `name` without regard to case, each comparison
// charged; nothing when none does.
DesignResult<std::optional<std::string_view>> find_row(ParameterList rows, std::string_view name,
                                                       std::uint64_t ceiling, std::uint64_t& counter) {
  // The first matching row wins, so row order decides between names that differ in case alone. A
  // match in the third row costs three tests, and a miss costs one for each row.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (auto charged = charge_candidate_test(counter, ceiling); !charged) return platform::forward_error(charged);
    if (names_equal_ignoring_case(rows.name(i), name)) return rows.value(i);
  }
  return std::optional<std::string_view>{};
}

// The text after the leading "=".
std::string_view formula_expression(std::string_view text) { return text.substr(1); }

// A character yields at most one part, so bounding the characters also bounds the parts that the
// parser reserves for.
DesignResult<void> check_expression_length(std::uint64_t characters, const project::DesignLimits& limits) {
  if (characters > limits.net_items) {
    return std::unexpected(limit_exceeded(kFormulaPhase, "expression_parts", characters, limits.net_items));
  }
  return {};
}

}  // namespace

DesignResult<ParsedFormula> parse_formula_expression(std::string_view expression, ParameterList rows,
                                                     std::uint64_t character_count, std::uint64_t test_ceiling,
                                                     std::uint64_t& candidate_tests) {
  ParsedFormula parsed;
  // Callers pass the number of characters in the expression. No part comes from less than one
  // character, so this room is enough for the appends below.
  if (!expression.empty() && !platform::try_reserve(parsed.parts, std::max<std::uint64_t>(character_count, 4))) {
    return std::unexpected(allocation_failed(kFormulaPhase, "expression_parts", character_count));
  }
  std::size_t pos = 0;
  while (pos < expression.size()) {
    const std::size_t start = pos;
    const char32_t c = core::next_code_point(expression, pos);
    // Blanks and "+" merely separate. Joining is implied by sequence, so 'a' 'b' gives the same
    // parts as 'a'+'b'.
    if (c == '\t' || c == ' ' || c == '+') continue;
    if (c == '\'') {
      // A literal runs to the next quote, with no escape for a quote inside it.
      const std::size_t close = expression.find('\'', pos);
      if (close == std::string_view::npos) {
        // Without a closing quote the rest of the expression is the literal: 'ab+C gives the text
        // ab+C.
        parsed.parts.push_back({FormulaPart::Kind::Literal, expression.substr(pos)});
        break;
      }
      parsed.parts.push_back({FormulaPart::Kind::Literal, expression.substr(pos, close - pos)});
      pos = close + 1;
      continue;
    }
    // Other characters are passed over without a part and without marking the formula unresolved,
    // so A-B yields the same parts as A+B.
    if (!starts_name(c)) continue;
    // The end advances only past characters that belong to the name. In R1+C it stops after the 1,
    // and the outer loop resumes at the "+".
    std::size_t end = pos;
    while (end < expression.size()) {
      std::size_t next = end;
      if (!continues_name(core::next_code_point(expression, next))) break;
      end = next;
    }
    pos = end;
    auto found = find_row(rows, expression.substr(start, end - start), test_ceiling, candidate_tests);
    if (!found) return platform::forward_error(found);
    // Two levels of result: a failed lookup has returned already, while an empty optional here
    // means that no row has the name.
    if (*found) {
      parsed.parts.push_back({FormulaPart::Kind::ParameterValue, **found});
    } else {
      // Parsing goes on after an unknown name, and the callers decide what this flag means. Later
      // names are still looked up and charged.
      parsed.unresolved = true;
    }
  }
  return parsed;
}

DesignResult<std::string> concatenate_formula_parts(const std::vector<FormulaPart>& parts, std::uint64_t text_ceiling,
                                                    std::uint64_t total_ceiling) {
  std::uint64_t length = 0;
  for (const FormulaPart& part : parts) {
    // add_wraps reports a sum that does not fit, which would otherwise look like a short text and
    // pass both ceilings.
    if (core::add_wraps(length, part.text.size(), &length)) {
      return std::unexpected(arithmetic_overflow(kFormulaPhase, "expression_output_bytes", "checked_add"));
    }
  }
  // Both ceilings are tested on the summed length, before the output is reserved. No parts at all
  // gives an empty string.
  if (length > text_ceiling) {
    return std::unexpected(limit_exceeded(kFormulaPhase, "generated_string_bytes", length, text_ceiling));
  }
  if (length > total_ceiling) {
    return std::unexpected(limit_exceeded(kFormulaPhase, "total_generated_string_bytes", length, total_ceiling));
  }
  std::string out;
  if (auto room = reserve_items(out, length, kFormulaPhase, "expression_output_bytes"); !room) {
    return platform::forward_error(room);
  }
  for (const FormulaPart& part : parts) out.append(part.text);
  return out;
}

DesignResult<std::string> copy_display_text(std::string_view text, std::string_view resource,
                                            std::uint64_t text_ceiling, std::uint64_t total_ceiling) {
  // A text alone against the total: nothing is kept running here.
  std::uint64_t alone = 0;
  return GeneratedTexts{alone, text_ceiling, total_ceiling, {kFormulaPhase, "total_generated_string_bytes"}}.copy(
      text, resource);
}

DesignResult<std::string> evaluate_component_formula(std::string_view text, ParameterList rows,
                                                     const project::DesignLimits& limits) {
  const auto copy_text = [&] {
    return copy_display_text(text, "component_formula_bytes", limits.generated_string_bytes,
                             limits.total_generated_string_bytes);
  };
  // The sign must be the very first character; text without it is copied as it stands.
  if (text.empty() || text.front() != '=') return copy_text();
  const std::string_view expression = formula_expression(text);
  const std::uint64_t characters = core::scalar_count(expression);
  if (auto checked = check_expression_length(characters, limits); !checked) return platform::forward_error(checked);
  std::uint64_t candidate_tests = 0;
  auto parsed = parse_formula_expression(expression, rows, characters, limits.name_resolution_candidate_tests,
                                         candidate_tests);
  if (!parsed) return platform::forward_error(parsed);
  // One unknown name voids the whole formula and the original text is shown, sign included. With A
  // = 1 and no B, "=A+B" stays "=A+B".
  if (parsed->unresolved) return copy_text();
  return concatenate_formula_parts(parsed->parts, limits.generated_string_bytes, limits.total_generated_string_bytes);
}

// Unknown names contribute nothing here: with A = 1 and no B, A+B gives "1". The counter belongs
// to the caller, so several expressions can draw on one test ceiling, whereas
// evaluate_component_formula starts from zero for each formula.
DesignResult<std::string> evaluate_bom_expression(std::string_view expression, ParameterList rows,
                                                  const project::DesignLimits& limits,
                                                  std::uint64_t& candidate_tests) {
  const std::uint64_t characters = core::scalar_count(expression);
  if (auto checked = check_expression_length(characters, limits); !checked) return platform::forward_error(checked);
  auto parsed = parse_formula_expression(expression, rows, characters, limits.name_resolution_candidate_tests,
                                         candidate_tests);
  if (!parsed) return platform::forward_error(parsed);
  return concatenate_formula_parts(parsed->parts, limits.generated_string_bytes, limits.total_generated_string_bytes);
}

DesignResult<std::string> build_display_parameter_rows(std::string_view text, std::string_view value_text,
                                                       ParameterList component_parameters, ParameterList first_further,
                                                       ParameterList second_further,
                                                       std::string_view description_text,
                                                       const project::DesignLimits& limits) {
  // Validated up front because the evaluation below uses the limits without checking them itself.
  auto validated = project::validate_design_limits(limits);
  if (!validated) return platform::forward_error(validated);
  const auto copy_value = [&](std::string_view shown) {
    return copy_display_text(shown, "display_value_bytes", limits.generated_string_bytes,
                             limits.total_generated_string_bytes);
  };
  if (text.empty()) return std::string();
  if (text.front() != '=') return copy_value(text);

  // "=" and a single name: the text the name stands for, without building any rows.
  const std::string_view expression = formula_expression(text);
  // Without "+" or a quote the expression is tried whole as one name. If nothing matches, control
  // falls through to the merged rows, where the parser splits the expression itself.
  if (expression.find_first_of("+'") == std::string_view::npos) {
    if (names_equal_ignoring_case(expression, "value")) return copy_value(value_text);
    // One counter runs through the lookups of this shortcut, so the lists share a single test
    // ceiling.
    std::uint64_t tests = 0;
    auto found = find_row(component_parameters, expression, limits.name_resolution_candidate_tests, tests);
    if (!found) return platform::forward_error(found);
    if (*found) return copy_value(**found);
    if (!description_text.empty() && names_equal_ignoring_case(expression, "description")) {
      return copy_value(description_text);
    }
    // second_further comes first, as its entries replace those of the same name from first_further
    // in the rows below.
    for (const ParameterList& list : {second_further, first_further}) {
      found = find_row(list, expression, limits.name_resolution_candidate_tests, tests);
      if (!found) return platform::forward_error(found);
      if (*found) return copy_value(**found);
    }
  }

  // An upper bound that counts repeated names separately; the last 1 is the Value row. Three
  // component parameters, one and two further ones and a description give 3 + 1 + 1 + 2 + 1 = 8.
  const std::uint64_t row_count = component_parameters.size() + (description_text.empty() ? 0 : 1) +
                                  first_further.size() + second_further.size() + 1;
  if (row_count > limits.net_items) {
    return std::unexpected(limit_exceeded(kFormulaPhase, "display_parameter_rows", row_count, limits.net_items));
  }
  std::vector<ParameterRow> rows;
  if (auto room = reserve_items(rows, row_count, kFormulaPhase, "display_parameter_rows"); !room) {
    return platform::forward_error(room);
  }
  std::unordered_map<std::string_view, std::size_t> positions;
  const auto enter = [&](std::string_view name, std::string_view value) {
    // rows.size() is read before the append, so the index stored is that of the row about to be
    // added. Names are matched byte for byte, and a repeated name gets the later value but keeps
    // its earlier place.
    const auto [it, added] = positions.emplace(name, rows.size());
    if (added) {
      rows.push_back({name, value});
    } else {
      rows[it->second].value = value;
    }
  };
  const auto enter_all = [&](const ParameterList& list) {
    for (std::size_t i = 0; i < list.size(); ++i) enter(list.name(i), list.value(i));
  };
  // The rows are reserved for every entry; only the index grows while they are entered.
  if (!platform::try_allocating([&] {
    // Reserving covers the buckets, but the map still allocates for each new name, so the entries
    // have to be made inside this guard as well.
    positions.reserve(row_count);
    // Later entries replace earlier ones of the same name, so this order is the precedence:
    // first_further is weakest, then second_further, Value and Description, and the component's
    // own parameters are strongest.
    enter_all(first_further);
    enter_all(second_further);
    enter("Value", value_text);
    if (!description_text.empty()) enter("Description", description_text);
    enter_all(component_parameters);
  })) {
    return std::unexpected(allocation_failed(kFormulaPhase, "display_parameter_index", row_count));
  }
  // Passes the text with its "=", so a formula with an unknown name comes back unchanged.
  return evaluate_component_formula(text, rows, limits);
}

}  // namespace norvex::design::internal::netlist::support
