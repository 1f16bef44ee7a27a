/*
 * Asks the system for a file's status and turns its modification stamp into a FileTime, or hands
 * back the error when the stat fails.
 */
#include "platform/file_time.hpp"

#include <sys/stat.h>

namespace norvex::platform {

IoResult<FileTime> file_last_write_time(const std::filesystem::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(IoError::last());
  const auto since_epoch = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
  return FileTime(std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch));
}

}  // namespace norvex::platform
