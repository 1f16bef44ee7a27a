#include "core/image/fastest_deflate.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/processor_features.hpp"

namespace norvex::core {
namespace {

// The compressor's constants at its fastest level and default memory level.
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr std::size_t kMinLookahead = kMaxMatch + kMinMatch + 1;
constexpr std::size_t kWindowInit = kMaxMatch;
constexpr unsigned kHashBits = 15;
constexpr unsigned kHashSize = 1U << kHashBits;
constexpr unsigned kHashMask = kHashSize - 1;
constexpr unsigned kHashShift = (kHashBits + kMinMatch - 1) / kMinMatch;
constexpr std::size_t kSymbolBufferSize = 1U << 14;  // symbols a block holds, less one
constexpr unsigned kMaxInsert = 4;
constexpr int kNiceMatch = 8;
constexpr unsigned kMaxChain = 4;

// The bytes a block of `symbols` symbols takes at most as codes (48 bits a symbol, the end of the
// block and the bits held before it), with a word to spare.
constexpr std::size_t block_code_room(std::size_t symbols) { return (symbols + 2) * 6 + 8; }
constexpr std::size_t kBlockCodeRoom = block_code_room(kSymbolBufferSize);

constexpr int kLengthCodes = 29;
constexpr int kLiterals = 256;
constexpr int kLCodes = kLiterals + 1 + kLengthCodes;
constexpr int kDCodes = 30;
constexpr int kBlCodes = 19;
constexpr int kHeapSize = 2 * kLCodes + 1;
constexpr int kMaxBits = 15;
constexpr int kMaxBlBits = 7;
constexpr int kEndBlock = 256;
constexpr int kRep3To6 = 16;
constexpr int kRepZero3To10 = 17;
constexpr int kRepZero11To138 = 18;

constexpr int kExtraLBits[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kExtraDBits[kDCodes] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int kExtraBlBits[kBlCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
constexpr std::uint8_t kBlOrder[kBlCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct Code {
  std::uint16_t freq_or_code = 0;
  std::uint16_t dad_or_len = 0;
};

unsigned reverse_bits(unsigned code, int length) {
  unsigned result = 0;
  do {
    result |= code & 1;
    code >>= 1;
    result <<= 1;
  } while (--length > 0);
  return result >> 1;
}

// The codes of a tree from its lengths and the count of codes of each length.
void make_codes(Code* tree, int max_code, const std::uint16_t* length_counts) {
  std::uint16_t next_code[kMaxBits + 1];
  unsigned code = 0;
  for (int bits = 1; bits <= kMaxBits; ++bits) {
    code = (code + length_counts[bits - 1]) << 1;
    next_code[bits] = static_cast<std::uint16_t>(code);
  }
  for (int n = 0; n <= max_code; ++n) {
    const int length = tree[n].dad_or_len;
    if (length == 0) continue;
    tree[n].freq_or_code = static_cast<std::uint16_t>(reverse_bits(next_code[length]++, length));
  }
}

struct StaticTables {
  Code ltree[kLCodes + 2];
  Code dtree[kDCodes];
  std::uint8_t dist_code[512];
  std::uint8_t length_code[kMaxMatch - kMinMatch + 1];
  int base_length[kLengthCodes];
  int base_dist[kDCodes];

  StaticTables() {
    int length = 0;
    int code = 0;
    for (code = 0; code < kLengthCodes - 1; ++code) {
      base_length[code] = length;
      for (int n = 0; n < (1 << kExtraLBits[code]); ++n) length_code[length++] = static_cast<std::uint8_t>(code);
    }
    // Length 258 has a code of its own: the last length of the code before is taken over.
    length_code[length - 1] = static_cast<std::uint8_t>(code);
    base_length[code] = 0;
    int dist = 0;
    for (code = 0; code < 16; ++code) {
      base_dist[code] = dist;
      for (int n = 0; n < (1 << kExtraDBits[code]); ++n) dist_code[dist++] = static_cast<std::uint8_t>(code);
    }
    dist >>= 7;
    for (; code < kDCodes; ++code) {
      base_dist[code] = dist << 7;
      for (int n = 0; n < (1 << (kExtraDBits[code] - 7)); ++n) dist_code[256 + dist++] = static_cast<std::uint8_t>(code);
    }
    std::uint16_t counts[kMaxBits + 1] = {};
    int n = 0;
    while (n <= 143) ltree[n++].dad_or_len = 8, ++counts[8];
    while (n <= 255) ltree[n++].dad_or_len = 9, ++counts[9];
    while (n <= 279) ltree[n++].dad_or_len = 7, ++counts[7];
    while (n <= 287) ltree[n++].dad_or_len = 8, ++counts[8];
    make_codes(ltree, kLCodes + 1, counts);
    for (n = 0; n < kDCodes; ++n) {
      dtree[n].dad_or_len = 5;
      dtree[n].freq_or_code = static_cast<std::uint16_t>(reverse_bits(static_cast<unsigned>(n), 5));
    }
  }
};

const StaticTables& tables() {
  static const StaticTables kTables;
  return kTables;
}

struct TreeKind {
  const Code* static_tree;
  const int* extra_bits;
  int extra_base;
  int elements;
  int max_length;
};

struct Tree {
  Code* codes;
  int max_code = 0;
  TreeKind kind;
};

#if defined(__x86_64__) && defined(__GNUC__)
// `slide_positions` 64 positions at a time, as far as whole sets of 64 go: the slide touches twice the window's bytes of index for each
// window of input, as much memory as the input itself.
[[gnu::target("avx2")]] std::size_t slide_positions_avx2(std::uint16_t* positions, std::size_t count,
                                                         std::uint16_t window) {
  const __m256i by = _mm256_set1_epi16(static_cast<short>(window));
  std::size_t i = 0;
  for (; i + 64 <= count; i += 64) {
    auto* at = reinterpret_cast<__m256i*>(positions + i);
    const __m256i p0 = _mm256_loadu_si256(at), p1 = _mm256_loadu_si256(at + 1), p2 = _mm256_loadu_si256(at + 2),
                  p3 = _mm256_loadu_si256(at + 3);
    _mm256_storeu_si256(at, _mm256_subs_epu16(p0, by));
    _mm256_storeu_si256(at + 1, _mm256_subs_epu16(p1, by));
    _mm256_storeu_si256(at + 2, _mm256_subs_epu16(p2, by));
    _mm256_storeu_si256(at + 3, _mm256_subs_epu16(p3, by));
  }
  return i;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// `slide_positions` 128 positions at a time, as far as whole sets of 128 go.
[[gnu::target("avx512f,avx512bw")]] std::size_t slide_positions_avx512(std::uint16_t* positions, std::size_t count,
                                                                       std::uint16_t window) {
  const __m512i by = _mm512_set1_epi16(static_cast<short>(window));
  std::size_t i = 0;
  for (; i + 128 <= count; i += 128) {
    auto* at = positions + i;
    const __m512i p0 = _mm512_loadu_si512(at), p1 = _mm512_loadu_si512(at + 32), p2 = _mm512_loadu_si512(at + 64),
                  p3 = _mm512_loadu_si512(at + 96);
    _mm512_storeu_si512(at, _mm512_subs_epu16(p0, by));
    _mm512_storeu_si512(at + 32, _mm512_subs_epu16(p1, by));
    _mm512_storeu_si512(at + 64, _mm512_subs_epu16(p2, by));
    _mm512_storeu_si512(at + 96, _mm512_subs_epu16(p3, by));
  }
  return i;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The length of a match whose first three bytes are taken as equal, found 32 bytes at a time: a
// picture's matches are mostly of the longest length, which eight bytes at a time take 32 steps
// to reach. It reads no byte the steps of eight would not.
[[gnu::target("avx2")]] int match_length_from_third_avx2(const unsigned char* scan, const unsigned char* match) {
  for (int len = 3; len < kMaxMatch; len += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scan + len));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(match + len));
    const auto equal = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, b)));
    if (equal != 0xFFFFFFFFU) {
      const int at = len + std::countr_zero(~equal);
      return at < kMaxMatch ? at : kMaxMatch;
    }
  }
  return kMaxMatch;
}
#endif

// Moves every position in the match index back by a window: those that fall out of the window
// become the empty position 0.
void slide_positions(std::uint16_t* positions, std::size_t count, std::uint16_t window) {
  std::size_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  if (has_avx512bw()) {
    i = slide_positions_avx512(positions, count, window);
  } else if (has_avx2()) {
    i = slide_positions_avx2(positions, count, window);
  }
  const __m128i by = _mm_set1_epi16(static_cast<short>(window));
  for (; i + 8 <= count; i += 8) {
    auto* at = reinterpret_cast<__m128i*>(positions + i);
    _mm_storeu_si128(at, _mm_subs_epu16(_mm_loadu_si128(at), by));
  }
#endif
  for (; i < count; ++i) positions[i] = static_cast<std::uint16_t>(positions[i] >= window ? positions[i] - window : 0);
}

}  // namespace

