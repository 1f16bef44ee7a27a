/*
 * Publishes the bytes of a board or library through a staged file that must open and parse before
 * it may replace the destination. write_pcblib_file serializes an inventory and passes it to
 * publish_staged_pcb_file, which lends platform::publish_staged a check built on
 * prove_staged_bytes. When publication fails, pcb_publish_error turns the failed step, or the
 * parser's own error, into the PcbError the caller sees.
 */
#include "pcb/pcblib/publication.hpp"

#include <optional>

#include "core/compound_file_reader.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/pcblib/pcb_files.hpp"
#include "platform/staged_publication.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::pcblib {

namespace {

// Opens and parses bytes read back from a staged file as their kind.
PcbStatus prove_staged_bytes(std::string_view bytes, PcbFileKind kind) {
  auto file = core::parse_compound_file(std::string(bytes));
  if (!file) {
    // The compound file error is given its operation here, by kind; errors of the later stages are
    // forwarded with the context they already have.
    PcbErrorContext context;
    context.operation = kind == PcbFileKind::Library ? "reopen staged PcbLib" : "reopen staged PcbDoc";
    return std::unexpected(make_pcb_error(PcbErrorKind::Ole, std::move(context), file.error().message()));
  }
  auto inventory = capture_ole_inventory(*file);
  if (!inventory) return platform::forward_error(inventory);
  auto shared = std::make_shared<const OleInventory>(std::move(*inventory));
  // The parsed result is dropped, as only success matters.
  if (kind == PcbFileKind::Library) {
    if (auto parsed = parse_pcblib(std::move(shared)); !parsed) return platform::forward_error(parsed);
  } else if (auto parsed = parse_pcbdoc(std::move(shared)); !parsed) {
    return platform::forward_error(parsed);
  }
  return {};
}

}  // namespace

PcbError pcb_publish_error(const platform::PublishError& failure, std::optional<PcbError> refusal) {
  using Step = platform::PublishError::Step;
  // Stays empty when the staged file was removed, so it can be appended to a message
  // unconditionally.
  const std::string leftover = failure.leftover ? "; the staged file " + failure.leftover->path.string() +
                                                      " could not be removed: " + failure.leftover->source.display()
                                                : std::string();
  // The parser's error keeps its kind and context, and at most its message grows: "not a compound
  // file" becomes "not a compound file; the staged file ... could not be removed: ...".
  if (failure.step == Step::CheckRefused && refusal) {
    PcbError cause = std::move(*refusal);
    if (leftover.empty()) return cause;
    PcbErrorDetail detail = cause.detail();
    detail.message += leftover;
    return PcbError(cause.kind(), std::move(detail));
  }
  PcbErrorContext context;
  // Without a default label, compilers can warn when a new step is not handled. CheckRefused gets
  // here only if no refusal was passed.
  switch (failure.step) {
    case Step::CreateFolder: context.operation = "create destination directory"; break;
    case Step::NamesTaken: context.operation = "create unique staged file"; break;
    case Step::CreateStaged:
    case Step::WriteStaged: context.operation = "write staged file"; break;
    case Step::ReadBack: context.operation = "read staged file"; break;
    case Step::CheckRefused:  // with the parser's error, above
    case Step::DestinationNotRegular:
    case Step::Publish: context.operation = "replace destination"; break;
    case Step::SyncFolder: context.operation = "sync destination directory"; break;
  }
  context.path = path_text(failure.path);
  return make_pcb_error(PcbErrorKind::Io, std::move(context), failure.source.display() + leftover);
}

PcbStatus publish_staged_pcb_file(const std::filesystem::path& destination, std::string_view bytes, PcbFileKind kind) {
  // The check can answer only true or false, so the parser's error leaves the lambda through this
  // variable. It is captured by reference and has to outlive the publish_staged call.
  std::optional<PcbError> refusal;
  const auto check = [&](std::string_view read_back) {
    auto proved = prove_staged_bytes(read_back, kind);
    if (proved) return true;
    refusal = std::move(proved.error());
    return false;
  };
  auto published = platform::publish_staged(destination, {bytes}, platform::staged_replacement_names(),
                                            {.create_folders = true, .check = check});
  if (published) return {};
  return std::unexpected(pcb_publish_error(published.error(), std::move(refusal)));
}

PcbStatus write_pcblib_file(const PcbLibrary& library, const std::filesystem::path& destination) {
  // Only the inventory is written; changes to the catalog or other parsed fields do not reach the
  // file. The library must therefore hold an inventory, which a default PcbLibrary does not.
  auto bytes = serialize_ole_inventory(*library.inventory);
  if (!bytes) return platform::forward_error(bytes);
  return publish_staged_pcb_file(destination, *bytes, PcbFileKind::Library);
}

}  // namespace norvex::pcb::pcblib
