/*
 * Turns an in-memory set of storages and streams into the bytes of a compound file with 512-byte
 * sectors. Adding a stream records its parent storages as well, so the tree holds what
 * serialization later looks up by path. Serialization runs in a fixed order: it lists the entries,
 * links siblings into search trees, counts sectors, assigns each chain its place, and then writes
 * into one zero-filled buffer. Every chain is a run of consecutive sectors, which lets the writing
 * steps compute offsets directly instead of following the tables. The name check and the name
 * order are free functions that need no tree.
 */
#include "core/compound_file_writer.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "core/bytes.hpp"
#include "core/case_mapping.hpp"
#include "core/checked_reserve.hpp"
#include "core/compound_file_format.hpp"
#include "core/unicode_text.hpp"
#include "core/utf16.hpp"

namespace norvex::core {

namespace {

using Error = CompoundFileError;

constexpr std::uint64_t kSector = 512;
// Sizing, allocation and the final copy in serialize() test against this value and the header
// records it, so they must agree: a stream of 4095 bytes goes to mini sectors, one of 4096 to full
// sectors.
constexpr std::uint32_t kMiniCutoff = 4096;
constexpr std::uint64_t kValuesPerSector = kSector / 4;

// Gives 0 for a = 0, so an empty table takes no sectors; b must not be zero.
std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

std::string_view last_component(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A directory record in the making. The views and the bytes pointer borrow from the tree's own
// containers, so an Entry must not outlive them. The start field is a mini sector number or a
// sector number, depending on size.
struct Entry {
  std::string_view name;
  std::string_view path;
  const std::string* bytes = nullptr;  // streams only
  std::uint8_t object_type = kObjectRoot;
  std::uint32_t left = kNoEntry;
  std::uint32_t right = kNoEntry;
  std::uint32_t child = kNoEntry;
  std::uint32_t start = kEndOfChain;
  std::uint64_t size = 0;
};

// Writes the first 31 UTF-16 code units of a name (a longer name is cut there, even inside a
// surrogate pair) and the name length.
void put_name(char* record, std::string_view name) {
  const std::u16string units = utf8_to_utf16(name);
  const std::size_t count = std::min<std::size_t>(units.size(), 31);
  for (std::size_t i = 0; i < count; ++i) store_le<std::uint16_t>(record + 2 * i, units[i]);
  // The length counts bytes and includes the terminator: "Root Entry" has 10 units and stores 22.
  // The terminator itself is not written, so the record must already be zero-filled.
  store_le<std::uint16_t>(record + 64, static_cast<std::uint16_t>((count + 1) * 2));
}

// Links consecutive sectors into one chain: first 5 and count 3 give table[5] = 6, table[6] = 7
// and table[7] = kEndOfChain. A count of 0 writes nothing; the table must already reach first +
// count.
void chain_run(std::vector<std::uint32_t>& table, std::uint64_t first, std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i) {
    table[first + i] = i + 1 < count ? static_cast<std::uint32_t>(first + i + 1) : kEndOfChain;
  }
}

}  // namespace

void CompoundFileTree::add_stream(std::string_view path, std::string bytes) {
  add_stream(path, std::make_shared<const std::string>(std::move(bytes)));
}

void CompoundFileTree::add_stream(std::string_view path, std::shared_ptr<const std::string> bytes) {
  std::string normalized(path);
  std::replace(normalized.begin(), normalized.end(), '\\', '/');
  // Each prefix that ends before a slash becomes a storage: "a/b/c" inserts "a" and "a/b".
  // serialize() finds a parent by exactly this path.
  for (std::size_t slash = normalized.find('/'); slash != std::string::npos;
       slash = normalized.find('/', slash + 1)) {
    storages.insert(normalized.substr(0, slash));
  }
  // Adding the same normalized path again replaces the earlier contents.
  streams.insert_or_assign(std::move(normalized), std::move(bytes));
}

CfbResult<void> validate_compound_path(std::string_view path) {
  auto invalid = [&](const char* reason) {
    return std::unexpected(Error{Error::InvalidPath{std::string(path), reason}});
  };
  if (path.find('\\') != std::string_view::npos) return invalid(kPathHasBackslash);
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = std::min(path.find('/', begin), path.size());
    const std::string_view component = path.substr(begin, end - begin);
    if (component.find('\0') != std::string_view::npos) return invalid(kPathComponentHasNul);
    // The limit counts UTF-16 code units, not characters, so a character outside the basic plane
    // uses two. It matches the 31 units that put_name stores.
    if (utf16_length(component) > 31) return invalid(kPathComponentTooLong);
    if (end == path.size()) break;
    begin = end + 1;
  }
  return {};
}