struct FastestDeflate::State {
  const StaticTables* static_tables = &tables();
  const bool wide_compare = has_avx2();
  // The sliding window, twice its size, and the match index: the latest position of each hash
  // and, per position, the one before it with the same hash.
  std::size_t w_size;
  std::size_t w_mask;
  std::size_t window_size;
  std::vector<unsigned char> window;
  std::vector<std::uint16_t> prev;
  std::vector<std::uint16_t> head;
  std::size_t high_water = 0;
  unsigned ins_h = 0;
  long block_start = 0;
  std::size_t strstart = 0;
  std::size_t match_start = 0;
  std::size_t lookahead = 0;
  std::size_t insert = 0;
  unsigned match_length = kMinMatch - 1;

  // The block being gathered: its symbols (distance low, high, literal or length) and counts.
  std::vector<unsigned char> symbols;
  std::size_t sym_next = 0;
  std::size_t sym_end;
  Code dyn_ltree[kHeapSize];
  Code dyn_dtree[2 * kDCodes + 1];
  Code bl_tree[2 * kBlCodes + 1];
  Tree l_desc;
  Tree d_desc;
  Tree bl_desc;
  std::uint16_t bl_count[kMaxBits + 1] = {};
  int heap[kHeapSize] = {};
  int heap_len = 0;
  int heap_max = 0;
  std::uint8_t depth[kHeapSize] = {};
  std::uint64_t opt_len = 0;
  std::uint64_t static_len = 0;

