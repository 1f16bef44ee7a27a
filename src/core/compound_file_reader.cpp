#include "core/compound_file_reader.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <functional>
#include <unordered_set>
#include <utility>

#include "core/bytes.hpp"
#include "core/case_mapping.hpp"
#include "core/checked_reserve.hpp"
#include "core/compound_file_format.hpp"
#include "core/text_decoders.hpp"
#include "core/unicode_text.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "platform/memory.hpp"

namespace norvex::core {

namespace {

using Error = CompoundFileError;

// A reservation the file's own sizes ask for and memory cannot give: the read ends as an
// error of the file rather than the end of the program.
Error out_of_memory() { return Error{Error::Io{platform::IoError::from_errno(ENOMEM).display()}}; }

CompoundDirEntry decode_entry(const std::uint8_t* r, std::uint32_t index, std::uint32_t sector_size,
                              std::uint32_t cutoff) {
  CompoundDirEntry e;
  const std::uint16_t name_length = load_le<std::uint16_t>(r + 64);
  if (name_length >= 3) {
    // Unpaired surrogates and a dangling odd byte read as U+FFFD.
    const std::size_t name_bytes = std::min<std::size_t>(name_length - 2u, 64);
    e.name = decode_utf16_bytes(std::string_view(reinterpret_cast<const char*>(r), name_bytes), ByteOrder::Little);
  }
  e.raw_name.assign(reinterpret_cast<const char*>(r), std::min<std::size_t>(name_length, 64));
  e.index = index;
  e.object_type = r[66];
  e.color = r[67];
  e.left_sibling = load_le<std::uint32_t>(r + 68);
  e.right_sibling = load_le<std::uint32_t>(r + 72);
  e.child = load_le<std::uint32_t>(r + 76);
  std::memcpy(e.class_id.data(), r + 80, 16);
  e.state_bits = load_le<std::uint32_t>(r + 96);
  e.creation_time = load_le<std::uint64_t>(r + 100);
  e.modification_time = load_le<std::uint64_t>(r + 108);
  e.start_sector = load_le<std::uint32_t>(r + 116);
  // Files with 512-byte sectors may hold anything in the upper half of the size.
  e.size = load_le<std::uint32_t>(r + 120);
  if (sector_size == 4096) e.size |= static_cast<std::uint64_t>(load_le<std::uint32_t>(r + 124)) << 32;
  e.in_mini_stream = e.object_type == kObjectStream && e.size < cutoff;
  return e;
}

std::uint64_t text_hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

// The pieces of the file that the sectors of `chain` cover, in the chain's order, the bytes of a
// stream of at most `limit`: consecutive sectors make one piece, the last piece ends at the limit
// or the end of the file, and a sector that starts past the end of the file is reported as
// missing. `piece(offset, size)` is given each and says whether to go on.
template <class Piece>
CfbResult<void> for_each_chain_piece(std::span<const std::uint32_t> chain, std::uint64_t length,
                                     std::uint32_t sector_size, std::optional<std::uint64_t> limit,
                                     Piece&& piece) {
  std::uint64_t total = 0;
  std::size_t i = 0;
  while (i < chain.size()) {
    if (limit && total >= *limit) break;
    const std::uint32_t s = chain[i];
    const std::uint64_t offset = (static_cast<std::uint64_t>(s) + 1) * sector_size;
    if (offset >= length) return std::unexpected(Error{Error::SectorOutOfBounds{s}});
    std::size_t run = 1;
    while (i + run < chain.size() && chain[i + run] == s + run) ++run;
    std::uint64_t take = std::min<std::uint64_t>(run * static_cast<std::uint64_t>(sector_size), length - offset);
    // Within the run, a sector that starts past the end of the file is reported as missing.
    const std::uint64_t whole = (length - offset + sector_size - 1) / sector_size;
    if (whole < run) run = static_cast<std::size_t>(whole);
    if (limit) take = std::min<std::uint64_t>(take, *limit - total);
    if (!piece(offset, take)) break;
    total += take;
    i += run;
  }
  return {};
}

}  // namespace

void CompoundPathIndex::reserve(std::size_t count) {
  slots_.assign(std::bit_ceil(std::max<std::size_t>(2 * count, 2)), Slot{});
}

template <class Matches>
std::size_t CompoundPathIndex::position(std::uint64_t hash, const Matches& matches) const {
  const std::size_t mask = slots_.size() - 1;
  const auto upper = static_cast<std::uint32_t>(hash >> 32);
  for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.entry == 0 || (slot.hash == upper && matches(slot.entry - 1))) return at;
  }
}

