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

using StagedOutcome = std::expected<void, std::variant<StagedStepFailure, StagedCheckRefused>>;

StagedOutcome step_failure(std::string operation, std::filesystem::path path, platform::IoError error) {
  return std::unexpected(StagedStepFailure{std::move(operation), std::move(path), std::move(error)});
}

// Removes the staged file after a failure. The failure that led here is kept unless the
// removal itself fails, which is then the more urgent news: a stray file was left behind.
StagedOutcome clean_staged_file(const std::filesystem::path& staged, StagedOutcome failure) {
  if (auto removed = platform::discard_staged_file(staged); !removed) {
    return step_failure("clean staged file", staged, removed.error());
  }
  return failure;
}

std::string_view schematic_operation(std::string_view generic) {
  if (generic == "create destination directory") return "create schematic destination directory";
  if (generic == "write staged file") return "write staged schematic";
  if (generic == "create unique staged file") return "create unique staged schematic";
  if (generic == "read staged file") return "read staged schematic";
  if (generic == "replace destination") return "replace schematic destination";
  if (generic == "clean staged file") return "clean staged schematic file";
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
    // A staged file that could not be removed is the more urgent news: a stray file was left.
    if (failure.cleanup_error) return step_failure("clean staged file", failure.path, *failure.cleanup_error);
    return step_failure("write staged file", failure.path, failure.error);
  }
  auto read_back = platform::read_file(*staged);
  if (!read_back) return clean_staged_file(*staged, step_failure("read staged file", *staged, read_back.error()));
  if (!check(*read_back)) return clean_staged_file(*staged, std::unexpected(StagedCheckRefused{}));
  if (auto renamed = platform::publish_staged_file(*staged, destination, platform::Publication::Replace); !renamed) {
    return clean_staged_file(*staged, step_failure("replace destination", destination, renamed.error()));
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
  if (auto* failure = std::get_if<StagedStepFailure>(&outcome.error())) {
    return std::unexpected(
        schlib_io_error(schematic_operation(failure->operation), failure->path.string(), failure->error));
  }
  return std::unexpected(std::move(*refusal));
}

}  // namespace norvex::sch
