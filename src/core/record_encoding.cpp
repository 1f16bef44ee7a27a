#include "core/record_encoding.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/byte_words.hpp"
#include "core/bytes.hpp"
#include "core/text_decoders.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"

namespace norvex::core {

namespace {

bool starts_with_twin_prefix(std::string_view s) { return s.size() >= kUtf8Prefix.size() && s.starts_with(kUtf8Prefix); }

bool has_escape_bytes(std::string_view bytes) {
  return std::memchr(bytes.data(), 0x8E, bytes.size()) != nullptr || std::memchr(bytes.data(), 0xA6, bytes.size()) != nullptr;
}

RecordEntry empty_entry() { return RecordEntry{}; }

}  // namespace

std::vector<std::string_view> split_record_fields(std::string_view payload) {
  std::vector<std::string_view> spans;
  split_record_fields(payload, spans);
  return spans;
}

namespace {

// Which of up to 64 payload bytes are '|', which are '=' and which have the high bit set, one
// bit per byte from the block's first byte. Bits past the payload's end are clear.
struct ByteClasses {
  std::uint64_t bars = 0;
  std::uint64_t equals = 0;
  std::uint64_t high = 0;
};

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
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + avail - kClassChunk));
    drop = static_cast<unsigned>(kClassChunk - avail);
  } else {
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
  c.bars |= std::uint64_t{bars} << k;
  c.equals |= std::uint64_t{equals} << k;
  c.high |= std::uint64_t{high} << k;
}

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

// Walks a payload forwards a block of 64 bytes at a time, finding the next byte of a class
// with a bit search instead of a test per byte. Positions asked for never go back past the
// block in hand, so each block is classified once.
class PayloadScanner {
 public:
  explicit PayloadScanner(std::string_view payload) : bytes_(payload.data()), size_(payload.size()) {
    if (size_ != 0) classes_ = classify_block(bytes_, bytes_, size_);
  }

  // The first position from `from` on that holds a '|' (or does not, for `next_other_than_bar`);
  // the payload's size when there is none.
  std::size_t next_bar(std::size_t from) { return next(from, &ByteClasses::bars, false); }
  std::size_t next_equals(std::size_t from) { return next(from, &ByteClasses::equals, false); }
  std::size_t next_other_than_bar(std::size_t from) { return next(from, &ByteClasses::bars, true); }

  // The common field, found with a few bit operations: `at` is a '|' and the field after it
  // runs to the next '|' within the block in hand, holds an '=' after its first byte, and so
  // needs none of the rules for empty fields and fields without '='.
  bool plain_field_at(std::size_t at, std::size_t& size, std::size_t& equals, bool& ascii) const {
    const std::size_t within = at - block_start_;
    if (within >= kClassBlock - 1 || ((classes_.bars >> within) & 1) == 0) return false;
    const std::uint64_t bars_after = classes_.bars >> (within + 1);
    if (bars_after == 0 || (bars_after & 1) != 0) return false;
    size = static_cast<std::size_t>(std::countr_zero(bars_after));
    const std::uint64_t in_field = (std::uint64_t{1} << size) - 1;
    const std::uint64_t equals_in = (classes_.equals >> (within + 1)) & in_field;
    if (equals_in == 0 || (equals_in & 1) != 0) return false;
    equals = static_cast<std::size_t>(std::countr_zero(equals_in));
    ascii = ((classes_.high >> (within + 1)) & in_field) == 0;
    return true;
  }

  // Whether [from, to) holds only ASCII, for `to` within the block in hand (or at its end).
  bool ascii_between(std::size_t from, std::size_t to) const {
    const std::size_t within = to - block_start_;
    const std::uint64_t below = within >= kClassBlock ? classes_.high : classes_.high & ((std::uint64_t{1} << within) - 1);
    if (below != 0) return block_start_ + 63 - static_cast<std::size_t>(std::countl_zero(below)) < from;
    return high_before_block_ <= from;
  }

 private:
  std::size_t next(std::size_t from, std::uint64_t ByteClasses::*cls, bool other) {
    while (from < size_) {
      const std::size_t within = from - block_start_;
      if (within >= kClassBlock) {
        next_block();
        continue;
      }
      std::uint64_t bits = classes_.*cls;
      if (other) bits = ~bits;
      bits >>= within;
      if (bits != 0) return std::min(size_, from + static_cast<std::size_t>(std::countr_zero(bits)));
      from = block_start_ + kClassBlock;
    }
    return size_;
  }

