#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "sch/sch_error.hpp"

namespace norvex::sch::schdoc {

// Writes `bytes` to a new temporary file beside `destination`, flushes it, reads it back and
// passes the bytes to `check`; only a file that passes replaces the destination. On any failure
// the temporary file is removed and the destination is left as it was.
SchResult<void> publish_staged_schematic_file(const std::filesystem::path& destination, std::string_view bytes,
                                              const std::function<SchResult<void>(std::string)>& check);

}  // namespace norvex::sch::schdoc
