/*
 * Cuts |KEY=VALUE| record text into fields and keeps the resulting pairs in keyed lists. A
 * RecordPairWalker first settles where its text begins and ends, then hands out one field per
 * call, either by searching for each bar or, for the schematic cut, through a PayloadScanner that
 * holds bit masks for one block of 64 bytes. The scanner only moves forwards, so the walker must
 * ask for positions in rising order. The split functions are loops over such a walker, and
 * classify_payload_bytes gives the same masks for a whole payload at once. Fields are views, so
 * the text must outlive them; RecordFields owns its strings.
 */
#include "core/record_pairs.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "core/processor_features.hpp"
#include "core/unicode_text.hpp"

namespace norvex::core {

bool is_property_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

std::string_view trim_ascii_space(std::string_view bytes) { return trim_by(bytes, is_property_space); }

std::string_view trim_property_value(std::string_view bytes) {
  bytes = trim_ascii_space(bytes);
  // One pass of each kind is made, so a NUL behind a further space stays: "5 \0 \0" loses its last
  // NUL, then the space before it, and ends as "5 \0".
  bytes = trim_by(bytes, [](char c) { return c == '\0'; });
  return trim_ascii_space(bytes);
}

std::string_view trim_line_breaks(std::string_view bytes) {
  return trim_by(bytes, [](char c) { return c == '\r' || c == '\n'; });
}

std::string_view trim_property_slice(std::string_view bytes, PropertyTrim mode) {
  switch (mode) {
    case PropertyTrim::TrimAscii: return trim_ascii_space(bytes);
    case PropertyTrim::TrimAsciiNul: return trim_property_value(bytes);
    case PropertyTrim::TrimLineBreaks: return trim_line_breaks(bytes);
    // TrimKey changes nothing here because next_at_bar trims the key itself once the field is
    // split.
    case PropertyTrim::Raw:
    case PropertyTrim::TrimKey: break;
  }
  return bytes;
}

namespace {

using detail::ByteClasses;

// One bit of a 64-bit word per byte; the 63 and 64 in the scanner's position sums rest on this
// size.
constexpr std::size_t kClassBlock = 64;

#if defined(__SSE2__)
constexpr std::size_t kClassChunk = 16;

// The classes of `avail` bytes (1 to 16) at `at`. A short tail is read as the 16 bytes that end
// with it when the payload has that many before its end, else from a zeroed copy, so that no
// byte beyond the payload is read.
void classify_chunk(const char* begin, const char* at, std::size_t avail, std::uint32_t& bars, std::uint32_t& equals,
                    std::uint32_t& high) {
  __m128i v;
  unsigned drop = 0;
  if (avail >= kClassChunk) {
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  } else if (static_cast<std::size_t>(at - begin) + avail >= kClassChunk) {
    // The load starts at or after `begin` by the test above, and its first bytes belong to the
    // chunk before. With 5 bytes left it starts 11 bytes early, and shifting the masks right by 11
    // puts the byte at `at` back on bit 0.
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + avail - kClassChunk));
    drop = static_cast<unsigned>(kClassChunk - avail);
  } else {
    // Reached only when the whole payload is shorter than 16 bytes. The zero padding is neither
    // '|' nor '=' and has no high bit, so it sets no bits.
    alignas(16) char tail[kClassChunk] = {};
    std::memcpy(tail, at, avail);
    v = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
  }
  bars = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('|')))) >> drop;
  equals = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('=')))) >> drop;
  high = static_cast<std::uint32_t>(_mm_movemask_epi8(v)) >> drop;
}

void add_chunk(ByteClasses& c, const char* begin, const char* at, std::size_t k, std::size_t avail) {
  std::uint32_t bars = 0;
  std::uint32_t equals = 0;
  std::uint32_t high = 0;
  classify_chunk(begin, at + k, avail, bars, equals, high);
  // Widened before the shift, since `k` goes up to 48 and would run past 32 bits.
  c.bars |= std::uint64_t{bars} << k;
  c.equals |= std::uint64_t{equals} << k;
  c.high |= std::uint64_t{high} << k;
}