  // The output: bytes written and not yet handed over, and the bits not yet written as bytes
  // (fewer than 32 between calls; fewer than 8 once flushed).
  std::vector<unsigned char> pending;
  std::size_t pending_out = 0;
  std::uint64_t bi_buf = 0;
  int bi_valid = 0;
  bool finished = false;

  explicit State(int window_bits)
      : w_size(std::size_t{1} << window_bits),
        w_mask(w_size - 1),
        window_size(2 * w_size),
        window(window_size),
        prev(w_size),
        head(kHashSize, 0),
        symbols(kSymbolBufferSize * 3),
        sym_end((kSymbolBufferSize - 1) * 3),
        l_desc{dyn_ltree, 0, {tables().ltree, kExtraLBits, kLiterals + 1, kLCodes, kMaxBits}},
        d_desc{dyn_dtree, 0, {tables().dtree, kExtraDBits, 0, kDCodes, kMaxBits}},
        bl_desc{bl_tree, 0, {nullptr, kExtraBlBits, 0, kBlCodes, kMaxBlBits}} {
    // Room for a full block's codes (`compress_block`) after its trees and some output not yet
    // handed over, so that the output seldom grows.
    pending.reserve(kBlockCodeRoom + (std::size_t{1} << 12));
    init_block();
  }

  std::size_t max_dist() const { return w_size - kMinLookahead; }

  void init_block() {
    for (auto& c : dyn_ltree) c.freq_or_code = 0;
    for (auto& c : dyn_dtree) c.freq_or_code = 0;
    for (auto& c : bl_tree) c.freq_or_code = 0;
    dyn_ltree[kEndBlock].freq_or_code = 1;
    opt_len = static_len = 0;
    sym_next = 0;
  }

  void put_byte(unsigned value) { pending.push_back(static_cast<unsigned char>(value)); }
  void put_short(unsigned value) {
    put_byte(value & 0xFF);
    put_byte((value >> 8) & 0xFF);
  }
  // The bits go out in whole 32-bit words, lowest first: the same bytes as sent bit by bit.
  void send_bits(unsigned value, int length) {
    bi_buf |= std::uint64_t{value} << bi_valid;
    bi_valid += length;
    if (bi_valid >= 32) {
      put_short(static_cast<unsigned>(bi_buf & 0xFFFF));
      put_short(static_cast<unsigned>((bi_buf >> 16) & 0xFFFF));
      bi_buf >>= 32;
      bi_valid -= 32;
    }
  }
  void send_code(int c, const Code* tree) { send_bits(tree[c].freq_or_code, tree[c].dad_or_len); }
  // Writes the whole bytes of the bits.
  void bi_flush() {
    while (bi_valid >= 8) {
      put_byte(static_cast<unsigned>(bi_buf & 0xFF));
      bi_buf >>= 8;
      bi_valid -= 8;
    }
  }
  // Writes every bit, the last byte filled up with zeros.
  void bi_windup() {
    bi_flush();
    if (bi_valid > 0) put_byte(static_cast<unsigned>(bi_buf & 0xFF));
    bi_buf = 0;
    bi_valid = 0;
  }

