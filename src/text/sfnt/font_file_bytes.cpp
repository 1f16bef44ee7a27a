/*
 * Hands out whole font files as shared read-only strings kept in one process-wide list guarded by
 * a mutex. A request first takes the file's version, then looks for an entry with the same path
 * and version, and reads the disk only when there is none. The list stays in order of use, oldest
 * at the front, and both lookup and eviction rely on that order.
 */
#include "text/sfnt/font_file_bytes.hpp"

#include <list>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/file_time.hpp"

namespace norvex::text::sfnt {

namespace {

// What tells one version of a file from another without reading it.
struct FileVersion {
  platform::FileIdentity identity;
  std::uint64_t size = 0;
  platform::FileTime written;
  bool operator==(const FileVersion&) const = default;
};

std::optional<FileVersion> file_version(const std::filesystem::path& path) {
  auto identity = platform::file_identity(path);
  if (!identity) return std::nullopt;
  auto status = platform::status_following_links(path);
  if (!status || !status->is_regular) return std::nullopt;
  auto written = platform::file_last_write_time(path);
  if (!written) return std::nullopt;
  return FileVersion{*identity, status->size, *written};
}

struct HeldFile {
  std::string path;
  FileVersion version;
  std::shared_ptr<const std::string> bytes;
};

std::mutex& held_lock() {
  static std::mutex lock;
  return lock;
}

std::list<HeldFile>& held_files() {
  static std::list<HeldFile> held;
  return held;
}

}  // namespace

platform::IoResult<std::shared_ptr<const std::string>> read_font_file(const std::filesystem::path& path) {
  const std::optional<FileVersion> version = file_version(path);
  if (version) {
    std::lock_guard guard(held_lock());
    auto& held = held_files();
    for (auto it = held.begin(); it != held.end(); ++it) {
      if (it->path == path.native() && it->version == *version) {
        // Relinks the node at the recently used end without copying it, so back() is the entry
        // just found.
        held.splice(held.end(), held, it);
        return held.back().bytes;
      }
    }
  }
  // The lock is not held while reading, so two threads may read the same file at once.
  auto read = platform::read_file(path);
  if (!read) return std::unexpected(std::move(read.error()));
  auto bytes = std::make_shared<const std::string>(std::move(*read));
  // A file whose version could not be told, or that changed while it was read, is not kept.
  if (!version || bytes->size() != version->size) return bytes;
  std::lock_guard guard(held_lock());
  auto& held = held_files();
  // Dropping the path's old entry first keeps one entry per path and spares other files from
  // eviction when this one is only replaced.
  std::erase_if(held, [&](const HeldFile& file) { return file.path == path.native(); });
  if (held.size() >= kFontFileBytesEntries) held.pop_front();
  held.push_back(HeldFile{path.native(), *version, bytes});
  return bytes;
}

}  // namespace norvex::text::sfnt