// Bits past the payload's end are clear.
ByteClasses classify_block(const char* begin, const char* at, std::size_t avail) {
  ByteClasses c;
  if (avail >= kClassBlock) {
    // A whole block, as most are, is read without a test per chunk.
    for (std::size_t k = 0; k < kClassBlock; k += kClassChunk) add_chunk(c, begin, at, k, kClassChunk);
    return c;
  }
  for (std::size_t k = 0; k < avail; k += kClassChunk) add_chunk(c, begin, at, k, std::min(kClassChunk, avail - k));
  return c;
}
#else
ByteClasses classify_block(const char*, const char* at, std::size_t avail) {
  ByteClasses c;
  const std::size_t count = std::min(kClassBlock, avail);
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint64_t bit = std::uint64_t{1} << k;
    if (at[k] == '|') c.bars |= bit;
    if (at[k] == '=') c.equals |= bit;
    if ((static_cast<unsigned char>(at[k]) & 0x80) != 0) c.high |= bit;
  }
  return c;
}
#endif

std::string_view text_until_end(std::string_view text, TextEnd end) {
  switch (end) {
    case TextEnd::Whole: break;
    // Without a NUL, find gives npos and substr then keeps the whole text.
    case TextEnd::FirstNul: return text.substr(0, text.find('\0'));
    case TextEnd::OneTrailingNul:
      if (text.ends_with('\0')) text.remove_suffix(1);
      break;
  }
  return text;
}

[[gnu::always_inline]] inline RecordField field_of(std::string_view text, std::size_t equals, bool ascii) {
  // Covers both npos from a failed find and an `equals` equal to the size, which the schematic cut
  // passes for a field without '='.
  if (equals >= text.size()) return RecordField{text, text, {}, false, ascii};
  return RecordField{text, text.substr(0, equals), text.substr(equals + 1), true, ascii};
}

}  // namespace

namespace detail {

PayloadScanner::PayloadScanner(std::string_view payload) : bytes_(payload.data()), size_(payload.size()) {
  // An empty payload keeps clear masks, and next() returns its size, 0, without looking at them.
  if (size_ != 0) classes_ = classify_block(bytes_, bytes_, size_);
}

[[gnu::always_inline]] inline bool PayloadScanner::plain_field_at(std::size_t at, std::size_t& size, std::size_t& equals,
                                                                 bool& ascii) const {
  // For "|A=1|B=2" with `at` 0, the bars after it leave bit 3 lowest, so `size` is 3; the equals
  // mask within those 3 bits has bit 1, so `equals` is 1. Changes nothing in the scanner: a false
  // result sends the caller to the general search, which loads further blocks.
  const std::size_t within = at - block_start_;
  // A bar on the block's last byte has nothing after it in hand, and shifting by `within + 1`
  // would then be a shift by 64, which is undefined. A position past the block fails here too.
  if (within >= kClassBlock - 1 || ((classes_.bars >> within) & 1) == 0) return false;
  const std::uint64_t bars_after = classes_.bars >> (within + 1);
  // No later bar means that the field leaves the block or is the payload's last; a bar at once
  // means an empty field.
  if (bars_after == 0 || (bars_after & 1) != 0) return false;
  size = static_cast<std::size_t>(std::countr_zero(bars_after));
  const std::uint64_t in_field = (std::uint64_t{1} << size) - 1;
  const std::uint64_t equals_in = (classes_.equals >> (within + 1)) & in_field;
  if (equals_in == 0 || (equals_in & 1) != 0) return false;
  equals = static_cast<std::size_t>(std::countr_zero(equals_in));
  ascii = ((classes_.high >> (within + 1)) & in_field) == 0;
  return true;
}

[[gnu::always_inline]] inline bool PayloadScanner::ascii_between(std::size_t from, std::size_t to) const {
  // The last high byte before `to` decides: the range is ASCII when that byte lies before `from`.
  // One in the block in hand is later than any in earlier blocks, so high_before_block_ counts
  // only when `below` is 0.
  const std::size_t within = to - block_start_;
  const std::uint64_t below = within >= kClassBlock ? classes_.high : classes_.high & ((std::uint64_t{1} << within) - 1);
  if (below != 0) return block_start_ + 63 - static_cast<std::size_t>(std::countl_zero(below)) < from;
  return high_before_block_ <= from;
}

[[gnu::always_inline]] inline std::size_t PayloadScanner::next(std::size_t from, std::uint64_t ByteClasses::*cls,
                                                          bool other) {
  while (from < size_) {
    // `from` must not lie before the block in hand, as the unsigned difference would wrap and look
    // like a position far ahead.
    const std::size_t within = from - block_start_;
    if (within >= kClassBlock) {
      next_block();
      continue;
    }
    std::uint64_t bits = classes_.*cls;
    // Inverted before the shift, so that the zeros shifted in at the top don't pass for bytes of
    // another kind. The clear bits past the payload's end do turn into ones, which is why the
    // result is capped at size_.
    if (other) bits = ~bits;
    bits >>= within;
    if (bits != 0) return std::min(size_, from + static_cast<std::size_t>(std::countr_zero(bits)));
    from = block_start_ + kClassBlock;
  }
  return size_;
}

void PayloadScanner::next_block() {
  // Must run before classes_ is overwritten. With the last high byte at bit 5, countl_zero gives
  // 58 and the mark becomes block_start_ + 6; a block without high bytes leaves the older mark
  // standing.
  if (classes_.high != 0) high_before_block_ = block_start_ + 64 - static_cast<std::size_t>(std::countl_zero(classes_.high));
  block_start_ += kClassBlock;
  classes_ = classify_block(bytes_, bytes_ + block_start_, size_ - block_start_);
}

}  // namespace detail

