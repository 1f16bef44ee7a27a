#include "pcb/pcblib/publication.hpp"

#include <optional>

#include "core/compound_file_reader.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/pcblib/pcb_files.hpp"
#include "pcb/staged_file_cleanup.hpp"
#include "sch/storage/staged_replacement.hpp"

namespace norvex::pcb::pcblib {

namespace {

// Opens and parses bytes read back from a staged file as their kind.
PcbStatus prove_staged_bytes(std::string_view bytes, PcbFileKind kind) {
  auto file = core::parse_compound_file(std::string(bytes));
  if (!file) {
    PcbErrorContext context;
    context.operation = kind == PcbFileKind::Library ? "reopen staged PcbLib" : "reopen staged PcbDoc";
    return std::unexpected(make_pcb_error(PcbErrorKind::Ole, std::move(context), file.error().message()));
  }
  auto inventory = capture_ole_inventory(*file);
  if (!inventory) return std::unexpected(std::move(inventory.error()));
  auto shared = std::make_shared<const OleInventory>(std::move(*inventory));
  if (kind == PcbFileKind::Library) {
    if (auto parsed = parse_pcblib(std::move(shared)); !parsed) return std::unexpected(std::move(parsed.error()));
  } else if (auto parsed = parse_pcbdoc(std::move(shared)); !parsed) {
    return std::unexpected(std::move(parsed.error()));
  }
  return {};
}

}  // namespace

PcbError staged_io_pcb_error(const StagedIoError& error) {
  PcbErrorContext context;
  context.operation = error.operation;
  context.path = path_text(error.path);
  return make_pcb_error(PcbErrorKind::Io, std::move(context), error.message());
}

PcbStatus publish_staged_pcb_file(const std::filesystem::path& destination, std::string_view bytes, PcbFileKind kind) {
  std::optional<PcbError> refusal;
  const auto check = [&](std::string_view read_back) {
    auto proved = prove_staged_bytes(read_back, kind);
    if (proved) return true;
    refusal = std::move(proved.error());
    return false;
  };
  auto outcome = sch::replace_file_staged(destination, bytes, check, sch::staged_time_value());
  if (outcome) return {};
  sch::StagedFailure& failure = outcome.error();
  if (auto* step = std::get_if<sch::StagedStepFailure>(&failure.cause)) {
    StagedIoError pending{step->path, step->operation, step->error, std::nullopt};
    if (failure.staged_path) pending = remove_staged_file(*failure.staged_path, std::move(pending));
    return std::unexpected(staged_io_pcb_error(pending));
  }
  // The staged bytes did not prove; the parser's error is the cause. A staged file that could
  // not be removed is named after it.
  PcbError cause = std::move(*refusal);
  if (failure.staged_path) {
    const StagedIoError probe = remove_staged_file(
        *failure.staged_path,
        StagedIoError{*failure.staged_path, "clean staged file", platform::IoError::simple(platform::IoErrorKind::Other, ""),
                      std::nullopt});
    if (probe.cleanup_failure) {
      PcbErrorDetail detail = cause.detail();
      detail.message += probe.message();
      cause = PcbError(cause.kind(), std::move(detail));
    }
  }
  return std::unexpected(std::move(cause));
}

PcbStatus write_pcblib_file(const PcbLibrary& library, const std::filesystem::path& destination) {
  auto bytes = serialize_ole_inventory(*library.inventory);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return publish_staged_pcb_file(destination, *bytes, PcbFileKind::Library);
}

}  // namespace norvex::pcb::pcblib
