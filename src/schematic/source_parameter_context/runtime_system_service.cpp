/*
 * Supplies the text of runtime values such as the document name, the current date or the project
 * name from the facts held by a service. The service's value method forwards to
 * runtime_system_value, which picks the source by kind. An empty optional means the value is
 * absent without being an error, while facts that are required but missing return one.
 */
#include "schematic/source_parameter_context/runtime_system_service.hpp"

#include "sch/schdoc/schdoc_document.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_parameter_context {

namespace {

using RuntimeText = std::optional<std::string_view>;

NativeImportError runtime_value_unavailable() { return NativeImportError::invalid_options("parameter runtime system value is unavailable"); }

NativeImportResult<RuntimeText> present_text(NativeImportResult<std::string_view> text) {
  if (!text) return platform::forward_error(text);
  return RuntimeText(*text);
}

}  // namespace

// The document path wins over the retained source's path. Both slash styles separate, so
// "C:\work\a.txt" gives "a.txt", while "C:a.txt" has no separator, keeps its colon and is refused.
// A path ending in a separator gives an empty name.
NativeImportResult<std::string_view> parameter_document_basename(const RuntimeSystemService& service) {
  const RuntimeSystemFacts& facts = service.facts();
  std::string_view path;
  if (facts.document_path) {
    path = *facts.document_path;
  } else if (facts.retained_source != nullptr && facts.retained_source->source_path) {
    path = *facts.retained_source->source_path;
  } else {
    return std::unexpected(NativeImportError::invalid_options("parameter document path is unavailable"));
  }
  const std::size_t cut = path.find_last_of("\\/");
  const std::string_view base = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (base.find(':') != std::string_view::npos) {
    return std::unexpected(NativeImportError::invalid_options("parameter document basename is unavailable"));
  }
  return base;
}

NativeImportResult<RuntimeText> runtime_system_value(const RuntimeSystemService& service, RuntimeValueKind kind) {
  // Handled before the document path test because the name can also come from the retained source.
  if (kind == RuntimeValueKind::DocumentName) return present_text(parameter_document_basename(service));
  if (!service.has_document_path()) return std::unexpected(runtime_value_unavailable());
  const RuntimeSystemFacts& facts = service.facts();
  switch (kind) {
    case RuntimeValueKind::CurrentTime:
      return present_text(service.datetime().current_time_text());
    case RuntimeValueKind::CurrentDate:
      return present_text(service.datetime().current_date_text());
    case RuntimeValueKind::DocumentFullPathAndName:
      return RuntimeText(*facts.document_path);
    case RuntimeValueKind::ModifiedDate:
      // The file time must be known before it is read and formatted.
      if (!facts.file_time_known) {
        return std::unexpected(NativeImportError{NativeImportError::MissingPreparedFact{PreparedFact::ModifiedTime}});
      }
      return present_text(service.datetime().modified_date_text(service.file_time()));
    case RuntimeValueKind::ProjectName:
      // A missing project name is reported as absent, not as an error.
      if (!facts.project_name) return RuntimeText();
      return RuntimeText(*facts.project_name);
    default:
      break;
  }
  return std::unexpected(NativeImportError::unsupported(0, "unqualified_prepared_runtime_system_service"));
}

NativeImportResult<std::optional<std::string_view>> RuntimeSystemService::value(RuntimeValueKind kind) const {
  return runtime_system_value(*this, kind);
}

std::uint64_t windows_file_time_from_unix_nanoseconds(std::int64_t nanoseconds) {
  // Whole 100-nanosecond intervals, rounded down before 1970 as after.
  std::int64_t intervals = nanoseconds / 100;
  // Division truncates towards zero, so a negative remainder needs one step down: -1 ns gives
  // interval -1, not 0, while -100 ns is already exact. The sum below stays positive over the
  // whole int64 range, so the cast loses nothing.
  if (nanoseconds % 100 < 0) --intervals;
  return static_cast<std::uint64_t>(intervals + 116444736000000000);
}

}  // namespace norvex::schematic::source_parameter_context