RecordPairWalker::RecordPairWalker(std::string_view text, const PairWalk& walk) : walk_(walk) {
  // The order matters: the end is cut first, then the marker is matched, and only then is a
  // leading bar dropped, since a marker may itself begin with '|'. "|MARK=X|A=1|" with the marker
  // "|MARK=X" becomes "|A=1|", then "A=1|".
  text = text_until_end(text, walk.end);
  if (!walk.lead.empty() && text.starts_with(walk.lead)) text.remove_prefix(walk.lead.size());
  if (walk.cut == FieldCut::AfterEachValue) {
    // The leading bar stays, because this cut reads a bar as the opening of a field. The scanner
    // gets the text as cut so far, so its positions are also positions in text_.
    scan_ = detail::PayloadScanner(text);
  } else if (walk.fields == WalkedFields::Every) {
    if (text.starts_with('|')) text.remove_prefix(1);
    // Makes "" and "|" yield no field at all, while "||" still leaves one bar and so yields one
    // empty field.
    finished_ = text.empty();
  }
  text_ = text;
}

std::optional<RecordField> RecordPairWalker::next_at_bar() {
  while (!finished_) {
    std::string_view field;
    const std::size_t bar = text_.find('|', at_);
    if (bar == std::string_view::npos) {
      field = text_.substr(at_);
      finished_ = true;
      // A closing bar ends the last field rather than opening an empty one.
      if (walk_.fields == WalkedFields::Every && field.empty() && at_ != 0) return std::nullopt;
    } else {
      field = text_.substr(at_, bar - at_);
      at_ = bar + 1;
    }
    // Returned as cut: the walk's trim mode isn't applied when every field is asked for.
    if (walk_.fields == WalkedFields::Every) return field_of(field, field.find('='), false);
    field = trim_property_slice(field, walk_.trim);
    if (field.empty()) continue;
    const std::size_t eq = field.find('=');
    if (eq == std::string_view::npos) continue;
    RecordField out = field_of(field, eq, false);
    // Here the value and the field's text keep their white space; only the key is trimmed.
    if (walk_.trim == PropertyTrim::TrimKey) {
      out.key = trim_ascii_space(out.key);
      if (out.key.empty()) continue;
    } else {
      // An empty key is let through in these modes: "=2" yields an empty key with the value "2".
      out.key = trim_property_slice(out.key, walk_.trim);
      out.value = trim_property_slice(out.value, walk_.trim);
    }
    return out;
  }
  return std::nullopt;
}

