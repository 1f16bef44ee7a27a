/*
 * Opens PcbDoc and PcbLib containers from a path or from bytes, and returns them once their
 * contents have been captured and parsed. The open functions obtain a compound file and pass it to
 * load_pcbdoc or load_pcblib, which capture an inventory, run the parser over it as a check and
 * keep just the inventory. Library input of zero length takes a detour: a blank library is
 * authored in memory and goes through the same steps.
 */
#include "pcb/pcblib/pcb_files.hpp"

#include <fmt/format.h>

#include <system_error>

#include "core/compound_file_reader.hpp"
#include "core/unicode_text.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/pcblib/library_writer.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::pcblib {

namespace {

// Input given as bytes has no path, so the operation text alone then tells which step failed.
PcbError file_error(PcbErrorKind kind, std::string_view operation, std::optional<std::filesystem::path> path,
                    std::string message) {
  PcbErrorContext context;
  context.operation = std::string(operation);
  if (path) context.path = path_text(*path);
  return make_pcb_error(kind, std::move(context), message);
}

PcbResult<std::filesystem::path> resolve(const std::filesystem::path& path, std::string_view operation) {
  std::error_code ec;
  // canonical follows symbolic links and needs the path to exist, so a missing file is reported at
  // this step. The error_code overload reports such failures without throwing.
  std::filesystem::path resolved = std::filesystem::canonical(path, ec);
  if (ec) {
    return std::unexpected(
        file_error(PcbErrorKind::Io, operation, path, platform::IoError::from_errno(ec.value()).display()));
  }
  return resolved;
}

PcbResult<std::shared_ptr<const OleInventory>> capture(const core::CompoundFile& file) {
  auto inventory = capture_ole_inventory(file);
  if (!inventory) return platform::forward_error(inventory);
  // Shared and const, so several holders can use one inventory without copying it or changing it
  // through this pointer.
  return std::make_shared<const OleInventory>(std::move(*inventory));
}

}  // namespace

std::string path_text(const std::filesystem::path& path) { return core::utf8_lossy(path.native()); }

PcbResult<PcbDocFile> load_pcbdoc(const core::CompoundFile& file, std::optional<std::filesystem::path> source_path) {
  auto inventory = capture(file);
  if (!inventory) return platform::forward_error(inventory);
  // The parse result is discarded; it serves to refuse a compound file that does not parse as a
  // board. It has to come before the return, which moves the inventory pointer away.
  if (auto parsed = parse_pcbdoc(*inventory); !parsed) return platform::forward_error(parsed);
  return PcbDocFile{std::move(*inventory), std::move(source_path)};
}

PcbResult<PcbDocFile> open_pcbdoc_file(const std::filesystem::path& path) {
  auto resolved = resolve(path, "resolve PcbDoc source path");
  if (!resolved) return platform::forward_error(resolved);
  // An empty PcbDoc gets no special case, unlike an empty library, and goes to the compound file
  // reader as it is.
  auto file = core::open_compound_file(*resolved);
  if (!file) return std::unexpected(file_error(PcbErrorKind::Ole, "open PcbDoc file", *resolved, file.error().message()));
  return load_pcbdoc(*file, *resolved);
}

PcbResult<PcbDocFile> open_pcbdoc_bytes(std::string bytes) {
  auto file = core::parse_compound_file(std::move(bytes));
  if (!file) return std::unexpected(file_error(PcbErrorKind::Ole, "open PcbDoc bytes", std::nullopt, file.error().message()));
  return load_pcbdoc(*file, std::nullopt);
}

PcbResult<PcbLibFile> load_pcblib(const core::CompoundFile& file, std::filesystem::path name,
                                  std::optional<std::filesystem::path> source_path) {
  auto inventory = capture(file);
  if (!inventory) return platform::forward_error(inventory);
  if (auto parsed = parse_pcblib(*inventory); !parsed) return platform::forward_error(parsed);
  return PcbLibFile{std::move(*inventory), std::move(name), std::move(source_path)};
}

PcbResult<PcbLibFile> open_blank_pcblib(std::filesystem::path name, std::optional<std::filesystem::path> source_path) {
  auto bytes = author_blank_pcblib();
  if (!bytes) return platform::forward_error(bytes);
  // The authored bytes are read back like any other input, so a blank library passes the same
  // capture and parse as an opened one.
  auto file = core::parse_compound_file(std::move(*bytes));
  if (!file) return std::unexpected(file_error(PcbErrorKind::Ole, "open blank PcbLib", std::nullopt, file.error().message()));
  return load_pcblib(*file, std::move(name), std::move(source_path));
}

PcbResult<PcbLibFile> open_pcblib_file(const std::filesystem::path& path) {
  auto resolved = resolve(path, "resolve PcbLib source path");
  if (!resolved) return platform::forward_error(resolved);
  // The status is read before the file is opened, because an empty file has no compound file
  // header and could not be opened as one.
  auto status = platform::status_following_links(*resolved);
  if (!status) {
    return std::unexpected(file_error(PcbErrorKind::Io, "read PcbLib file size", *resolved, status.error().display()));
  }
  // Only a regular file of no bytes is an empty library: a pipe or a device reports no size
  // either, and reading one as blank would pass off what it holds as nothing.
  if (!status->is_regular) {
    return std::unexpected(file_error(PcbErrorKind::Io, "open PcbLib file", *resolved,
                                      fmt::format("{} is not a regular file", path_text(*resolved))));
  }
  // The resolved path serves as both name and source path, for a blank library as for one with
  // contents.
  if (status->size == 0) return open_blank_pcblib(*resolved, *resolved);
  auto file = core::open_compound_file(*resolved);
  if (!file) return std::unexpected(file_error(PcbErrorKind::Ole, "open PcbLib file", *resolved, file.error().message()));
  return load_pcblib(*file, *resolved, *resolved);
}

PcbResult<PcbLibFile> open_pcblib_bytes(std::string bytes, std::filesystem::path name) {
  // Tested before the bytes are moved below. No source path is given, as the caller supplied no
  // file.
  if (bytes.empty()) return open_blank_pcblib(std::move(name), std::nullopt);
  auto file = core::parse_compound_file(std::move(bytes));
  if (!file) return std::unexpected(file_error(PcbErrorKind::Ole, "open PcbLib bytes", std::nullopt, file.error().message()));
  return load_pcblib(*file, std::move(name), std::nullopt);
}

}  // namespace norvex::pcb::pcblib