  void next_block() {
    if (classes_.high != 0) high_before_block_ = block_start_ + 64 - static_cast<std::size_t>(std::countl_zero(classes_.high));
    block_start_ += kClassBlock;
    classes_ = classify_block(bytes_, bytes_ + block_start_, size_ - block_start_);
  }

  const char* bytes_;
  std::size_t size_;
  std::size_t block_start_ = 0;
  ByteClasses classes_;
  // One past the last high byte of the blocks before the one in hand; 0 when there is none.
  std::size_t high_before_block_ = 0;
};

// Cuts a payload into its spans and hands each to `emit` with the offset of its first '=' and
// whether it is all ASCII. Runs of '|' beyond the first stand for empty fields; a field that
// starts with '=' is joined to the text after it, and a field without '=' to the fields after
// it up to the next '='.
template <class Emit>
void for_each_field_span(std::string_view payload, Emit&& emit) {
  const std::size_t n = payload.size();
  PayloadScanner scan(payload);
  std::size_t p = 0;
  while (p < n) {
    std::size_t size = 0;
    std::size_t equals = 0;
    bool ascii = true;
    if (scan.plain_field_at(p, size, equals, ascii)) {
      emit(std::string_view(payload.data() + p + 1, size), equals, ascii);
      p += size + 1;
      continue;
    }
    const std::size_t run_end = scan.next_other_than_bar(p);
    for (std::size_t k = run_end - p; k >= 2; --k) emit(payload.substr(run_end, 0), 0, true);
    if (run_end >= n) break;
    const std::size_t eq = scan.next_equals(run_end);
    if (eq == n) {
      emit(payload.substr(run_end), n - run_end, scan.ascii_between(run_end, n));
      break;
    }
    if (eq == run_end) {
      p = run_end + 1;
      continue;
    }
    const std::size_t bar = scan.next_bar(eq);
    emit(payload.substr(run_end, bar - run_end), eq - run_end, scan.ascii_between(run_end, bar));
    p = bar;
  }
}

}  // namespace

void split_record_fields(std::string_view payload, std::vector<std::string_view>& spans) {
  spans.clear();
  for_each_field_span(payload, [&](std::string_view span, std::size_t, bool) { spans.push_back(span); });
}

bool classify_payload_bytes(std::string_view payload, std::uint64_t* bars, std::uint64_t* equals, std::uint64_t* high) {
  std::uint64_t any_high = 0;
  for (std::size_t at = 0, word = 0; at < payload.size(); at += kClassBlock, ++word) {
    const ByteClasses c = classify_block(payload.data(), payload.data() + at, payload.size() - at);
    bars[word] = c.bars;
    equals[word] = c.equals;
    high[word] = c.high;
    any_high |= c.high;
  }
  return any_high != 0;
}

void split_record_fields(std::string_view payload, std::vector<FieldSpan>& spans) {
  spans.clear();
  for_each_field_span(payload, [&](std::string_view span, std::size_t equals, bool ascii) {
    spans.push_back(FieldSpan{span, equals, ascii});
  });
}

// The key and value texts of one span. Windows-1252 keeps '=' as it is, so a span without escape
// bytes is split at its first '=' before decoding, which saves building the whole text.
void decode_field_span(std::string_view span, bool has_twin, std::string& key, std::string& value,
                       std::size_t& placeholders) {
  std::string text;
  if (!has_twin && span.size() >= kUtf8Prefix.size() && span.starts_with(kUtf8Prefix)) {
    text = utf8_lossy(span);
  } else if (!has_escape_bytes(span)) {
    const std::size_t eq = span.find('=');
    if (eq != std::string_view::npos) {
      key = decode_windows_1252(span.substr(0, eq));
      value = decode_windows_1252(span.substr(eq + 1));
      return;
    }
    text = decode_windows_1252(span);
  } else {
    // A field with a twin keeps doubled escape bytes as they are: the twin carries the text.
    text = decode_windows_1252(unescape_field_bytes(span, !has_twin));
  }
  const std::size_t eq = text.find('=');
  if (eq != std::string::npos) {
    value = text.substr(eq + 1);
    text.resize(eq);
    key = std::move(text);
  } else if (!text.empty()) {
    key = std::move(text);
    value.clear();
  } else {
    key = std::string(kPlaceholderKey) + std::to_string(placeholders++);
    value.clear();
  }
}

