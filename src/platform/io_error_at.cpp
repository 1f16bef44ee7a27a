/*
 * Rebuilds an error as a simple one with the path before its text.
 */
#include "platform/io_error_at.hpp"

namespace norvex::platform {

IoError io_error_at(const std::filesystem::path& path, const IoError& error) {
  return IoError::simple(error.kind, path.string() + ": " + error.display());
}

}  // namespace norvex::platform
