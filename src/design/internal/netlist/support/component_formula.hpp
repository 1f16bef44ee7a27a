#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "design/errors.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::netlist::support {

// Component texts as the products show them. A text that begins with "=" is a formula over
// parameters: "=Value" shows the component's value, "=Tolerance" the parameter named
// Tolerance, "=Value + ' ' + Tolerance" the two values joined by a quoted blank. Names match
// without regard to case (the net sort's lower-casing); every name comparison is a counted
// candidate test, and every produced text is held to the generated-string ceilings before it
// is allocated.

// A borrowed view of a caller's ordered list of parameters: any contiguous list whose elements
// offer `name` and `value` members (or `first` and `second`) convertible to text.
class ParameterList {
 public:
  ParameterList() = default;
  template <class Container>
    requires(!std::is_same_v<std::remove_cvref_t<Container>, ParameterList>)
  ParameterList(const Container& list)  // NOLINT: a view, taken implicitly like a span
      : data_(list.data()), size_(list.size()), name_(&field_of<typename Container::value_type, true>),
        value_(&field_of<typename Container::value_type, false>) {}

  std::size_t size() const { return size_; }
  std::string_view name(std::size_t i) const { return name_(data_, i); }
  std::string_view value(std::size_t i) const { return value_(data_, i); }

 private:
  template <class T, bool kName>
  static std::string_view field_of(const void* data, std::size_t i) {
    const T& row = static_cast<const T*>(data)[i];
    if constexpr (requires { row.name; }) {
      return kName ? std::string_view(row.name) : std::string_view(row.value);
    } else {
      return kName ? std::string_view(row.first) : std::string_view(row.second);
    }
  }

  const void* data_ = nullptr;
  std::size_t size_ = 0;
  std::string_view (*name_)(const void*, std::size_t) = nullptr;
  std::string_view (*value_)(const void*, std::size_t) = nullptr;
};

// One parameter by name and value, borrowed.
struct ParameterRow {
  std::string_view name;
  std::string_view value;
};

// The display value of a component text: plain text as it is; "=" and one name (no "+", no
// quote) resolved directly (the caller's value for "value", then the component's parameters,
// then the description for "description", then the second and the first further list); any
// other formula evaluated over the rows of all of them, a later list replacing an earlier
// row of exactly the same name. Validates the limits first.
DesignResult<std::string> build_display_parameter_rows(std::string_view text, std::string_view value_text,
                                                       ParameterList component_parameters, ParameterList first_further,
                                                       ParameterList second_further,
                                                       std::string_view description_text,
                                                       const project::DesignLimits& limits);

// A component text over the given rows: plain text as it is; a formula as its parts joined,
// or, when one of its names matches no row, the text as written.
DesignResult<std::string> evaluate_component_formula(std::string_view text, ParameterList rows,
                                                     const project::DesignLimits& limits);

// A bill-of-materials expression: its parts joined, names that match no row adding nothing.
// `candidate_tests` is the caller's counter and runs on from call to call.
DesignResult<std::string> evaluate_bom_expression(std::string_view expression, ParameterList rows,
                                                  const project::DesignLimits& limits,
                                                  std::uint64_t& candidate_tests);

// The parts of a formula, in order: literal texts and the values of the rows its names match.
struct FormulaPart {
  enum class Kind : std::uint8_t { Literal, ParameterValue };
  Kind kind = Kind::Literal;
  std::string_view text;
};
struct ParsedFormula {
  std::vector<FormulaPart> parts;
  bool unresolved = false;  // some name matched no row
};
DesignResult<ParsedFormula> parse_formula_expression(std::string_view expression, ParameterList rows,
                                                     std::uint64_t character_count, std::uint64_t test_ceiling,
                                                     std::uint64_t& candidate_tests);

// The parts joined, measured against both ceilings before anything is allocated.
DesignResult<std::string> concatenate_formula_parts(const std::vector<FormulaPart>& parts,
                                                    std::uint64_t text_ceiling, std::uint64_t total_ceiling);

// A copy of a display text held to both ceilings; `resource` names a failed allocation.
DesignResult<std::string> copy_display_text(std::string_view text, std::string_view resource,
                                            std::uint64_t text_ceiling, std::uint64_t total_ceiling);

}  // namespace norvex::design::internal::netlist::support
