#include "cli/staged_output.hpp"

#include <atomic>

#include <fmt/format.h>

#include "core/error_text.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"

namespace norvex::cli {

namespace {

// One counter for the whole process: every attempt takes a fresh value, across all calls.
std::atomic<std::uint64_t> attempt_counter{0};

constexpr int kMaxAttempts = 64;

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

}  // namespace

std::string StagedOutputError::message() const {
  return std::visit(Overloaded{
                        [](const Io& e) { return fmt::format("{} failed: {}", e.operation, e.error.display()); },
                        [](const OutputExists&) { return std::string("output already exists"); },
                        [](const TemporaryNameExhausted&) { return std::string("could not reserve a staged output name"); },
                    },
                    kind);
}

std::string StagedOutputError::structured() const {
  return std::visit(Overloaded{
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

  std::filesystem::path temporary;
  platform::WritableFile file;
  bool created = false;
  for (int attempt = 0; attempt < kMaxAttempts && !created; ++attempt) {
    temporary = directory / staged_output_temporary_name(pid, attempt_counter.fetch_add(1));
    auto opened = platform::create_new_file(temporary);
    if (opened) {
      file = std::move(*opened);
      created = true;
    } else if (!opened.error().is(platform::IoErrorKind::AlreadyExists)) {
      return std::unexpected(StagedOutputError{StagedOutputError::Io{"create staged output", opened.error()}});
    }
  }
  if (!created) return std::unexpected(StagedOutputError{StagedOutputError::TemporaryNameExhausted{}});

  auto written = file.write_all(bytes);
  if (written) written = file.write_all("\n");
  if (written) written = file.sync();
  if (!written) {
    (void)file.close();
    (void)platform::remove_file(temporary);
    return std::unexpected(StagedOutputError{StagedOutputError::Io{"write staged output", written.error()}});
  }
  (void)file.close();

  auto linked = platform::hard_link(temporary, destination);
  (void)platform::remove_file(temporary);
  if (linked) return {};
  if (platform::status_following_links(destination)) {
    return std::unexpected(StagedOutputError{StagedOutputError::OutputExists{}});
  }
  return std::unexpected(StagedOutputError{StagedOutputError::Io{"publish staged output", linked.error()}});
}

}  // namespace norvex::cli
