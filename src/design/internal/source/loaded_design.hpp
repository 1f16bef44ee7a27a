#pragma once

#include <string>

#include "design/loaded_sources.hpp"

namespace norvex::design::internal::source {

// One loaded source as later stages read it.
struct SourceView {
  const std::string* source_identity = nullptr;
  const sch::schdoc::SchDocument* document = nullptr;
  const SourceIgnore* source_ignore = nullptr;
};

}  // namespace norvex::design::internal::source
