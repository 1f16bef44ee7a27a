/*
 * Evaluates a text that starts with `=` by joining literals and document variables into one
 * string. The body is first looked up whole as a single name; failing that, it is scanned term by
 * term to count names, resolve each distinct name, measure the result and build it. These passes
 * share a table of prepared variables, and lookups and resolutions are charged to a work count.
 * Text size, memory and work are held to their limits before the joined result is allocated. Small
 * predicates decide which values and which absent names may take part.
 */
#include "schematic/painters/source_document_literal_native/document_formula.hpp"

#include <limits>

#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/overloaded.hpp"
#include "core/unicode_text.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "schematic/source/source_parameter_context/parameter_display.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_document_literal_native {

namespace {

constexpr std::string_view kAllocationLimit = source_document::kAllocationLimit;
constexpr std::uint64_t kVariableBytes = 40;

NativeImportError expression_work_limit() { return NativeImportError::limit(kExpressionWorkLimitReason); }
NativeImportError literal_allocation_limit() { return NativeImportError::limit(kAllocationLimit); }

bool is_digit_text(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!core::is_ascii_digit(c)) return false;
  }
  return true;
}

std::string_view trim_ascii_space(std::string_view text) {
  return core::trim_by(text, [](char c) { return core::is_ascii_space(c); });
}

// Whether a variable's value would read as a number, or could not be joined as text, where the
// formula joins it with other terms.
bool refused_as_expression_value(std::string_view value, bool seen_term) {
  // Non-ASCII text and single quotes are refused in any position.
  if (!core::is_ascii_text(value) || value.find('\'') != std::string_view::npos) return true;
  const std::string_view trimmed = trim_ascii_space(value);
  std::string_view unsigned_part = trimmed;
  if (!unsigned_part.empty() && (unsigned_part.front() == '+' || unsigned_part.front() == '-')) {
    unsigned_part.remove_prefix(1);
  }
  // One sign, surrounding spaces and letter case are ignored, so ` -NaN ` is refused.
  if (core::ascii_equal_ignore_case(unsigned_part, "infinity") || core::ascii_equal_ignore_case(unsigned_part, "nan")) {
    return true;
  }
  // Plain digits depend on position. As the first term `7` and `12` are refused; after another
  // term both pass. `007` passes in either place, because several digits with a leading zero are
  // let through first.
  if (is_digit_text(value)) {
    if (value.size() == 1) return !seen_term;
    if (value.front() == '0') return false;
    if (!seen_term) return true;
    // Ten digits or more may pass 2,147,483,647; more than ten always do.
    if (value.size() > 10) return true;
    // At most ten digits get this far, so the sum fits 64 bits: 2147483647 passes and 2147483648
    // is refused.
    std::uint64_t number = 0;
    for (char c : value) number = number * 10 + static_cast<unsigned>(c - '0');
    return number > 2147483647u;
  }
  if (trimmed.empty()) return false;
  const char first = trimmed.front();
  // From here a value is refused if it looks numeric from start to end: `1.5`, `-3`, `1e5` and
  // `1,000` are refused, `10k` and `+5V` are not. ` 12` is refused even after another term, since
  // its space keeps it out of the digit rule above.
  if (!core::is_ascii_digit(first) && first != '+' && first != '-' && first != '.') return false;
  for (char c : value) {
    const auto b = static_cast<unsigned char>(c);
    const bool numeric = core::is_ascii_digit(c) || c == '+' || c == ',' || c == '-' || c == '.' || c == 'e' ||
                         c == 'E' || c == ' ' || b < 0x20 || b == 0x7F;
    if (!numeric) return false;
  }
  return true;
}

bool is_formula_name(std::string_view text) {
  if (text.empty() || !detail::is_name_start(text.front())) return false;
  for (char c : text) {
    if (!detail::is_name_char(c)) return false;
  }
  return true;
}

// Compares against the room left, as the sum itself could wrap.
bool sum_overflows(std::uint64_t a, std::uint64_t b) { return a > std::numeric_limits<std::uint64_t>::max() - b; }

}  // namespace