template <class Matches>
std::optional<std::uint32_t> CompoundPathIndex::find(std::uint64_t hash, const Matches& matches) const {
  if (slots_.empty()) return std::nullopt;
  const Slot& slot = slots_[position(hash, matches)];
  if (slot.entry == 0) return std::nullopt;
  return slot.entry - 1;
}

template <class Matches>
void CompoundPathIndex::insert(std::uint64_t hash, const Matches& matches, std::uint32_t entry, bool replace) {
  Slot& slot = slots_[position(hash, matches)];
  if (slot.entry != 0 && !replace) return;
  slot = Slot{static_cast<std::uint32_t>(hash >> 32), entry + 1};
}

// Builds a CompoundFile step by step; the first failure ends the parse.
class CompoundFileParser {
 public:
  explicit CompoundFileParser(CompoundFile& file) : f_(file) {}

  CfbResult<void> run();

 private:
  CfbResult<void> read_header();
  CfbResult<std::vector<std::uint32_t>> fat_sector_list();
  CfbResult<void> append_sector_values(std::uint32_t sector, std::vector<std::uint32_t>& table,
                                       std::uint64_t max_values);
  CfbResult<void> read_directory();
  CfbResult<void> walk_tree();
  CfbResult<void> read_mini_stream();

  const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(f_.bytes_.data()); }

  CompoundFile& f_;
};

CfbResult<void> CompoundFileParser::run() {
  if (auto r = read_header(); !r) return r;
  auto fat_sectors = fat_sector_list();
  if (!fat_sectors) return platform::forward_error(fat_sectors);
  // A FAT entry beyond the sectors the file holds can only lead outside the file, so the FAT
  // is never built longer than the file's sector count, whatever the header claims.
  const std::uint64_t max_fat = f_.sector_count();
  if (!platform::try_reserve(f_.fat_, std::min<std::uint64_t>(max_fat, static_cast<std::uint64_t>(fat_sectors->size()) *
                                                                             (f_.sector_size_ / 4)))) {
    return std::unexpected(out_of_memory());
  }
  for (std::uint32_t s : *fat_sectors) {
    if (auto r = append_sector_values(s, f_.fat_, max_fat); !r) return r;
  }
  auto mini_fat_chain = follow_sector_chain(f_.fat_, f_.header_.first_mini_fat_sector);
  if (!mini_fat_chain) return platform::forward_error(mini_fat_chain);
  for (std::uint32_t s : *mini_fat_chain) {
    if (auto r = append_sector_values(s, f_.mini_fat_, UINT64_MAX); !r) return r;
  }
  if (auto r = read_directory(); !r) return r;
  if (auto r = walk_tree(); !r) return r;
  return read_mini_stream();
}

CfbResult<void> CompoundFileParser::read_header() {
  const std::string& bytes = f_.bytes_;
  if (bytes.size() < kHeaderSize) return std::unexpected(Error{Error::TooSmall{bytes.size()}});
  if (std::memcmp(bytes.data(), kCompoundFileMagic, 8) != 0) return std::unexpected(Error{Error::InvalidMagic{}});
  const std::uint8_t* h = data();
  CompoundHeader& header = f_.header_;
  header.sector_shift = load_le<std::uint16_t>(h + 30);
  if (header.sector_shift < 1 || header.sector_shift > 30) {
    return std::unexpected(Error{Error::UnsupportedSectorShift{header.sector_shift}});
  }
  f_.sector_size_ = std::uint32_t{1} << header.sector_shift;
  header.fat_sector_count = static_cast<std::int32_t>(load_le<std::uint32_t>(h + 44));
  header.first_directory_sector = load_le<std::uint32_t>(h + 48);
  header.mini_stream_cutoff = load_le<std::uint32_t>(h + 56);
  header.first_mini_fat_sector = load_le<std::uint32_t>(h + 60);
  header.first_difat_sector = load_le<std::uint32_t>(h + 68);
  header.difat_sector_count = load_le<std::uint32_t>(h + 72);
  for (std::size_t i = 0; i < kHeaderDifatSlots; ++i) header.difat[i] = load_le<std::uint32_t>(h + 76 + 4 * i);
  return {};
}

