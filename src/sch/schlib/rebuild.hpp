#pragma once

// Bringing a library's stored streams in line with its current state before it is written:
// renamed symbol storages moved, removed symbols' storages dropped, changed symbols' Data
// streams encoded anew, and the SectionKeys and Storage streams rebuilt when needed.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "sch/schlib/library.hpp"
#include "sch/storage/library_stream_map.hpp"

namespace norvex::sch::schlib {

struct RebuiltStreams {
  LibraryStreamMap streams;
  std::vector<std::string> storages;
};

// The library itself is not changed.
std::expected<RebuiltStreams, SchError> rebuild_library_streams(const SchLibrary& library);

// A header reference set by extraction must sanitise to the symbol's storage name.
std::expected<void, SchError> check_header_reference_storage(std::string_view storage_name,
                                                             std::string_view header_reference);

}  // namespace norvex::sch::schlib