// Shorter names sort first whatever their letters, so "b" comes before "aa"; only equal lengths
// compare by uppercase form. serialize() sorts by the same two keys, and the two must stay in
// step.
bool compare_entry_names(std::string_view a, std::string_view b) {
  const std::size_t na = scalar_count(a);
  const std::size_t nb = scalar_count(b);
  if (na != nb) return na < nb;
  return full_uppercase_system(a) < full_uppercase_system(b);
}

// Returns positions in a sorted list, not directory indexes. For a count of 4 the root is 1, its
// left is 0, its right is 2, and the right of 2 is 3. A count of 0 leaves the root at kNoEntry.
SiblingTree build_sibling_tree(std::size_t count) {
  SiblingTree tree{kNoEntry, std::vector<std::uint32_t>(count, kNoEntry), std::vector<std::uint32_t>(count, kNoEntry)};
  // Each range [begin, end) becomes a subtree rooted at its middle element.
  struct Range {
    std::size_t begin, end;
    std::uint32_t* link;
  };
  // The work items point into the tree's vectors, which must therefore keep their full size from
  // the start; growing them here would leave the links dangling.
  std::vector<Range> work{{0, count, &tree.root}};
  while (!work.empty()) {
    const Range r = work.back();
    work.pop_back();
    if (r.begin >= r.end) continue;
    const std::size_t mid = r.begin + (r.end - r.begin - 1) / 2;
    *r.link = static_cast<std::uint32_t>(mid);
    work.push_back({r.begin, mid, &tree.left[mid]});
    work.push_back({mid + 1, r.end, &tree.right[mid]});
  }
  return tree;
}

