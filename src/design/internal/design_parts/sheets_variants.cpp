/*
 * Builds the sheet and variant parts of the design product from loaded sources and the project.
 * Sheets get a file name and a number taken from a parameter or from their position. Variant rows
 * depend on the current variant's name, which is looked up once and matched against each variant's
 * description; the same lookup picks the variant whose managed variations are parsed. Failures
 * travel back as error values, while a missing project or current variant is an ordinary empty
 * result.
 */
#include "design/internal/design_parts/sheets_variants.hpp"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/design_parts/design_b0_format.hpp"
#include "design/internal/logical_hierarchy/document_parameters.hpp"
#include "design/internal/project/project_variants.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::design_parts {

// Walks back from the end, dropping one separator per round until a piece has characters. For
// "a/b/" the first cut at 3 leaves an empty piece, so end becomes 3; the next cut at 1 gives "b".
// For "//" end reaches 0 and the whole text comes back. The result is a view into the argument and
// lives no longer than its text.
std::string_view path_file_name(std::string_view path) {
  std::size_t end = path.size();
  while (end > 0) {
    const std::size_t cut = path.find_last_of("/\\", end - 1);
    const std::size_t start = cut == std::string_view::npos ? 0 : cut + 1;
    if (start < end) return path.substr(start, end - start);
    if (cut == std::string_view::npos) break;
    end = cut;
  }
  return path;
}

json_output::DesignSheetNumber design_sheet_number(std::string_view text) {
  // A leading zero or a sign keeps the value as text, since "007" written as the integer 7 would
  // lose its form.
  const bool plain = text == "0" || (!text.empty() && text[0] >= '1' && text[0] <= '9' &&
                                     std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
  std::int64_t value = 0;
  if (plain) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits too large for 64 signed bits, such as "99999999999999999999", fail here and fall
    // through to the text form instead of being cut short.
    if (error == std::errc() && end == text.data() + text.size()) return value;
  }
  return std::string(text);
}

DesignResult<std::vector<DesignSheet>> build_design_sheets(const source::LoadedDesign& design, bool auto_sheet_numbering) {
  std::vector<DesignSheet> sheets;
  const auto count = design.schematic_sources.size();
  if (auto room = reserve_items(sheets, count, kDesignB0Phase, "sheets"); !room) return platform::forward_error(room);
  for (std::size_t n = 0; n < count; ++n) {
    const source::LoadedSchematicSource& sheet = design.schematic_sources[n];
    std::optional<std::string_view> text;
    if (!auto_sheet_numbering) {
      text = logical_hierarchy::find_document_parameter_text(sheet.document, sheet.source_ignore, "SheetNumber");
      // An empty parameter and "*" count as no number, so the sheet falls back to its position.
      if (text && (text->empty() || *text == "*")) text.reset();
    }
    // A named local, because the view passed below needs the text to stay alive. Positions start
    // at 1, and they go through design_sheet_number too, so they come out as integers.
    const std::string position = std::to_string(n + 1);
    sheets.push_back(DesignSheet{std::string(path_file_name(sheet.source_identity)),
                                 design_sheet_number(text ? *text : std::string_view(position))});
  }
  return sheets;
}

std::optional<std::string_view> design_section_current_variant(const project::PrjPcbProject& project) {
  for (const project::ProjectSection& section : project.sections) {
    if (section.name != "Design") continue;
    const project::ProjectEntry* entry = section.find("CurrentVariant");
    if (entry == nullptr || !entry->is_key_value()) continue;
    // An empty value ends the search: a later Design section with a value is not consulted. A
    // section without the key, in contrast, is passed over.
    if (entry->value.empty()) return std::nullopt;
    return entry->value;
  }
  return std::nullopt;
}

std::optional<std::string> current_variant_name(const project::PrjPcbProject& project) {
  // The project's own line wins, and the section is read only when that gives nothing. The
  // section's value is a view, so it is copied to outlive the project.
  if (auto line = project::project_current_variant(project)) return line;
  if (const auto value = design_section_current_variant(project)) return std::string(*value);
  return std::nullopt;
}

