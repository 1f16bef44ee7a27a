#include "sch/storage/staged_replacement.hpp"

#include <atomic>
#include <chrono>
#include <fmt/format.h>

#include "platform/files.hpp"
#include "platform/staged_file.hpp"

namespace norvex::sch {
namespace {

constexpr int kStagedNameTries = 128;

// Shared by every staged replacement of the process, so two names never repeat in it.
std::atomic<std::uint64_t> g_staged_name_counter{0};

using StagedOutcome = std::expected<void, StagedFailure>;

StagedOutcome step_failure(std::string operation, std::filesystem::path path, platform::IoError error,
                           std::optional<std::filesystem::path> staged = std::nullopt) {
  return std::unexpected(
      StagedFailure{StagedStepFailure{std::move(operation), std::move(path), std::move(error)}, std::move(staged)});
}

std::string_view schematic_operation(std::string_view generic) {
  if (generic == "create destination directory") return "create schematic destination directory";
  if (generic == "write staged file") return "write staged schematic";
  if (generic == "create unique staged file") return "create unique staged schematic";
  if (generic == "read staged file") return "read staged schematic";
  if (generic == "replace destination") return "replace schematic destination";
  if (generic == "clean staged file") return "clean staged schematic file";
  if (generic == "sync destination directory") return "sync schematic destination directory";
  return generic;
}

}  // namespace

std::uint64_t staged_time_value() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  return nanoseconds < 0 ? 0 : static_cast<std::uint64_t>(nanoseconds);
}

std::uint64_t peek_staged_name_counter() { return g_staged_name_counter.load(); }

std::string staged_file_name(std::uint64_t time_value, std::uint64_t counter) {
  return fmt::format(".norvex-tembly.{}.{}.tmp", time_value, counter);
}

StagedOutcome replace_file_staged(const std::filesystem::path& destination, std::string_view bytes,
                                  const std::function<bool(std::string_view)>& check, std::uint64_t time_value) {
  std::filesystem::path folder = destination.parent_path();
  if (!folder.empty()) {
    if (auto made = platform::create_directory_tree(folder); !made) {
      return step_failure("create destination directory", folder, made.error());
    }
  }
  auto next_name = [time_value] { return staged_file_name(time_value, g_staged_name_counter.fetch_add(1)); };
  auto staged = platform::write_staged_file(folder, {bytes}, next_name, kStagedNameTries);
  if (!staged) {
    platform::StagingFailure& failure = staged.error();
    if (failure.step == platform::StagingFailure::Step::Exhausted) {
      return step_failure("create unique staged file", destination,
                          platform::IoError::simple(platform::IoErrorKind::AlreadyExists,
                                                    "staged path retry limit reached"));
    }
    // A file whose write failed has been removed already; one that could not be removed is left
    // to the caller, who removes it by its own cleanup rule.
    std::optional<std::filesystem::path> left;
    if (failure.cleanup_error) left = failure.path;
    return step_failure("write staged file", failure.path, failure.error, std::move(left));
  }
  auto read_back = platform::read_file(*staged);
  if (!read_back) return step_failure("read staged file", *staged, read_back.error(), *staged);
  if (!check(*read_back)) return std::unexpected(StagedFailure{StagedCheckRefused{}, *staged});
  if (auto renamed = platform::rename_replace(*staged, destination); !renamed) {
    return step_failure("replace destination", destination, renamed.error(), *staged);
  }
  if (auto synced = platform::sync_directory(folder); !synced) {
    return step_failure("sync destination directory", folder.empty() ? std::filesystem::path(".") : folder,
                        synced.error());
  }
  return {};
}

std::expected<void, SchError> publish_staged_schematic_file(const std::filesystem::path& destination,
                                                            std::string_view bytes, const StagedFileCheck& check) {
  std::optional<SchError> refusal;
  auto checked = [&](std::string_view read_back) {
    auto verdict = check(read_back);
    if (verdict) return true;
    refusal = std::move(verdict.error());
    return false;
  };
  auto outcome = replace_file_staged(destination, bytes, checked, staged_time_value());
  if (outcome) return {};
  // A staged file that could not be removed is the more urgent news: a stray file was left.
  if (const auto& staged = outcome.error().staged_path) {
    if (auto removed = platform::discard_staged_file(*staged); !removed) {
      return std::unexpected(schlib_io_error(schematic_operation("clean staged file"), staged->string(), removed.error()));
    }
  }
  if (auto* failure = std::get_if<StagedStepFailure>(&outcome.error().cause)) {
    return std::unexpected(
        schlib_io_error(schematic_operation(failure->operation), failure->path.string(), failure->error));
  }
  return std::unexpected(std::move(*refusal));
}

}  // namespace norvex::sch
