/*
 * Builds one table of named values for a component, resolves every formula in it, and reads the
 * component's parameters and displayed texts back out. Sources are written in a fixed order, each
 * replacing earlier rows with the same key, so the order of the loops decides which value wins.
 * Directive parameters stay out of the table, since their names may repeat, and are evaluated
 * afterwards against the resolved rows. Keys made while the authored parameters are collected are
 * reused at each later step, which relies on the rows, keys and flags sharing one index.
 */
#include "design/internal/assembly_parts/component_parameters.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "design/internal/assembly_parts/component_collapse.hpp"
#include "design/internal/assembly_parts/component_expressions.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/internal/netlist/support/component_formula.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {

namespace {

constexpr std::string_view kParameterPhase = "compiler_assembly";

// The values every component offers its formulas under these names, after the sources' values.
constexpr std::array<std::string_view, 7> kBuiltInNames = {
    "CurrentFootprint", "VariantName", "Comment", "Description", "Library Reference", "Library Name", "Component Kind"};

// The names a component's displayed comment, description and value are looked up under.
constexpr std::array<std::string_view, 3> kDisplayNames = {"Comment", "Description", "Value"};

// The names are constants, so the length ceiling is set to the maximum and the result is unwrapped
// directly. A key that could not be made would throw here instead of returning an error.
template <std::size_t N>
std::array<std::string, N> fixed_name_keys(const std::array<std::string_view, N>& names) {
  std::array<std::string, N> made;
  for (std::size_t i = 0; i < N; ++i) {
    made[i] = naming::make_name_key(names[i], UINT64_MAX, "component_expression_value_key").value();
  }
  return made;
}

// Their keys, the same for every component, so made once.
const std::array<std::string, kBuiltInNames.size()>& built_in_name_keys() {
  // A function-local static is built on the first call, and later calls hand out references to the
  // same array.
  static const std::array<std::string, kBuiltInNames.size()> keys = fixed_name_keys(kBuiltInNames);
  return keys;
}
const std::array<std::string, kDisplayNames.size()>& display_name_keys() {
  static const std::array<std::string, kDisplayNames.size()> keys = fixed_name_keys(kDisplayNames);
  return keys;
}

// A component's parameters as authored, each name once but for the directives, with the key and
// the directive flag of each row, which the evaluation below reads of every row again.
struct AuthoredParameters {
  // Row i, key i and flag i describe one parameter. A skipped parameter must be left out of all
  // three, or the later loops would pair a value with another row's key.
  ComponentParameters rows;
  std::vector<std::string> keys;
  std::vector<bool> directives;
};

// Filters the component's parameters into rows the evaluation can index. Parameters without a name
// are dropped, and of several names with one key the first is kept: Value=1 followed by VALUE=2
// leaves Value=1. This is the reverse of the value table, where the later row wins.
DesignResult<AuthoredParameters> authored_parameters(const local_scalar::LocalComponent& component,
                                                     const project::DesignLimits& limits) {
  AuthoredParameters authored;
  ParameterKeyMap seen;
  // An upper bound, since the loop can only skip parameters, so the pushes below stay within the
  // reserved space.
  const std::uint64_t count = component.parameters.size();
  if (auto reserved = reserve_items(authored.rows, count, kParameterPhase, "component_authored_parameters"); !reserved) {
    return platform::forward_error(reserved);
  }
  if (auto reserved = reserve_items(authored.keys, count, kParameterPhase, "component_authored_parameters"); !reserved) {
    return platform::forward_error(reserved);
  }
  if (auto reserved = reserve_items(authored.directives, count, kParameterPhase, "component_authored_parameters");
      !reserved) {
    return platform::forward_error(reserved);
  }
  if (auto reserved = reserve_items(seen, count, kParameterPhase, "component_authored_parameters"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (const auto& [name, value] : component.parameters) {
    if (name.empty()) continue;
    // Made for directives as well, so a directive name over the ceiling fails the component like
    // any other name.
    auto key = naming::make_name_key(name, limits.generated_string_bytes, "component_parameter_key");
    if (!key) return platform::forward_error(key);
    const bool directive = is_directive_parameter_name(name);
    // The directive test comes first so that directives never enter the seen map and each
    // repetition is kept. For other names, insert returns false when the key is held already. The
    // position given is the row about to be appended.
    if (!directive && !seen.insert(*key, authored.rows.size())) continue;
    authored.rows.emplace_back(name, value);
    authored.keys.push_back(std::move(*key));
    authored.directives.push_back(directive);
  }
  return authored;
}

}  // namespace

std::string_view component_kind_name(std::int64_t code) {
  static constexpr std::array<std::string_view, 7> kNames = {
      "STANDARD", "MECHANICAL", "GRAPHICAL", "NET_TIE_BOM", "NET_TIE_NO_BOM", "STANDARD_NO_BOM", "JUMPER"};
  // The range is checked before the cast, since a negative code would turn into a huge index. Code
  // 6 gives "JUMPER"; 7 and -1 give "UNKNOWN".
  return code >= 0 && code < 7 ? kNames[static_cast<std::size_t>(code)] : std::string_view("UNKNOWN");
}

DesignResult<ComponentParameterValues> evaluate_component_parameters(const local_scalar::LocalComponent& component,
                                                                     const ComponentParameterSources& sources,
                                                                     const project::DesignLimits& limits) {
  ComponentParameterValues out;
  auto authored = authored_parameters(component, limits);
  if (!authored) return platform::forward_error(authored);
  // Only the rows are moved out. The keys and flags stay in the local result, which the references
  // below need until the function ends.
  out.authored = std::move(authored->rows);
  // Every authored name's key was made, under the same ceiling, before any below: each below
  // would be that same key.
  const std::vector<std::string>& authored_keys = authored->keys;
  const std::vector<bool>& authored_directives = authored->directives;

  // A source that was not given is read as an empty list, so the loops below need no null checks.
  static const ComponentParameters kNone;
  const ComponentParameters& project = sources.project ? *sources.project : kNone;
  const ComponentParameters& hierarchy = sources.hierarchy ? *sources.hierarchy : kNone;
  static const sources::NamedParameters kNoSheet;
  const sources::NamedParameters& sheet = sources.sheet ? *sources.sheet : kNoSheet;
  ParameterRows values;
  ParameterKeyMap keys;
  // Room for every source row and the seven built-in values. Names that replace each other leave
  // the table smaller: 2 project, 3 sheet and 10 authored rows reserve 22 places.
  const std::uint64_t capacity = out.authored.size() + project.size() + sheet.size() + hierarchy.size() + 7;
  if (auto reserved = reserve_items(values, capacity, kParameterPhase, "component_expression_values"); !reserved) {
    return platform::forward_error(reserved);
  }
  if (auto reserved = reserve_items(keys, capacity, kParameterPhase, "component_expression_value_index"); !reserved) {
    return platform::forward_error(reserved);
  }
  // Holds positions in the project list, not in the value table. The sheet loop needs the
  // project's own value even where a hierarchy parameter has since replaced it in the table.
  ParameterKeyMap project_keys;
  const auto upsert = [&](std::string_view name, std::string_view value) {
    return upsert_component_expression_value(values, keys, name, value, limits.generated_string_bytes);
  };
  for (std::size_t i = 0; i < project.size(); ++i) {
    if (auto done = upsert(project[i].name, project[i].value); !done) return platform::forward_error(done);
    auto key = naming::make_name_key(project[i].name, limits.generated_string_bytes, "component_project_parameter_key");
    if (!key) return platform::forward_error(key);
    // With a repeated name the last project row is remembered, the same one that wins in the
    // table.
    project_keys.insert_or_assign(*key, i);
  }
  for (const auto& [name, value] : hierarchy) {
    if (auto done = upsert(name, value); !done) return platform::forward_error(done);
  }
  for (const auto& [name, value] : sheet) {
    std::string_view taken = value;
    // An empty value or "*" on the sheet stands for the project's value. With project Title "A",
    // hierarchy Title "B" and sheet Title "*", the table ends with "A". When the project lacks the
    // name, the sheet's text is entered as it is, replacing a hierarchy value as well.
    if (value.empty() || value == "*") {
      auto key = naming::make_name_key(name, limits.generated_string_bytes, "component_sheet_parameter_key");
      if (!key) return platform::forward_error(key);
      if (const auto found = project_keys.find(*key)) taken = project[*found].value;
    }
    if (auto done = upsert(name, taken); !done) return platform::forward_error(done);
  }
  // Paired by position with kBuiltInNames, so both lists must change together.
  const std::array<std::string_view, kBuiltInNames.size()> built_in_values = {
      component.footprint,   "[No Variations]",          component.comment,
      component.description, component.library_ref,       component.source_library_name,
      component_kind_name(component.component_kind)};
  const std::array<std::string, kBuiltInNames.size()>& built_in_keys = built_in_name_keys();
  // Written after the outer sources and before the component's own parameters: a project parameter
  // called Comment gives way to the component's comment, which in turn gives way to an authored
  // Comment.
  for (std::size_t i = 0; i < kBuiltInNames.size(); ++i) {
    if (auto done = upsert_component_expression_value_with_key(values, keys, kBuiltInNames[i], built_in_keys[i],
                                                               built_in_values[i], limits.generated_string_bytes);
        !done) {
      return platform::forward_error(done);
    }
  }
  for (std::size_t i = 0; i < out.authored.size(); ++i) {
    // A directive is not entered, so it cannot replace a value that formulas name.
    if (authored_directives[i]) continue;
    const auto& [name, value] = out.authored[i];
    if (auto done = upsert_component_expression_value_with_key(values, keys, name, authored_keys[i], value,
                                                               limits.generated_string_bytes);
        !done) {
      return platform::forward_error(done);
    }
  }

  // The state is sized from the table, so it can only be made once the last row is in.
  ExpressionState state = new_expression_state(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    auto resolved = resolve_component_expression(i, values, state, 0, limits);
    if (!resolved) return platform::forward_error(resolved);
  }
  // Built from the resolved rows, hence after the loop. It serves the directive formulas below,
  // which have no row of their own.
  auto context = build_component_expression_context(values, state);
  if (!context) return platform::forward_error(context);

  if (auto reserved = reserve_items(out.evaluated, out.authored.size(), kParameterPhase,
                                    "evaluated_component_parameters");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (std::size_t i = 0; i < out.authored.size(); ++i) {
    const auto& [name, value] = out.authored[i];
    // Directives are evaluated straight from their text. Only a value starting with "=" is a
    // formula; an empty one is checked first because front() needs at least one character.
    if (authored_directives[i]) {
      if (!value.empty() && value.front() == '=') {
        auto evaluated = netlist::support::evaluate_component_formula(value, *context, limits);
        if (!evaluated) return platform::forward_error(evaluated);
        out.evaluated.emplace_back(name, std::move(*evaluated));
      } else {
        out.evaluated.emplace_back(name, value);
      }
      continue;
    }
    // The row found may have been written from this very parameter alone, since authored values
    // went in last and their keys are distinct. A missing or unresolved row therefore means the
    // steps above broke their own rule, and it is reported as a failed invariant.
    const auto found = keys.find(authored_keys[i]);
    if (!found) return std::unexpected(invariant_failed(kParameterPhase, "component parameter expression value is absent"));
    const std::optional<std::string_view> resolved = state.value(*found, values);
    if (!resolved) return std::unexpected(invariant_failed(kParameterPhase, "component expression value is unresolved"));
    out.evaluated.emplace_back(name, std::string(*resolved));
  }
  // The first sort brings equal names together and keeps their authored order, which is the order
  // the directive removal sees. The second sort then settles ties by value, so it has to follow
  // the removal.
  if (auto sorted = sort_parameters_by_name(out.evaluated); !sorted) return platform::forward_error(sorted);
  auto deduplicated = dedupe_component_directives(std::move(out.evaluated), limits.generated_string_bytes);
  if (!deduplicated) return platform::forward_error(deduplicated);
  out.evaluated = std::move(*deduplicated);
  if (auto sorted = sort_parameters_by_name_and_value(out.evaluated); !sorted) return platform::forward_error(sorted);

  const std::array<std::string, kDisplayNames.size()>& display_keys = display_name_keys();
  // Each target is paired with the text used when the table has no value. Comment and Description
  // have built-in rows, while Value has none, so it stays empty unless a source or the component
  // supplies it.
  const std::array<std::pair<std::string*, std::string_view>, kDisplayNames.size()> displayed = {
      std::pair{&out.display_comment, std::string_view(component.comment)},
      std::pair{&out.display_description, std::string_view(component.description)},
      std::pair{&out.display_value, std::string_view()}};
  for (std::size_t i = 0; i < kDisplayNames.size(); ++i) {
    // Must run after the resolve loop: an unresolved row counts as no value, and the fallback
    // would be shown in its place.
    auto found = lookup_component_parameter_value_with_key(kDisplayNames[i], display_keys[i], keys, values, state,
                                                           limits.generated_string_bytes);
    if (!found) return platform::forward_error(found);
    const auto& [target, fallback] = displayed[i];
    *target = std::string(found->value_or(fallback));
  }
  return out;
}

}  // namespace norvex::design::internal::assembly_parts
