#pragma once

// The runtime facts of one drawn document (its path, project, sheet number and total, file
// time) and the special names answered from them; the interfaces through which the Parameter
// display reaches those values and a formula evaluator. Takes the facts the drawing stage
// prepared; gives borrowed texts, the dates and times through the document's own date and time
// cells, or the failure of a fact the service lacks.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "schematic/source/source_datetime_native/host_datetime.hpp"
#include "schematic/source/source_parameter_context/display_text.hpp"
#include "schematic/source/source_parameter_context/project_parameter_lookup.hpp"

namespace norvex::sch {
struct ParameterRecord;
}
namespace norvex::sch::schdoc {
struct SchDocument;
}

namespace norvex::schematic::source_parameter_context {

// The eight runtime special names, in their fixed order.
enum class RuntimeValueKind : std::uint8_t {
  CurrentTime = 0,
  CurrentDate = 1,
  DocumentName = 2,
  DocumentFullPathAndName = 3,
  ModifiedDate = 4,
  ProjectName = 5,
  VersionControlRevNumber = 6,
  ApplicationBuildNumber = 7,
};
inline constexpr std::array<std::string_view, 8> kRuntimeValueNames = {
    "CurrentTime",  "CurrentDate", "DocumentName",           "DocumentFullPathAndName",
    "ModifiedDate", "ProjectName", "VersionControl_RevNumber", "Application_BuildNumber"};

// The runtime values as the Parameter display asks for them.
class RuntimeSystemValues {
 public:
  virtual ~RuntimeSystemValues() = default;
  virtual NativeImportResult<std::optional<std::string_view>> value(RuntimeValueKind kind) const = 0;
};

// A formula evaluator: the Parameter being drawn and its stored Text, "=" included.
class ParameterEvaluator {
 public:
  virtual ~ParameterEvaluator() = default;
  virtual NativeImportResult<std::optional<DisplayText>> evaluate(const sch::ParameterRecord& parameter,
                                                                  std::string_view text) = 0;
};

// What the drawing stage knows of a document prepared with its project.
struct RuntimeSystemFacts {
  // Absent for a document drawn without prepared context.
  std::optional<std::string> document_path;
  std::optional<std::string> project_name;
  // The project's parameters, which a special string without a sheet Parameter of its name
  // falls back on; null without a project. Kept by whoever prepared the facts, for as long as
  // the service lives.
  const ProjectParameters* project_parameters = nullptr;
  std::optional<std::string> sheet_number;
  std::optional<std::string> sheet_total;
  bool file_time_known = false;
  // A Windows file time: 100-nanosecond intervals since 1601-01-01 UTC, in two halves.
  std::uint32_t file_time_low = 0;
  std::uint32_t file_time_high = 0;
  // The parsed document the drawing source was imported from; its path stands in for a missing
  // document path in DocumentName.
  const sch::schdoc::SchDocument* retained_source = nullptr;
};

// One per drawn document. Immutable but for its date and time cells, each filled once.
class RuntimeSystemService final : public RuntimeSystemValues {
 public:
  explicit RuntimeSystemService(RuntimeSystemFacts facts,
                                source_datetime_native::HostDateTimeSources sources =
                                    source_datetime_native::HostDateTimeSources::standard())
      : facts_(std::move(facts)), datetime_(std::move(sources)) {}

  const RuntimeSystemFacts& facts() const { return facts_; }
  bool has_document_path() const { return facts_.document_path.has_value(); }
  bool has_project_name() const { return facts_.project_name.has_value(); }
  std::uint64_t file_time() const {
    return (static_cast<std::uint64_t>(facts_.file_time_high) << 32) | facts_.file_time_low;
  }
  // The profile and the current and modified date cells of this document.
  source_datetime_native::HostDateTimeCells& datetime() const { return datetime_; }

  NativeImportResult<std::optional<std::string_view>> value(RuntimeValueKind kind) const override;

 private:
  RuntimeSystemFacts facts_;
  mutable source_datetime_native::HostDateTimeCells datetime_;
};

NativeImportResult<std::optional<std::string_view>> runtime_system_value(const RuntimeSystemService& service,
                                                                         RuntimeValueKind kind);
// The part of the document path after its last slash or backslash, borrowed from the path.
NativeImportResult<std::string_view> parameter_document_basename(const RuntimeSystemService& service);

// The file time of a file's time stamp (nanoseconds since 1970 in UTC).
std::uint64_t windows_file_time_from_unix_nanoseconds(std::int64_t nanoseconds);

}  // namespace norvex::schematic::source_parameter_context
