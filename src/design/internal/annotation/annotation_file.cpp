/*
 * Turns the text of an annotation file into sorted lists of designators, sheet numbers and net
 * name overrides. Loading checks the limits, normalizes the path and decodes the bytes before the
 * parser runs. The parser first gathers values into one row table per section kind, since a row's
 * fields may be spread over several lines and sections, and builds the records only after the last
 * line. Each step marks its allocation site before it grows something, so that a failed allocation
 * reports what was being sized. The state functions then summarize a parsed file or copy such a
 * summary.
 */
#include "design/internal/annotation/annotation_file.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <tuple>
#include <unordered_map>

#include "core/ini_lines.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::annotation {

namespace {

constexpr std::string_view kAnnotationPhase = "annotation_parse";

// The position of a name is its slot in a row's values, and the code that builds the records reads
// slots by number. Reordering or inserting a name here means changing those numbers too.
constexpr std::array<std::string_view, 7> kDesignatorFields{"logicaldesignator", "logicalpartid",      "documentname",
                                                            "channelname",       "uniqueid",           "physicaldesignator",
                                                            "physicaldesignatorlocked"};
constexpr std::array<std::string_view, 3> kSheetNumberFields{"documentname", "uniqueidpath", "sheetnumber"};
constexpr std::array<std::string_view, 2> kNetNameFields{"originalnetname", "overridenetname"};

// None stands for a section whose entries are skipped.
enum class SectionKind { None, Designator, SheetNumber, NetName };

// One section kind's rows by row number; a field never set stays absent.
struct RowTable {
  // Views one of the constant arrays above, so it stays valid for the life of the table.
  std::span<const std::string_view> fields;
  // Reported when memory runs out while rows are added or sorted.
  std::string_view resource;
  // Every row is resized to the number of fields when it is first touched, so a slot of `fields`
  // is a valid index into it.
  std::unordered_map<std::uint64_t, std::vector<std::optional<std::string>>> rows;

