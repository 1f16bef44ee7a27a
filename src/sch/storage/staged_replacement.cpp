#include "sch/storage/staged_replacement.hpp"

#include "platform/staged_publication.hpp"

namespace norvex::sch {

namespace {

// A failed publication as a schematic error: Io under the schematic step names, or, when the
// check refused the bytes, the check's own error.
SchError schematic_publish_error(const platform::PublishError& failure, std::optional<SchError>& refusal) {
  using Step = platform::PublishError::Step;
  // A staged file that could not be removed is the more urgent news: a stray file was left.
  if (failure.leftover) {
    return schlib_io_error("clean staged schematic file", failure.leftover->path.string(), failure.leftover->source);
  }
  std::string_view operation;
  switch (failure.step) {
    case Step::CheckRefused: return std::move(*refusal);
    case Step::CreateFolder: operation = "create schematic destination directory"; break;
    case Step::NamesTaken: operation = "create unique staged schematic"; break;
    case Step::CreateStaged:
    case Step::WriteStaged: operation = "write staged schematic"; break;
    case Step::ReadBack: operation = "read staged schematic"; break;
    case Step::DestinationNotRegular:
    case Step::Publish: operation = "replace schematic destination"; break;
    case Step::SyncFolder: operation = "sync schematic destination directory"; break;
  }
  return schlib_io_error(operation, failure.path.string(), failure.source);
}

// The caller's check as the publication takes it, its refusal kept for the error.
std::function<bool(std::string_view)> recording_check(const StagedFileCheck& check, std::optional<SchError>& refusal) {
  return [&check, &refusal](std::string_view read_back) {
    auto verdict = check(read_back);
    if (verdict) return true;
    refusal = std::move(verdict.error());
    return false;
  };
}

}  // namespace

std::expected<void, SchError> publish_staged_schematic_file(const std::filesystem::path& destination,
                                                            std::string_view bytes, const StagedFileCheck& check,
                                                            std::optional<std::uint64_t> stamp) {
  std::optional<SchError> refusal;
  const auto checked = recording_check(check, refusal);
  auto published = platform::publish_staged(destination, {bytes}, platform::staged_replacement_names(),
                                            {.create_folders = true, .check = checked, .stamp = stamp});
  if (published) return {};
  return std::unexpected(schematic_publish_error(published.error(), refusal));
}

std::expected<void, SchError> publish_staged_schematic_file_at(const platform::DirectoryHandle& folder, std::string_view name,
                                                               std::string_view bytes, const StagedFileCheck& check) {
  std::optional<SchError> refusal;
  const auto checked = recording_check(check, refusal);
  auto published = platform::publish_staged_at(folder, name, bytes, platform::staged_replacement_names(), {.check = checked});
  if (published) return {};
  return std::unexpected(schematic_publish_error(published.error(), refusal));
}

}  // namespace norvex::sch
