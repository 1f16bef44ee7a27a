#pragma once

// What a compound file holds that its listings of streams and storages do not give, in a header
// of its own for the readers that keep the findings beside what they read.

#include <cstdint>
#include <string>

namespace norvex::core {

// An entry that holds what neither listing of streams nor listing of storages hands out. The
// directory records each entry's kind apart from its contents, so one damaged byte can make a
// stream look like a storage and its bytes vanish from every listing, while the file reads on.
struct UnlistedEntry {
  enum class Kind : std::uint8_t {
    StorageWithBytes,    // a storage that records a size: only a stream has bytes
    StreamWithEntries,   // a stream whose child link reaches entries: only a storage has them
    NeitherKind,         // an object type that is neither stream nor storage, holding something
    Unreached,           // an entry with bytes that the tree from the root never reaches
  };
  Kind kind = Kind::Unreached;
  std::uint32_t index = 0;
};

// An unlisted entry as a reading tells it: its path (empty when no path reaches it) and its
// finding (`unlisted_entry_finding`).
struct UnlistedEntryFinding {
  std::string path;
  std::string text;
};

}  // namespace norvex::core
