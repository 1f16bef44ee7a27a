#pragma once

// The diagnostics of the multi-board readers and builders. They are data, not errors: each
// travels inside the result it concerns (a loaded system document, an opened project) in the
// order it was raised, and the command handlers decide what to show.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norvex::multiboard {

enum class MultiboardDiagnosticSeverity : std::uint8_t { info = 0, warning = 1, error = 2, fatal = 3 };

std::string_view severity_name(MultiboardDiagnosticSeverity severity);

// The fixed codes, in their numbered order.
enum class MultiboardCode : std::uint8_t {
  decode_fallback,
  ini_malformed_line,
  ini_duplicate_section,
  ini_duplicate_key,
  member_index_gap,
  member_path_empty,
  member_path_duplicate,
  member_path_absolute,
  member_missing_on_disk,
  member_kind_unknown,
  system_design_missing,
  system_design_multiple,
  assembly_multiple,
  system_unique_id_mismatch,
  member_not_norvex_visible,
  member_path_outside_project,
  member_path_case_mismatch,
  member_path_case_ambiguous,
  member_managed_guid_mismatch,
  container_not_zip,
  container_member_missing,
  container_member_duplicate,
  container_member_unknown,
  json_malformed,
  version_missing,
  version_unsupported,
  v2_content_in_v1,
  container_member_unreadable,
  container_member_not_at_root,
  unknown_type,
  unknown_field,
  missing_required_field,
  field_type_mismatch,
  id_collision_same_kind,
  id_shared_across_kinds,
  dangling_reference,
  pin_mapped_to_multiple_entries,
  pin_pair_side_mismatch,
  unique_id_missing,
  id_collision_cross_kind,
  module_source_empty,
  module_source_stale,
  module_source_ambiguous,
  module_source_unresolved,
  module_source_guid_unproven,
  board_file_mismatch,
  child_compile_failed,
  child_join_unresolved,
  child_net_name_changed,
  harness_name_cycle,
};

inline constexpr std::size_t kFixedMultiboardCodeCount = 50;

// A fixed code, or a free-text code that names a condition outside the table by its own text.
class MultiboardDiagnosticCode {
 public:
  MultiboardDiagnosticCode(MultiboardCode code) : fixed_(code) {}  // NOLINT: a code is its name
  static MultiboardDiagnosticCode free_text(std::string text);

  bool is_free_text() const { return free_text_.has_value(); }
  // Meaningful only for a fixed code.
  MultiboardCode fixed() const { return fixed_; }
  const std::optional<std::string>& text() const { return free_text_; }

  bool operator==(const MultiboardDiagnosticCode&) const = default;

 private:
  MultiboardCode fixed_ = MultiboardCode::decode_fallback;
  std::optional<std::string> free_text_;
};

// The snake_case name of a fixed code; a free-text code gives its own text.
std::string_view diagnostic_code_name(const MultiboardDiagnosticCode& code);
// The levels a code admits, in the table's order (the first is not a default); none for a
// free-text code.
std::vector<MultiboardDiagnosticSeverity> allowed_severities(const MultiboardDiagnosticCode& code);

// A requested level is stored as it is; a request for the default (none) takes the code's
// single allowed level, or the pusher's fallback when the code admits several or none.
MultiboardDiagnosticSeverity resolve_diagnostic_severity(const MultiboardDiagnosticCode& code,
                                                         std::optional<MultiboardDiagnosticSeverity> requested,
                                                         MultiboardDiagnosticSeverity fallback);

struct MultiboardDiagnostic {
  std::string message;
  std::optional<std::string> document;
  std::optional<std::string> subject;
  std::optional<std::string> module_id;
  std::optional<std::string> object_id;
  std::optional<std::string> detail;
  MultiboardDiagnosticCode code = MultiboardCode::decode_fallback;
  MultiboardDiagnosticSeverity severity = MultiboardDiagnosticSeverity::info;

  // "{code name}: {message}", the one-line form the consumers show.
  std::string line() const;
  bool operator==(const MultiboardDiagnostic&) const = default;
};

// One diagnostic per object type and field name, however many objects carry the field.
struct UnknownFieldTally {
  struct Group {
    std::string object_type;
    std::string field_name;
    std::uint64_t diagnostic_index = 0;
    std::uint64_t count = 0;
  };
  std::vector<Group> groups;
  // object type -> field name -> position in groups; only looked up, never walked.
  std::unordered_map<std::string, std::unordered_map<std::string, std::size_t>> index;
};

// The diagnostics of one system document load.
struct MbsDocDiagnosticSink {
  std::vector<MultiboardDiagnostic> diagnostics;
  UnknownFieldTally unknown_fields;
};

// Records one occurrence of a field the logical reader does not know on an object of a kind:
// the first occurrence appends an info diagnostic, every later one only rewrites its count.
void record_unknown_field(MbsDocDiagnosticSink& sink, std::string_view object_type, std::string_view field_name,
                          const std::optional<std::string>& document);

}  // namespace norvex::multiboard