// Runs of '|' beyond the first stand for empty fields; a field that starts with '=' is joined to
// the text after it, and a field without '=' to the fields after it up to the next '='. Inlined
// into the loop that reads a whole schematic record, which then keeps the walk in registers.
[[gnu::always_inline]] inline std::optional<RecordField> RecordPairWalker::next_after_value() {
  const std::size_t n = text_.size();
  // Comes before the test of at_, which may already be at the end: for "|A=1|||" the last empty
  // field is handed out from here.
  if (pending_empty_ != 0) {
    --pending_empty_;
    return RecordField{text_.substr(at_, 0), text_.substr(at_, 0), {}, false, true};
  }
  while (at_ < n) {
    std::size_t size = 0;
    std::size_t equals = 0;
    bool ascii = true;
    if (scan_.plain_field_at(at_, size, equals, ascii)) {
      const std::string_view field = text_.substr(at_ + 1, size);
      // Leaves at_ on the closing bar, which is also the bar that opens the next field.
      at_ += size + 1;
      return field_of(field, equals, ascii);
    }
    const std::size_t run_end = scan_.next_other_than_bar(at_);
    const std::size_t run = run_end - at_;
    at_ = run_end;
    if (run >= 2) {
      // A run of k bars gives k - 1 empty fields: one is returned now and k - 2 are kept for later
      // calls. at_ is then past the run, so the field that follows is read by the general path
      // with a run of 0.
      pending_empty_ = run - 2;
      return RecordField{text_.substr(at_, 0), text_.substr(at_, 0), {}, false, true};
    }
    if (run_end >= n) break;
    const std::size_t eq = scan_.next_equals(run_end);
    if (eq == n) {
      at_ = n;
      // The search for '=' has reached the last block, so `n` is in reach of ascii_between.
      return field_of(text_.substr(run_end), n - run_end, scan_.ascii_between(run_end, n));
    }
    if (eq == run_end) {
      at_ = run_end + 1;
      continue;
    }
    // Searched from the '=' on, so that bars before it stay in the key: "|A|B=1" gives the key
    // "A|B". It also brings in the block that ascii_between needs for its upper end.
    const std::size_t bar = scan_.next_bar(eq);
    at_ = bar;
    return field_of(text_.substr(run_end, bar - run_end), eq - run_end, scan_.ascii_between(run_end, bar));
  }
  at_ = n;
  return std::nullopt;
}

std::optional<RecordField> RecordPairWalker::next() {
  return walk_.cut == FieldCut::AfterEachValue ? next_after_value() : next_at_bar();
}

std::optional<std::string_view> find_pair_value(RecordPairWalker& walker, std::string_view key) {
  while (const auto field = walker.next()) {
    // has_equals isn't looked at, so in a walk that yields every field a bare key matches too,
    // with an empty value. A further call with the same walker goes on to later pairs under that
    // key.
    if (ascii_equal_ignore_case(field->key, key)) return field->value;
  }
  return std::nullopt;
}

std::vector<std::string_view> split_record_fields(std::string_view payload) {
  std::vector<std::string_view> spans;
  // The loop calls next_after_value directly, past the choice in next(), so kRecordSpanWalk must
  // keep the AfterEachValue cut: the constructor fills the scanner for that cut alone.
  RecordPairWalker walker(payload, kRecordSpanWalk);
  while (const auto field = walker.next_after_value()) spans.push_back(field->text);
  return spans;
}

void split_record_fields(std::string_view payload, std::vector<RecordField>& fields) {
  fields.clear();
  RecordPairWalker walker(payload, kRecordSpanWalk);
  while (const auto field = walker.next_after_value()) fields.push_back(*field);
}