std::unordered_set<std::string> twin_keys_of(std::span<const std::string_view> spans) {
  std::unordered_set<std::string> twin_keys;
  for (std::string_view span : spans) {
    if (span.size() > kUtf8Prefix.size() && span.starts_with(kUtf8Prefix) && span.find('=') != std::string_view::npos) {
      twin_keys.insert(upper_field_key(span.substr(kUtf8Prefix.size())));
    }
  }
  return twin_keys;
}

bool field_span_is_text(std::string_view span, bool has_twin) {
  if (span.empty()) return false;
  if (is_ascii_text(span)) return true;
  return !has_twin && starts_with_twin_prefix(span) && !find_utf8_error(span);
}

std::pair<std::string_view, std::string_view> split_field_span(std::string_view span) {
  const std::size_t eq = span.find('=');
  if (eq == std::string_view::npos) return {span, std::string_view()};
  return {span.substr(0, eq), span.substr(eq + 1)};
}

std::string decode_field_text(std::string_view span) {
  if (starts_with_twin_prefix(span)) return utf8_lossy(span);
  return decode_windows_1252(unescape_field_bytes(span, true));
}

std::string upper_field_key(std::string_view span) {
  const std::size_t eq = span.find('=');
  return ascii_upper(eq == std::string_view::npos ? span : span.substr(0, eq));
}

FieldList decode_record_fields(std::span<const std::string_view> spans) {
  const auto twin_keys = twin_keys_of(spans);
  FieldList out;
  out.reserve(spans.size());
  std::size_t placeholders = 0;
  for (std::string_view span : spans) {
    const bool has_twin = !twin_keys.empty() && twin_keys.contains(upper_field_key(span));
    auto& [key, value] = out.emplace_back();
    decode_field_span(span, has_twin, key, value, placeholders);
  }
  return out;
}

bool record_fields_equal(std::span<const std::string_view> spans, FieldTexts fields) {
  if (spans.size() != fields.size()) return false;
  const auto twin_keys = twin_keys_of(spans);
  std::string key;
  std::string value;
  std::size_t placeholders = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const bool has_twin = !twin_keys.empty() && twin_keys.contains(upper_field_key(spans[i]));
    decode_field_span(spans[i], has_twin, key, value, placeholders);
    if (key != fields[i].first || value != fields[i].second) return false;
  }
  return true;
}

std::vector<std::string_view> split_text_record_payload(std::string_view payload) {
  std::vector<std::string_view> spans;
  if (!payload.empty() && payload.front() == '|') payload.remove_prefix(1);
  const std::size_t nul = payload.find('\0');
  if (nul != std::string_view::npos) payload = payload.substr(0, nul);
  if (payload.empty()) return spans;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = payload.find('|', start);
    if (bar == std::string_view::npos) {
      spans.push_back(payload.substr(start));
      break;
    }
    spans.push_back(payload.substr(start, bar - start));
    start = bar + 1;
  }
  if (!spans.empty() && spans.back().empty()) spans.pop_back();
  return spans;
}

namespace {

// The twin keys (in full lower case) among the fields, gathered on first need: only a value
// that needs a twin asks whether the record already holds one.
class TwinKeys {
 public:
  explicit TwinKeys(FieldTexts fields) : fields_(fields) {}
  bool contains(const std::string& lower_key) {
    if (!keys_) {
      keys_.emplace();
      for (const auto& [key, value] : fields_) {
        if (key.starts_with(kUtf8Prefix)) keys_->insert(to_lower_full(key));
      }
    }
    return keys_->contains(lower_key);
  }

