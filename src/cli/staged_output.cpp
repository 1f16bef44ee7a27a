/*
 * Finishes a command's product with one newline, has the platform layer publish it, and turns a
 * failure into the command line's own error type. Both publishing overloads hand their failure to
 * publication_error, which picks the error kind from the step that failed; staged_scratch_error
 * does the same for scratch files. The resulting error is rendered as a sentence or in a
 * structured form.
 */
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

namespace {

// A staged file that could not be removed is left for the user to see; the error is the step's
// own.
StagedOutputError publication_error(const std::filesystem::path& destination, platform::PublishError& failure) {
  using Step = platform::PublishError::Step;
  // The source error is moved out of the failure, so the caller's object must not be read for it
  // afterwards.
  switch (failure.step) {
    case Step::NamesTaken: return StagedOutputError{StagedOutputError::TemporaryNameExhausted{}};
    case Step::CreateStaged: return StagedOutputError{StagedOutputError::Io{"create staged output", std::move(failure.source)}};
    case Step::WriteStaged: return StagedOutputError{StagedOutputError::Io{"write staged output", std::move(failure.source)}};
    // An existing destination shows up only as a failed link, so the name is looked up again to
    // tell that apart from other failures. A dangling symbolic link blocks the name too, but has
    // no target to report a status for, and so ends as a publish error.
    case Step::Publish:
      // The link error is dropped when the name turns out to be taken.
      if (platform::status_following_links(destination)) return StagedOutputError{StagedOutputError::OutputExists{}};
      break;
    // These steps share the general publish error below. Naming them without a default lets a
    // compiler that checks enum switches point here when a step is added.
    case Step::CreateFolder:
    case Step::DestinationNotRegular:
    case Step::ReadBack:
    case Step::CheckRefused:
    case Step::SyncFolder: break;
  }
  return StagedOutputError{StagedOutputError::Io{"publish staged output", std::move(failure.source)}};
}

}  // namespace

std::expected<void, StagedOutputError> publish_staged_output(const std::filesystem::path& destination,
                                                             std::string_view bytes) {
  auto published = platform::publish_staged(destination, {bytes, "\n"}, platform::staged_output_names(),
                                            {.how = platform::Publication::WithoutReplacing});
  if (published) return {};
  return std::unexpected(publication_error(destination, published.error()));
}

// The destination serves only to classify a failure here, so it must be the name the staged file
// was made for. The product must not already carry its closing newline, or it would end with two.
std::expected<void, StagedOutputError> publish_staged_output(const std::filesystem::path& destination,
                                                             platform::StagedOutputFile& staged) {
  (void)staged.write("\n");
  auto published = staged.publish();
  if (published) return {};
  return std::unexpected(publication_error(destination, published.error()));
}

// Reading back is handled first because publication_error would report it as a failed publish.
StagedOutputError staged_scratch_error(platform::PublishError failure) {
  if (failure.step == platform::PublishError::Step::ReadBack) {
    return StagedOutputError{StagedOutputError::Io{"read staged output", std::move(failure.source)}};
  }
  // A scratch file is never published under a name.
  return publication_error({}, failure);
}

}  // namespace norvex::cli
