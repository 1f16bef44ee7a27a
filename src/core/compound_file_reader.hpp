#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/compound_file_error.hpp"
#include "core/compound_file_findings.hpp"
#include "core/unicode_text.hpp"

namespace norvex::core {

// One decoded 128-byte directory record.
struct CompoundDirEntry {
  std::string name;      // decoded from the UTF-16 name
  std::string raw_name;  // the name bytes as stored
  std::string path;      // '/'-separated; empty for the root and for unreachable entries
  std::uint32_t index = 0;
  std::uint8_t object_type = 0;
  std::uint8_t color = 0;
  std::uint32_t left_sibling = 0;
  std::uint32_t right_sibling = 0;
  std::uint32_t child = 0;
  std::array<std::uint8_t, 16> class_id{};
  std::uint32_t state_bits = 0;
  std::uint64_t creation_time = 0;
  std::uint64_t modification_time = 0;
  std::uint32_t start_sector = 0;
  std::uint64_t size = 0;
  bool in_mini_stream = false;
};

// The finding of an unlisted entry, in the words a reading tells it with: the entry (by its
// path, or by its number and name when no path reaches it), what it is recorded as and what of
// it is not read.
std::string unlisted_entry_finding(const CompoundDirEntry& entry, const UnlistedEntry& unlisted);

// The header values the reader uses.
struct CompoundHeader {
  std::uint16_t sector_shift = 0;
  std::int32_t fat_sector_count = 0;
  std::uint32_t first_directory_sector = 0;
  std::uint32_t mini_stream_cutoff = 0;
  std::uint32_t first_mini_fat_sector = 0;
  std::uint32_t first_difat_sector = 0;
  std::uint32_t difat_sector_count = 0;
  std::array<std::uint32_t, 109> difat{};
};

// Entry numbers found by a text derived from each entry's path (the path itself, or its
// folded form). Only the numbers and part of each text's hash are kept: the text stays in the
// entry's own `path`, so a directory's paths are held once however they are looked up.
class CompoundPathIndex {
 private:
  friend class CompoundFile;
  friend class CompoundFileParser;

  // Makes room for `count` keys.
  void reserve(std::size_t count);
  // The position of the slot holding the key of this hash for which `matches` (given an entry
  // number) holds, or of the free slot where that key belongs. Needs reserved room.
  template <class Matches>
  std::size_t position(std::uint64_t hash, const Matches& matches) const;
  // The entry of the key, when the index holds it.
  template <class Matches>
  std::optional<std::uint32_t> find(std::uint64_t hash, const Matches& matches) const;
  // Enters an entry under its key; `replace` chooses whether an entry already there gives way.
  template <class Matches>
  void insert(std::uint64_t hash, const Matches& matches, std::uint32_t entry, bool replace);

  struct Slot {
    std::uint32_t hash = 0;   // the upper half of the key's hash
    std::uint32_t entry = 0;  // the entry number plus one; 0 marks a free slot
  };
  std::vector<Slot> slots_;  // open addressing, a power of two, at most half full
};

// A compound file held whole in memory, parsed once; every operation on it only reads.
class CompoundFile {
 public:
  const std::string& bytes() const { return bytes_; }
  const CompoundHeader& header() const { return header_; }
  std::uint32_t sector_size() const { return sector_size_; }
  const std::vector<std::uint32_t>& fat() const { return fat_; }
  const std::vector<std::uint32_t>& mini_fat() const { return mini_fat_; }
  const std::vector<CompoundDirEntry>& entries() const { return entries_; }
  std::optional<std::uint32_t> root() const { return root_; }
  const std::string& mini_stream() const { return mini_stream_; }

  // The entry at a path: looked up exactly, then by its folded form.
  std::optional<std::uint32_t> find_entry(std::string_view path) const;
  // The entry whose path is exactly `path`; of several, the last the tree walk visited.
  std::optional<std::uint32_t> find_exact_path(std::string_view path) const;
  // The entry whose folded path is `folded` (see fold_compound_path); of several, the first
  // the tree walk visited.
  std::optional<std::uint32_t> find_folded_path(std::string_view folded) const;
  // The bytes of the stream at a '/'-separated path, a new copy each time.
  CfbResult<std::string> read_stream(std::string_view path) const;
  // The same bytes in the file's own buffer, for a reader letting the file go: a stream outside
  // the mini stream has its sectors moved to the front of the buffer in place (the few a chain
  // takes out of order set aside first), and the buffer becomes the stream's, so that the stream
  // is not copied beside the file. Nothing may be read from the file afterwards. None, with the
  // file unchanged, for a stream whose chain would set aside more than a quarter of it or passes
  // a sector twice, for any other stream and any that read_stream would refuse.
  std::optional<std::string> take_stream(std::string_view path) &&;
  // The paths of the reachable streams (object type 2) and/or storages (object type 1), in
  // directory order; never the root.
  std::vector<std::string> list_entries(bool streams, bool storages) const;
  // The entries whose bytes or entries no listing hands out, in directory order (see
  // `UnlistedEntry`). A reader that takes a file's streams by listing them tells each of
  // these, as what it read of the file is then not all the file holds.
  std::vector<UnlistedEntry> unlisted_entries() const;

  // One whole sector, zero-padded when the file ends inside it.
  CfbResult<std::string> read_sector(std::uint32_t sector) const;
  // The bytes of a chain of sectors, the last one not padded, cut to the limit when given.
  CfbResult<std::string> read_chain(std::span<const std::uint32_t> chain,
                                    std::optional<std::uint64_t> limit = std::nullopt) const;

 private:
  friend CfbResult<CompoundFile> parse_compound_file(std::string bytes);
  friend class CompoundFileParser;

  std::uint64_t sector_count() const;

  std::string bytes_;
  CompoundHeader header_;
  std::uint32_t sector_size_ = 512;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> mini_fat_;
  std::vector<CompoundDirEntry> entries_;
  std::optional<std::uint32_t> root_;
  CompoundPathIndex path_index_;
  CompoundPathIndex folded_path_index_;
  std::string mini_stream_;
};

// The upper bound of the text of all entry paths of one directory together. A directory of
// storages nested inside each other has paths whose total length grows with the square of
// the nesting; beyond this budget the file is refused rather than exhausting memory.
inline constexpr std::uint64_t kMaxDirectoryPathBytes = 268435456;

CfbResult<CompoundFile> parse_compound_file(std::string bytes);
// The finding of each of the file's unlisted entries, in directory order.
std::vector<CompoundFileFinding> unlisted_entry_findings(const CompoundFile& file);
// The same, their texts only.
std::vector<std::string> unlisted_entry_texts(const CompoundFile& file);
// The finding of a stream that read as `read` bytes, when that is less than the size its entry
// records: its chain of sectors ends early, and the rest of its bytes are nowhere in the file.
// None when the stream read whole.
std::optional<std::string> short_stream_finding(const CompoundFile& file, std::string_view path, std::uint64_t read);
// Reads the whole file and parses it; an unreadable file is Io "{path}: {system text}".
CfbResult<CompoundFile> open_compound_file(const std::filesystem::path& path);

// The sectors of a chain through a table (FAT or mini FAT) from a start sector.
CfbResult<std::vector<std::uint32_t>> follow_sector_chain(std::span<const std::uint32_t> table,
                                                          std::uint32_t start);

}  // namespace norvex::core