NativeImportError from_render_error(const SourceRenderError& error) {
  using R = SourceRenderError;
  // Kinds map one to one and keep what they carry; the two resource kinds nest inside Resource.
  // There is no catch-all, so a kind added to SourceRenderError fails to compile until it is
  // mapped here.
  return std::visit(core::Overloaded{
                        [](const R::MissingPreparedFact& e) { return NativeImportError{NativeImportError::MissingPreparedFact{e.fact}}; },
                        [](const R::InvalidSource& e) { return NativeImportError::invalid_source(e.reason); },
                        [](const R::InvalidOptions& e) { return NativeImportError::invalid_options(e.reason); },
                        [](const R::Limit& e) { return NativeImportError::limit(e.reason); },
                        [](const R::InvalidGeometry& e) { return NativeImportError::invalid_geometry(e.reason); },
                        [](const R::UnsupportedAppearance& e) { return NativeImportError::unsupported(e.slot, e.reason); },
                        [](const R::Svg& e) { return NativeImportError{NativeImportError::Svg{e.error}}; },
                        [](const R::ResourceInvalidSource& e) {
                          return NativeImportError{NativeImportError::Resource{NativeImportError::Resource::InvalidSource{e.reason}}};
                        },
                        [](const R::ResourceBackend& e) {
                          return NativeImportError{NativeImportError::Resource{NativeImportError::Resource::Backend{e.reason}}};
                        },
                    },
                    error.kind);
}

NativeImportResult<bool> formula_mentions_project_name(std::string_view body) {
  bool mentions = false;
  // No slot is at hand, so 0 is passed for it. The scan goes on after a match, so a fault further
  // along still fails the call.
  auto scanned = scan_formula_terms(body, 0, [&](const FormulaTerm& term) -> NativeImportResult<void> {
    if (!term.literal && core::ascii_equal_ignore_case(term.text, "ProjectName")) mentions = true;
    return {};
  });
  if (!scanned) return platform::forward_error(scanned);
  return mentions;
}

bool is_absent_name_accepted(std::string_view name) {
  if (!is_formula_name(name)) return false;
  // An accepted absent name counts as empty text. These five are refused in any letter case, so
  // `PI` cannot pass for an empty variable.
  for (std::string_view refused : {"e", "pi", "nan", "value", "infinity"}) {
    if (core::ascii_equal_ignore_case(name, refused)) return false;
  }
  return true;
}

bool is_absent_name_accepted_utf16(std::u16string_view name) {
  std::string ascii;
  core::reserve_bounded(ascii, name.size());
  for (char16_t unit : name) {
    // Checked before the narrowing cast, which would turn a wider unit into some other character.
    if (unit >= 128) return false;
    ascii.push_back(static_cast<char>(unit));
  }
  return is_absent_name_accepted(ascii);
}

// A null pointer means the name has no entry, which is not an error. A found pointer leads into
// `variables` and must not be kept across a change to that vector.
NativeImportResult<const PreparedVariable*> find_prepared_variable(const std::vector<PreparedVariable>& variables,
                                                                   std::string_view name, std::uint64_t& work) {
  for (const PreparedVariable& entry : variables) {
    // Each entry visited is charged, match or not: comparing a 2-letter name with a 5-letter entry
    // costs 2 + 1 + 5 = 8. The charge is tested before it is added, so a failed lookup does not
    // push `work` past the limit.
    const std::uint64_t charge = name.size() + 1 + entry.name.size();
    if (sum_overflows(work, charge) || work + charge > kExpressionWorkLimit) return std::unexpected(expression_work_limit());
    work += charge;
    if (entry.name.size() == name.size() && core::ascii_equal_ignore_case(entry.name, name)) return &entry;
  }
  return nullptr;
}

NativeImportResult<void> check_formula_text_budget(const PaintSink& sink, std::uint64_t bytes, std::uint64_t units,
                                                   std::uint64_t allocation_total) {
  // Units are tested first, so a text over both limits reports the sink's error.
  if (auto fits = sink.check_cost(PaintCost{0, 0, units, 0}); !fits) return std::unexpected(from_render_error(fits.error()));
  if (sum_overflows(bytes, allocation_total) || bytes + allocation_total > kLiteralAllocationLimit) {
    return std::unexpected(literal_allocation_limit());
  }
  return {};
}