CfbResult<std::string> CompoundFileTree::serialize() const {
  // Entries: the root, the storages, then the streams, which is also the directory order.
  std::vector<Entry> entries;
  core::reserve_bounded(entries, 1 + storages.size() + streams.size());
  entries.push_back(Entry{"Root Entry", "", nullptr, kObjectRoot});
  std::unordered_map<std::string_view, std::uint32_t> storage_index;
  for (const std::string& path : storages) {
    storage_index.emplace(path, static_cast<std::uint32_t>(entries.size()));
    entries.push_back(Entry{last_component(path), path, nullptr, kObjectStorage});
  }
  // A null stream pointer is treated as an empty stream. The static string keeps the borrowed
  // address valid.
  static const std::string kNoBytes;
  for (const auto& [path, bytes] : streams) {
    entries.push_back(Entry{last_component(path), path, bytes ? bytes.get() : &kNoBytes, kObjectStream});
  }

  // Sibling trees: the children of each parent, sorted stably by name, as a balanced tree.
  constexpr std::uint32_t kOrphan = 0xFFFFFFFF;
  std::vector<std::uint32_t> parent_of(entries.size(), kOrphan);
  std::vector<std::uint32_t> child_count(entries.size(), 0);
  for (std::uint32_t i = 1; i < entries.size(); ++i) {
    const auto slash = entries[i].path.rfind('/');
    if (slash == std::string_view::npos) {
      parent_of[i] = 0;
    } else if (auto it = storage_index.find(entries[i].path.substr(0, slash)); it != storage_index.end()) {
      parent_of[i] = it->second;
    }
    // An entry whose parent path is not among the storages stays an orphan: it still gets a
    // directory record, but no child or sibling link leads to it.
    if (parent_of[i] != kOrphan) ++child_count[parent_of[i]];
  }
  std::vector<std::vector<std::uint32_t>> children(entries.size());
  for (std::uint32_t i = 0; i < entries.size(); ++i) core::reserve_bounded(children[i], child_count[i]);
  for (std::uint32_t i = 1; i < entries.size(); ++i) {
    if (parent_of[i] != kOrphan) children[parent_of[i]].push_back(i);
  }
  // Sort keys computed once per entry: the character count and the uppercase form.
  std::vector<std::pair<std::size_t, std::string>> keys(entries.size());
  for (std::uint32_t i = 1; i < entries.size(); ++i) {
    keys[i] = {scalar_count(entries[i].name), full_uppercase_system(entries[i].name)};
  }
  for (std::uint32_t p = 0; p < entries.size(); ++p) {
    std::vector<std::uint32_t>& list = children[p];
    if (list.empty()) continue;
    // Names with equal keys keep directory order, so a storage stays ahead of a stream.
    std::stable_sort(list.begin(), list.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    const SiblingTree tree = build_sibling_tree(list.size());
    // The tree speaks in list positions; going through list turns them into directory indexes.
    entries[p].child = list[tree.root];
    for (std::size_t k = 0; k < list.size(); ++k) {
      if (tree.left[k] != kNoEntry) entries[list[k]].left = list[tree.left[k]];
      if (tree.right[k] != kNoEntry) entries[list[k]].right = list[tree.right[k]];
    }
  }

  // Space, in 512-byte sectors.
  std::uint64_t m = 0;
  std::uint64_t d = 0;
  for (const Entry& e : entries) {
    // Empty streams take no space and keep start at kEndOfChain and size at 0. The allocation and
    // copy loops skip them by the same test.
    if (e.object_type != kObjectStream || e.bytes->empty()) continue;
    if (e.bytes->size() < kMiniCutoff) {
      m += ceil_div(e.bytes->size(), kMiniSectorSize);
    } else {
      d += ceil_div(e.bytes->size(), kSector);
    }
  }
  const std::uint64_t D = ceil_div(entries.size(), kSector / kDirEntrySize);
  const std::uint64_t MF = ceil_div(m, kValuesPerSector);
  const std::uint64_t MS = ceil_div(m, kSector / kMiniSectorSize);
  const std::uint64_t base = d + MS + D + MF;
  // The FAT must cover its own sectors and the DIFAT sectors that list it: a fixed point.
  std::uint64_t f = ceil_div(base + 1, kValuesPerSector);
  std::uint64_t X = 0;
  bool converged = false;
  // A larger FAT may need a DIFAT sector, which itself needs a FAT entry. With base = 16256, f
  // starts at 128 and X is 1, which needs 16385 entries and so 129 sectors; the next pass confirms
  // 129.
  for (int attempt = 0; attempt < 32; ++attempt) {
    X = ceil_div(f > kHeaderDifatSlots ? f - kHeaderDifatSlots : 0, kValuesPerSector - 1);
    const std::uint64_t need = ceil_div(base + f + X, kValuesPerSector);
    if (need == f) {
      converged = true;
      break;
    }
    f = std::max<std::uint64_t>(need, 1);
  }
  if (!converged) return std::unexpected(Error{Error::LayoutDidNotConverge{}});
  const std::uint64_t total = f + X + base;
  // The casts to 32 bits below rely on this bound.
  if (total >= kFirstMarker) {
    std::fputs("sector count exceeds the u32 sector-number space\n", stderr);
    std::abort();
  }

  // Sector order is FAT, DIFAT, directory, mini FAT, mini stream, then the large streams.
  const std::uint64_t dir_first = f + X;
  const std::uint64_t mini_fat_first = dir_first + D;
  const std::uint64_t mini_stream_first = mini_fat_first + MF;
  std::uint64_t next_sector = mini_stream_first + MS;
  std::uint64_t next_mini = 0;

  std::vector<std::uint32_t> fat(f * kValuesPerSector, kFreeSector);
  std::vector<std::uint32_t> mini_fat(MF * kValuesPerSector, kFreeSector);
  for (std::uint64_t s = 0; s < f; ++s) fat[s] = kFatMarker;
  for (std::uint64_t s = f; s < f + X; ++s) fat[s] = kDifatMarker;
  chain_run(fat, dir_first, D);
  chain_run(fat, mini_fat_first, MF);
  chain_run(fat, mini_stream_first, MS);

  // The root entry owns the mini stream, and its size counts whole mini sectors: streams of 10 and
  // 100 bytes take 1 + 2 of them, giving 192 bytes.
  if (m > 0) {
    entries[0].start = static_cast<std::uint32_t>(mini_stream_first);
    entries[0].size = m * kMiniSectorSize;
  }
  for (Entry& e : entries) {
    if (e.object_type != kObjectStream || e.bytes->empty()) continue;
    e.size = e.bytes->size();
    if (e.size < kMiniCutoff) {
      const std::uint64_t count = ceil_div(e.size, kMiniSectorSize);
      e.start = static_cast<std::uint32_t>(next_mini);
      chain_run(mini_fat, next_mini, count);
      next_mini += count;
    } else {
      const std::uint64_t count = ceil_div(e.size, kSector);
      e.start = static_cast<std::uint32_t>(next_sector);
      chain_run(fat, next_sector, count);
      next_sector += count;
    }
  }

  std::string out(static_cast<std::size_t>(kHeaderSize + total * kSector), '\0');
  char* h = out.data();
  std::memcpy(h, kCompoundFileMagic, 8);
  store_le<std::uint16_t>(h + 24, 0x003E);
  store_le<std::uint16_t>(h + 26, 3);
  store_le<std::uint16_t>(h + 28, 0xFFFE);
  // The sector size as a power of two: 2^9 = 512, so it must change together with kSector.
  store_le<std::uint16_t>(h + 30, 9);
  store_le<std::uint16_t>(h + 32, 6);
  store_le<std::uint32_t>(h + 44, static_cast<std::uint32_t>(f));
  store_le<std::uint32_t>(h + 48, static_cast<std::uint32_t>(dir_first));
  store_le<std::uint32_t>(h + 56, kMiniCutoff);
  store_le<std::uint32_t>(h + 60, MF > 0 ? static_cast<std::uint32_t>(mini_fat_first) : kEndOfChain);
  store_le<std::uint32_t>(h + 64, static_cast<std::uint32_t>(MF));
  store_le<std::uint32_t>(h + 68, X > 0 ? static_cast<std::uint32_t>(f) : kEndOfChain);
  store_le<std::uint32_t>(h + 72, static_cast<std::uint32_t>(X));
  // The FAT fills the first f sectors, so slot i simply names sector i.
  for (std::uint32_t i = 0; i < kHeaderDifatSlots; ++i) store_le<std::uint32_t>(h + 76 + 4 * i, i < f ? i : kFreeSector);

  auto sector_at = [&](std::uint64_t s) { return out.data() + kHeaderSize + s * kSector; };
  for (std::uint64_t i = 0; i < fat.size(); ++i) store_le<std::uint32_t>(sector_at(0) + 4 * i, fat[i]);
  for (std::uint64_t k = 0; k < X; ++k) {
    char* p = sector_at(f + k);
    for (std::uint64_t i = 0; i < kValuesPerSector - 1; ++i) {
      // Each DIFAT sector continues where the previous list ended: the header covers FAT sectors 0
      // to 108, the first DIFAT sector starts at 109 and the second at 236.
      const std::uint64_t fat_sector = kHeaderDifatSlots + (kValuesPerSector - 1) * k + i;
      store_le<std::uint32_t>(p + 4 * i, fat_sector < f ? static_cast<std::uint32_t>(fat_sector) : kFreeSector);
    }
    store_le<std::uint32_t>(p + 508, k + 1 < X ? static_cast<std::uint32_t>(f + k + 1) : kEndOfChain);
  }

  char* dir = sector_at(dir_first);
  for (std::uint64_t i = 0; i < D * (kSector / kDirEntrySize); ++i) {
    char* r = dir + i * kDirEntrySize;
    // Pads the last directory sector: 5 entries take two sectors, leaving 3 unused records that
    // are zero except for their links.
    if (i >= entries.size()) {
      store_le<std::uint32_t>(r + 68, kNoEntry);
      store_le<std::uint32_t>(r + 72, kNoEntry);
      store_le<std::uint32_t>(r + 76, kNoEntry);
      continue;
    }
    const Entry& e = entries[i];
    put_name(r, e.name);
    r[66] = static_cast<char>(e.object_type);
    r[67] = 1;
    store_le<std::uint32_t>(r + 68, e.left);
    store_le<std::uint32_t>(r + 72, e.right);
    store_le<std::uint32_t>(r + 76, e.child);
    if (i == 0) std::memcpy(r + 80, root_class_id.data(), 16);
    store_le<std::uint32_t>(r + 116, e.start);
    store_le<std::uint64_t>(r + 120, e.size);
  }

  for (std::uint64_t i = 0; i < mini_fat.size(); ++i) store_le<std::uint32_t>(sector_at(mini_fat_first) + 4 * i, mini_fat[i]);
  for (const Entry& e : entries) {
    if (e.object_type != kObjectStream || e.bytes->empty()) continue;
    // The mini stream is contiguous, so a mini sector's place follows from its number alone.
    char* target = e.size < kMiniCutoff ? sector_at(mini_stream_first) + e.start * std::uint64_t{kMiniSectorSize}
                                        : sector_at(e.start);
    std::memcpy(target, e.bytes->data(), e.bytes->size());
  }
  return out;
}

}  // namespace norvex::core