  // The rows in ascending row order.
  std::vector<std::pair<std::uint64_t, const std::vector<std::optional<std::string>>*>> ordered(AllocationSite& site) const {
    site.mark(resource, rows.size());
    std::vector<std::pair<std::uint64_t, const std::vector<std::optional<std::string>>*>> out;
    out.reserve(rows.size());
    // Holds pointers into the map instead of copying the values, so the table must outlive the
    // result and lose no row while it is in use.
    for (const auto& [row, values] : rows) out.emplace_back(row, &values);
    // The map has no useful order; sorting by row number makes the output independent of hashing
    // and of the order of the lines.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
  }
};

// Reads an absent field and one set to nothing alike. Where the difference matters, as for net
// name overrides, the optional itself has to be tested.
std::string_view field_or_empty(const std::vector<std::optional<std::string>>& values, std::size_t slot) {
  return values[slot] ? std::string_view(*values[slot]) : std::string_view();
}

// Only the start of the name is compared, so numbered sections such as [DesignatorManager7] count
// as their kind, while the shorter [Designator] matches nothing.
SectionKind section_kind(std::string_view name) {
  auto begins = [&](std::string_view prefix) {
    return name.size() >= prefix.size() && core::ascii_equal_ignore_case(name.substr(0, prefix.size()), prefix);
  };
  if (begins("designatormanager")) return SectionKind::Designator;
  if (begins("sheetnumbermanager")) return SectionKind::SheetNumber;
  if (begins("netnamemanager")) return SectionKind::NetName;
  return SectionKind::None;
}

// A signed decimal with an optional sign; anything else reads as part 1.
std::int64_t logical_part_id(std::string_view text) {
  text = core::trim_unicode_white_space(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // The emptiness test is needed because all_of holds for an empty range: a lone "-" would
  // otherwise pass as digits.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return 1;
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // Digits beyond 64 unsigned bits end here and read as part 1 as well.
  if (ec != std::errc() || end != text.data() + text.size()) return 1;
  if (negative) {
    // The negative range reaches one further than the positive one. A magnitude of
    // 9223372036854775808 is INT64_MIN, which is returned directly because the cast and negation
    // below could not form it without overflow.
    if (magnitude > 9223372036854775808ULL) return 1;
    return magnitude == 9223372036854775808ULL ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > 9223372036854775807ULL) return 1;
  return static_cast<std::int64_t>(magnitude);
}

// Accepts four words in any ASCII case, with surrounding white space ignored; everything else, the
// empty text included, means not locked.
bool is_locked(std::string_view text) {
  text = core::trim_unicode_white_space(text);
  for (std::string_view word : {"1", "on", "yes", "true"}) {
    if (core::ascii_equal_ignore_case(text, word)) return true;
  }
  return false;
}

}  // namespace

std::optional<std::pair<std::size_t, std::uint64_t>> parse_annotation_row_key(std::string_view key,
                                                                               std::span<const std::string_view> fields) {
  for (std::size_t slot = 0; slot < fields.size(); ++slot) {
    const std::string_view name = fields[slot];
    // A key no longer than the name has no row number, so "LogicalDesignator" alone is no row key.
    if (key.size() <= name.size() || !core::ascii_equal_ignore_case(key.substr(0, name.size()), name)) continue;
    const std::string_view digits = key.substr(name.size());
    // Trying the next name matters where one name begins another: "PhysicalDesignatorLocked1"
    // starts with "physicaldesignator", but its rest "Locked1" is not a number, so the search goes
    // on to "physicaldesignatorlocked". Leading zeros are accepted, which makes "UniqueId01" and
    // "UniqueId1" the same row.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    std::uint64_t row = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), row);
    // A number above 18446744073709551615 is out of range and gives no key, rather than wrapping
    // to some other row.
    if (ec != std::errc() || end != digits.data() + digits.size()) continue;
    return std::pair{slot, row};
  }
  return std::nullopt;
}

// Lines that fit no known form are skipped, not refused, so the only error made here is that of a
// failed allocation.
DesignResult<AnnotationFile> parse_annotation_text(std::string_view text, std::optional<std::string> path,
                                                   project::ProjectTextEncoding encoding) {
  return with_allocation_site(kAnnotationPhase, [&](AllocationSite& site) -> DesignResult<AnnotationFile> {
    AnnotationFile file;
    file.path = std::move(path);
    file.encoding = encoding;
    RowTable designators{kDesignatorFields, "annotation_designator_rows", {}};
    RowTable sheet_numbers{kSheetNumberFields, "annotation_sheet_number_rows", {}};
    RowTable net_names{kNetNameFields, "annotation_net_name_rows", {}};
    // Points at the table of the section being read; null before the first header and inside
    // sections of other kinds, whose entries are passed over.
    RowTable* current = nullptr;
    bool in_sheet_numbers = false;
    std::uint64_t order_lines = 0;
    std::uint64_t method_lines = 0;
    // The fields already listed as repeated, by section kind, field and row.
    std::set<std::tuple<const RowTable*, std::size_t, std::uint64_t>> repeated;
    // Keeps the key as the line spells it, not the lower-case field name.
    const auto repeat = [&](std::string_view key) {
      site.mark("annotation_repeated_keys", file.repeated_keys.size() + 1);
      file.repeated_keys.emplace_back(key);
    };

    // Lines end as in the project file (CR alone in a text without LF).
    const char line_end = core::ini_line_end(text);
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t lf = text.find(line_end, start);
      // The last line may lack a line end, in which case it runs to the end of the text. Trimming
      // also removes the CR that a CR LF ending leaves behind.
      const std::string_view line =
          core::trim_unicode_white_space(text.substr(start, (lf == std::string_view::npos ? text.size() : lf) - start));
      start = lf == std::string_view::npos ? text.size() : lf + 1;
      if (line.empty() || line.front() == ';') continue;
      if (line.front() == '[') {
        // A line that opens a bracket without closing it is no header: the current section stays,
        // and the line is tried as an entry.
        if (const std::size_t close = line.find(']', 1); close != std::string_view::npos) {
          const SectionKind kind = section_kind(core::trim_unicode_white_space(line.substr(1, close - 1)));
          // A later section of the same kind gets the same table again, so its rows merge with
          // those already read.
          current = kind == SectionKind::Designator    ? &designators
                    : kind == SectionKind::SheetNumber ? &sheet_numbers
                    : kind == SectionKind::NetName     ? &net_names
                                                       : nullptr;
          in_sheet_numbers = kind == SectionKind::SheetNumber;
          continue;
        }
      }
      if (!current) continue;
      const auto split = project::split_project_entry(line);
      if (!split) continue;
      const auto [key, value] = *split;
      // The order and the method carry no row number, so they are matched before the row keys.
      // Outside sheet number sections these keys fit no field and are ignored.
      if (in_sheet_numbers && core::ascii_equal_ignore_case(key, "SheetNumberOrder")) {
        site.mark("annotation_sheet_number_order", value.size());
        // Equality with 2 lists the key at its first repeat only; a third or fourth line still
        // replaces the value but adds nothing to the list.
        if (++order_lines == 2) repeat(key);
        file.sheet_number_order = value;
        continue;
      }
      if (in_sheet_numbers && core::ascii_equal_ignore_case(key, "SheetNumberMethod")) {
        site.mark("annotation_sheet_number_method", value.size());
        if (++method_lines == 2) repeat(key);
        file.sheet_number_method = value;
        continue;
      }
      const auto row_key = parse_annotation_row_key(key, current->fields);
      if (!row_key) continue;
      // Marked as one row more than now, since the lookup below inserts the row if it is new.
      site.mark(current->resource, current->rows.size() + 1);
      auto& values = current->rows[row_key->second];
      // Gives a new row its absent fields and leaves an existing row as it is. Without it the slot
      // access below would be out of bounds.
      values.resize(current->fields.size());
      site.mark("annotation_field_value", value.size());
      // Must run before the assignment, while the slot still tells whether the field was set. The
      // set admits each table, field and row once, so a field given three times is listed once.
      if (values[row_key->first] && repeated.emplace(current, row_key->first, row_key->second).second) repeat(key);
      values[row_key->first] = std::string(value);
    }

    site.mark("annotation_designators", designators.rows.size());
    file.designators.reserve(designators.rows.size());
    for (const auto& [row, values] : designators.ordered(site)) {
      // A row without a unique id yields no record, whatever else it sets.
      if (field_or_empty(*values, 4).empty()) continue;
      // The record's members are in another order than the field slots: the part id of slot 1
      // comes after the texts, and the row number precedes the lock flag.
      file.designators.push_back({std::string(field_or_empty(*values, 0)), std::string(field_or_empty(*values, 2)),
                                  std::string(field_or_empty(*values, 3)), std::string(field_or_empty(*values, 4)),
                                  std::string(field_or_empty(*values, 5)), logical_part_id(field_or_empty(*values, 1)),
                                  row, is_locked(field_or_empty(*values, 6))});
    }
    site.mark("annotation_sheet_numbers", sheet_numbers.rows.size());
    file.sheet_numbers.reserve(sheet_numbers.rows.size());
    for (const auto& [row, values] : sheet_numbers.ordered(site)) {
      // Either the document name or the id path is enough to keep a row; a sheet number alone is
      // dropped.
      if (field_or_empty(*values, 0).empty() && field_or_empty(*values, 1).empty()) continue;
      file.sheet_numbers.push_back({std::string(field_or_empty(*values, 0)), std::string(field_or_empty(*values, 1)),
                                    std::string(field_or_empty(*values, 2)), row});
    }
    site.mark("annotation_net_names", net_names.rows.size());
    file.net_name_overrides.reserve(net_names.rows.size());
    for (const auto& [row, values] : net_names.ordered(site)) {
      // An override set to nothing is kept as an empty name, while a missing override or an empty
      // original name drops the row.
      if (!(*values)[1] || field_or_empty(*values, 0).empty()) continue;
      file.net_name_overrides.push_back({std::string(field_or_empty(*values, 0)), *(*values)[1], row});
    }
    return file;
  });
}

