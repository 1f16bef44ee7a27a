#pragma once

#include <filesystem>

#include "sch/sch_error.hpp"

namespace norvex::sch {

// After a staged write failed: removes the staged file when it exists. When that removal fails
// the result is Io "clean staged file" with the staged path and the removal's error (the first
// error is dropped); otherwise the given error is returned.
SchError clean_staged_file(const std::filesystem::path& staged_path, SchError error);

}  // namespace norvex::sch
