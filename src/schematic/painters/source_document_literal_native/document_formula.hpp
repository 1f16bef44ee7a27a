#pragma once

// The value of an "=" formula of a Label or text frame: literals in quotes and names joined by
// "+", each name resolved once, the text measured against every budget before it is built.
// Takes the literal context, the formula, the view (its project parameters) and the sink whose
// counters bound the result; gives the text to draw (none: draw the formula as stored) or the
// fixed reason its value cannot be determined exactly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/painters/source_document_literal_native/document_names.hpp"

namespace norvex::schematic::source_document_literal_native {

inline constexpr std::uint64_t kExpressionWorkLimit = 134217728;
inline constexpr std::uint64_t kLiteralAllocationLimit = 134217728;
inline constexpr std::string_view kExpressionWorkLimitReason = "native_document_expression_work_limit";
inline constexpr std::string_view kExpressionSyntax = "unqualified_native_document_expression_syntax";

// One term of a formula body: a literal's content between its quotes (a doubled quote kept as
// two), or a name.
struct FormulaTerm {
  bool literal = false;
  std::string_view text;
};

// Walks the terms of a body (the text after "="): white space (TAB, LF, CR, SPACE), terms joined
// by "+", a term being a quoted literal or an ASCII name. Calls `on_term` for each term in
// order, stopping at its first failure; a grammar break gives UnsupportedAppearance at `slot`,
// "unqualified_native_document_expression_syntax". The one scanner of formula bodies.
template <class OnTerm>
NativeImportResult<void> scan_formula_terms(std::string_view body, Slot slot, OnTerm&& on_term);

// Whether a body names ProjectName (ASCII case ignored); a grammar break is refused at slot 0.
NativeImportResult<bool> formula_mentions_project_name(std::string_view body);

// An identifier that is none of e, pi, nan, value, infinity (ASCII case ignored).
bool is_absent_name_accepted(std::string_view name);
bool is_absent_name_accepted_utf16(std::u16string_view name);

// A variable of a formula: its name in the formula and its value.
struct PreparedVariable {
  std::string_view name;
  DisplayText value;
};
// The entry of that name (same length, ASCII case ignored), each comparison charged to `work`.
NativeImportResult<const PreparedVariable*> find_prepared_variable(const std::vector<PreparedVariable>& variables,
                                                                   std::string_view name, std::uint64_t& work);
// Whether the sink can take a text of these units, and the bytes fit the allocation limit.
NativeImportResult<void> check_formula_text_budget(const PaintSink& sink, std::uint64_t bytes, std::uint64_t units,
                                                   std::uint64_t allocation_total);

// The formula's value: the value of its one name, even when that is empty, or the text its
// terms join to; none when its one name has no value here or its terms join to nothing, and the
// formula is shown as stored. `page_work`, when given for this document and project, spares
// computing its facts again.
NativeImportResult<std::optional<std::string>> evaluate_document_formula(const DocumentLiteralContext& context,
                                                                         std::string_view text, const SourceView& view,
                                                                         const PaintSink& sink,
                                                                         const DocumentFormulaPage* page_work = nullptr);

// A failure of the sink's budget checks as the literal painters report it.
NativeImportError from_render_error(const SourceRenderError& error);

// ---- Implementation of the scanner

namespace detail {
constexpr bool is_formula_space(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
constexpr bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
constexpr bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }
}  // namespace detail

template <class OnTerm>
NativeImportResult<void> scan_formula_terms(std::string_view body, Slot slot, OnTerm&& on_term) {
  const auto syntax = [&] { return std::unexpected(NativeImportError::unsupported(slot, kExpressionSyntax)); };
  const std::size_t n = body.size();
  std::size_t i = 0;
  const auto skip_space = [&] {
    while (i < n && detail::is_formula_space(body[i])) ++i;
  };
  skip_space();
  while (true) {
    if (i == n) return syntax();
    FormulaTerm term;
    if (body[i] == '\'') {
      std::size_t j = i + 1;
      while (true) {
        const std::size_t quote = body.find('\'', j);
        if (quote == std::string_view::npos) return syntax();
        if (quote + 1 < n && body[quote + 1] == '\'') {
          j = quote + 2;
          continue;
        }
        term = FormulaTerm{true, body.substr(i + 1, quote - i - 1)};
        i = quote + 1;
        break;
      }
    } else if (detail::is_name_start(body[i])) {
      std::size_t j = i + 1;
      while (j < n && detail::is_name_char(body[j])) ++j;
      term = FormulaTerm{false, body.substr(i, j - i)};
      i = j;
    } else {
      return syntax();
    }
    if (auto done = on_term(term); !done) return done;
    skip_space();
    if (i == n) return {};
    if (body[i] != '+') return syntax();
    ++i;
    skip_space();
  }
}

}  // namespace norvex::schematic::source_document_literal_native