  bool smaller(const Code* tree, int n, int m) const {
    return tree[n].freq_or_code < tree[m].freq_or_code ||
           (tree[n].freq_or_code == tree[m].freq_or_code && depth[n] <= depth[m]);
  }
  void pq_down_heap(const Code* tree, int k) {
    const int v = heap[k];
    int j = k << 1;
    while (j <= heap_len) {
      if (j < heap_len && smaller(tree, heap[j + 1], heap[j])) ++j;
      if (smaller(tree, v, heap[j])) break;
      heap[k] = heap[j];
      k = j;
      j <<= 1;
    }
    heap[k] = v;
  }

  void gen_bitlen(Tree& desc) {
    Code* tree = desc.codes;
    const int max_code = desc.max_code;
    const Code* stree = desc.kind.static_tree;
    const int* extra = desc.kind.extra_bits;
    const int base = desc.kind.extra_base;
    const int max_length = desc.kind.max_length;
    int overflow = 0;
    for (auto& count : bl_count) count = 0;
    tree[heap[heap_max]].dad_or_len = 0;
    int h = heap_max + 1;
    for (; h < kHeapSize; ++h) {
      const int n = heap[h];
      int bits = tree[tree[n].dad_or_len].dad_or_len + 1;
      if (bits > max_length) bits = max_length, ++overflow;
      tree[n].dad_or_len = static_cast<std::uint16_t>(bits);
      if (n > max_code) continue;
      ++bl_count[bits];
      int xbits = 0;
      if (n >= base) xbits = extra[n - base];
      const std::uint64_t f = tree[n].freq_or_code;
      opt_len += f * static_cast<unsigned>(bits + xbits);
      if (stree != nullptr) static_len += f * static_cast<unsigned>(stree[n].dad_or_len + xbits);
    }
    if (overflow == 0) return;
    do {
      int bits = max_length - 1;
      while (bl_count[bits] == 0) --bits;
      --bl_count[bits];
      bl_count[bits + 1] = static_cast<std::uint16_t>(bl_count[bits + 1] + 2);
      --bl_count[max_length];
      overflow -= 2;
    } while (overflow > 0);
    for (int bits = max_length; bits != 0; --bits) {
      int n = bl_count[bits];
      while (n != 0) {
        const int m = heap[--h];
        if (m > max_code) continue;
        if (tree[m].dad_or_len != static_cast<unsigned>(bits)) {
          opt_len += (static_cast<std::uint64_t>(bits) - tree[m].dad_or_len) * tree[m].freq_or_code;
          tree[m].dad_or_len = static_cast<std::uint16_t>(bits);
        }
        --n;
      }
    }
  }

  void build_tree(Tree& desc) {
    Code* tree = desc.codes;
    const Code* stree = desc.kind.static_tree;
    const int elements = desc.kind.elements;
    int max_code = -1;
    heap_len = 0;
    heap_max = kHeapSize;
    for (int n = 0; n < elements; ++n) {
      if (tree[n].freq_or_code != 0) {
        heap[++heap_len] = max_code = n;
        depth[n] = 0;
      } else {
        tree[n].dad_or_len = 0;
      }
    }
    while (heap_len < 2) {
      const int node = heap[++heap_len] = (max_code < 2 ? ++max_code : 0);
      tree[node].freq_or_code = 1;
      depth[node] = 0;
      --opt_len;
      if (stree != nullptr) static_len -= stree[node].dad_or_len;
    }
    desc.max_code = max_code;
    for (int n = heap_len / 2; n >= 1; --n) pq_down_heap(tree, n);
    int node = elements;
    do {
      const int n = heap[1];
      heap[1] = heap[heap_len--];
      pq_down_heap(tree, 1);
      const int m = heap[1];
      heap[--heap_max] = n;
      heap[--heap_max] = m;
      tree[node].freq_or_code = static_cast<std::uint16_t>(tree[n].freq_or_code + tree[m].freq_or_code);
      depth[node] = static_cast<std::uint8_t>((depth[n] >= depth[m] ? depth[n] : depth[m]) + 1);
      tree[n].dad_or_len = tree[m].dad_or_len = static_cast<std::uint16_t>(node);
      heap[1] = node++;
      pq_down_heap(tree, 1);
    } while (heap_len >= 2);
    heap[--heap_max] = heap[1];
    gen_bitlen(desc);
    make_codes(tree, max_code, bl_count);
  }

