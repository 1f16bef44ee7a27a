#include "cli/staged_output.hpp"

#include <fmt/format.h>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"
#include "platform/files.hpp"
#include "platform/staged_publication.hpp"

namespace norvex::cli {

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

std::expected<void, StagedOutputError> publish_staged_output(const std::filesystem::path& destination,
                                                             std::string_view bytes) {
  using Step = platform::PublishError::Step;
  auto published = platform::publish_staged(destination, {bytes, "\n"}, platform::staged_output_names(),
                                            {.how = platform::Publication::WithoutReplacing});
  if (published) return {};
  // A staged file that could not be removed is left for the user to see; the error is the
  // step's own.
  platform::PublishError& failure = published.error();
  switch (failure.step) {
    case Step::NamesTaken: return std::unexpected(StagedOutputError{StagedOutputError::TemporaryNameExhausted{}});
    case Step::CreateStaged:
      return std::unexpected(StagedOutputError{StagedOutputError::Io{"create staged output", std::move(failure.source)}});
    case Step::WriteStaged:
      return std::unexpected(StagedOutputError{StagedOutputError::Io{"write staged output", std::move(failure.source)}});
    case Step::Publish:
      // The link error is dropped when the name turns out to be taken.
      if (platform::status_following_links(destination)) {
        return std::unexpected(StagedOutputError{StagedOutputError::OutputExists{}});
      }
      break;
    case Step::CreateFolder:
    case Step::DestinationNotRegular:
    case Step::ReadBack:
    case Step::CheckRefused:
    case Step::SyncFolder: break;
  }
  return std::unexpected(StagedOutputError{StagedOutputError::Io{"publish staged output", std::move(failure.source)}});
}

}  // namespace norvex::cli