DesignResult<std::vector<json_output::StringMap>> build_variant_rows(const std::vector<project::VariantRow>& entries,
                                                                     bool normalise) {
  std::vector<json_output::StringMap> rows;
  if (!entries.empty() && !platform::try_reserve(rows, entries.size())) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "variant_rows", entries.size()));
  }
  for (const project::VariantRow& entry : entries) {
    std::vector<json_output::StringMap::Entry> fields;
    if (auto reserved = reserve_items(fields, entry.size() + 1, kDesignB0Phase, "variant_fields"); !reserved) {
      return platform::forward_error(reserved);
    }
    for (const project::VariantField& field : entry) fields.emplace_back(field.name, field.value);
    json_output::StringMap map = json_output::StringMap::from_entries(std::move(fields));
    if (normalise) {
      const std::string* kind = map.find("Kind");
      // A row with no Kind at all is treated like one of another kind. Kind "1" with AlternatePart
      // "X" ends with an empty AlternatePart, Kind "2" keeps "X", and a row that lacked the field
      // gains it empty.
      if (kind == nullptr || *kind != "2") {
        std::vector<json_output::StringMap::Entry> copy(map.begin(), map.end());
        // The empty value is added behind the fields already there. If the row has an
        // AlternatePart, from_entries sees the key twice, and the later entry has to win for the
        // field to be cleared. The pointer kind refers into the old map, so it must not be used
        // after the assignment.
        copy.emplace_back("AlternatePart", "");
        map = json_output::StringMap::from_entries(std::move(copy));
      }
    }
    rows.push_back(std::move(map));
  }
  return rows;
}

DesignResult<std::vector<DesignVariant>> build_design_variants(const project::PrjPcbProject& project,
                                                               const project::DesignLimits& limits) {
  auto variants = project::project_variant_list(project);
  if (!variants) return platform::forward_error(variants);
  const std::optional<std::string> current = current_variant_name(project);
  std::vector<DesignVariant> rows;
  if (auto room = reserve_items(rows, variants->size(), kDesignB0Phase, "variants"); !room) {
    return platform::forward_error(room);
  }
  for (const project::ProjectVariant& variant : *variants) {
    DesignVariant row;
    // Holds views into the designators owned by variants, which outlives the loop body; the texts
    // themselves are copied into row.dnp.
    std::unordered_set<std::string_view, core::StringHash, std::equal_to<>> seen;
    if (!platform::try_allocating([&] {
      seen.reserve(variant.dnp.size());
    })) {
      return std::unexpected(allocation_failed(kDesignB0Phase, "variant_dnp", variant.dnp.size()));
    }
    if (auto room = reserve_items(row.dnp, variant.dnp.size(), kDesignB0Phase, "variant_dnp"); !room) {
      return platform::forward_error(room);
    }
    for (const std::string& designator : variant.dnp) {
      const std::string_view trimmed = core::trim_unicode_white_space(designator);
      if (!trimmed.empty() && seen.insert(trimmed).second) row.dnp.emplace_back(trimmed);
    }
    // Plain text order, not natural order: "R10" comes before "R2". Repeats are already gone, so
    // no equal items remain.
    std::stable_sort(row.dnp.begin(), row.dnp.end());
    // The three lists share one build step and differ in their target and in whether alternate
    // parts are cleared, which applies to variations alone. An empty result leaves its target as
    // it was constructed.
    for (auto [target, entries, normalise] :
         {std::tuple{&row.variations, &variant.variations, true}, std::tuple{&row.parameters, &variant.parameters, false},
          std::tuple{&row.param_variations, &variant.param_variations, false}}) {
      auto built = build_variant_rows(*entries, normalise);
      if (!built) return platform::forward_error(built);
      if (!built->empty()) *target = std::move(*built);
    }
    if (!variant.parameter_overrides.empty()) {
      std::vector<core::SortedNameMap<SortedJsonObject>::Entry> overrides;
      for (const project::ParameterOverride& override_row : variant.parameter_overrides) {
        std::vector<SortedJsonObject::Entry> pairs;
        for (const auto& field : override_row.parameters) pairs.emplace_back(field.name, core::JsonValue::string(field.value));
        overrides.emplace_back(override_row.designator, SortedJsonObject::from_entries(std::move(pairs)));
      }
      row.parameter_overrides = core::SortedNameMap<SortedJsonObject>::from_entries(std::move(overrides));
    }
    // Checked before the row is added, so exactly project_entries rows are allowed: with a limit
    // of 3 the fourth variant fails and reports 4.
    if (rows.size() >= limits.project_entries) {
      return std::unexpected(limit_exceeded(kDesignB0Phase, "variants", rows.size() + 1, limits.project_entries));
    }
    row.name = variant.description;
    // Matching is by exact description, so two variants sharing the current name are both marked,
    // and without a current variant none is.
    row.is_current = current && *current == variant.description;
    rows.push_back(std::move(row));
  }
  return rows;
}

DesignResult<std::optional<project::ManagedVariations>> current_variant_variations(
    const project::PrjPcbProject* project, const project::DesignLimits& limits) {
  // An empty optional here is a success, which callers can tell apart from a parse error.
  if (project == nullptr) return std::nullopt;
  const std::optional<std::string> name = current_variant_name(*project);
  if (!name) return std::nullopt;
  return project::parse_managed_variations(*project, *name, limits);
}

}  // namespace norvex::design::internal::design_parts
