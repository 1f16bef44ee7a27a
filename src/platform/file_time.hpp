#pragma once

#include <chrono>
#include <filesystem>

#include "platform/files.hpp"

namespace norvex::platform {

// A file's time stamp as the system keeps it, to the nanosecond, counted from 1970 in UTC.
using FileTime = std::chrono::sys_time<std::chrono::nanoseconds>;

// When the file (links followed) was last written.
IoResult<FileTime> file_last_write_time(const std::filesystem::path& path);

}  // namespace norvex::platform