std::vector<std::string_view> split_text_record_payload(std::string_view payload) {
  std::vector<std::string_view> spans;
  RecordPairWalker walker(payload, kBoardRecordWalk);
  while (const auto field = walker.next()) spans.push_back(field->text);
  return spans;
}

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// The same with AVX-512, a block of 64 bytes to one register: the bytes past the payload's end are
// neither read nor classed.
[[gnu::target("avx512f,avx512bw")]] bool classify_payload_bytes_avx512(std::string_view payload, std::uint64_t* bars,
                                                                       std::uint64_t* equals, std::uint64_t* high) {
  std::uint64_t any_high = 0;
  for (std::size_t at = 0, word = 0; at < payload.size(); at += kClassBlock, ++word) {
    const std::size_t avail = payload.size() - at;
    // A full block is taken apart because a shift by 64 is undefined; 5 bytes left give the mask
    // 0x1F.
    const __mmask64 in = avail >= kClassBlock ? ~__mmask64{0} : (__mmask64{1} << avail) - 1;
    const __m512i bytes = _mm512_maskz_loadu_epi8(in, payload.data() + at);
    bars[word] = _mm512_mask_cmpeq_epi8_mask(in, bytes, _mm512_set1_epi8('|'));
    equals[word] = _mm512_mask_cmpeq_epi8_mask(in, bytes, _mm512_set1_epi8('='));
    // This instruction takes no mask, but the load has zeroed the bytes outside `in`, so their
    // bits are clear.
    high[word] = _mm512_movepi8_mask(bytes);
    any_high |= high[word];
  }
  return any_high != 0;
}
#endif

}  // namespace

bool classify_payload_bytes(std::string_view payload, std::uint64_t* bars, std::uint64_t* equals, std::uint64_t* high) {
#if defined(__x86_64__) && defined(__GNUC__)
  // Asked once and kept. The AVX-512 function may run only after this test, as it is compiled for
  // instructions that not every x86-64 processor has.
  static const bool wide = has_avx512bw();
  if (wide) return classify_payload_bytes_avx512(payload, bars, equals, high);
#endif
  std::uint64_t any_high = 0;
  for (std::size_t at = 0, word = 0; at < payload.size(); at += kClassBlock, ++word) {
    const ByteClasses c = classify_block(payload.data(), payload.data() + at, payload.size() - at);
    // Words are assigned rather than merged, so the arrays need no clearing beforehand. An empty
    // payload writes none and gives false.
    bars[word] = c.bars;
    equals[word] = c.equals;
    high[word] = c.high;
    any_high |= c.high;
  }
  return any_high != 0;
}

std::string RecordFields::index_key(std::string_view key) const {
  // Only the index holds the folded key; the list keeps the spelling first met. The match rule
  // must therefore stay the same once pairs are in.
  return rules.match == KeyMatch::AsciiCase ? ascii_lower(key) : std::string(key);
}

std::optional<std::string_view> RecordFields::get(std::string_view key) const {
  const auto it = index.find(index_key(key));
  // The position is checked because take() empties the list but leaves the index. The view
  // returned lasts only until the list is next changed.
  if (it == index.end() || it->second >= fields.size()) return std::nullopt;
  return std::string_view(fields[it->second].second);
}

bool RecordFields::add(std::string key, std::string value) {
  // The index entry is made first, while fields.size() is still the place the new pair will get
  // and `key` hasn't been moved from. Every repeat returns false, also when its value replaces the
  // earlier one.
  const auto [it, added] = index.try_emplace(index_key(key), fields.size());
  if (added) {
    fields.emplace_back(std::move(key), std::move(value));
    return true;
  }
  if (rules.repeated == RepeatedKey::LastValueAtFirstPlace) fields[it->second].second = std::move(value);
  return false;
}

void RecordFields::set(std::string key, std::string value) {
  const auto it = index.find(index_key(key));
  if (it != index.end() && it->second < fields.size()) {
    fields[it->second].second = std::move(value);
    return;
  }
  // Overwrites an entry whose position no longer lies in the list, as after take().
  // `rules.repeated` plays no part in set, which replaces the value even under FirstWins.
  index.insert_or_assign(index_key(key), fields.size());
  fields.emplace_back(std::move(key), std::move(value));
}

}  // namespace norvex::core
