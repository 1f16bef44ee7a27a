#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json_rows/row_fields.hpp"
#include "design/design_diagnostic.hpp"
#include "design/design_error.hpp"
#include "design/project/design_limits.hpp"
#include "design/project/project_text.hpp"

namespace norvex::design::annotation {

// What the annotation tools decided for a project, read from its annotation companion file.

struct AnnotationDesignatorRecord {
  std::string logical_designator;
  std::string document_name;
  std::string channel_name;
  std::string unique_id;  // never empty
  std::string physical_designator;
  std::int64_t logical_part_id = 1;
  std::uint64_t row = 0;
  bool physical_designator_locked = false;
  bool operator==(const AnnotationDesignatorRecord&) const = default;
};

struct AnnotationSheetNumberRecord {
  std::string document_name;
  std::string unique_id_path;
  std::string sheet_number;
  std::uint64_t row = 0;
  bool operator==(const AnnotationSheetNumberRecord&) const = default;
};

struct AnnotationNetNameOverride {
  std::string original_net_name;  // never empty
  std::string override_net_name;  // may be empty
  std::uint64_t row = 0;
  bool operator==(const AnnotationNetNameOverride&) const = default;
};

// The parsed file: the surviving rows of each section in ascending row order.
struct AnnotationFile {
  std::vector<AnnotationDesignatorRecord> designators;
  std::vector<AnnotationSheetNumberRecord> sheet_numbers;
  std::vector<AnnotationNetNameOverride> net_name_overrides;
  std::string sheet_number_order;
  std::string sheet_number_method;
  std::optional<std::string> path;
  project::ProjectTextEncoding encoding = project::ProjectTextEncoding::Windows1252;
  // Each key given again for a row's field (or the sheet-number order or method) after a line
  // had set it, as its first repeat spells it, in file order: the later value is the one kept.
  std::vector<std::string> repeated_keys;
};

// The summary a compile reports: "loaded" with the counts of a file, or "absent".
struct AnnotationState {
  std::string status;
  std::vector<DesignDiagnostic> diagnostics;
  std::optional<std::string> path;
  std::uint64_t designator_record_count = 0;
  std::uint64_t sheet_number_record_count = 0;
  std::uint64_t net_name_override_count = 0;

  bool operator==(const AnnotationState&) const = default;
};

// The state's members in their declared order, the path null when absent.
constexpr auto describe(core::json_rows::RowOf<AnnotationState>) {
  using R = AnnotationState;
  using namespace core::json_rows;
  return row_fields("AnnotationState", field("status", &R::status), nullable("path", &R::path),
                    field("designator_record_count", &R::designator_record_count),
                    field("sheet_number_record_count", &R::sheet_number_record_count),
                    field("net_name_override_count", &R::net_name_override_count),
                    field("diagnostics", &R::diagnostics));
}

// Decodes the file's bytes as a project text is decoded and parses them; a given path becomes
// the file's normalized identity.
DesignResult<AnnotationFile> load_annotation_file(std::string_view bytes, std::optional<std::string_view> path,
                                                  const project::DesignLimits& limits);
DesignResult<AnnotationFile> parse_annotation_text(std::string_view text, std::optional<std::string> path,
                                                   project::ProjectTextEncoding encoding);

// The slot of the first field name that the key is, followed by a row number of decimal
// digits that fits 64 bits; names compare ignoring ASCII case.
std::optional<std::pair<std::size_t, std::uint64_t>> parse_annotation_row_key(std::string_view key,
                                                                               std::span<const std::string_view> fields);

DesignResult<AnnotationState> annotation_state_from_file(const AnnotationFile& file);

// A copy of the state, for a document that holds it; a failed allocation is the failure of the
// state's serialization.
DesignResult<AnnotationState> copy_annotation_state(const AnnotationState& state);

}  // namespace norvex::design::annotation