  void scan_tree(Code* tree, int max_code) {
    int prevlen = -1;
    int nextlen = tree[0].dad_or_len;
    int count = 0;
    int max_count = 7;
    int min_count = 4;
    if (nextlen == 0) max_count = 138, min_count = 3;
    tree[max_code + 1].dad_or_len = 0xFFFF;
    for (int n = 0; n <= max_code; ++n) {
      const int curlen = nextlen;
      nextlen = tree[n + 1].dad_or_len;
      if (++count < max_count && curlen == nextlen) continue;
      if (count < min_count) {
        bl_tree[curlen].freq_or_code = static_cast<std::uint16_t>(bl_tree[curlen].freq_or_code + count);
      } else if (curlen != 0) {
        if (curlen != prevlen) ++bl_tree[curlen].freq_or_code;
        ++bl_tree[kRep3To6].freq_or_code;
      } else if (count <= 10) {
        ++bl_tree[kRepZero3To10].freq_or_code;
      } else {
        ++bl_tree[kRepZero11To138].freq_or_code;
      }
      count = 0;
      prevlen = curlen;
      next_run_limits(curlen, nextlen, max_count, min_count);
    }
  }

  // The longest run of one code length the tree's encoding takes at once, and the shortest it
  // sends as a repeat, for the run that follows a run of `curlen` before one of `nextlen`.
  static void next_run_limits(int curlen, int nextlen, int& max_count, int& min_count) {
    if (nextlen == 0) {
      max_count = 138, min_count = 3;
    } else if (curlen == nextlen) {
      max_count = 6, min_count = 3;
    } else {
      max_count = 7, min_count = 4;
    }
  }

  void send_tree(const Code* tree, int max_code) {
    int prevlen = -1;
    int nextlen = tree[0].dad_or_len;
    int count = 0;
    int max_count = 7;
    int min_count = 4;
    if (nextlen == 0) max_count = 138, min_count = 3;
    for (int n = 0; n <= max_code; ++n) {
      const int curlen = nextlen;
      nextlen = tree[n + 1].dad_or_len;
      if (++count < max_count && curlen == nextlen) continue;
      if (count < min_count) {
        do send_code(curlen, bl_tree);
        while (--count != 0);
      } else if (curlen != 0) {
        if (curlen != prevlen) {
          send_code(curlen, bl_tree);
          --count;
        }
        send_code(kRep3To6, bl_tree);
        send_bits(static_cast<unsigned>(count - 3), 2);
      } else if (count <= 10) {
        send_code(kRepZero3To10, bl_tree);
        send_bits(static_cast<unsigned>(count - 3), 3);
      } else {
        send_code(kRepZero11To138, bl_tree);
        send_bits(static_cast<unsigned>(count - 11), 7);
      }
      count = 0;
      prevlen = curlen;
      next_run_limits(curlen, nextlen, max_count, min_count);
    }
  }

  int build_bl_tree() {
    scan_tree(dyn_ltree, l_desc.max_code);
    scan_tree(dyn_dtree, d_desc.max_code);
    build_tree(bl_desc);
    int max_blindex = kBlCodes - 1;
    for (; max_blindex >= 3; --max_blindex) {
      if (bl_tree[kBlOrder[max_blindex]].dad_or_len != 0) break;
    }
    opt_len += 3 * (static_cast<std::uint64_t>(max_blindex) + 1) + 5 + 5 + 4;
    return max_blindex;
  }

  void send_all_trees(int lcodes, int dcodes, int blcodes) {
    send_bits(static_cast<unsigned>(lcodes - 257), 5);
    send_bits(static_cast<unsigned>(dcodes - 1), 5);
    send_bits(static_cast<unsigned>(blcodes - 4), 4);
    for (int rank = 0; rank < blcodes; ++rank) send_bits(bl_tree[kBlOrder[rank]].dad_or_len, 3);
    send_tree(dyn_ltree, lcodes - 1);
    send_tree(dyn_dtree, dcodes - 1);
  }

