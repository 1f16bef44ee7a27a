#pragma once

#include <string_view>

#include "design/loaded_sources.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::design::internal::source {

// What every extractor of one document receives, borrowed: the document's identity text, the
// document and the records the compile sets aside. A record takes part when its handle is in
// neither ignored set.
struct SourceExtractionContext {
  std::string_view source_identity;
  const sch::schdoc::SchDocument* document = nullptr;
  const SourceIgnore* ignore = nullptr;

  bool takes_part(const ObjectHandle& handle) const { return !ignore->excludes(handle); }
};

}  // namespace norvex::design::internal::source