 private:
  FieldTexts fields_;
  std::optional<std::unordered_set<std::string>> keys_;
};

// The entries one field writes. `skip_placeholders` carries over from field to field: the
// empty fields written after a twin or an escape-ended value stand for the placeholders that
// follow them in the list.
void encode_field(std::string_view key, std::string_view value, TwinKeys& twins_present, int& skip_placeholders,
                  std::vector<RecordEntry>& out) {
  if (!key.empty() && key.front() == '_') return;
  const bool placeholder = is_placeholder_key(key);
  if (skip_placeholders > 0 && placeholder && value.empty()) {
    --skip_placeholders;
    return;
  }
  if (placeholder) {
    out.push_back(empty_entry());
    skip_placeholders = 0;
    return;
  }
  if (key.starts_with(kUtf8Prefix)) {
    std::string twin_value;
    twin_value.reserve(value.size());
    for (char ch : value) {
      if (ch == '|') {
        twin_value += "\xC2\xA6";
      } else {
        twin_value.push_back(ch);
      }
    }
    out.push_back(RecordEntry{std::string(key), std::string(key), std::move(twin_value)});
    out.push_back(empty_entry());
    out.push_back(empty_entry());
    skip_placeholders = 2;
    return;
  }
  std::string escaped = escape_pipe_characters(value);
  bool needs_twin = false;
  {
    std::size_t pos = 0;
    while (pos < escaped.size()) {
      if (static_cast<unsigned char>(escaped[pos]) < 0x7F) {
        ++pos;
        continue;
      }
      // The escape characters themselves are stored as 0x8E and need no twin.
      const char32_t c = next_code_point(escaped, pos);
      if (c != 0x8E && c != 0xA6) {
        needs_twin = true;
        break;
      }
    }
  }
  if (needs_twin) {
    std::string twin_key = std::string(kUtf8Prefix);
    twin_key += key;
    if (!twins_present.contains(to_lower_full(twin_key))) {
      std::string twin_value(trim_unicode_white_space(escaped));
      out.push_back(RecordEntry{twin_key, twin_key, std::move(twin_value)});
      out.push_back(empty_entry());
      out.push_back(empty_entry());
    }
  }
  const bool ends_in_escape = escaped.ends_with("\xC2\x8E") || escaped.ends_with("\xC2\xA6");
  out.push_back(RecordEntry{std::string(key), encode_escaped_windows_1252(key), encode_escaped_windows_1252(escaped)});
  if (ends_in_escape) {
    out.push_back(empty_entry());
    skip_placeholders = 1;
  } else {
    skip_placeholders = 0;
  }
}

// A twin whose value has no '|', which is written as its own bytes followed by two empty fields.
bool writes_as_twin(std::string_view key, std::string_view value) {
  return starts_with_twin_prefix(key) && !is_placeholder_key(key) && value.find('|') == std::string_view::npos;
}

// A text record's length word: a payload too long to count is stored as all ones.
std::uint32_t text_length_word(std::uint64_t length) {
  return length > 0xFFFFFFFEull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(length);
}

void append_entry(std::string& out, const RecordEntry& e) {
  out.push_back('|');
  out += e.key;
  if (e.value) {
    out.push_back('=');
    out += *e.value;
  }
}

}  // namespace

bool writes_as_is(std::string_view key, std::string_view value) {
  if (key.empty() || key.front() == '_' || key.starts_with(kUtf8Prefix) || is_placeholder_key(key)) return false;
  const bool wide_key = any_text_byte(
      key, [](std::uint64_t w) { return (w & kEveryByteHigh) != 0; }, [](unsigned char c) { return c >= 0x80; });
  if (wide_key) return false;
  return !any_text_byte(
      value, [](std::uint64_t w) { return any_byte_above(w, 0x7E) || any_byte_is(w, '|'); },
      [](unsigned char c) { return c >= 0x7F || c == '|'; });
}

std::vector<RecordEntry> encode_record_fields(FieldTexts fields) {
  TwinKeys twins_present(fields);
  std::vector<RecordEntry> out;
  out.reserve(fields.size());
  int skip_placeholders = 0;
  for (const auto& [key, value] : fields) encode_field(key, value, twins_present, skip_placeholders, out);
  return out;
}