  // A block's symbols written straight into room made for them beforehand (no symbol takes more
  // than 48 bits), the bits kept in a local word: the block is most of the output's bits.
  void compress_block(const Code* ltree, const Code* dtree) {
    const StaticTables& t = *static_tables;
    const std::size_t start = pending.size();
    pending.resize(start + block_code_room(sym_next / 3));
    unsigned char* out = pending.data() + start;
    std::uint64_t bits = bi_buf;
    int count = bi_valid;
    const auto put = [&](unsigned value, int length) {
      bits |= std::uint64_t{value} << count;
      count += length;
      if (count >= 32) {
        out[0] = static_cast<unsigned char>(bits);
        out[1] = static_cast<unsigned char>(bits >> 8);
        out[2] = static_cast<unsigned char>(bits >> 16);
        out[3] = static_cast<unsigned char>(bits >> 24);
        out += 4;
        bits >>= 32;
        count -= 32;
      }
    };
    std::size_t sx = 0;
    while (sx < sym_next) {
      unsigned dist = symbols[sx] | (unsigned{symbols[sx + 1]} << 8);
      int lc = symbols[sx + 2];
      sx += 3;
      if (dist == 0) {
        put(ltree[lc].freq_or_code, ltree[lc].dad_or_len);
        continue;
      }
      int code = t.length_code[lc];
      put(ltree[code + kLiterals + 1].freq_or_code, ltree[code + kLiterals + 1].dad_or_len);
      int extra = kExtraLBits[code];
      if (extra != 0) put(static_cast<unsigned>(lc - t.base_length[code]), extra);
      --dist;
      code = dist < 256 ? t.dist_code[dist] : t.dist_code[256 + (dist >> 7)];
      put(dtree[code].freq_or_code, dtree[code].dad_or_len);
      extra = kExtraDBits[code];
      if (extra != 0) put(dist - static_cast<unsigned>(t.base_dist[code]), extra);
    }
    put(ltree[kEndBlock].freq_or_code, ltree[kEndBlock].dad_or_len);
    pending.resize(static_cast<std::size_t>(out - pending.data()));
    bi_buf = bits;
    bi_valid = count;
  }

  void stored_block(const unsigned char* buf, std::size_t stored_len, bool last) {
    send_bits(last ? 1 : 0, 3);
    bi_windup();
    put_short(static_cast<unsigned>(stored_len) & 0xFFFF);
    put_short(~static_cast<unsigned>(stored_len) & 0xFFFF);
    pending.insert(pending.end(), buf, buf + stored_len);
  }

  void flush_block(const unsigned char* buf, std::size_t stored_len, bool last) {
    build_tree(l_desc);
    build_tree(d_desc);
    const int max_blindex = build_bl_tree();
    std::uint64_t opt_lenb = (opt_len + 3 + 7) >> 3;
    const std::uint64_t static_lenb = (static_len + 3 + 7) >> 3;
    if (static_lenb <= opt_lenb) opt_lenb = static_lenb;
    if (stored_len + 4 <= opt_lenb && buf != nullptr) {
      stored_block(buf, stored_len, last);
    } else if (static_lenb == opt_lenb) {
      send_bits((1U << 1) + (last ? 1 : 0), 3);
      compress_block(static_tables->ltree, static_tables->dtree);
    } else {
      send_bits((2U << 1) + (last ? 1 : 0), 3);
      send_all_trees(l_desc.max_code + 1, d_desc.max_code + 1, max_blindex + 1);
      compress_block(dyn_ltree, dyn_dtree);
    }
    init_block();
    if (last) bi_windup();
  }

  // Hands over what output there is room for.
  void flush_pending(FastestDeflate& stream) {
    bi_flush();
    std::size_t length = pending.size() - pending_out;
    if (length > stream.avail_out) length = stream.avail_out;
    if (length == 0) return;
    std::memcpy(stream.next_out, pending.data() + pending_out, length);
    stream.next_out += length;
    stream.avail_out -= length;
    pending_out += length;
    if (pending_out == pending.size()) {
      pending.clear();
      pending_out = 0;
    }
  }
  std::size_t pending_bytes() const { return pending.size() - pending_out; }