CfbResult<std::vector<std::uint32_t>> CompoundFileParser::fat_sector_list() {
  const CompoundHeader& header = f_.header_;
  const std::uint64_t claimed = header.fat_sector_count < 0 ? 0 : static_cast<std::uint64_t>(header.fat_sector_count);
  // Only as many FAT sectors as it takes to describe every sector of the file are read.
  const std::uint64_t per_sector = f_.sector_size_ / 4;
  const std::uint64_t useful = per_sector == 0 ? 0 : (f_.sector_count() + per_sector - 1) / per_sector;
  const std::uint64_t wanted = std::min(claimed, useful);

  std::vector<std::uint32_t> list;
  if (!platform::try_reserve(list, wanted)) return std::unexpected(out_of_memory());
  for (std::size_t i = 0; i < kHeaderDifatSlots && list.size() < wanted; ++i) list.push_back(header.difat[i]);

  if (static_cast<std::uint32_t>(header.fat_sector_count) >= 110 && header.difat_sector_count != 0) {
    const std::uint32_t k = static_cast<std::uint32_t>(std::max<std::uint64_t>(per_sector, 1) - 1);
    std::unordered_set<std::uint32_t> seen;
    std::uint32_t current = header.first_difat_sector;
    while (list.size() < wanted && current < kFirstMarker) {
      if (!seen.insert(current).second) {
        return std::unexpected(Error{Error::ChainCycle{header.first_difat_sector}});
      }
      auto sector = f_.read_sector(current);
      if (!sector) return platform::forward_error(sector);
      const auto* p = reinterpret_cast<const std::uint8_t*>(sector->data());
      const std::uint64_t take = std::min<std::uint64_t>(k, wanted - list.size());
      for (std::uint64_t i = 0; i < take; ++i) list.push_back(load_le<std::uint32_t>(p + 4 * i));
      current = load_le<std::uint32_t>(p + 4 * static_cast<std::size_t>(k));
    }
  }
  return list;
}

CfbResult<void> CompoundFileParser::append_sector_values(std::uint32_t sector, std::vector<std::uint32_t>& table,
                                                         std::uint64_t max_values) {
  if (sector >= f_.sector_count()) return std::unexpected(Error{Error::SectorOutOfBounds{sector}});
  const std::uint64_t ss = f_.sector_size_;
  const std::uint64_t offset = (static_cast<std::uint64_t>(sector) + 1) * ss;
  const std::uint64_t available = std::min<std::uint64_t>(ss, f_.bytes_.size() - offset);
  // The file may end inside its last sector; the missing bytes read as zero.
  const std::string_view bytes(f_.bytes_.data() + offset, static_cast<std::size_t>(available));
  for (std::uint64_t i = 0; i < ss / 4 && table.size() < max_values; ++i) {
    table.push_back(read_le_zero_padded<std::uint32_t>(bytes, static_cast<std::size_t>(4 * i)));
  }
  return {};
}

CfbResult<void> CompoundFileParser::read_directory() {
  auto chain = follow_sector_chain(f_.fat_, f_.header_.first_directory_sector);
  if (!chain) return platform::forward_error(chain);
  auto directory = f_.read_chain(*chain);
  if (!directory) return platform::forward_error(directory);
  const std::size_t count = directory->size() / kDirEntrySize;
  if (!platform::try_reserve(f_.entries_, count)) return std::unexpected(out_of_memory());
  const auto* p = reinterpret_cast<const std::uint8_t*>(directory->data());
  for (std::size_t i = 0; i < count; ++i) {
    f_.entries_.push_back(decode_entry(p + i * kDirEntrySize, static_cast<std::uint32_t>(i), f_.sector_size_,
                                       f_.header_.mini_stream_cutoff));
  }
  if (count > 0) f_.root_ = 0;
  return {};
}