std::uint64_t append_encoded_text_record(std::string& out, FieldTexts fields) {
  const std::size_t start = out.size();
  // Most records write every field as its own bytes; their length is then known before
  // writing, so the record is made room for once and copied in.
  std::size_t plain_length = 1;
  bool all_plain = true;
  for (const auto& [key, value] : fields) {
    if (!writes_as_is(key, value)) {
      all_plain = false;
      break;
    }
    plain_length += key.size() + value.size() + 2;
  }
  if (all_plain) {
    out.resize(start + 4 + plain_length);
    char* at = out.data() + start;
    store_le(at, text_length_word(plain_length));
    at += 4;
    for (const auto& [key, value] : fields) {
      *at++ = '|';
      std::memcpy(at, key.data(), key.size());
      at += key.size();
      *at++ = '=';
      if (!value.empty()) std::memcpy(at, value.data(), value.size());
      at += value.size();
    }
    *at = '\0';
    return plain_length;
  }
  append_le<std::uint32_t>(out, 0);
  TwinKeys twins_present(fields);
  std::vector<RecordEntry> entries;
  int skip_placeholders = 0;
  for (const auto& [key, value] : fields) {
    if (writes_as_is(key, value)) {
      out.push_back('|');
      out += key;
      out.push_back('=');
      out += value;
      skip_placeholders = 0;
      continue;
    }
    if (writes_as_twin(key, value)) {
      // What encode_field writes for such a twin (and the two empty fields after it), without
      // building its entries.
      out.push_back('|');
      out += key;
      out.push_back('=');
      out += value;
      out += "||";
      skip_placeholders = 2;
      continue;
    }
    entries.clear();
    encode_field(key, value, twins_present, skip_placeholders, entries);
    for (const RecordEntry& e : entries) append_entry(out, e);
  }
  out.push_back('\0');
  const std::uint64_t length = out.size() - start - 4;
  store_le(out.data() + start, text_length_word(length));
  return length;
}

std::uint64_t text_record_payload_length(std::span<const RecordEntry> entries) {
  std::uint64_t length = 1;
  for (const RecordEntry& e : entries) {
    length += 1 + e.key.size();
    if (e.value) length += 1 + e.value->size();
  }
  return length;
}

std::string write_text_record(std::span<const RecordEntry> entries) {
  std::string out;
  out.reserve(4 + text_record_payload_length(entries));
  append_text_record(out, entries);
  return out;
}

void append_text_record(std::string& out, std::span<const RecordEntry> entries) {
  const std::uint64_t length = text_record_payload_length(entries);
  append_le<std::uint32_t>(out, text_length_word(length));
  for (const RecordEntry& e : entries) append_entry(out, e);
  out.push_back('\0');
}

std::string encode_record(const StreamRecord& record) {
  if (const auto* fields = std::get_if<FieldList>(&record.content)) {
    const std::vector<std::pair<std::string_view, std::string_view>> texts(fields->begin(), fields->end());
    return write_text_record(encode_record_fields(texts));
  }
  const auto& binary = std::get<StreamRecord::Binary>(record.content);
  std::string out;
  out.reserve(4 + binary.bytes.size());
  append_le<std::uint32_t>(out, binary.header);
  out += binary.bytes;
  return out;
}

std::string write_line_record(std::string& line_buffer, std::uint32_t header, std::size_t declared_length,
                              std::string_view present) {
  if (line_buffer.size() < 4) line_buffer.resize(4, '\0');
  store_le(line_buffer.data(), header);
  if (line_buffer.size() < declared_length + 1) line_buffer.assign(declared_length + 1, '\0');
  const std::size_t copied = std::min(present.size(), declared_length);
  std::memcpy(line_buffer.data(), present.data(), copied);
  line_buffer[declared_length] = '\0';
  return line_buffer.substr(0, declared_length);
}

std::optional<std::string_view> RecordFields::get(std::string_view key) const {
  const auto it = index.find(std::string(key));
  if (it == index.end() || it->second >= fields.size()) return std::nullopt;
  return std::string_view(fields[it->second].second);
}

void RecordFields::set(std::string key, std::string value) {
  const auto it = index.find(key);
  if (it != index.end() && it->second < fields.size()) {
    fields[it->second].second = std::move(value);
    return;
  }
  index.insert_or_assign(key, fields.size());
  fields.emplace_back(std::move(key), std::move(value));
}

}  // namespace norvex::core
