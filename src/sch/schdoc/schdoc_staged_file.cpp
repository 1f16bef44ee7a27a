/*
 * Replaces a file in one step: the bytes go to a new temporary file in the same folder, are read
 * back and checked, and only then renamed over the destination. Each step returns its own error,
 * and a failure after the temporary file exists goes through one helper that removes it.
 */
#include "sch/schdoc/schdoc_staged_file.hpp"

#include <atomic>

#include "fmt/format.h"
#include "platform/files.hpp"
#include "platform/process.hpp"

namespace norvex::sch::schdoc {

namespace {

// Keeps names distinct within the process even when two calls read the same clock value.
std::atomic<std::uint64_t> g_staged_counter{0};
constexpr int kStagedNameAttempts = 128;

SchError staged_io_error(std::string_view operation, const std::filesystem::path& path, platform::IoError error) {
  return SchError{SchError::Io{std::string(operation), path.string(), std::move(error)}};
}

}  // namespace

SchResult<void> publish_staged_schematic_file(const std::filesystem::path& destination, std::string_view bytes,
                                              const std::function<SchResult<void>(std::string)>& check) {
  std::filesystem::path folder = destination.parent_path();
  if (!folder.empty()) {
    if (auto ok = platform::create_directory_tree(folder); !ok) {
      return std::unexpected(staged_io_error("create staged file directory", folder, ok.error()));
    }
  }
  std::filesystem::path staged;
  platform::WritableFile file;
  for (int attempt = 0;; ++attempt) {
    if (attempt == kStagedNameAttempts) {
      return std::unexpected(invalid_value_error("write staged file", "path", "staged path retry limit reached"));
    }
    // Only a name that already exists leads to another try, 128 at most; any other error ends the
    // call.
    staged = folder / fmt::format(".norvex-tembly.{}.{}.tmp", platform::realtime_nanoseconds(), g_staged_counter.fetch_add(1));
    auto created = platform::create_new_file(staged);
    if (created) {
      file = std::move(*created);
      break;
    }
    if (!created.error().is(platform::IoErrorKind::AlreadyExists)) {
      return std::unexpected(staged_io_error("create staged file", staged, created.error()));
    }
  }
  // The result of the removal is ignored so that the caller gets the error that caused it.
  const auto fail = [&](SchError error) -> SchResult<void> {
    (void)platform::remove_file(staged);
    return std::unexpected(std::move(error));
  };
  if (auto ok = file.write_all(bytes); !ok) return fail(staged_io_error("write staged file", staged, ok.error()));
  if (auto ok = file.sync(); !ok) return fail(staged_io_error("flush staged file", staged, ok.error()));
  if (auto ok = file.close(); !ok) return fail(staged_io_error("close staged file", staged, ok.error()));
  auto read_back = platform::read_file(staged);
  if (!read_back) return fail(staged_io_error("read staged file", staged, read_back.error()));
  // The check gets the bytes read back from the file, not the caller's `bytes`.
  if (auto ok = check(std::move(*read_back)); !ok) return fail(std::move(ok.error()));
  if (auto ok = platform::rename_replace(staged, destination); !ok) {
    return fail(staged_io_error("publish staged file", destination, ok.error()));
  }
  return {};
}

}  // namespace norvex::sch::schdoc
