/*
 * Maps diagnostic codes to their names and admitted severities through one constant table, and
 * folds repeated unknown fields into a single diagnostic. A fixed code is looked up by its enum
 * value, while a free-text code bypasses the table and carries its own name. The unknown-field
 * tally remembers where its diagnostic sits in the sink, so a later occurrence rewrites that
 * message in place. This relies on the sink's list only growing at its end.
 */
#include "multiboard/diagnostics/diagnostics.hpp"

#include <fmt/format.h>

#include <array>
#include <limits>

#include "platform/invariant.hpp"

namespace norvex::multiboard {
namespace {

using S = MultiboardDiagnosticSeverity;

// Only the first allowed_count entries of allowed count; with one level, the second slot is
// filler.
struct CodeRow {
  std::string_view name;
  std::array<S, 2> allowed;
  std::uint8_t allowed_count;
};

// Repeats the level to fill both slots; the count of 1 keeps the copy from being reported.
constexpr CodeRow one(std::string_view name, S level) { return {name, {level, level}, 1}; }
constexpr CodeRow two(std::string_view name, S first, S second) { return {name, {first, second}, 2}; }

// A row's position is the numeric value of its code, so rows must follow the order of
// MultiboardCode; ini_malformed_line is 1 and takes the second row. A new code needs its
// enumerator, its row at the same position and a higher count. A missing row still compiles and
// leaves an empty one at the end.
constexpr std::array<CodeRow, kFixedMultiboardCodeCount> kCodes = {{
    one("decode_fallback", S::warning),
    two("ini_malformed_line", S::fatal, S::warning),
    one("ini_duplicate_section", S::warning),
    one("ini_duplicate_key", S::warning),
    one("member_index_gap", S::warning),
    one("member_path_empty", S::warning),
    one("member_path_duplicate", S::warning),
    one("member_path_absolute", S::info),
    one("member_missing_on_disk", S::warning),
    one("member_kind_unknown", S::info),
    one("system_design_missing", S::error),
    one("system_design_multiple", S::error),
    one("assembly_multiple", S::error),
    one("system_unique_id_mismatch", S::warning),
    one("member_not_norvex_visible", S::warning),
    one("member_path_outside_project", S::info),
    one("member_path_case_mismatch", S::warning),
    one("member_path_case_ambiguous", S::warning),
    one("member_managed_guid_mismatch", S::warning),
    one("container_not_zip", S::fatal),
    two("container_member_missing", S::fatal, S::warning),
    one("container_member_duplicate", S::warning),
    one("container_member_unknown", S::info),
    two("json_malformed", S::fatal, S::error),
    one("version_missing", S::warning),
    one("version_unsupported", S::error),
    one("v2_content_in_v1", S::warning),
    two("container_member_unreadable", S::fatal, S::warning),
    one("container_member_not_at_root", S::warning),
    two("unknown_type", S::error, S::warning),
    one("unknown_field", S::info),
    one("missing_required_field", S::error),
    one("field_type_mismatch", S::error),
    one("id_collision_same_kind", S::error),
    one("id_shared_across_kinds", S::info),
    one("dangling_reference", S::error),
    one("pin_mapped_to_multiple_entries", S::warning),
    one("pin_pair_side_mismatch", S::warning),
    one("unique_id_missing", S::warning),
    one("id_collision_cross_kind", S::error),
    one("module_source_empty", S::info),
    one("module_source_stale", S::warning),
    one("module_source_ambiguous", S::error),
    one("module_source_unresolved", S::error),
    one("module_source_guid_unproven", S::info),
    one("board_file_mismatch", S::info),
    one("child_compile_failed", S::error),
    one("child_join_unresolved", S::warning),
    one("child_net_name_changed", S::warning),
    one("harness_name_cycle", S::error),
}};

// For fixed codes only: a free-text code holds decode_fallback as its fixed part and would get
// that row, so callers test is_free_text() first.
const CodeRow& row_of(MultiboardCode code) { return kCodes[static_cast<std::size_t>(code)]; }

// Shared by the first report and the later rewrites, so they differ only in the count: "(1
// occurrence)", then "(2 occurrences)".
std::string unknown_field_message(std::string_view field, std::string_view type, std::uint64_t count) {
  return fmt::format("unknown field '{}' on {} ({} {})", field, type, count, count == 1 ? "occurrence" : "occurrences");
}

}  // namespace

std::string_view severity_name(MultiboardDiagnosticSeverity severity) {
  switch (severity) {
    case S::info:
      return "info";
    case S::warning:
      return "warning";
    case S::error:
      return "error";
    case S::fatal:
      return "fatal";
  }
  // Reached only by a value outside the enumeration, which is reported at the highest level.
  return "fatal";
}

// The fixed part is a mere placeholder. Equality compares both parts, so a free-text code never
// equals the fixed decode_fallback, even when its text is empty.
MultiboardDiagnosticCode MultiboardDiagnosticCode::free_text(std::string text) {
  MultiboardDiagnosticCode code(MultiboardCode::decode_fallback);
  code.free_text_ = std::move(text);
  return code;
}

// For a free-text code the view points into the code's own string and must not outlive it; a fixed
// name lives in the constant table.
std::string_view diagnostic_code_name(const MultiboardDiagnosticCode& code) {
  if (code.is_free_text()) return *code.text();
  return row_of(code.fixed()).name;
}

std::vector<MultiboardDiagnosticSeverity> allowed_severities(const MultiboardDiagnosticCode& code) {
  if (code.is_free_text()) return {};
  const CodeRow& row = row_of(code.fixed());
  // Copies just the counted levels: json_malformed gives fatal and error, unknown_field only info.
  return {row.allowed.begin(), row.allowed.begin() + row.allowed_count};
}

// With no request, unknown_field resolves to info whatever the fallback is, while json_malformed
// admits two levels and takes the fallback.
MultiboardDiagnosticSeverity resolve_diagnostic_severity(const MultiboardDiagnosticCode& code,
                                                         std::optional<MultiboardDiagnosticSeverity> requested,
                                                         MultiboardDiagnosticSeverity fallback) {
  if (requested) return *requested;
  if (code.is_free_text()) return fallback;
  const CodeRow& row = row_of(code.fixed());
  return row.allowed_count == 1 ? row.allowed[0] : fallback;
}

std::string MultiboardDiagnostic::line() const { return fmt::format("{}: {}", diagnostic_code_name(code), message); }

// If a field is met in one document and again in another, a single diagnostic remains, with a
// count of 2 and the document of the first occurrence.
void record_unknown_field(MbsDocDiagnosticSink& sink, std::string_view object_type, std::string_view field_name,
                          const std::optional<std::string>& document) {
  UnknownFieldTally& tally = sink.unknown_fields;
  // Creates the inner map when the object type is new, so the lookup below needs no separate case.
  auto& fields = tally.index[std::string(object_type)];
  if (const auto found = fields.find(std::string(field_name)); found != fields.end()) {
    UnknownFieldTally::Group& group = tally.groups[found->second];
    // Checked before the increment, so the count cannot wrap round to zero.
    platform::check_invariant(group.count != std::numeric_limits<std::uint64_t>::max(), "unknown-field count overflow");
    ++group.count;
    // The stored index finds the diagnostic again, so entries must not be removed or reordered
    // while the tally is in use.
    sink.diagnostics[group.diagnostic_index].message = unknown_field_message(field_name, object_type, group.count);
    return;
  }
  // The size before the push is the position the new group is about to take, so this must come
  // before the push_back.
  fields.emplace(std::string(field_name), tally.groups.size());
  // In the same way, diagnostics.size() is the index of the diagnostic appended next; nothing may
  // be added to the sink in between.
  tally.groups.push_back({std::string(object_type), std::string(field_name), sink.diagnostics.size(), 1});
  sink.diagnostics.push_back(MultiboardDiagnostic{
      .message = unknown_field_message(field_name, object_type, 1),
      .document = document,
      .subject = std::string(object_type),
      .module_id = std::nullopt,
      .object_id = std::nullopt,
      .detail = std::string(field_name),
      .code = MultiboardCode::unknown_field,
      .severity = MultiboardDiagnosticSeverity::info,
  });
}

}  // namespace norvex::multiboard