// Gives every reachable entry its path. Each storage's children form a binary tree through
// the sibling links, walked in order with explicit stacks so that neither long sibling chains
// nor deep nesting grow the call stack. Links to nothing, to unallocated entries, back into
// the same sibling tree or up to an ancestor are skipped. An entry that a second storage also
// reaches is refused: following every way to a shared entry could take exponential time.
CfbResult<void> CompoundFileParser::walk_tree() {
  std::vector<CompoundDirEntry>& entries = f_.entries_;
  // A file whose root entry cannot be read holds nothing a reader can reach: read on, it would
  // look empty and a command would report success on a damaged file.
  if (entries.empty()) return std::unexpected(Error{Error::InvalidDirectory{0, kNoRootEntry}});
  if (entries[0].object_type != kObjectRoot) return std::unexpected(Error{Error::InvalidDirectory{0, kRootNotRootStorage}});
  const auto n = static_cast<std::uint32_t>(entries.size());
  // A root whose child link points past the directory leaves every entry unreachable: read on,
  // the file would look empty and a command would report success on a damaged file.
  if (entries[0].child != kNoEntry && entries[0].child >= n) {
    return std::unexpected(Error{Error::InvalidDirectory{0, kRootChildOutside}});
  }
  constexpr std::uint32_t kNoTree = 0xFFFFFFFF;
  std::vector<std::uint32_t> tree_of(n, kNoTree);  // the sibling tree that reached each entry
  std::vector<bool> is_ancestor(n, false);
  is_ancestor[0] = true;
  // At most every entry but the root gets a path, so neither index ever grows.
  f_.path_index_.reserve(n);
  f_.folded_path_index_.reserve(n);

  struct Frame {
    std::uint32_t parent;
    std::uint32_t tree;
    std::vector<std::uint32_t> pending;  // entries whose left subtree is done
    std::uint32_t resume_right = kNoEntry;  // right link of the entry whose children are walked
  };
  std::vector<Frame> frames;
  std::uint32_t next_tree = 0;
  std::uint64_t path_bytes = 0;

  // Pushes the entry behind a link and its chain of left links onto the frame's stack.
  auto push_left_spine = [&](Frame& frame, std::uint32_t link) -> CfbResult<void> {
    while (link != kNoEntry && link < n) {
      if (tree_of[link] == frame.tree || is_ancestor[link] || entries[link].object_type == kObjectUnallocated) {
        return {};
      }
      if (tree_of[link] != kNoTree) return std::unexpected(Error{Error::InvalidDirectory{link, kEntryShared}});
      tree_of[link] = frame.tree;
      frame.pending.push_back(link);
      link = entries[link].left_sibling;
    }
    return {};
  };

  frames.push_back(Frame{0, next_tree++, {}, kNoEntry});
  if (auto r = push_left_spine(frames.back(), entries[0].child); !r) return r;

  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.resume_right != kNoEntry) {
      const std::uint32_t link = frame.resume_right;
      frame.resume_right = kNoEntry;
      if (auto r = push_left_spine(frame, link); !r) return r;
    }
    if (frame.pending.empty()) {
      is_ancestor[frame.parent] = frame.parent == 0;
      frames.pop_back();
      continue;
    }
    const std::uint32_t index = frame.pending.back();
    frame.pending.pop_back();
    CompoundDirEntry& entry = entries[index];
    if (frame.parent == 0) {
      entry.path = entry.name;
    } else {
      const std::string& parent_path = entries[frame.parent].path;
      core::reserve_bounded(entry.path, parent_path.size() + 1 + entry.name.size());
      entry.path = parent_path;
      entry.path += '/';
      entry.path += entry.name;
    }
    path_bytes += entry.path.size();
    if (path_bytes > kMaxDirectoryPathBytes) {
      return std::unexpected(Error{Error::InvalidDirectory{index, kDirectoryPathsTooLong}});
    }
    // Of two entries with one path the exact index keeps the later, the folded index the
    // earlier.
    const std::string_view path = entry.path;
    f_.path_index_.insert(
        text_hash(path), [&](std::uint32_t other) { return entries[other].path == path; }, index, true);
    const std::string folded = fold_compound_path(path);
    f_.folded_path_index_.insert(
        text_hash(folded), [&](std::uint32_t other) { return fold_compound_path(entries[other].path) == folded; },
        index, false);

    // The entry's own children come before its right subtree: depth first.
    frame.resume_right = entry.right_sibling;
    is_ancestor[index] = true;
    Frame child{index, next_tree++, {}, kNoEntry};
    if (auto r = push_left_spine(child, entry.child); !r) return r;
    frames.push_back(std::move(child));
  }
  return {};
}