DesignResult<AnnotationFile> load_annotation_file(std::string_view bytes, std::optional<std::string_view> path,
                                                  const project::DesignLimits& limits) {
  auto valid = project::validate_design_limits(limits);
  // Limits are checked first, then the path, then the bytes, so with several faults in the input
  // the earliest of these is the one reported.
  if (!valid) return platform::forward_error(valid);
  std::optional<std::string> identity;
  if (path) {
    auto normalized = project::normalize_source_identity(*path);
    if (!normalized) return platform::forward_error(normalized);
    identity = std::move(*normalized);
  }
  auto decoded = with_allocation_site(kAnnotationPhase, [&](AllocationSite& site) -> DesignResult<project::DecodedProjectText> {
    // The decoded size is not known yet, so the number of input bytes is reported as the request.
    site.mark("annotation_field_value", bytes.size());
    return project::decode_project_text(bytes);
  });
  if (!decoded) return platform::forward_error(decoded);
  // The parser gets a view of the decoded text, which lives until this call returns; its records
  // own copies of what they keep.
  return parse_annotation_text(decoded->text, std::move(identity), decoded->encoding);
}

DesignResult<AnnotationState> annotation_state_from_file(const AnnotationFile& file) {
  return with_allocation_site(kAnnotationPhase, [&](AllocationSite& site) -> DesignResult<AnnotationState> {
    AnnotationState state;
    // 6 is the length of "loaded".
    site.mark("annotation_status", 6);
    state.status = "loaded";
    site.mark("annotation_path", file.path ? file.path->size() : 0);
    state.path = file.path;
    state.designator_record_count = file.designators.size();
    state.sheet_number_record_count = file.sheet_numbers.size();
    state.net_name_override_count = file.net_name_overrides.size();
    return state;
  });
}

DesignResult<AnnotationState> copy_annotation_state(const AnnotationState& state) {
  // A failed copy becomes an invariant error with a fixed message, unlike the AllocationFailed
  // that the other steps here report.
  return allocating_step([&]() -> DesignResult<AnnotationState> { return state; },
                         [] { return invariant_failed(kAnnotationPhase, "annotation-state JSON serialization failed: std::bad_alloc"); });
}

}  // namespace norvex::design::internal::annotation