  void flush_block_only(FastestDeflate& stream, bool last) {
    flush_block(block_start >= 0 ? window.data() + block_start : nullptr,
                strstart - static_cast<std::size_t>(block_start), last);
    block_start = static_cast<long>(strstart);
    flush_pending(stream);
  }

  void update_hash(unsigned c) { ins_h = ((ins_h << kHashShift) ^ c) & kHashMask; }
  unsigned insert_string(std::size_t str) {
    update_hash(window[str + kMinMatch - 1]);
    const unsigned match_head = prev[str & w_mask] = head[ins_h];
    head[ins_h] = static_cast<std::uint16_t>(str);
    return match_head;
  }

  void fill_window(FastestDeflate& stream) {
    const std::size_t wsize = w_size;
    do {
      std::size_t more = window_size - lookahead - strstart;
      if (strstart >= wsize + max_dist()) {
        std::memcpy(window.data(), window.data() + wsize, wsize - more);
        match_start -= wsize;
        strstart -= wsize;
        block_start -= static_cast<long>(wsize);
        if (insert > strstart) insert = strstart;
        slide_positions(head.data(), head.size(), static_cast<std::uint16_t>(wsize));
        slide_positions(prev.data(), prev.size(), static_cast<std::uint16_t>(wsize));
        more += wsize;
      }
      if (stream.avail_in == 0) break;
      std::size_t n = stream.avail_in < more ? stream.avail_in : more;
      std::memcpy(window.data() + strstart + lookahead, stream.next_in, n);
      stream.next_in += n;
      stream.avail_in -= n;
      lookahead += n;
      if (lookahead + insert >= kMinMatch) {
        std::size_t str = strstart - insert;
        ins_h = window[str];
        update_hash(window[str + 1]);
        while (insert != 0) {
          update_hash(window[str + kMinMatch - 1]);
          prev[str & w_mask] = head[ins_h];
          head[ins_h] = static_cast<std::uint16_t>(str);
          ++str;
          --insert;
          if (lookahead + insert < kMinMatch) break;
        }
      }
    } while (lookahead < kMinLookahead && stream.avail_in != 0);
    // The bytes past the data that a match may compare are zeros until the data reaches them.
    if (high_water < window_size) {
      const std::size_t curr = strstart + lookahead;
      if (high_water < curr) {
        std::size_t init = window_size - curr;
        if (init > kWindowInit) init = kWindowInit;
        std::memset(window.data() + curr, 0, init);
        high_water = curr + init;
      } else if (high_water < curr + kWindowInit) {
        std::size_t init = curr + kWindowInit - high_water;
        if (init > window_size - high_water) init = window_size - high_water;
        std::memset(window.data() + high_water, 0, init);
        high_water += init;
      }
    }
  }