CfbResult<void> CompoundFileParser::read_mini_stream() {
  if (!f_.root_) return {};
  const CompoundDirEntry& root = f_.entries_[*f_.root_];
  auto chain = follow_sector_chain(f_.fat_, root.start_sector);
  if (!chain) return platform::forward_error(chain);
  // The small streams live in the root's stream: one that ends before its size would read them
  // as empty or cut short. Only whole sectors are counted, so a file whose last sector is cut
  // short still opens.
  if (root.size > static_cast<std::uint64_t>(chain->size()) * f_.sector_size_) {
    return std::unexpected(Error{Error::InvalidDirectory{0, kRootStreamShort}});
  }
  auto bytes = f_.read_chain(*chain, root.size);
  if (!bytes) return platform::forward_error(bytes);
  f_.mini_stream_ = std::move(*bytes);
  return {};
}

std::uint64_t CompoundFile::sector_count() const {
  const std::uint64_t length = bytes_.size();
  if (length <= sector_size_) return 0;
  return (length - sector_size_ + sector_size_ - 1) / sector_size_;
}

CfbResult<CompoundFile> parse_compound_file(std::string bytes) {
  CompoundFile file;
  file.bytes_ = std::move(bytes);
  CompoundFileParser parser(file);
  if (auto r = parser.run(); !r) return platform::forward_error(r);
  return file;
}

CfbResult<CompoundFile> open_compound_file(const std::filesystem::path& path) {
  auto bytes = platform::read_file(path);
  if (!bytes) {
    return std::unexpected(Error{Error::Io{path.string() + ": " + bytes.error().display()}});
  }
  return parse_compound_file(std::move(*bytes));
}

CfbResult<std::vector<std::uint32_t>> follow_sector_chain(std::span<const std::uint32_t> table,
                                                          std::uint32_t start) {
  std::vector<std::uint32_t> chain;
  if (start >= kFirstMarker) return chain;
  // A loop is found by length: a chain longer than the table must visit a sector twice.
  const std::uint64_t max_length = static_cast<std::uint64_t>(table.size()) + 1;
  std::uint32_t current = start;
  for (;;) {
    if (chain.size() >= max_length) return std::unexpected(Error{Error::ChainCycle{start}});
    if (!platform::try_emplace_back(chain, current)) return std::unexpected(out_of_memory());
    if (current >= table.size()) break;
    current = table[current];
    if (current >= kFirstMarker) break;
  }
  return chain;
}

CfbResult<std::string> CompoundFile::read_sector(std::uint32_t sector) const {
  if (sector >= sector_count()) return std::unexpected(Error{Error::SectorOutOfBounds{sector}});
  const std::uint64_t offset = (static_cast<std::uint64_t>(sector) + 1) * sector_size_;
  const std::uint64_t available = std::min<std::uint64_t>(sector_size_, bytes_.size() - offset);
  std::string out(sector_size_, '\0');
  std::memcpy(out.data(), bytes_.data() + offset, static_cast<std::size_t>(available));
  return out;
}

