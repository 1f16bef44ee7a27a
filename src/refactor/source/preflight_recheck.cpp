/*
 * Compares the disk with an admitted project in a fixed order and stops at the first difference.
 * Local files and shared dependencies go through still_equal, which requalifies the path and
 * rereads the content; dependencies recorded as absent must still be absent; then come the absent
 * companions and the Harness definitions. A file that differs becomes a rejection naming it, while
 * a failure to qualify or read is forwarded as its own error.
 */
#include "refactor/source/preflight_recheck.hpp"

#include <string>

#include "core/unicode_text.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "platform/io_error_at.hpp"
#include "refactor/source/harness_lock.hpp"

namespace norvex::refactor {

namespace fs = std::filesystem;

namespace {

// The format must contain "{}": without it find gives npos and replace throws. Just the first "{}"
// is filled, with the path as lossy UTF-8.
RefactorError changed(std::string_view format, const fs::path& shown) {
  std::string message(format);
  message.replace(message.find("{}"), 2, core::utf8_lossy(shown.native()));
  return RefactorError::rejected(message);
}

// Qualified again, then read whole under the same bound as at admission and compared.
std::expected<bool, RefactorError> still_equal(const fs::path& path, const fs::path& shown, const std::string& admitted,
                                               std::uint64_t max_input_bytes) {
  if (auto qualified = qualify_dependency_path(path); !qualified) return platform::forward_error(qualified);
  auto bytes = read_refactor_source(path, shown.native(), max_input_bytes);
  if (!bytes) return platform::forward_error(bytes);
  return *bytes == admitted;
}

}  // namespace

// A failed status of whatever kind counts as absent here, and the first companion found ends the
// search.
bool any_absent_companion_present(const AdmittedPaths& absent_companions, const fs::path& project_folder) {
  for (const fs::path& name : absent_companions) {
    if (platform::status_following_links(project_folder / name)) return true;
  }
  return false;
}

std::expected<void, RefactorError> check_sources_unchanged_since_preflight(const AdmittedProject& project,
                                                                           std::uint64_t max_input_bytes) {
  for (const auto& [relative, admitted] : project.local_files) {
    // Read through the joined path but shown by the relative one, so a refusal names the file as
    // the project knows it.
    auto equal = still_equal(project.project_folder / relative, relative, admitted, max_input_bytes);
    if (!equal) return platform::forward_error(equal);
    if (!*equal) return std::unexpected(changed(kSourceChanged, relative));
  }
  for (const auto& [path, admitted] : project.shared_dependencies) {
    auto equal = still_equal(path, path, admitted, max_input_bytes);
    if (!equal) return platform::forward_error(equal);
    if (!*equal) return std::unexpected(changed(kSharedDependencyChanged, path));
  }
  for (const fs::path& path : project.unprocessed_dependencies) {
    if (auto qualified = qualify_dependency_path(path); !qualified) return platform::forward_error(qualified);
    auto status = platform::status_of_link(path);
    // Success is the refusal here, since something now stands where admission found nothing.
    // NotFound and NotADirectory both prove absence; another failure, such as denied permission,
    // proves neither and is reported with the path.
    if (status) return refusal_at(path, kUnprocessedPresenceChanged);
    if (!status.error().is(platform::IoErrorKind::NotFound) && !status.error().is(platform::IoErrorKind::NotADirectory)) {
      return std::unexpected(RefactorError::from_io_error(platform::io_error_at(path, status.error())));
    }
  }
  if (any_absent_companion_present(project.absent_companions, project.project_folder)) {
    return std::unexpected(RefactorError::rejected(kAuxiliaryChanged));
  }
  return check_harness_definitions_unlocked(project, max_input_bytes);
}

}  // namespace norvex::refactor