// No value comes back for an accepted absent name that is the whole body, or for a joined text
// that is empty; a body resolved whole returns its value as it is, even an empty one. `page_work`
// may be null.
NativeImportResult<std::optional<std::string>> evaluate_document_formula(const DocumentLiteralContext& context,
                                                                         std::string_view text, const SourceView& view,
                                                                         const PaintSink& sink,
                                                                         const DocumentFormulaPage* page_work) {
  const Slot s = context.text_slot;
  if (text.empty() || text.front() != '=') {
    return std::unexpected(NativeImportError::invalid_source("template formula prefix differs"));
  }
  const std::string_view body = text.substr(1);
  // Past this point a literal's byte count is also its UTF-16 unit count, which pass 2 relies on.
  if (!core::is_ascii_text(body)) {
    return std::unexpected(NativeImportError::unsupported(s, "unqualified_native_document_parameter_name_comparison"));
  }
  const ProjectParameters* project = view.project_parameters;
  const auto lower_scope = [&] {
    return std::unexpected(NativeImportError::unsupported(s, "unqualified_native_document_parameter_lower_scope"));
  };

  // Page figures made for another document or project are ignored, and the cost of a resolution is
  // then worked out afresh below.
  const bool given = page_work != nullptr && page_work->document == context.document && page_work->project == project;
  // The whole body first, as one name: no grammar, no work counted.
  if (!body.empty()) {
    auto whole = resolve_document_name(context, body, project, given ? page_work : nullptr);
    if (!whole) return platform::forward_error(whole);
    if (*whole) {
      const std::string_view value = (*whole)->view();
      // Measured before the string is made, and while `value` can still be read; the move below
      // gives the text away.
      auto fits = check_formula_text_budget(sink, value.size(), core::utf16_length(value), text.size());
      if (!fits) return platform::forward_error(fits);
      return std::optional<std::string>(std::move(**whole).to_string());
    }
    // A lone name that resolves to nothing ends here. An unresolved `=pi` thus fails as lower
    // scope, whereas `pi` as one term among others fails as expression syntax in the scan below.
    if (is_formula_name(body)) {
      if (is_absent_name_accepted(body)) return std::optional<std::string>();
      return lower_scope();
    }
  }

  std::uint64_t terms = 0;
  std::uint64_t name_terms = 0;
  // This scan comes before any variable is prepared: it brings out faults in the terms first and
  // counts names, repeats included.
  auto scanned = scan_formula_terms(body, s, [&](const FormulaTerm& term) -> NativeImportResult<void> {
    ++terms;
    if (!term.literal) {
      if (core::ascii_equal_ignore_case(term.text, "e") || core::ascii_equal_ignore_case(term.text, "pi")) {
        return std::unexpected(NativeImportError::unsupported(s, kExpressionSyntax));
      }
      ++name_terms;
    }
    return {};
  });
  if (!scanned) return platform::forward_error(scanned);

  // Three name terms in a 6-character text come to 40 * 3 + 6 = 126.
  const std::uint64_t allocation_base = kVariableBytes * name_terms + text.size();
  if (allocation_base > kLiteralAllocationLimit) return std::unexpected(literal_allocation_limit());
  const NativeImportResult<std::uint64_t> per_resolution =
      given ? page_work->per_resolution : document_formula_page(*context.document, project).per_resolution;
  if (!per_resolution) return platform::forward_error(per_resolution);
  std::vector<PreparedVariable> variables;
  // Room for each name term covers the distinct ones too, so adding entries in pass 1 does not
  // reallocate.
  if (!platform::try_reserve(variables, name_terms)) return std::unexpected(literal_allocation_limit());

  // Pass 1: each distinct name resolved once.
  std::uint64_t work = 0;
  std::uint64_t owned_bytes = 0;
  auto collected = scan_formula_terms(body, s, [&](const FormulaTerm& term) -> NativeImportResult<void> {
    if (term.literal) return {};
    auto found = find_prepared_variable(variables, term.text, work);
    if (!found) return platform::forward_error(found);
    // A repeated name pays for its lookup but not for another resolution.
    if (*found != nullptr) return {};
    if (work + *per_resolution > kExpressionWorkLimit) return std::unexpected(expression_work_limit());
    work += *per_resolution;
    auto value = resolve_document_name(context, term.text, project, given ? page_work : nullptr);
    if (!value) return platform::forward_error(value);
    if (!*value) {
      // An absent but accepted name still gets an entry, so passes 2 and 3 find one for each name
      // term.
      if (!is_absent_name_accepted(term.text)) return lower_scope();
      value->emplace();
    } else if ((*value)->is_owned()) {
      // Values that are not owned add nothing to the allocation count.
      owned_bytes += (*value)->view().size();
      if (allocation_base + owned_bytes > kLiteralAllocationLimit) return std::unexpected(literal_allocation_limit());
    }
    variables.push_back(PreparedVariable{term.text, std::move(**value)});
    return {};
  });
  if (!collected) return platform::forward_error(collected);
  const std::uint64_t work_after_collection = work;

  // Pass 2: the result's bytes and units, and the numeric-value rule.
  std::uint64_t bytes = 0;
  std::uint64_t units = 0;
  bool seen_term = false;
  auto measured = scan_formula_terms(body, s, [&](const FormulaTerm& term) -> NativeImportResult<void> {
    std::string_view part = term.text;
    std::uint64_t part_units = part.size();
    if (!term.literal) {
      auto found = find_prepared_variable(variables, term.text, work);
      if (!found) return platform::forward_error(found);
      if (*found == nullptr) return std::unexpected(NativeImportError::invalid_source("prepared document variable absent"));
      part = (*found)->value.view();
      if (refused_as_expression_value(part, seen_term)) {
        return std::unexpected(NativeImportError::unsupported(s, kExpressionSyntax));
      }
      part_units = core::utf16_length(part);
    }
    if (sum_overflows(bytes, part.size())) return std::unexpected(literal_allocation_limit());
    if (sum_overflows(units, part_units)) return std::unexpected(NativeImportError::limit("utf16_unit_limit"));
    bytes += part.size();
    units += part_units;
    // Set after literals and empty values too. A variable holding `x` followed by one holding `12`
    // passes, but in the opposite order the `12` comes first and is refused.
    seen_term = true;
    return {};
  });
  if (!measured) return platform::forward_error(measured);
  if (work < work_after_collection) {
    return std::unexpected(NativeImportError::invalid_source("prepared document replay cost differs"));
  }
  // Pass 2 made the same lookups that pass 3 will make, so their cost is charged a second time in
  // advance. If work stood at 100 after pass 1 and 130 after pass 2, then 130 + 30 = 160 must fit
  // the limit.
  const std::uint64_t replay = work - work_after_collection;
  if (work + replay > kExpressionWorkLimit) return std::unexpected(expression_work_limit());

  if (auto fits = check_formula_text_budget(sink, bytes, units, allocation_base + owned_bytes); !fits) {
    return platform::forward_error(fits);
  }
  std::string result;
  // `bytes` is the exact length measured in pass 2, so the appends below stay within this
  // reservation.
  if (!platform::try_reserve(result, bytes)) return std::unexpected(literal_allocation_limit());
  // Pass 3: the text, in term order.
  std::uint64_t replay_work = 0;
  // Lookups here count from zero in `replay_work`, since their cost was already charged above.
  auto built = scan_formula_terms(body, s, [&](const FormulaTerm& term) -> NativeImportResult<void> {
    if (term.literal) {
      result += term.text;
      return {};
    }
    auto found = find_prepared_variable(variables, term.text, replay_work);
    if (!found) return platform::forward_error(found);
    if (*found == nullptr) return std::unexpected(NativeImportError::invalid_source("prepared document variable absent"));
    result += (*found)->value.view();
    return {};
  });
  if (!built) return platform::forward_error(built);
  if (result.empty()) return std::optional<std::string>();
  return std::optional<std::string>(std::move(result));
}

}  // namespace norvex::schematic::source_document_literal_native