CfbResult<std::string> CompoundFile::read_chain(std::span<const std::uint32_t> chain,
                                                std::optional<std::uint64_t> limit) const {
  const std::uint64_t length = bytes_.size();
  std::uint64_t expected = std::min<std::uint64_t>(static_cast<std::uint64_t>(chain.size()) * sector_size_, length);
  if (limit) expected = std::min(expected, *limit);
  std::string out;
  if (!platform::try_reserve(out, expected)) return std::unexpected(out_of_memory());
  // A sheet's records are most of its file: their stream is backed in one call before it is
  // copied rather than by a fault for each page the copy reaches.
  platform::prepare_pages_for_writing(out.data(), static_cast<std::size_t>(expected));
  auto walked = for_each_chain_piece(chain, length, sector_size_, limit, [&](std::uint64_t offset, std::uint64_t size) {
    out.append(bytes_.data() + offset, static_cast<std::size_t>(size));
    return true;
  });
  if (!walked) return std::unexpected(std::move(walked.error()));
  return out;
}

std::optional<std::uint32_t> CompoundFile::find_exact_path(std::string_view path) const {
  return path_index_.find(text_hash(path), [&](std::uint32_t entry) { return entries_[entry].path == path; });
}

std::optional<std::uint32_t> CompoundFile::find_folded_path(std::string_view folded) const {
  return folded_path_index_.find(
      text_hash(folded), [&](std::uint32_t entry) { return fold_compound_path(entries_[entry].path) == folded; });
}

std::optional<std::uint32_t> CompoundFile::find_entry(std::string_view path) const {
  if (auto exact = find_exact_path(path)) return exact;
  return find_folded_path(fold_compound_path(path));
}

CfbResult<std::string> CompoundFile::read_stream(std::string_view path) const {
  const auto index = find_entry(path);
  if (!index) return std::unexpected(Error{Error::PathNotFound{std::string(path)}});
  const CompoundDirEntry& entry = entries_[*index];
  if (entry.size == 0) {
    if (entry.object_type == kObjectStorage) return std::unexpected(Error{Error::NotAStream{std::string(path)}});
    return std::string();
  }
  if (entry.in_mini_stream) {
    auto chain = follow_sector_chain(mini_fat_, entry.start_sector);
    if (!chain) return platform::forward_error(chain);
    std::string out;
    if (!platform::try_reserve(out, std::min<std::uint64_t>(entry.size, mini_stream_.size()))) {
      return std::unexpected(out_of_memory());
    }
    for (std::uint32_t m : *chain) {
      if (out.size() >= entry.size) break;
      const std::uint64_t offset = static_cast<std::uint64_t>(m) * kMiniSectorSize;
      const std::uint64_t wanted = std::min<std::uint64_t>(kMiniSectorSize, entry.size - out.size());
      // Passing over a mini sector the mini stream does not hold would drop its bytes and
      // shift every later byte of the stream.
      if (offset + wanted > mini_stream_.size()) return std::unexpected(Error{Error::SectorOutOfBounds{m}});
      out.append(mini_stream_.data() + offset, static_cast<std::size_t>(wanted));
    }
    return out;
  }
  auto chain = follow_sector_chain(fat_, entry.start_sector);
  if (!chain) return platform::forward_error(chain);
  return read_chain(*chain, entry.size);
}

