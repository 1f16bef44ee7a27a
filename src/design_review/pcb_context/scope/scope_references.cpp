/*
 * Finds class-membership tests in a rule's scope expression and joins their names to the exported
 * class rows. The scan walks the text once, passing over quoted literals and taking whole
 * identifiers, and yields a test only for a known function followed by one quoted name in
 * parentheses. The collector looks each name up in the class table, charges the budget for what it
 * keeps and records a reference whether or not the lookup succeeded. Offsets are byte positions
 * throughout, while characters are decoded as code points.
 */
#include "design_review/pcb_context/scope/scope_references.hpp"

#include <fmt/format.h>

#include "core/error_text.hpp"
#include "core/unicode_tables/unicode_tables.hpp"
#include "core/unicode_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design_review::pcb_context {
namespace {

namespace tables = core::unicode_tables;
using documents::RuleScopeFunction;

bool is_ascii_letter_point(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_identifier_start(char32_t c) { return is_ascii_letter_point(c) || c == '_' || tables::is_alphabetic_16_0(c); }

// Letters, the underscore and numeric characters continue a name, so InNetClass2 is read as one
// identifier and is not taken for InNetClass followed by a digit.
bool is_identifier_part(char32_t c) {
  if (is_identifier_start(c) || (c >= '0' && c <= '9')) return true;
  const auto category = tables::general_category_16_0(c);
  return category == tables::GeneralCategory::DecimalNumber || category == tables::GeneralCategory::LetterNumber ||
         category == tables::GeneralCategory::OtherNumber;
}

// The character at `at`, and the offset after it.
char32_t code_point_at(std::string_view text, std::size_t at, std::size_t& next) {
  // The decoder moves the offset it is given, so next starts at the character and ends after it.
  // Callers make sure that at lies inside the text.
  next = at;
  return core::next_code_point(text, next);
}

std::optional<RuleScopeFunction> test_function(std::string_view identifier) {
  // The known names pass through join_key just like the scanned one, so both sides are compared in
  // the same form; being static, they are computed once.
  static const std::string net_class = join_key("InNetClass");
  static const std::string pair_class = join_key("InDifferentialPairClass");
  const std::string key = join_key(identifier);
  if (key == net_class) return RuleScopeFunction::InNetClass;
  if (key == pair_class) return RuleScopeFunction::InDifferentialPairClass;
  return std::nullopt;
}

}  // namespace

std::size_t skip_scope_whitespace(std::string_view text, std::size_t offset) {
  // At the end of the text this returns the text's size, so callers must test the bound before
  // reading the character at the result.
  while (offset < text.size()) {
    std::size_t next = 0;
    if (!tables::is_number_text_white_space(code_point_at(text, offset, next))) break;
    offset = next;
  }
  return offset;
}

std::optional<std::pair<std::string, std::size_t>> parse_scope_literal(std::string_view text, std::size_t offset) {
  if (offset >= text.size() || text[offset] != '\'') return std::nullopt;
  std::string value;
  std::size_t at = offset + 1;
  while (true) {
    // A byte search is enough, since the quote byte cannot occur inside a multi-byte UTF-8
    // character.
    const std::size_t quote = text.find('\'', at);
    if (quote == std::string_view::npos) return std::nullopt;
    value.append(text.substr(at, quote - at));
    // For 'A''B' the first quote found is at 2 and another follows at 3, so value becomes A' and
    // the search resumes at 4; the quote at 5 closes it, giving A'B and offset 6.
    if (quote + 1 < text.size() && text[quote + 1] == '\'') {
      value.push_back('\'');
      at = quote + 2;
      continue;
    }
    return std::pair{std::move(value), quote + 1};
  }
}

std::vector<ScopeTest> scan_scope_expression(std::string_view expression) {
  std::vector<ScopeTest> tests;
  std::size_t at = 0;
  while (at < expression.size()) {
    if (expression[at] == '\'') {
      auto literal = parse_scope_literal(expression, at);
      // Without a closing quote the rest of the text counts as quoted, so the scan stops there;
      // tests found earlier are still returned.
      if (!literal) break;
      at = literal->second;
      continue;
    }
    const std::size_t start = at;
    std::size_t next = 0;
    if (!is_identifier_start(code_point_at(expression, at, next))) {
      at = next;
      continue;
    }
    std::size_t end = next;
    // The longest run is taken before the name is compared, so a function name that is only the
    // start of a longer identifier does not match.
    while (end < expression.size()) {
      std::size_t after = 0;
      if (!is_identifier_part(code_point_at(expression, end, after))) break;
      end = after;
    }
    // Whatever fails below, the scan goes on after the identifier, so InNetClass(InNetClass('A'))
    // finds the inner test.
    at = end;
    const auto function = test_function(expression.substr(start, end - start));
    if (!function) continue;
    const std::size_t open = skip_scope_whitespace(expression, end);
    if (open >= expression.size() || expression[open] != '(') continue;
    // The argument must be a quoted literal right after the parenthesis and any white space; any
    // other argument leaves the call unrecorded.
    auto literal = parse_scope_literal(expression, skip_scope_whitespace(expression, open + 1));
    if (!literal) continue;
    const std::size_t close = skip_scope_whitespace(expression, literal->second);
    if (close >= expression.size() || expression[close] != ')') continue;
    tests.push_back({*function, std::move(literal->first)});
    // For InNetClass ( 'A' ) the identifier ends at 10, the parenthesis is at 11, the literal ends
    // at 16 and the closing one is at 17, so the scan resumes at 18.
    at = close + 1;
  }
  return tests;
}

ScopeClassTable::ScopeClassTable(std::span<const documents::NetClass> net_classes,
                                 std::span<const documents::DifferentialPairClass> pair_classes)
    : net_classes_(net_classes),
      pair_classes_(pair_classes),
      net_class_index_(index_rows_by_name(net_classes, [](const auto& row) -> std::string_view { return row.name; })),
      pair_class_index_(
          index_rows_by_name(pair_classes, [](const auto& row) -> std::string_view { return row.name; })) {}

// The name and id pointers are set only when exactly one row matches; with none or several they
// stay null and only the count is usable. They point into the caller's class rows, which must
// outlive the match.
ScopeClassTable::Match ScopeClassTable::find(RuleScopeFunction function, std::string_view name) const {
  const bool net = function == RuleScopeFunction::InNetClass;
  const auto rows = rows_named(net ? net_class_index_ : pair_class_index_, name);
  Match match{.rows = rows.size()};
  if (rows.size() == 1) {
    if (net) {
      match.name = &net_classes_[rows[0]].name;
      match.unique_id = &net_classes_[rows[0]].unique_id;
    } else {
      match.name = &pair_classes_[rows[0]].name;
      match.unique_id = &pair_classes_[rows[0]].unique_id;
    }
  }
  return match;
}

ContextResult<void> collect_scope_references(std::string_view expression, documents::RuleScopeExpression label,
                                             const ScopedRule& rule, const ScopeClassTable& classes,
                                             std::vector<documents::RuleScopeReference>& references,
                                             std::vector<documents::RoutingContextDiagnostic>& diagnostics,
                                             RoutingContextBudget& budget) {
  using documents::RuleScopeResolution;
  for (ScopeTest& test : scan_scope_expression(expression)) {
    // Each test found costs one element and its name's bytes before a reference is built. On
    // failure, references already appended stay in the list.
    if (auto charged = budget.charge_element(); !charged) return charged;
    if (auto charged = budget.charge_text(test.name.size()); !charged) return charged;
    documents::RuleScopeReference reference{
        .expression = label,
        .function = test.function,
        .kind = test.function == RuleScopeFunction::InNetClass ? documents::RuleScopeReferenceKind::NetClass
                                                                : documents::RuleScopeReferenceKind::DifferentialPairClass,
        .name = std::move(test.name),
    };
    // The lookup uses reference.name because test.name was moved from when the reference was
    // built.
    const auto match = classes.find(reference.function, reference.name);
    if (match.rows == 1) {
      reference.resolution = RuleScopeResolution::Resolved;
      auto name = copy_budgeted_text(budget, *match.name);
      if (!name) return platform::forward_error(name);
      // The row's own name is kept beside the authored one and charged separately, since the
      // lookup goes by key and the two spellings may differ.
      reference.matched_name = std::move(*name);
      // A class row may have no unique id; the reference then stays resolved with
      // matched_unique_id unset.
      if (match.unique_id->has_value()) {
        auto id = copy_budgeted_text(budget, **match.unique_id);
        if (!id) return platform::forward_error(id);
        reference.matched_unique_id = std::move(*id);
      }
    } else {
      // Two rows sharing the key give "matched 2 exported class rows" and an ambiguous result; no
      // row is chosen among them.
      const bool missing = match.rows == 0;
      reference.resolution = missing ? RuleScopeResolution::Missing : RuleScopeResolution::Ambiguous;
      const std::string detail = missing ? std::string("was not found in the exported class table")
                                         : fmt::format("matched {} exported class rows", match.rows);
      std::string message = fmt::format(
          "{} scope reference {}({}) {}", documents::kRuleScopeExpressionNames[static_cast<std::size_t>(label)],
          documents::kRuleScopeFunctionNames[static_cast<std::size_t>(reference.function)],
          core::quote_text(reference.name), detail);
      if (auto pushed = push_routing_diagnostic(
              diagnostics, budget,
              missing ? "missing_rule_scope_class_reference" : "ambiguous_rule_scope_class_reference",
              std::move(message), {.collection = "rules", .index = rule.index, .identity = rule.name});
          !pushed) {
        return pushed;
      }
    }
    // Missing and ambiguous references are appended too, so the row lists each test found and the
    // warning comes in addition.
    references.push_back(std::move(reference));
  }
  return {};
}

}  // namespace norvex::design_review::pcb_context
