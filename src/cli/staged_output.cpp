#include "cli/staged_output.hpp"

#include <atomic>

#include <fmt/format.h>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"
#include "platform/staged_file.hpp"

namespace norvex::cli {

namespace {

// One counter for the whole process: every attempt takes a fresh value, across all calls.
std::atomic<std::uint64_t> attempt_counter{0};

constexpr int kMaxAttempts = 64;

}  // namespace

std::string StagedOutputError::message() const {
  return std::visit(core::Overloaded{
                        [](const Io& e) { return fmt::format("{} failed: {}", e.operation, e.error.display()); },
                        [](const OutputExists&) { return std::string("output already exists"); },
                        [](const TemporaryNameExhausted&) { return std::string("could not reserve a staged output name"); },
                    },
                    kind);
}

std::string StagedOutputError::structured() const {
  return std::visit(core::Overloaded{
                        [](const Io& e) {
                          return "Io(" + core::quote_text(e.operation) + ", " + core::io_error_form(e.error) + ")";
                        },
                        [](const OutputExists&) { return std::string("OutputExists"); },
                        [](const TemporaryNameExhausted&) { return std::string("TemporaryNameExhausted"); },
                    },
                    kind);
}

std::string staged_output_temporary_name(std::uint32_t process_id, std::uint64_t attempt) {
  return fmt::format(".norvex-skelder-output-{}-{}.tmp", process_id, attempt);
}

std::expected<void, StagedOutputError> publish_staged_output(const std::filesystem::path& destination,
                                                             std::string_view bytes) {
  std::filesystem::path directory = destination.parent_path();
  if (directory.empty()) directory = ".";
  const std::uint32_t pid = platform::process_id();

  auto next_name = [pid] { return staged_output_temporary_name(pid, attempt_counter.fetch_add(1)); };
  auto staged = platform::write_staged_file(directory, {bytes, "\n"}, next_name, kMaxAttempts);
  if (!staged) {
    switch (staged.error().step) {
      case platform::StagingFailure::Step::Exhausted:
        return std::unexpected(StagedOutputError{StagedOutputError::TemporaryNameExhausted{}});
      case platform::StagingFailure::Step::Create:
        return std::unexpected(StagedOutputError{StagedOutputError::Io{"create staged output", staged.error().error}});
      case platform::StagingFailure::Step::Write:
        break;
    }
    return std::unexpected(StagedOutputError{StagedOutputError::Io{"write staged output", staged.error().error}});
  }
  const std::filesystem::path& temporary = *staged;

  auto linked = platform::publish_staged_file(temporary, destination, platform::Publication::WithoutReplacing);
  if (linked) return {};
  if (platform::status_following_links(destination)) {
    return std::unexpected(StagedOutputError{StagedOutputError::OutputExists{}});
  }
  return std::unexpected(StagedOutputError{StagedOutputError::Io{"publish staged output", linked.error()}});
}

}  // namespace norvex::cli