std::optional<std::string> CompoundFile::take_stream(std::string_view path) && {
  const auto index = find_entry(path);
  if (!index) return std::nullopt;
  const CompoundDirEntry& entry = entries_[*index];
  if (entry.size == 0 || entry.in_mini_stream) return std::nullopt;
  auto chain = follow_sector_chain(fat_, entry.start_sector);
  if (!chain) return std::nullopt;
  // The pieces read_chain would copy, each checked as it checks them before any is moved.
  struct Piece {
    std::uint64_t offset;
    std::uint64_t size;
    std::uint64_t place = 0;  // where the stream has it
    // Where the piece is set aside before a piece moved ahead of it is written over it, if it is.
    std::optional<std::uint64_t> aside;
  };
  std::vector<Piece> pieces;
  bool listed = true;
  std::uint64_t total = 0;
  const auto walked =
      for_each_chain_piece(*chain, bytes_.size(), sector_size_, entry.size, [&](std::uint64_t offset, std::uint64_t size) {
        listed = platform::try_emplace_back(pieces, Piece{offset, size, total});
        total += size;
        return listed;
      });
  if (!walked || !listed) return std::nullopt;
  // The pieces are moved to their places in the stream's order. Each place lies after the places
  // before it, so only a piece of the file that lies before the end of a place and is moved later
  // can be written over before it is moved: it is set aside first. A chain takes only a few
  // sectors out of order, if any, and those are what is set aside; one that would set aside much
  // more is copied out instead, the file left as it is.
  std::vector<std::size_t> by_offset;
  if (!platform::try_reserve(by_offset, pieces.size())) return std::nullopt;
  for (std::size_t i = 0; i < pieces.size(); ++i) by_offset.push_back(i);
  std::sort(by_offset.begin(), by_offset.end(),
            [&](std::size_t a, std::size_t b) { return pieces[a].offset < pieces[b].offset; });
  for (std::size_t k = 1; k < by_offset.size(); ++k) {
    const Piece& before = pieces[by_offset[k - 1]];
    // Pieces that share bytes, as a chain through one sector twice would, are copied out.
    if (before.offset + before.size > pieces[by_offset[k]].offset) return std::nullopt;
  }
  // For each piece, the pieces set aside just before it is moved: those after it in the stream
  // that lie before the end of its place, in the order of their offsets.
  std::vector<std::size_t> set_aside_before(pieces.size() + 1, 0);
  std::vector<std::size_t> set_aside;
  std::uint64_t aside = 0;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    set_aside_before[i] = set_aside.size();
    const std::uint64_t place_end = pieces[i].place + pieces[i].size;
    for (; next < by_offset.size() && pieces[by_offset[next]].offset < place_end; ++next) {
      Piece& later = pieces[by_offset[next]];
      if (by_offset[next] <= i) continue;
      later.aside = aside;
      aside += later.size;
      if (!platform::try_emplace_back(set_aside, by_offset[next])) return std::nullopt;
    }
  }
  set_aside_before[pieces.size()] = set_aside.size();
  if (aside > total / 4) return std::nullopt;
  std::string room;
  if (!platform::try_reserve(room, aside)) return std::nullopt;
  room.resize(static_cast<std::size_t>(aside));
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    for (std::size_t k = set_aside_before[i]; k < set_aside_before[i + 1]; ++k) {
      const Piece& later = pieces[set_aside[k]];
      std::memcpy(room.data() + *later.aside, bytes_.data() + later.offset, static_cast<std::size_t>(later.size));
    }
    const Piece& piece = pieces[i];
    const char* from = piece.aside ? room.data() + *piece.aside : bytes_.data() + piece.offset;
    std::memmove(bytes_.data() + piece.place, from, static_cast<std::size_t>(piece.size));
  }
  bytes_.resize(static_cast<std::size_t>(total));
  std::string out = std::move(bytes_);
  bytes_.clear();
  return out;
}

std::vector<std::string> CompoundFile::list_entries(bool streams, bool storages) const {
  std::vector<std::string> out;
  const std::optional<std::uint32_t> empty_path = find_exact_path(std::string_view());
  for (const CompoundDirEntry& entry : entries_) {
    const bool reached = !entry.path.empty() || empty_path == entry.index;
    if (!reached) continue;
    if ((streams && entry.object_type == kObjectStream) || (storages && entry.object_type == kObjectStorage)) {
      out.push_back(entry.path);
    }
  }
  return out;
}

