/*
 * Builds the list of a project's variants and finds the name of the current one.
 * project_variant_list walks the sections in file order and passes each variant section to
 * read_variant, which reads the counts, has parse_variant_rows turn the numbered entries into rows
 * of fields, and derives the parameter overrides and the not-fitted designators from those rows.
 * Field names, designators and parameter names match without regard to case, while the spelling
 * met first is the one kept. An error in any step is forwarded and ends the whole list.
 * project_current_variant works on the project's lines and does not need the list.
 */
#include "design/internal/project/prjpcb.hpp"
#include "design/internal/project/project_variants.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <unordered_map>

#include "platform/fallible_alloc.hpp"
#include "core/unicode_tables/unicode_tables.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/source_names.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::project {

namespace {

// The whole text must be digits: from_chars takes no sign or white space for an unsigned type,
// "12a" fails because reading stops before its end, and a number beyond 64 bits fails through ec.
// Leading zeros are accepted here.
std::optional<std::uint64_t> parse_decimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// The prefix must be followed by a number, so "ProjectVariant1" passes but "ProjectVariant" and
// "ProjectVariantX" do not. What is tested is whether a number was read, not its value, so
// "ProjectVariant0" passes as well.
bool is_variant_section(const ProjectSection& section) {
  constexpr std::string_view kPrefix = "ProjectVariant";
  return section.name.starts_with(kPrefix) && parse_decimal(std::string_view(section.name).substr(kPrefix.size()));
}

// A count entry: absent, unreadable or negative counts as 0.
std::uint64_t read_count(const ProjectSection& section, std::string_view key) {
  const ProjectEntry* entry = section.find(key);
  if (!entry) return 0;
  const auto value = parse_ini_int(entry->value);
  return value && *value > 0 ? static_cast<std::uint64_t>(*value) : 0;
}

// The simple upper-case form under which names and designators are matched.
DesignResult<std::string> name_key(std::string_view name, std::string_view resource) {
  // The key is made without a limit, and a failure is reported as a failed allocation of the
  // caller's resource under the variant phase.
  auto key = naming::make_name_key(name, kNoLimit, resource);
  if (!key) return std::unexpected(allocation_failed(kVariantPhase, resource, name.size()));
  return key;
}

// The first match is returned as a pointer into the row, which stays valid only until the row
// grows.
const VariantField* find_field(const VariantRow& row, std::string_view name) {
  for (const VariantField& field : row) {
    if (equal_ignoring_case(field.name, name)) return &field;
  }
  return nullptr;
}

// Use this where a missing field and an empty one may be treated alike; find_field tells them
// apart.
std::string_view field_value_or_empty(const VariantRow& row, std::string_view name) {
  const VariantField* field = find_field(row, name);
  return field ? std::string_view(field->value) : std::string_view();
}

// The entries "{prefix}{i}" of a section for i from 1 to `count`, in ascending i. The section's
// keys are read once, so a count far beyond its entries costs nothing.
std::vector<std::pair<std::uint64_t, const ProjectEntry*>> numbered_entries(const ProjectSection& section,
                                                                             std::string_view prefix, std::uint64_t count) {
  std::vector<std::pair<std::uint64_t, const ProjectEntry*>> found;
  // The key index is ordered by key, so the keys with the prefix stand together.
  auto it = std::lower_bound(section.key_index.begin(), section.key_index.end(), prefix,
                             [&](std::size_t position, std::string_view p) { return section.entries[position].key < p; });
  // The index holds positions in entries, not the entries themselves. The walk also meets keys
  // such as "VariationCount", whose remainder is no number and is dropped below.
  for (; it != section.key_index.end() && section.entries[*it].key.starts_with(prefix); ++it) {
    const ProjectEntry& entry = section.entries[*it];
    const std::string_view digits = entry.key.substr(prefix.size());
    // A key has to be the prefix and the number as normally written, so "Variation0" and
    // "Variation01" are not rows.
    if (digits.empty() || digits.front() == '0') continue;
    const auto i = parse_decimal(digits);
    if (i && *i <= count) found.emplace_back(*i, &entry);
  }
  // Key order is not number order: "Variation10" stands before "Variation2" in the index. The sort
  // puts 2 before 10, and callers rely on that for the order of rows.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return found;
}

// Splits "name=value|name=value" into fields. "Designator=R1|Kind=1|kind=0" gives Designator=R1
// and Kind=0: the repeated name keeps its first place and spelling but takes the last value. An
// empty text gives an empty row.
DesignResult<VariantRow> parse_field_list(std::string_view value, AllocationSite& site) {
  // One piece more than there are bars is the most fields the text can hold, so it serves as the
  // size to reserve.
  const std::uint64_t pieces = static_cast<std::uint64_t>(std::count(value.begin(), value.end(), '|')) + 1;
  VariantRow row;
  std::unordered_map<std::string, std::size_t> index;
  if (auto room = reserve_items(row, pieces, kVariantPhase, "variant_fields"); !room) {
    return platform::forward_error(room);
  }
  if (auto room = reserve_items(index, pieces, kVariantPhase, "variant_field_index"); !room) {
    return platform::forward_error(room);
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = value.find('|', start);
    const std::string_view piece = value.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    // The first equals sign divides the piece, so "A=b=c" has the value "b=c". A piece without one
    // is ignored.
    const std::size_t eq = piece.find('=');
    if (eq != std::string_view::npos) {
      const std::string_view name = piece.substr(0, eq);
      const std::string_view field_value = piece.substr(eq + 1);
      auto key = name_key(name, "variant_field_index");
      if (!key) return platform::forward_error(key);
      site.mark("variant_field_value", field_value.size());
      if (const auto it = index.find(*key); it != index.end()) {
        row[it->second].value = field_value;
      } else {
        // The index entry is made before the field is added, so row.size() is still the position
        // the field will take.
        index.emplace(std::move(*key), row.size());
        site.mark("variant_field_name", name.size());
        row.push_back({std::string(name), std::string(field_value)});
      }
    }
    // The test comes after the piece is handled, so the text behind the last bar is not lost.
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return row;
}

// Groups the rows by designator and, within it, by parameter name, both in order of first
// occurrence. Rows for R1 with Comment=10k and for r1 with COMMENT=22k give one override, R1, with
// the single parameter Comment=22k.
DesignResult<std::vector<ParameterOverride>> build_parameter_overrides(const std::vector<VariantRow>& rows,
                                                                       AllocationSite& site) {
  std::vector<ParameterOverride> overrides;
  if (rows.empty()) return overrides;
  std::unordered_map<std::string, std::size_t> by_designator;
  // Runs parallel to overrides: element n indexes the parameters of override n, so both must grow
  // together.
  std::vector<std::unordered_map<std::string, std::size_t>> by_parameter;
  if (auto room = reserve_items(overrides, rows.size(), kVariantPhase, "variant_parameter_overrides"); !room) {
    return platform::forward_error(room);
  }
  if (auto room = reserve_items(by_designator, rows.size(), kVariantPhase, "variant_designator_index"); !room) {
    return platform::forward_error(room);
  }
  if (auto room = reserve_items(by_parameter, rows.size(), kVariantPhase, "variant_parameter_indexes"); !room) {
    return platform::forward_error(room);
  }
  for (const VariantRow& row : rows) {
    // ParamDesignator goes first and is used even when its value is empty; Designator is a
    // fallback for rows that lack the field. Rows with neither are grouped under the empty
    // designator.
    const VariantField* designator_field = find_field(row, "ParamDesignator");
    if (!designator_field) designator_field = find_field(row, "Designator");
    const std::string_view designator = strip_white_space(designator_field ? designator_field->value : std::string_view());
    const std::string_view parameter = strip_white_space(field_value_or_empty(row, "ParameterName"));
    // Unlike the designator and the parameter name, the value keeps its surrounding white space.
    const std::string_view value = field_value_or_empty(row, "VariantValue");

    auto designator_key = name_key(designator, "variant_designator_index");
    if (!designator_key) return platform::forward_error(designator_key);
    auto [at, created] = by_designator.try_emplace(std::move(*designator_key), overrides.size());
    if (created) {
      site.mark("variant_designator", designator.size());
      overrides.push_back({std::string(designator), {}});
      by_parameter.emplace_back();
    }
    ParameterOverride& override_ = overrides[at->second];
    auto& parameter_index = by_parameter[at->second];
    auto parameter_key = name_key(parameter, "variant_parameter_index");
    if (!parameter_key) return platform::forward_error(parameter_key);
    site.mark("variant_field_value", value.size());
    if (const auto it = parameter_index.find(*parameter_key); it != parameter_index.end()) {
      // A later row for the same parameter replaces the value and leaves its place and spelling.
      override_.parameters[it->second].value = value;
    } else {
      site.mark("variant_parameter_index", parameter_index.size() + 1);
      parameter_index.emplace(std::move(*parameter_key), override_.parameters.size());
      site.mark("variant_fields", override_.parameters.size() + 1);
      override_.parameters.push_back({std::string(parameter), std::string(value)});
    }
  }
  return overrides;
}

// The counts are read first because they bound the numbered entries taken from each family.
DesignResult<ProjectVariant> read_variant(const ProjectSection& section, AllocationSite& site) {
  ProjectVariant variant;
  variant.variation_count = read_count(section, "VariationCount");
  variant.parameter_count = read_count(section, "ParameterCount");
  variant.param_variation_count = read_count(section, "ParamVariationCount");
  auto variations = parse_variant_rows(section, "Variation", variant.variation_count, false);
  if (!variations) return platform::forward_error(variations);
  auto parameters = parse_variant_rows(section, "Parameter", variant.parameter_count, false);
  if (!parameters) return platform::forward_error(parameters);
  // This family alone asks for the designator entries, which the override grouping below looks for
  // in the rows.
  auto param_variations = parse_variant_rows(section, "ParamVariation", variant.param_variation_count, true);
  if (!param_variations) return platform::forward_error(param_variations);
  variant.variations = std::move(*variations);
  variant.parameters = std::move(*parameters);
  variant.param_variations = std::move(*param_variations);

  // The rows are read from the variant, since the local result has been moved from by now.
  auto overrides = build_parameter_overrides(variant.param_variations, site);
  if (!overrides) return platform::forward_error(overrides);
  variant.parameter_overrides = std::move(*overrides);

  // The value must be exactly "1"; other text, even " 1" or "01", does not mark the row as not
  // fitted, and neither does a missing Kind.
  const auto not_fitted = [](const VariantRow& row) {
    const VariantField* kind = find_field(row, "Kind");
    return kind && kind->value == "1";
  };
  const auto dnp_count = static_cast<std::uint64_t>(std::count_if(variant.variations.begin(), variant.variations.end(), not_fitted));
  if (dnp_count != 0 && !platform::try_reserve(variant.dnp, dnp_count)) {
    return std::unexpected(allocation_failed(kVariantPhase, "variant_dnp", dnp_count));
  }
  for (const VariantRow& row : variant.variations) {
    if (!not_fitted(row)) continue;
    // A not-fitted row without a Designator still adds an empty string, so dnp has one element per
    // such row, matching the count reserved above.
    const std::string_view designator = field_value_or_empty(row, "Designator");
    site.mark("variant_designator", designator.size());
    variant.dnp.emplace_back(designator);
  }

  site.mark("variant_section", section.name.size());
  variant.section = section.name;
  const ProjectEntry* description = section.find("Description");
  // 7 is the length of "Unknown", which stands in for a missing entry; an empty Description stays
  // empty.
  site.mark("variant_description", description ? description->value.size() : 7);
  variant.description = description ? std::string_view(description->value) : std::string_view("Unknown");
  if (const ProjectEntry* unique_id = section.find("UniqueId")) {
    site.mark("variant_unique_id", unique_id->value.size());
    variant.unique_id = unique_id->value;
  }
  const ProjectEntry* fabrication = section.find("AllowFabrication");
  variant.allow_fabrication =
      parse_ini_bool(fabrication ? std::optional<std::string_view>(fabrication->value) : std::nullopt);
  return variant;
}

}  // namespace

// Reads the entries numbered 1 to `count` of one family in ascending order. Gaps are allowed and
// leave no empty row: with entries 1 and 3 and a count of 3, the result has two rows.
DesignResult<std::vector<VariantRow>> parse_variant_rows(const ProjectSection& section, std::string_view prefix,
                                                         std::uint64_t count, bool param_designator) {
  return with_allocation_site(kVariantPhase, [&](AllocationSite& site) -> DesignResult<std::vector<VariantRow>> {
    std::vector<VariantRow> rows;
    // A count is taken as written, but no family can have more rows than its section has entries.
    const std::uint64_t room = std::min<std::uint64_t>(count, section.entries.size());
    if (room != 0 && !platform::try_reserve(rows, room)) return std::unexpected(allocation_failed(kVariantPhase, "variant_rows", room));
    for (const auto& [i, entry] : numbered_entries(section, prefix, count)) {
      auto row = parse_field_list(entry->value, site);
      if (!row) return platform::forward_error(row);
      if (param_designator) {
        // The designator is held in a separate entry with the same number: ParamDesignator3
        // belongs to ParamVariation3.
        if (const ProjectEntry* designator = section.find("ParamDesignator" + std::to_string(i))) {
          site.mark("variant_fields", row->size() + 1);
          // The separate entry overrides a ParamDesignator inside the row, while Designator is
          // filled in just when the row has none.
          set_variant_field(*row, "ParamDesignator", designator->value, true);
          set_variant_field(*row, "Designator", designator->value, false);
        }
      }
      rows.push_back(std::move(*row));
    }
    return rows;
  });
}

// Changes at most the first field of that name. With `replace` false an existing field is left
// alone, even if its value is empty; a missing one is added at the end in both modes.
void set_variant_field(VariantRow& row, std::string_view name, std::string_view value, bool replace) {
  for (VariantField& field : row) {
    if (!equal_ignoring_case(field.name, name)) continue;
    if (replace) field.value = value;
    return;
  }
  row.push_back({std::string(name), std::string(value)});
}

// Trims whole UTF-8 characters at both ends and returns a view into `text`, so the result lives no
// longer than the input.
std::string_view strip_white_space(std::string_view text) {
  auto is_space = [](char32_t c) { return core::unicode_tables::is_number_text_white_space(c); };
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_space(core::next_code_point(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Steps back over continuation bytes (10xxxxxx) to the start of the last character: for the
    // bytes C2 A0 it moves from A0 to C2.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t probe = start;
    // The decoded character must also end exactly at `end`; if it does not, the tail is not one
    // whole character and trimming stops there.
    if (!is_space(core::next_code_point(text, probe)) || probe != end) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool parse_ini_bool(std::optional<std::string_view> text) {
  if (!text) return false;
  std::string_view t = *text;
  // White space and NUL characters around the word do not count.
  for (;;) {
    // One pass is not enough when the two kinds alternate. For a blank, a NUL, a blank and "true",
    // the first pass removes the blank and the NUL, the second removes the other blank, and the
    // third changes nothing and ends the loop.
    const std::string_view trimmed = core::trim_unicode_white_space(t);
    std::string_view stripped = trimmed;
    while (!stripped.empty() && stripped.front() == '\0') stripped.remove_prefix(1);
    while (!stripped.empty() && stripped.back() == '\0') stripped.remove_suffix(1);
    if (stripped.size() == t.size()) break;
    t = stripped;
  }
  if (core::ascii_equal_ignore_case(t, "true")) return true;
  if (core::ascii_equal_ignore_case(t, "false")) return false;
  // The integer is read from the original text, not from the stripped word. Any non-zero number is
  // true here, unlike the project option switches, where 1 alone is.
  const auto value = parse_ini_int(*text);
  return value && *value != 0;
}

// Variants come in the order of their sections, not by the number in the section name. The first
// one that fails ends the call with its error, and no partial list is returned.
DesignResult<std::vector<ProjectVariant>> project_variant_list(const PrjPcbProject& project) {
  return with_allocation_site(kVariantPhase, [&](AllocationSite& site) -> DesignResult<std::vector<ProjectVariant>> {
    std::vector<ProjectVariant> variants;
    for (const ProjectSection& section : project.sections) {
      if (!is_variant_section(section)) continue;
      auto variant = read_variant(section, site);
      if (!variant) return platform::forward_error(variant);
      variants.push_back(std::move(*variant));
    }
    return variants;
  });
}

std::optional<std::string> project_current_variant(const PrjPcbProject& project) {
  constexpr std::string_view kPrefix = "CurrentVariant=";
  // Every line is examined and the last match wins; an empty name means no current variant.
  std::optional<std::string> current;
  // The section a line belongs to plays no part, and lines before the first section count too. The
  // prefix includes the equals sign, so a line with a blank before it does not match.
  for_each_canonical_line(project.preamble_lines, project.sections, [&](std::string_view line) {
    if (line.size() < kPrefix.size() || !core::ascii_equal_ignore_case(line.substr(0, kPrefix.size()), kPrefix)) return;
    const std::string_view name = line.substr(kPrefix.size());
    // An empty name also clears an earlier match: "CurrentVariant=A" followed by "CurrentVariant="
    // gives no current variant.
    current = name.empty() ? std::nullopt : std::optional<std::string>(name);
  });
  return current;
}

}  // namespace norvex::design::internal::project