  static int match_length_from_third(const unsigned char* scan, const unsigned char* match) {
    int len = 3;
    if constexpr (std::endian::native == std::endian::little) {
      for (;;) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, scan + len, 8);
        std::memcpy(&b, match + len, 8);
        if (const std::uint64_t differ = a ^ b; differ != 0) return len + std::countr_zero(differ) / 8;
        len += 8;
        if (len >= kMaxMatch) return kMaxMatch;
      }
    }
    while (len < kMaxMatch && scan[len] == match[len]) ++len;
    return len;
  }

  unsigned longest_match(unsigned cur_match) {
    unsigned chain_length = kMaxChain;
    const unsigned char* scan = window.data() + strstart;
    int best_len = kMinMatch - 1;
    int nice_match = kNiceMatch;
    const std::size_t limit = strstart > max_dist() ? strstart - max_dist() : 0;
    unsigned char scan_end1 = scan[best_len - 1];
    unsigned char scan_end = scan[best_len];
    if (static_cast<unsigned>(nice_match) > lookahead) nice_match = static_cast<int>(lookahead);
    do {
      const unsigned char* match = window.data() + cur_match;
      if (match[best_len] != scan_end || match[best_len - 1] != scan_end1 || *match != *scan || match[1] != scan[1]) {
        continue;
      }
      // The first two bytes are equal; the third is not compared, as their hashes almost always
      // make it so. The length runs from there to the first byte that differs, compared eight at
      // a time, or to the longest match.
#if defined(__x86_64__) && defined(__GNUC__)
      const int len = wide_compare ? match_length_from_third_avx2(scan, match) : match_length_from_third(scan, match);
#else
      const int len = match_length_from_third(scan, match);
#endif
      if (len > best_len) {
        match_start = cur_match;
        best_len = len;
        if (len >= nice_match) break;
        scan_end1 = scan[best_len - 1];
        scan_end = scan[best_len];
      }
    } while ((cur_match = prev[cur_match & w_mask]) > limit && --chain_length != 0);
    if (static_cast<std::size_t>(best_len) <= lookahead) return static_cast<unsigned>(best_len);
    return static_cast<unsigned>(lookahead);
  }

  bool tally_literal(unsigned char c) {
    symbols[sym_next++] = 0;
    symbols[sym_next++] = 0;
    symbols[sym_next++] = c;
    ++dyn_ltree[c].freq_or_code;
    return sym_next == sym_end;
  }
  bool tally_match(unsigned distance, unsigned length) {
    const StaticTables& t = *static_tables;
    symbols[sym_next++] = static_cast<unsigned char>(distance);
    symbols[sym_next++] = static_cast<unsigned char>(distance >> 8);
    symbols[sym_next++] = static_cast<unsigned char>(length);
    --distance;
    ++dyn_ltree[t.length_code[length] + kLiterals + 1].freq_or_code;
    ++dyn_dtree[distance < 256 ? t.dist_code[distance] : t.dist_code[256 + (distance >> 7)]].freq_or_code;
    return sym_next == sym_end;
  }

  enum class Block { NeedMore, Done, FinishStarted, FinishDone };

  Block deflate_fast(FastestDeflate& stream, bool finish) {
    for (;;) {
      if (lookahead < kMinLookahead) {
        fill_window(stream);
        if (lookahead < kMinLookahead && !finish) return Block::NeedMore;
        if (lookahead == 0) break;
      }
      unsigned hash_head = 0;
      if (lookahead >= kMinMatch) hash_head = insert_string(strstart);
      if (hash_head != 0 && strstart - hash_head <= max_dist()) match_length = longest_match(hash_head);
      bool full;
      if (match_length >= kMinMatch) {
        full = tally_match(static_cast<unsigned>(strstart - match_start), match_length - kMinMatch);
        lookahead -= match_length;
        if (match_length <= kMaxInsert && lookahead >= kMinMatch) {
          --match_length;
          do {
            ++strstart;
            insert_string(strstart);
          } while (--match_length != 0);
          ++strstart;
        } else {
          strstart += match_length;
          match_length = 0;
          ins_h = window[strstart];
          update_hash(window[strstart + 1]);
        }
      } else {
        full = tally_literal(window[strstart]);
        --lookahead;
        ++strstart;
      }
      if (full) {
        flush_block_only(stream, false);
        if (stream.avail_out == 0) return Block::NeedMore;
      }
    }
    insert = strstart < kMinMatch - 1 ? strstart : kMinMatch - 1;
    if (finish) {
      flush_block_only(stream, true);
      if (stream.avail_out == 0) return Block::FinishStarted;
      return Block::FinishDone;
    }
    if (sym_next != 0) {
      flush_block_only(stream, false);
      if (stream.avail_out == 0) return Block::NeedMore;
    }
    return Block::Done;
  }
};

FastestDeflate::FastestDeflate(int window_bits) : state_(std::make_unique<State>(window_bits)) {}
FastestDeflate::FastestDeflate(FastestDeflate&&) noexcept = default;
FastestDeflate& FastestDeflate::operator=(FastestDeflate&&) noexcept = default;
FastestDeflate::~FastestDeflate() = default;

FastestDeflate::Status FastestDeflate::run(bool finish) {
  State& s = *state_;
  if (s.pending_bytes() != 0) {
    s.flush_pending(*this);
    if (avail_out == 0) return Status::Ok;
  }
  if (avail_in != 0 || s.lookahead != 0 || (finish && !s.finished)) {
    if (!s.finished) {
      const State::Block block = s.deflate_fast(*this, finish);
      if (block == State::Block::FinishStarted || block == State::Block::FinishDone) s.finished = true;
      if (block == State::Block::NeedMore || block == State::Block::FinishStarted) return Status::Ok;
      if (block == State::Block::Done) {
        s.flush_pending(*this);
        if (avail_out == 0) return Status::Ok;
      }
    }
  }
  if (!finish) return Status::Ok;
  return s.pending_bytes() == 0 && s.bi_valid == 0 ? Status::StreamEnd : Status::Ok;
}

}  // namespace norvex::core