std::vector<UnlistedEntry> CompoundFile::unlisted_entries() const {
  std::vector<UnlistedEntry> out;
  const std::optional<std::uint32_t> empty_path = find_exact_path(std::string_view());
  const auto n = static_cast<std::uint32_t>(entries_.size());
  for (const CompoundDirEntry& entry : entries_) {
    const bool reached = entry.index == 0 || !entry.path.empty() || empty_path == entry.index;
    // A directory cut short leaves the links into its lost part: the entries they led to, and
    // all below them, are nowhere in the file.
    if (reached) {
      for (const auto& [link, sibling] : {std::pair{entry.left_sibling, true}, std::pair{entry.right_sibling, true},
                                          std::pair{entry.child, false}}) {
        if (link != kNoEntry && link >= n) {
          out.push_back(UnlistedEntry{UnlistedEntry::Kind::LinkOutside, entry.index, link, sibling});
        }
      }
    }
    if (entry.index == 0) continue;
    // Only a link to an allocated entry can lead anywhere: the walk skips the rest.
    const bool has_child = entry.child < n && entries_[entry.child].object_type != kObjectUnallocated;
    std::optional<UnlistedEntry::Kind> kind;
    if (!reached) {
      if (entry.size != 0) kind = UnlistedEntry::Kind::Unreached;
    } else if (entry.object_type == kObjectStorage) {
      if (entry.size != 0) kind = UnlistedEntry::Kind::StorageWithBytes;
    } else if (entry.object_type == kObjectStream) {
      if (has_child) kind = UnlistedEntry::Kind::StreamWithEntries;
    } else if (entry.size != 0 || has_child) {
      kind = UnlistedEntry::Kind::NeitherKind;
    }
    if (kind) out.push_back(UnlistedEntry{*kind, entry.index, 0, false});
  }
  return out;
}

std::string unlisted_entry_finding(const CompoundDirEntry& entry, const UnlistedEntry& unlisted) {
  const std::string size = std::to_string(entry.size);
  switch (unlisted.kind) {
    case UnlistedEntry::Kind::LinkOutside:
      return (entry.index == 0 ? std::string("the root entry") : "entry " + entry.path) + " links to directory entry " +
             std::to_string(unlisted.link) + ", which the directory does not hold, not read";
    case UnlistedEntry::Kind::StorageWithBytes:
      return "entry " + entry.path + " is recorded as a storage but holds " + size + " bytes, not read";
    case UnlistedEntry::Kind::StreamWithEntries:
      return "entry " + entry.path + " is recorded as a stream but holds entries, not read as a storage";
    case UnlistedEntry::Kind::NeitherKind:
      return "entry " + entry.path + " is recorded as object type " + std::to_string(entry.object_type) +
             ", neither stream nor storage; its " + size + " bytes are not read";
    case UnlistedEntry::Kind::Unreached:
      break;
  }
  return "directory entry " + std::to_string(entry.index) + " (" + entry.name + ") holds " + size +
         " bytes but no storage reaches it, not read";
}

std::vector<CompoundFileFinding> unlisted_entry_findings(const CompoundFile& file) {
  std::vector<CompoundFileFinding> findings;
  for (const UnlistedEntry& unlisted : file.unlisted_entries()) {
    const CompoundDirEntry& entry = file.entries()[unlisted.index];
    // Entries a sibling link led to were the parent's; the root's siblings, anyone's.
    std::string where = entry.path;
    if (unlisted.kind == UnlistedEntry::Kind::LinkOutside && unlisted.sibling_link) {
      const std::size_t slash = entry.index == 0 ? std::string::npos : where.rfind('/');
      where.resize(slash == std::string::npos ? 0 : slash);
    }
    findings.push_back({std::move(where), unlisted_entry_finding(entry, unlisted)});
  }
  return findings;
}

std::optional<std::string> short_stream_finding(const CompoundFile& file, std::string_view path, std::uint64_t read) {
  const std::optional<std::uint32_t> index = file.find_entry(path);
  if (!index) return std::nullopt;
  const CompoundDirEntry& entry = file.entries()[*index];
  if (read >= entry.size) return std::nullopt;
  return "stream " + entry.path + " records " + std::to_string(entry.size) + " bytes but its sectors hold " +
         std::to_string(read) + ", the rest not read";
}

std::vector<std::string> unlisted_entry_texts(const CompoundFile& file) {
  std::vector<std::string> texts;
  for (CompoundFileFinding& finding : unlisted_entry_findings(file)) texts.push_back(std::move(finding.text));
  return texts;
}

}  // namespace norvex::core
