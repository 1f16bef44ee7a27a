#include "sch/fields/raw_fields.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "core/byte_words.hpp"
#include "core/checked_reserve.hpp"
#include "core/stable_hash.hpp"
#include "core/text_decoders.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "sch/fields/field_key.hpp"

namespace norvex::sch {

namespace {

constexpr std::string_view kTwinPrefix = core::kUtf8Prefix;

char ascii_lower_char(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool has_exact_twin_prefix(std::string_view key) { return key.size() >= kTwinPrefix.size() && key.starts_with(kTwinPrefix); }

// The hash of a key's canonical form, computed in place over the ASCII lower case, with the
// exact twin prefix (which the canonical form keeps) marked apart by another start.
std::size_t canonical_key_hash(std::string_view key) {
  core::StableHasher hasher(has_exact_twin_prefix(key) ? core::kGoldenRatio : core::StableHasher::kOffset);
  for (char ch : key) hasher.add(static_cast<std::uint8_t>(ascii_lower_char(ch)));
  const std::uint64_t h = hasher.value();
  return static_cast<std::size_t>(h ^ (h >> 29));
}

// Whether two keys of the same size have the same canonical form: equal without regard to
// ASCII case, and the exact twin prefix (which the canonical form keeps) on both or neither.
inline bool same_key_of_equal_size(std::string_view a, std::string_view b) {
  // Keys are mostly looked up under their stored spelling.
  if (core::same_bytes(a.data(), b.data(), a.size())) return true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && ascii_lower_char(a[i]) != ascii_lower_char(b[i])) return false;
  }
  return has_exact_twin_prefix(a) == has_exact_twin_prefix(b);
}

bool any_twin_marker(const RawFields& fields) {
  for (const auto& [key, value] : fields.fields()) {
    if (contains_twin_marker(key) || contains_twin_marker(value)) return true;
  }
  return false;
}

bool any_untrimmed_value(const RawFields& fields) {
  for (const auto& [key, value] : fields.fields()) {
    if (has_untrimmed_ends(value)) return true;
  }
  return false;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const FieldText& field) {
  return out << '{' << field.key << ", " << field.value << '}';
}

FieldList FieldRange::to_list() const {
  FieldList out;
  core::reserve_bounded(out, size_);
  for (const auto& [key, value] : *this) out.emplace_back(key, value);
  return out;
}

bool operator==(const FieldRange& a, const FieldRange& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

bool operator==(const FieldRange& a, const FieldList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

bool contains_twin_marker(std::string_view text) { return text.find(kTwinPrefix) != std::string_view::npos; }

std::optional<std::string_view> get_text_preferring_utf8(const RawFields& fields, std::string_view key) {
  if (auto value = fields.get_twin(key)) return value;
  return fields.get(key);
}

std::optional<std::string_view> RawFields::get_twin_passing(std::string_view key) const {
  // Twin keys are short; the lookup key is built on the stack when it fits.
  char buffer[128];
  if (kTwinPrefix.size() + key.size() <= sizeof buffer) {
    std::memcpy(buffer, kTwinPrefix.data(), kTwinPrefix.size());
    if (!key.empty()) std::memcpy(buffer + kTwinPrefix.size(), key.data(), key.size());
    return get_passing(std::string_view(buffer, kTwinPrefix.size() + key.size()));
  }
  std::string twin(kTwinPrefix);
  twin += key;
  return get_passing(twin);
}

RawFields trim_field_values(RawFields fields) {
  if (fields.trim_settled() || !any_untrimmed_value(fields) || any_twin_marker(fields)) return fields;
  return fields.with_trimmed_values();
}

std::string canonical_field_key(std::string_view key) {
  if (has_exact_twin_prefix(key)) return std::string(kTwinPrefix) + core::ascii_lower(key.substr(kTwinPrefix.size()));
  return core::ascii_lower(key);
}

bool same_canonical_key(std::string_view a, std::string_view b) {
  // Keys of different lengths never match; most lookups end here.
  if (a.size() != b.size()) return false;
  return same_key_of_equal_size(a, b);
}

// Fields live in chunks that never move, so that every map read from the stream can view its
// own run of them. Chunks grow with the stream, from a size suited to small symbol streams up
// to a size that keeps the unused end of the last chunk small beside a large document.
// Every record read holds a map, so it is kept to a few words: the stream's base is the store's.
static_assert(sizeof(RawFields) <= 48);

RawFields::Store::Store(std::shared_ptr<const std::string> stream)
    : stream_(std::move(stream)), base_(stream_ ? stream_->data() : nullptr) {
  const std::size_t bytes = stream_ ? stream_->size() : 0;
  next_chunk_ = std::clamp<std::size_t>(bytes / 16, kFirstChunkFields, kLargestChunkFields);
}

RawFields::Field* RawFields::Store::take(std::size_t count) {
  if (count > room_) {
    const std::size_t size = std::max(next_chunk_, count);
    chunks_.push_back(std::make_unique_for_overwrite<Field[]>(size));
    next_ = chunks_.back().get();
    room_ = size;
    last_chunk_size_ = size;
    next_chunk_ = std::min(next_chunk_ * 2, kLargestChunkFields);
  }
  Field* taken = next_;
  next_ += count;
  room_ -= count;
  return taken;
}

void RawFields::Store::give_back(std::size_t count) {
  next_ -= count;
  room_ += count;
}

void RawFields::Store::reuse_last_chunk() {
  decoded_.clear();
  if (!text_chunks_.empty()) {
    if (text_chunks_.size() > 1) {
      std::unique_ptr<char[]> last = std::move(text_chunks_.back());
      text_chunks_.clear();
      text_chunks_.push_back(std::move(last));
    }
    text_next_ = text_chunks_.back().get();
    text_room_ = last_text_chunk_size_;
  }
  if (chunks_.empty()) return;
  if (chunks_.size() > 1) {
    std::unique_ptr<Field[]> last = std::move(chunks_.back());
    chunks_.clear();
    chunks_.push_back(std::move(last));
  }
  next_ = chunks_.back().get();
  room_ = last_chunk_size_;
}

namespace {

// A list of plain values that keeps its first N in place, so that the edits of a small map are
// one allocation; a longer list moves to the heap. Its elements move only when it grows.
template <class T, std::size_t N>
class InlineFieldList {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  InlineFieldList() = default;
  InlineFieldList(const InlineFieldList& other) { assign(other.begin(), other.end()); }
  InlineFieldList& operator=(const InlineFieldList& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }

  T* data() { return heap_ ? heap_.get() : inline_; }
  const T* data() const { return heap_ ? heap_.get() : inline_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }

  void reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    auto grown = std::make_unique_for_overwrite<T[]>(capacity);
    if (size_ != 0) std::memcpy(grown.get(), data(), size_ * sizeof(T));
    heap_ = std::move(grown);
    capacity_ = capacity;
  }
  void push_back(const T& value) {
    if (size_ == capacity_) {
      // The value may lie in the list itself, so it is taken before the list grows.
      const T copy = value;
      reserve(capacity_ * 2);
      data()[size_++] = copy;
      return;
    }
    data()[size_++] = value;
  }
  void assign(const T* first, const T* last) {
    const auto count = static_cast<std::size_t>(last - first);
    if (count > capacity_) {
      auto grown = std::make_unique_for_overwrite<T[]>(count);
      if (count != 0) std::memcpy(grown.get(), first, count * sizeof(T));
      heap_ = std::move(grown);
      capacity_ = count;
    } else if (count != 0) {
      std::memmove(data(), first, count * sizeof(T));
    }
    size_ = count;
  }
  void truncate(std::size_t count) { size_ = std::min(size_, count); }
  void erase_at(std::size_t i) {
    std::memmove(data() + i, data() + i + 1, (size_ - i - 1) * sizeof(T));
    --size_;
  }

 private:
  T inline_[N];
  std::unique_ptr<T[]> heap_;
  std::size_t size_ = 0;
  std::size_t capacity_ = N;
};

}  // namespace

// What a map holds beyond the store's fields: its own copy of the fields once one changes, the
// texts it decoded or was given, and the state only large or edited maps need.
struct RawFields::Edits {
  Edits() = default;
  // A copy for a map about to change, counted once.
  Edits(const Edits& other)
      : fields(other.fields),
        wide(other.wide),
        fixed_wide(other.fixed_wide),
        text(other.text),
        fixed_text(other.fixed_text),
        unused_text(other.unused_text),
        unused_wide(other.unused_wide),
        removed(other.removed),
        index(other.index),
        read_fields(other.read_fields),
        read_count(other.read_count),
        source_stream(other.source_stream),
        fields_as_read(other.fields_as_read),
        extent_start(other.extent_start),
        extent_end(other.extent_end) {}

  std::atomic<std::uint32_t> references{1};
  InlineFieldList<Field, 16> fields;
  InlineFieldList<WideField, 4> wide;
  // The leading wide fields and own texts that the fields as read refer to; they never change.
  std::size_t fixed_wide = 0;
  std::string text;
  std::size_t fixed_text = 0;
  // Own text and wide fields no field refers to any more, dropped once they outweigh the rest.
  std::size_t unused_text = 0;
  std::size_t unused_wide = 0;
  std::size_t removed = 0;
  // Built only for maps with many fields: open addressing over field positions plus one, hashed
  // by the canonical form of the key.
  std::vector<std::uint32_t> index;
  // The fields as read, in the store, once the map has its own copy.
  const Field* read_fields = nullptr;
  std::size_t read_count = 0;
  // A source outside the store, or an extent too large for the map's offsets.
  std::shared_ptr<const std::string> source_stream;
  std::shared_ptr<const FieldList> fields_as_read;
  std::size_t extent_start = 0;
  std::size_t extent_end = 0;
};

void counted_retain(RawFields::Store* store) { store->references.fetch_add(1, std::memory_order_relaxed); }
void counted_release(RawFields::Store* store) {
  if (store->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete store;
}
bool counted_is_unique(const RawFields::Store* store) { return store->references.load(std::memory_order_acquire) == 1; }

void counted_retain(RawFields::Edits* edits) { edits->references.fetch_add(1, std::memory_order_relaxed); }
void counted_release(RawFields::Edits* edits) {
  if (edits->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete edits;
}
bool counted_is_unique(const RawFields::Edits* edits) { return edits->references.load(std::memory_order_acquire) == 1; }

namespace {

// The sizes a field's texts can have; longer texts cannot be held.
constexpr std::uint64_t kLongestFieldText = (1u << 31) - 1;

// The placeholder keys of the first empty fields of a record, one after the other:
// "UNHANDLED0" to "UNHANDLED99".
constexpr std::size_t kPlaceholderKeysKept = 100;
constexpr std::size_t kPlaceholderKeyTextSize = 10 * 10 + 90 * 11;

constexpr std::array<char, kPlaceholderKeyTextSize> placeholder_key_text() {
  std::array<char, kPlaceholderKeyTextSize> text{};
  std::size_t at = 0;
  for (std::size_t n = 0; n < kPlaceholderKeysKept; ++n) {
    for (char ch : core::kPlaceholderKey) text[at++] = ch;
    if (n >= 10) text[at++] = static_cast<char>('0' + n / 10);
    text[at++] = static_cast<char>('0' + n % 10);
  }
  return text;
}

constexpr std::array<char, kPlaceholderKeyTextSize> kPlaceholderKeyText = placeholder_key_text();

// The key of placeholder `n` of the kept ones.
std::string_view placeholder_key(std::size_t n) {
  const std::size_t size = core::kPlaceholderKey.size();
  const std::size_t at = n < 10 ? n * (size + 1) : 10 * (size + 1) + (n - 10) * (size + 2);
  return std::string_view(kPlaceholderKeyText.data() + at, n < 10 ? size + 1 : size + 2);
}

// The key bytes of a span: everything before its first '='.
std::string_view span_key(const core::RecordField& span) { return span.key; }

// Whether a "%UTF8%" twin of span `i`'s key is among the spans (the key compared without regard
// to ASCII case). Spans are compared directly; a record with very many of them gathers the twin
// keys once.
bool has_twin_span(std::span<const core::RecordField> spans, std::size_t i) {
  const std::string_view key = span_key(spans[i]);
  constexpr std::size_t kComparedDirectly = 64;
  if (spans.size() > kComparedDirectly) {
    std::vector<std::string_view> texts;
    core::reserve_bounded(texts, spans.size());
    for (const core::RecordField& span : spans) texts.push_back(span.text);
    const auto twin_keys = core::twin_keys_of(texts);
    return !twin_keys.empty() && twin_keys.contains(core::upper_field_key(spans[i].text));
  }
  for (const core::RecordField& span : spans) {
    if (span.text.size() <= kTwinPrefix.size() || !span.text.starts_with(kTwinPrefix) || !span.has_equals) {
      continue;
    }
    if (core::ascii_equal_ignore_case(span_key(span).substr(kTwinPrefix.size()), key)) return true;
  }
  return false;
}

bool lies_within(std::string_view text, const std::string& buffer) {
  return !text.empty() && !buffer.empty() && std::less_equal<>()(buffer.data(), text.data()) &&
         std::less_equal<>()(text.data() + text.size(), buffer.data() + buffer.size());
}

void check_field_text_size(std::size_t size) {
  if (size > kLongestFieldText) throw std::length_error("field text too long");
}

}  // namespace

std::uint32_t RawFields::Store::keep_decoded(std::string_view key, std::string_view value) {
  check_field_text_size(key.size());
  check_field_text_size(value.size());
  if (decoded_.size() >= 0xFFFFFFFFu) throw std::length_error("too many fields");
  const std::size_t size = key.size() + value.size();
  if (size > text_room_) {
    const std::size_t chunk = std::max(next_text_chunk_, size);
    text_chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunk));
    text_next_ = text_chunks_.back().get();
    text_room_ = chunk;
    last_text_chunk_size_ = chunk;
    next_text_chunk_ = std::min(next_text_chunk_ * 2, kLargestTextChunk);
  }
  char* text = text_next_;
  if (!key.empty()) std::memcpy(text, key.data(), key.size());
  if (!value.empty()) std::memcpy(text + key.size(), value.data(), value.size());
  text_next_ += size;
  text_room_ -= size;
  decoded_.push_back(Decoded{text, static_cast<std::uint32_t>(key.size()), static_cast<std::uint32_t>(value.size())});
  return static_cast<std::uint32_t>(decoded_.size() - 1);
}

std::size_t RawFields::removed_count() const { return edits_ ? edits_->removed : 0; }

std::string_view RawFields::text_at(TextPlace place) const {
  const char* base = (place.size & kOwnTextBit) != 0 ? edits_->text.data() : store_->base();
  return std::string_view(base + place.at, place.size & kTextSizeMask);
}

std::string_view RawFields::special_key_text(const Field& f) const {
  switch (f.sizes & 0xFF) {
    case kDecodedKey: return store_->decoded_key(f.at);
    case kPlaceholderKey: return placeholder_key(f.at);
    case kWideKey: {
      const WideField& wide = edits_->wide[f.at];
      return text_at(TextPlace{wide.key_at, wide.key_size});
    }
    default: return {};
  }
}

std::string_view RawFields::special_value_text(const Field& f) const {
  if ((f.sizes & 0xFF) == kDecodedKey) return store_->decoded_value(f.at);
  if ((f.sizes & 0xFF) != kWideKey) return {};
  const WideField& wide = edits_->wide[f.at];
  return text_at(TextPlace{wide.value_at, wide.value_size});
}

RawFields& RawFields::operator=(RawFields&& other) noexcept {
  if (this != &other) {
    store_ = std::move(other.store_);
    edits_ = std::move(other.edits_);
    fields_ = std::exchange(other.fields_, nullptr);
    size_ = std::exchange(other.size_, 0);
    flags_ = std::exchange(other.flags_, 0);
    key_filter_ = std::exchange(other.key_filter_, 0);
    source_start_ = std::exchange(other.source_start_, 0);
    source_end_ = std::exchange(other.source_end_, 0);
    cursor_ = LookupCursor{};
  }
  return *this;
}

RawFields::Edits& RawFields::own_edits() {
  if (!edits_) {
    edits_ = EditsRef::adopt(new Edits);
  } else if (!edits_.unique()) {
    edits_ = EditsRef::adopt(new Edits(*edits_));
    if ((flags_ & kOwnFields) != 0) fields_ = edits_->fields.data();
  }
  return *edits_;
}

RawFields::Field* RawFields::own_fields() {
  // Every change of the fields comes here first.
  flags_ &= ~kTrimSettled;
  Edits& e = own_edits();
  if ((flags_ & kOwnFields) == 0) {
    if ((flags_ & kKnowsReadFields) != 0) {
      e.read_fields = fields_;
      e.read_count = size_;
    }
    e.fields.assign(fields_, fields_ + size_);
    flags_ |= kOwnFields;
    fields_ = e.fields.data();
  }
  return e.fields.data();
}

RawFields::TextPlace RawFields::own_text_append(std::string_view text) {
  check_field_text_size(text.size());
  Edits& e = own_edits();
  const std::size_t at = e.text.size();
  if (at + text.size() > 0xFFFFFFFFu) throw std::length_error("field texts too long");
  // A text of the map's own is copied by position, since the buffer may move as it grows.
  if (lies_within(text, e.text)) {
    e.text.append(e.text, static_cast<std::size_t>(text.data() - e.text.data()), text.size());
  } else {
    e.text.append(text);
  }
  return TextPlace{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(text.size()) | kOwnTextBit};
}

RawFields::WideField RawFields::wide_of(const Field& f) {
  const std::uint32_t key = f.sizes & 0xFF;
  if (key < kRemovedKey) return WideField{f.at, key, f.at + key + 1, f.sizes >> 8};
  if (key == kWideKey) return edits_->wide[f.at];
  if (key == kDecodedKey) {
    // The store's texts are copied into the own texts, where a wide field's texts lie.
    const TextPlace key_place = own_text_append(store_->decoded_key(f.at));
    const TextPlace value_place = own_text_append(store_->decoded_value(f.at));
    return WideField{key_place.at, key_place.size, value_place.at, value_place.size};
  }
  // A placeholder's key is copied into the own texts; it has no value.
  const TextPlace key_place = own_text_append(placeholder_key(f.at));
  return WideField{key_place.at, key_place.size, 0, 0};
}

void RawFields::set_wide(std::size_t i, const WideField& wide) {
  own_fields();
  Edits& e = *edits_;
  Field& f = e.fields[i];
  if ((f.sizes & 0xFF) == kWideKey && f.at >= e.fixed_wide) {
    WideField& old = e.wide[f.at];
    if ((old.value_size & kOwnTextBit) != 0 && (old.value_at != wide.value_at || old.value_size != wide.value_size)) {
      e.unused_text += old.value_size & kTextSizeMask;
    }
    old = wide;
    return;
  }
  if (e.wide.size() >= 0xFFFFFFFFu) throw std::length_error("too many fields");
  f = Field{static_cast<std::uint32_t>(e.wide.size()), kWideKey};
  e.wide.push_back(wide);
}

RawFields RawFields::from_pairs(FieldList pairs) {
  RawFields out;
  if (pairs.empty()) return out;
  Edits& e = out.own_edits();
  std::size_t total = 0;
  for (const auto& [key, value] : pairs) total += key.size() + value.size();
  core::reserve_bounded(e.text, total);
  core::reserve_bounded(e.fields, pairs.size());
  core::reserve_bounded(e.wide, pairs.size());
  for (const auto& [key, value] : pairs) {
    const TextPlace key_place = out.own_text_append(key);
    const TextPlace value_place = out.own_text_append(value);
    e.fields.push_back(Field{static_cast<std::uint32_t>(e.wide.size()), kWideKey});
    e.wide.push_back(WideField{key_place.at, key_place.size, value_place.at, value_place.size});
  }
  out.flags_ = kOwnFields;
  out.fields_ = e.fields.data();
  out.finish_reading(out.merge_duplicates(e.fields.data(), e.fields.size()));
  e.fields.truncate(out.size_);
  return out;
}

RawFields::StoreRef RawFields::new_store(std::shared_ptr<const std::string> stream) {
  return StoreRef::adopt(new Store(std::move(stream)));
}

void RawFields::reuse_store_when_unshared(const StoreRef& store) {
  if (store && store.unique()) store->reuse_last_chunk();
}

void RawFields::hold_apart() {
  if (!store_ || store_.unique()) return;
  // An edited map's fields are its own; the fields it was read as stay in the store, where the
  // map compares with them.
  const bool own = (flags_ & kOwnFields) != 0;
  Edits* edits = own ? &own_edits() : nullptr;
  const Field* read = edits != nullptr ? edits->read_fields : nullptr;
  const std::size_t read_count = read != nullptr ? edits->read_count : 0;
  const auto any_decoded = [](const Field* fields, std::size_t count) {
    return std::any_of(fields, fields + count, [](const Field& f) { return (f.sizes & 0xFF) == kDecodedKey; });
  };
  if (any_decoded(fields_, size_) || any_decoded(read, read_count)) return;
  StoreRef apart = new_store(store_->stream());
  if (!own) {
    Field* fields = apart->take(size_);
    std::copy(fields_, fields_ + size_, fields);
    fields_ = fields;
  }
  if (read != nullptr) {
    Field* fields = apart->take(read_count);
    std::copy(read, read + read_count, fields);
    edits->read_fields = fields;
  }
  store_ = std::move(apart);
}

RawFields RawFields::from_stored(const std::shared_ptr<const std::string>& stream, std::string_view payload,
                                 std::vector<core::RecordField>& spans) {
  return from_stored(new_store(stream), payload, spans);
}

namespace {

// The first set bit of the words after `word`; `size` when none is. Apart, so that the common
// case below stays small.
[[gnu::noinline]] std::size_t next_class_bit_after(const std::uint64_t* words, std::size_t word, std::size_t size) {
  const std::size_t count = (size + 63) / 64;
  while (++word < count) {
    if (words[word] != 0) return word * 64 + static_cast<std::size_t>(std::countr_zero(words[word]));
  }
  return size;
}

// The first set bit at or after `from` (below `size`) among a payload's class words; `size` when
// none is.
inline std::size_t next_class_bit(const std::uint64_t* words, std::size_t from, std::size_t size) {
  const std::uint64_t bits = words[from / 64] >> (from % 64);
  if (bits != 0) return from + static_cast<std::size_t>(std::countr_zero(bits));
  return next_class_bit_after(words, from / 64, size);
}

// The set bits of a word, counted without a call on machines where the build does not assume an
// instruction for it.
constexpr std::size_t bit_count(std::uint64_t w) {
  w -= (w >> 1) & 0x5555555555555555ull;
  w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
  w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<std::size_t>((w * 0x0101010101010101ull) >> 56);
}

// Whether a twin key (exact prefix) names the twin of another twin, whose presence would make a
// twin's field read differently.
bool names_twin_of_twin(std::string_view key) {
  return key.size() >= 2 * kTwinPrefix.size() &&
         core::ascii_equal_ignore_case(key.substr(kTwinPrefix.size(), kTwinPrefix.size()), kTwinPrefix);
}

}  // namespace

// Whether the field at `start` of a payload that has bytes other than ASCII is still its own
// text: ASCII (`high` false), or a twin of well-formed UTF-8. Notes twins met and keys that name
// a twin's twin.
[[gnu::noinline]] bool RawFields::high_field_is_text(std::string_view payload, std::size_t start, std::size_t key_size, std::size_t end,
                                   bool high, bool& twin_of_twin, bool& wide_twin) {
  const std::string_view key = payload.substr(start, key_size);
  const bool twin = has_exact_twin_prefix(key);
  twin_of_twin = twin_of_twin || (twin && names_twin_of_twin(key));
  if (!high) return true;
  if (!twin || core::find_utf8_error(payload.substr(start, end - start))) return false;
  wide_twin = true;
  return true;
}

// Nearly every record is a '|' and fields of a key, an '=' and a value of ASCII, with "%UTF8%"
// twins of well-formed UTF-8 and empty fields among them. Such a payload is cut and placed in one
// walk over the bits of its '|' and '=' bytes, giving exactly the fields that cutting it into
// spans first would give; anything else is left to that.
bool RawFields::read_plain_payload(const StoreRef& store, std::string_view payload) {
  const std::size_t size = payload.size();
  const char* base = store->base();
  if (size == 0 || size > kPlainPayloadBytes || payload.front() != '|' || base == nullptr || payload.data() < base ||
      static_cast<std::uint64_t>(payload.data() + size - base) > 0xFFFFFFFFu) {
    return false;
  }
  std::array<std::uint64_t, kPlainPayloadWords> bars;
  std::array<std::uint64_t, kPlainPayloadWords> equals;
  std::array<std::uint64_t, kPlainPayloadWords> high;
  const bool any_high = core::classify_payload_bytes(payload, bars.data(), equals.data(), high.data());
  const std::size_t words = (size + 63) / 64;
  // Each field follows a '|' of its own, so there are no more fields than bars.
  std::size_t most = 0;
  for (std::size_t w = 0; w < words; ++w) most += bit_count(bars[w]);
  Field* fields = store->take(most);
  // The map views the fields as they are placed, so that a key that may repeat is looked for
  // among those before it; a payload left to the span by span reading leaves it empty again.
  store_ = store;
  fields_ = fields;
  const char* bytes = payload.data();
  const auto offset = static_cast<std::uint32_t>(bytes - base);
  std::size_t n = 0;
  std::size_t placeholders = 0;
  std::uint64_t filter = 0;
  // One more bit per key among 256, taken from other bits of the same mix: a key repeats an
  // earlier one only if both it and the filter say so, which most keys that share the filter's
  // bits by chance do not.
  std::array<std::uint64_t, 4> seen{};
  bool collided = false;
  bool repeats = false;
  bool twin_of_twin = false;
  bool wide_twin = false;
  bool plain = true;
  // Fields of Windows-1252 bytes under an ASCII key (other than a twin's), decoded once every
  // field is placed and it is known whether each has a twin.
  std::array<std::uint8_t, kDecodedPlainFields> decoded{};
  std::size_t decoded_count = 0;
  // The first byte other than ASCII not yet passed.
  std::size_t next_high = any_high ? next_class_bit(high.data(), 0, size) : size;
  // The bars after the leading one, a word at a time.
  std::size_t word = 0;
  std::uint64_t rest = bars[0] & ~std::uint64_t{1};
  // A closing '|' ends the payload without a field.
  for (std::size_t start = 1; start < size;) {
    while (rest == 0 && ++word < words) rest = bars[word];
    const std::size_t end = rest == 0 ? size : word * 64 + static_cast<std::size_t>(std::countr_zero(rest));
    rest &= rest - 1;
    std::uint64_t mixed = 0;
    if (end == start) {
      if (placeholders == kPlaceholderKeysKept) {
        plain = false;
        break;
      }
      const std::string_view key = placeholder_key(placeholders);
      fields[n] = Field{static_cast<std::uint32_t>(placeholders), kPlaceholderKey | static_cast<std::uint32_t>(key.size() << 8)};
      ++placeholders;
      mixed = detail::key_mix(key);
    } else {
      const std::size_t eq = next_class_bit(equals.data(), start, size);
      if (eq == start || eq >= end || eq - start >= kRemovedKey) {
        plain = false;
        break;
      }
      const std::size_t key_size = eq - start;
      // In a record with bytes other than ASCII, a field holding one, or a twin key, asks for more.
      if (next_high < end || (any_high && bytes[start] == kTwinPrefix.front())) {
        if (!high_field_is_text(payload, start, key_size, end, next_high < end, twin_of_twin, wide_twin)) {
          if (next_high < eq || has_exact_twin_prefix(payload.substr(start, key_size)) ||
              decoded_count == decoded.size()) {
            plain = false;
            break;
          }
          decoded[decoded_count++] = static_cast<std::uint8_t>(n);
        }
        if (next_high < end) next_high = end < size ? next_class_bit(high.data(), end, size) : size;
      }
      fields[n] = Field{offset + static_cast<std::uint32_t>(start),
                        static_cast<std::uint32_t>(key_size) | static_cast<std::uint32_t>((end - eq - 1) << 8)};
      mixed = detail::key_mix_of(key_size, bytes[start], bytes[start + key_size / 2], bytes[eq - 1]);
    }
    const std::uint64_t bits = detail::key_filter_bits_of_mix(mixed);
    const std::size_t seen_at = (mixed >> 44) & 255u;
    const std::uint64_t seen_bit = std::uint64_t{1} << (seen_at & 63u);
    // A key whose bits were not all set already cannot repeat an earlier key.
    if ((filter & bits) == bits && (seen[seen_at >> 6] & seen_bit) != 0) {
      collided = true;
      if (!repeats && n <= kIndexThreshold) repeats = find_among(n, key_at(n)) != kNone;
    }
    filter |= bits;
    seen[seen_at >> 6] |= seen_bit;
    ++n;
    start = end + 1;
  }
  // A field read otherwise, or a twin that has a twin itself (which is then decoded), leaves the
  // payload to the span by span reading; so does a field to decode among many.
  if (!plain || (twin_of_twin && wide_twin) || (decoded_count != 0 && n > kDecodedPlainFieldsWithin)) {
    store_ = StoreRef();
    fields_ = nullptr;
    store->give_back(most);
    return false;
  }
  store->give_back(most - n);
  key_filter_ = filter;
  if (decoded_count != 0) decode_placed_fields(fields, n, std::span(decoded.data(), decoded_count));
  // A large map proves the absence of duplicates with its index instead.
  if (n > kIndexThreshold) repeats = collided;
  const std::size_t kept = repeats ? merge_duplicates(fields, n) : n;
  store->give_back(n - kept);
  if (edits_) {
    edits_->fixed_text = edits_->text.size();
    edits_->fixed_wide = edits_->wide.size();
  }
  // Every value is its stored bytes but a twin's; not so with a field decoded.
  if (decoded_count == 0) flags_ |= kReadPlain;
  if (kept == n) flags_ |= kKnowsReadFields;
  finish_reading(kept);
  return true;
}

// The span by span reading decodes such a field with the rule for a field that has a twin or
// one that has none, a twin being any field whose key is the exact twin prefix followed by the
// field's key in any ASCII case; so is it decoded here, and kept in the store as that reading
// keeps it. Held in edits of the map's own, each such record (a pin's part swap id, above all)
// would carry a few hundred bytes beside its few bytes of text.
void RawFields::decode_placed_fields(Field* fields, std::size_t count, std::span<const std::uint8_t> decoded) {
  for (const std::uint8_t i : decoded) {
    const Field f = fields[i];
    const std::size_t key_size = f.sizes & 0xFF;
    const std::string_view field_key(store_->base() + f.at, key_size);
    bool has_twin = false;
    for (std::size_t j = 0; j < count && !has_twin; ++j) {
      const std::string_view other = key_at(j);
      has_twin = has_exact_twin_prefix(other) &&
                 core::ascii_equal_ignore_case(other.substr(kTwinPrefix.size()), field_key);
    }
    // The ASCII key decodes to its own bytes.
    const std::string value =
        core::decode_field_value(std::string_view(store_->base() + f.at + key_size + 1, f.sizes >> 8), has_twin);
    fields[i] = Field{store_->keep_decoded(field_key, value), kDecodedKey};
  }
}

RawFields RawFields::from_stored(const StoreRef& store, std::string_view payload, std::vector<core::RecordField>& spans) {
  RawFields out;
  if (out.read_plain_payload(store, payload)) return out;
  core::split_record_fields(payload, spans);
  const std::size_t n = spans.size();
  Field* fields = store->take(n);
  out.store_ = store;
  out.fields_ = fields;
  const char* base = store->base();
  // Offsets into the stream must fit their fields; a record beyond that keeps copies.
  const bool viewable = base != nullptr && !payload.empty() && payload.data() >= base &&
                        static_cast<std::uint64_t>(payload.data() + payload.size() - base) <= 0xFFFFFFFFu;
  std::size_t placeholders = 0;
  std::string key;
  std::string value;
  const auto add_wide = [&](std::size_t i, TextPlace key_place, TextPlace value_place) {
    Edits& e = out.own_edits();
    fields[i] = Field{static_cast<std::uint32_t>(e.wide.size()), kWideKey};
    e.wide.push_back(WideField{key_place.at, key_place.size, value_place.at, value_place.size});
  };
  // A field whose text is its own bytes is read where it lies: its key before the first '=',
  // its value after it.
  const auto read_in_place = [&](std::size_t i, const core::RecordField& span) {
    const auto at = static_cast<std::uint32_t>(span.text.data() - base);
    const std::size_t key_size = span.key.size();
    const std::size_t value_size = span.value.size();
    if (key_size < kRemovedKey && value_size <= kLongestValueInPlace) {
      fields[i] = Field{at, static_cast<std::uint32_t>(key_size) | static_cast<std::uint32_t>(value_size << 8)};
      return;
    }
    add_wide(i, TextPlace{at, static_cast<std::uint32_t>(key_size)},
             TextPlace{value_size == 0 ? 0u : at + static_cast<std::uint32_t>(key_size) + 1,
                       static_cast<std::uint32_t>(value_size)});
  };
  // The key filter is built on the way. A key whose bits were not all set already cannot repeat
  // an earlier key, so most records prove that they hold no duplicate without a search.
  out.fields_ = fields;
  const bool large = n > kIndexThreshold;
  bool repeats = false;
  const auto note_key = [&](std::size_t i, std::string_view key) {
    const std::uint64_t bits = detail::key_filter_bits(key);
    if ((out.key_filter_ & bits) == bits && !repeats) repeats = large || out.find_among(i, key) != kNone;
    out.key_filter_ |= bits;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const core::RecordField& span = spans[i];
    const std::size_t size = span.text.size();
    // ASCII is its own text.
    if (viewable && span.ascii && size != 0) {
      read_in_place(i, span);
      note_key(i, span_key(span));
      continue;
    }
    // An empty field reads as the next placeholder key.
    if (size == 0 && placeholders < kPlaceholderKeysKept) {
      const std::string_view placeholder = placeholder_key(placeholders);
      fields[i] = Field{static_cast<std::uint32_t>(placeholders), kPlaceholderKey | static_cast<std::uint32_t>(placeholder.size() << 8)};
      ++placeholders;
      note_key(i, placeholder);
      continue;
    }
    const bool has_twin = !span.ascii && has_twin_span(spans, i);
    const std::string_view text = span.text;
    if (viewable && core::field_span_is_text(text, has_twin)) {
      read_in_place(i, span);
    } else {
      core::decode_field_span(text, has_twin, key, value, placeholders);
      fields[i] = Field{store->keep_decoded(key, value), kDecodedKey};
    }
    note_key(i, out.key_at(i));
  }
  const std::size_t kept = repeats ? out.merge_duplicates(fields, n) : n;
  store->give_back(n - kept);
  if (out.edits_) {
    out.edits_->fixed_text = out.edits_->text.size();
    out.edits_->fixed_wide = out.edits_->wide.size();
  }
  // With no duplicate merged away, the fields are exactly what the stored bytes decode to.
  if (kept == n) out.flags_ |= kKnowsReadFields;
  out.finish_reading(kept);
  return out;
}

void RawFields::finish_reading(std::size_t count) {
  size_ = static_cast<std::uint32_t>(count);
  if (count > kIndexThreshold && (!edits_ || edits_->index.empty())) build_index();
}

// Duplicates are merged in place, so the fields read from a record become the map without a
// second list. The key filter is built on the way; a key whose bit is not yet set cannot repeat
// an earlier key.
std::size_t RawFields::merge_duplicates(Field* fields, std::size_t n) {
  fields_ = fields;
  key_filter_ = 0;
  const bool large = n > kIndexThreshold;
  if (large) own_edits().index.assign(std::bit_ceil(n * 2), 0);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view key = key_at(i);
    std::size_t at = kNone;
    if (large) {
      std::vector<std::uint32_t>& index = edits_->index;
      const std::size_t mask = index.size() - 1;
      std::size_t h = canonical_key_hash(key) & mask;
      while (index[h] != 0) {
        if (same_canonical_key(key_at(index[h] - 1), key)) {
          at = index[h] - 1;
          break;
        }
        h = (h + 1) & mask;
      }
      if (at == kNone) index[h] = static_cast<std::uint32_t>(kept + 1);
    } else if (may_contain(key)) {
      at = find_among(kept, key);
    }
    key_filter_ |= detail::key_filter_bits(key);
    if (at == kNone) {
      if (kept != i) fields[kept] = fields[i];
      ++kept;
    } else if (key.starts_with(kTwinPrefix)) {
      // The later twin's value goes to the first twin's field, which then holds its texts apart.
      WideField merged = wide_of(fields[at]);
      const WideField later = wide_of(fields[i]);
      merged.value_at = later.value_at;
      merged.value_size = later.value_size;
      Edits& e = own_edits();
      if ((fields[at].sizes & 0xFF) == kWideKey) {
        e.wide[fields[at].at] = merged;
      } else {
        fields[at] = Field{static_cast<std::uint32_t>(e.wide.size()), kWideKey};
        e.wide.push_back(merged);
      }
    }
  }
  return kept;
}

std::size_t RawFields::find_among(std::size_t count, std::string_view key) const {
  // A field read in place holds its key's size in its low byte, which rules out most of the
  // fields before without looking at their keys.
  const std::uint32_t size = key.size() < kRemovedKey ? static_cast<std::uint32_t>(key.size()) : kRemovedKey;
  for (std::size_t j = 0; j < count; ++j) {
    const std::uint32_t kind = fields_[j].sizes & 0xFF;
    if (kind != size && kind < kDecodedKey) continue;
    if (same_canonical_key(key_at(j), key)) return j;
  }
  return kNone;
}

void RawFields::index_field(std::size_t at) {
  std::vector<std::uint32_t>& index = edits_->index;
  const std::size_t mask = index.size() - 1;
  std::size_t h = canonical_key_hash(key_at(at)) & mask;
  while (index[h] != 0) h = (h + 1) & mask;
  index[h] = static_cast<std::uint32_t>(at + 1);
}

void RawFields::build_index() {
  own_edits().index.assign(std::bit_ceil(static_cast<std::size_t>(size_) * 2 + 2), 0);
  for (std::size_t i = 0; i < size_; ++i) {
    if (!removed_at(i)) index_field(i);
  }
}

std::size_t RawFields::find_passing(std::string_view key) const {
  if (edits_ && !edits_->index.empty()) {
    const std::vector<std::uint32_t>& index = edits_->index;
    const std::size_t mask = index.size() - 1;
    std::size_t h = canonical_key_hash(key) & mask;
    while (index[h] != 0) {
      const std::size_t at = index[h] - 1;
      // A removed field keeps its entry until the index is rebuilt; the search goes on past it.
      if (!removed_at(at) && same_canonical_key(key_at(at), key)) return at;
      h = (h + 1) & mask;
    }
    return kNone;
  }
  const std::size_t size = key.size();
  if (size == 0 || size >= kRemovedKey) {
    for (std::size_t i = 0; i < size_; ++i) {
      if (!removed_at(i) && same_canonical_key(key_at(i), key)) return i;
    }
    return kNone;
  }
  // Keys of one record mostly differ in length or in their last character (X1, Y1, Location.X,
  // Location.Y...), which rules most of them out before a whole comparison. A removed field's
  // marker is no key size, so it is passed over. The search starts at the cursor and wraps
  // around.
  const char last = ascii_lower_char(key.back());
  // A map without a store has no field in a stream, so its base is never read.
  const char* base = store_ ? store_->base() : nullptr;
  const auto matches = [&](std::size_t i) {
    const Field& f = fields_[i];
    const std::uint32_t kind = f.sizes & 0xFF;
    if (kind == size) {
      const char* stored = base + f.at;
      return ascii_lower_char(stored[size - 1]) == last && same_key_of_equal_size(std::string_view(stored, size), key);
    }
    if (kind < kDecodedKey || (kind == kPlaceholderKey && (f.sizes >> 8) != size)) return false;
    return same_canonical_key(special_key_text(f), key);
  };
  std::atomic_ref<std::uint16_t> cursor(cursor_.position);
  std::size_t start = cursor.load(std::memory_order_relaxed);
  if (start >= size_) start = 0;
  const auto found = [&](std::size_t i) {
    cursor.store(static_cast<std::uint16_t>(i + 1), std::memory_order_relaxed);
    return i;
  };
  for (std::size_t i = start; i < size_; ++i) {
    if (matches(i)) return found(i);
  }
  for (std::size_t i = 0; i < start; ++i) {
    if (matches(i)) return found(i);
  }
  return kNone;
}

void RawFields::append(std::string_view key, std::string_view value) {
  check_field_text_size(key.size());
  check_field_text_size(value.size());
  flags_ &= ~kMatchesSource;
  own_fields();
  // Both texts may be the map's own; the value is copied first when adding the key could move it.
  std::string value_copy;
  if (lies_within(value, edits_->text)) value = value_copy.assign(value);
  const TextPlace key_place = own_text_append(key);
  const TextPlace value_place = own_text_append(value);
  Edits& e = *edits_;
  e.fields.push_back(Field{static_cast<std::uint32_t>(e.wide.size()), kWideKey});
  e.wide.push_back(WideField{key_place.at, key_place.size, value_place.at, value_place.size});
  fields_ = e.fields.data();
  ++size_;
  key_filter_ |= detail::key_filter_bits(key);
  if (!e.index.empty()) {
    // The index keeps at least half its entries free, counting those of removed fields.
    if ((static_cast<std::size_t>(size_) + 1) * 2 <= e.index.size()) {
      index_field(size_ - 1);
    } else {
      build_index();
    }
  } else if (size_ > kIndexThreshold) {
    build_index();
  }
  repack_when_mostly_unused();
}

void RawFields::set_value(std::size_t at, std::string_view value) {
  flags_ &= ~kMatchesSource;
  own_fields();
  const TextPlace value_place = own_text_append(value);
  WideField wide = wide_of(edits_->fields[at]);
  wide.value_at = value_place.at;
  wide.value_size = value_place.size;
  set_wide(at, wide);
  repack_when_mostly_unused();
}

void RawFields::repack_when_mostly_unused() {
  // Texts replaced again and again are dropped once they outweigh the rest.
  const Edits& e = *edits_;
  if ((e.unused_text > 4096 && e.unused_text * 2 > e.text.size()) || (e.unused_wide > 64 && e.unused_wide * 2 > e.wide.size())) {
    compact_fields(true);
  }
}

// The commonest search, a value looked up, takes the search in line: the call between them cost
// it its registers twice.
[[gnu::flatten]] std::optional<std::string_view> RawFields::get_passing(std::string_view key) const {
  const std::size_t at = find_passing(key);
  if (at == kNone) return std::nullopt;
  return value_at(at);
}

std::optional<std::string_view> RawFields::stored_key(std::string_view key) const {
  const std::size_t at = find(key);
  if (at == kNone) return std::nullopt;
  return key_at(at);
}

void RawFields::set(std::string_view key, std::string_view value) {
  const std::size_t at = find(key);
  if (at != kNone) {
    // Setting the value a field already has changes nothing, and keeps the stored bytes usable.
    if (value_at(at) == value) return;
    set_value(at, value);
  } else {
    append(key, value);
  }
}

std::optional<std::string> RawFields::remove(std::string_view key) {
  const std::size_t at = find(key);
  if (at == kNone) return std::nullopt;
  flags_ &= ~kMatchesSource;
  std::string value(value_at(at));
  Field* fields = own_fields();
  Edits& e = *edits_;
  if ((fields[at].sizes & 0xFF) == kWideKey && fields[at].at >= e.fixed_wide) {
    const WideField& wide = e.wide[fields[at].at];
    ++e.unused_wide;
    if ((wide.key_size & kOwnTextBit) != 0) e.unused_text += wide.key_size & kTextSizeMask;
    if ((wide.value_size & kOwnTextBit) != 0) e.unused_text += wide.value_size & kTextSizeMask;
  }
  if (e.index.empty() && e.removed == 0) {
    // A small map closes the gap at once.
    e.fields.erase_at(at);
    fields_ = e.fields.data();
    --size_;
    return value;
  }
  // A large map marks the field and closes the gaps later, so that removing many fields costs no
  // more than one pass.
  fields[at] = Field{0, kRemovedKey};
  ++e.removed;
  // Compact once removed fields are the majority, so the pending space stays bounded.
  if (e.removed > 16 && e.removed * 2 > size_) compact();
  return value;
}

void RawFields::compact() { compact_fields(true); }

void RawFields::compact_fields(bool drop_unused_text) {
  if (!edits_) return;
  const bool repack = drop_unused_text && (edits_->unused_text != 0 || edits_->unused_wide != 0);
  if (edits_->removed == 0 && !repack) return;
  Field* fields = own_fields();
  Edits& e = *edits_;
  std::size_t out = 0;
  for (std::size_t i = 0; i < size_; ++i) {
    if ((fields[i].sizes & 0xFF) == kRemovedKey) continue;
    fields[out++] = fields[i];
  }
  e.fields.truncate(out);
  fields_ = e.fields.data();
  size_ = static_cast<std::uint32_t>(out);
  e.removed = 0;
  if (repack) {
    // The wide fields and texts that the fields as read refer to stay where they are; the rest
    // are packed anew.
    InlineFieldList<WideField, 4> wide;
    wide.assign(e.wide.begin(), e.wide.begin() + e.fixed_wide);
    std::string text(e.text, 0, e.fixed_text);
    const auto keep = [&](std::uint32_t& at, std::uint32_t size) {
      if ((size & kOwnTextBit) == 0 || at < e.fixed_text) return;
      const std::size_t moved = text.size();
      text.append(e.text, at, size & kTextSizeMask);
      at = static_cast<std::uint32_t>(moved);
    };
    for (Field& f : e.fields) {
      if ((f.sizes & 0xFF) != kWideKey || f.at < e.fixed_wide) continue;
      WideField moved = e.wide[f.at];
      keep(moved.key_at, moved.key_size);
      keep(moved.value_at, moved.value_size);
      f.at = static_cast<std::uint32_t>(wide.size());
      wide.push_back(moved);
    }
    e.wide = wide;
    e.text = std::move(text);
    e.unused_text = 0;
    e.unused_wide = 0;
  }
  if (size_ > kIndexThreshold) {
    build_index();
  } else {
    e.index.clear();
  }
}

FieldRange RawFields::fields() const {
  // Removed fields are dropped first so that the range is the stored order without gaps; the
  // map's contents, and every text handed out before, stay as they are.
  if (removed_count() != 0) const_cast<RawFields*>(this)->compact_fields(false);
  return FieldRange(*this, size_);
}

void RawFields::drop_source_knowledge() {
  flags_ &= ~(kHasSource | kMatchesSource | kKnowsReadFields | kSourceInStore | kWideExtent);
  if (edits_ && (edits_->source_stream || edits_->fields_as_read)) {
    Edits& e = own_edits();
    e.source_stream.reset();
    e.fields_as_read.reset();
  }
}

RawFields RawFields::with_trimmed_values() const {
  RawFields out = *this;
  out.drop_source_knowledge();
  out.compact_fields(false);
  for (std::size_t i = 0; i < out.size_; ++i) {
    // A trimmed value is part of the same text.
    const std::string_view value = out.value_at(i);
    const std::string_view trimmed = core::trim_unicode_white_space(value);
    if (trimmed.size() == value.size()) continue;
    out.own_fields();
    WideField wide = out.wide_of(out.edits_->fields[i]);
    wide.value_at += static_cast<std::uint32_t>(trimmed.data() - value.data());
    wide.value_size = static_cast<std::uint32_t>(trimmed.size()) | (wide.value_size & kOwnTextBit);
    out.set_wide(i, wide);
  }
  return out;
}

RawFields RawFields::with_twins_folded() const {
  RawFields out = *this;
  out.drop_source_knowledge();
  out.compact_fields(false);
  out.own_fields();
  const std::size_t n = out.size_;
  std::vector<std::size_t> uncovered_twins;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view key = out.key_at(i);
    if (has_exact_twin_prefix(key)) {
      // A twin whose field is missing adds it. A plain field is its field when the keys match
      // without regard to case; a twin's key only matches other twins.
      const std::string_view base = key.substr(kTwinPrefix.size());
      bool covered = false;
      if (!has_exact_twin_prefix(base)) {
        covered = out.find(base) != kNone;
      } else {
        for (std::size_t j = 0; j < n && !covered; ++j) {
          const std::string_view other = out.key_at(j);
          covered = !has_exact_twin_prefix(other) && core::ascii_equal_ignore_case(other, base);
        }
      }
      if (!covered) uncovered_twins.push_back(i);
      continue;
    }
    // Most fields have no twin, which the key filter tells before the twin's key is put together.
    const std::uint64_t twin_bits = detail::key_filter_bits(kTwinPrefix, key);
    if ((out.key_filter_ & twin_bits) != twin_bits) continue;
    const std::size_t twin = out.find_passing(FieldKey{kTwinPrefix, key}.view());
    if (twin == kNone) continue;
    const std::string_view twin_value = out.value_at(twin);
    if (core::has_pipe_escapes(twin_value)) {
      out.set_value(i, core::unescape_pipe_characters(std::string(twin_value)));
    } else {
      WideField wide = out.wide_of(out.edits_->fields[i]);
      const WideField twin_wide = out.wide_of(out.edits_->fields[twin]);
      wide.value_at = twin_wide.value_at;
      wide.value_size = twin_wide.value_size;
      out.set_wide(i, wide);
    }
  }
  // Every decision is made on the keys as they are, and values are taken before any changes:
  // a twin's missing field is added with the twin's own value, while a base that is itself a
  // twin's key merges into that twin as the last of its twins.
  std::vector<std::pair<std::size_t, std::string>> merges;
  std::vector<WideField> added;
  for (std::size_t twin : uncovered_twins) {
    const std::string_view base = out.key_at(twin).substr(kTwinPrefix.size());
    const std::string_view value = out.value_at(twin);
    if (const std::size_t at = out.find(base); at != kNone) {
      merges.emplace_back(at, core::unescape_pipe_characters(std::string(value)));
      continue;
    }
    WideField field = out.wide_of(out.edits_->fields[twin]);
    field.key_at += static_cast<std::uint32_t>(kTwinPrefix.size());
    field.key_size -= static_cast<std::uint32_t>(kTwinPrefix.size());
    if (core::has_pipe_escapes(value)) {
      const TextPlace unescaped = out.own_text_append(core::unescape_pipe_characters(std::string(value)));
      field.value_at = unescaped.at;
      field.value_size = unescaped.size;
    }
    added.push_back(field);
  }
  if (!added.empty()) {
    Edits& e = *out.edits_;
    for (const WideField& field : added) {
      e.fields.push_back(Field{static_cast<std::uint32_t>(e.wide.size()), kWideKey});
      e.wide.push_back(field);
    }
    out.fields_ = e.fields.data();
    out.size_ = static_cast<std::uint32_t>(e.fields.size());
    for (std::size_t i = n; i < out.size_; ++i) out.key_filter_ |= detail::key_filter_bits(out.key_at(i));
    if (!e.index.empty() || out.size_ > kIndexThreshold) out.build_index();
  }
  for (auto& [at, value] : merges) out.set_value(at, value);
  return out;
}

std::optional<std::size_t> RawFields::position(std::string_view key) const {
  if (removed_count() != 0) const_cast<RawFields*>(this)->compact_fields(false);
  const std::size_t at = find(key);
  if (at == kNone) return std::nullopt;
  return at;
}

RawFields RawFields::reordered(std::span<const std::size_t> positions) const {
  if (removed_count() != 0) const_cast<RawFields*>(this)->compact_fields(false);
  RawFields out = *this;
  out.drop_source_knowledge();
  out.own_fields();
  std::vector<Field> picked;
  core::reserve_bounded(picked, positions.size());
  for (std::size_t i : positions) picked.push_back(fields_[i]);
  Edits& e = *out.edits_;
  e.fields.assign(picked.data(), picked.data() + picked.size());
  out.fields_ = e.fields.data();
  out.size_ = static_cast<std::uint32_t>(e.fields.size());
  out.key_filter_ = 0;
  for (std::size_t i = 0; i < out.size_; ++i) out.key_filter_ |= detail::key_filter_bits(out.key_at(i));
  if (out.size_ > kIndexThreshold) {
    out.build_index();
  } else {
    e.index.clear();
  }
  return out;
}

std::optional<RecordSource> RawFields::source() const {
  if ((flags_ & kHasSource) == 0) return std::nullopt;
  RecordSource source;
  source.start = (flags_ & kWideExtent) != 0 ? edits_->extent_start : source_start_;
  source.end = (flags_ & kWideExtent) != 0 ? edits_->extent_end : source_end_;
  if ((flags_ & kSourceInStore) != 0) {
    source.stream = store_->stream();
  } else if (edits_) {
    source.stream = edits_->source_stream;
    source.fields_as_read = edits_->fields_as_read;
  }
  return source;
}

const std::string* RawFields::source_stream() const {
  if ((flags_ & kHasSource) == 0) return nullptr;
  if ((flags_ & kSourceInStore) != 0) return store_->stream().get();
  return edits_ ? edits_->source_stream.get() : nullptr;
}

std::string_view RawFields::source_stream_bytes() const {
  const std::string* stream = source_stream();
  return stream != nullptr ? std::string_view(*stream) : std::string_view();
}

std::optional<std::string_view> RawFields::source_bytes() const {
  if ((flags_ & kHasSource) == 0) return std::nullopt;
  const std::string* stream = source_stream();
  const std::size_t start = (flags_ & kWideExtent) != 0 ? edits_->extent_start : source_start_;
  const std::size_t end = (flags_ & kWideExtent) != 0 ? edits_->extent_end : source_end_;
  if (stream == nullptr || end < start || end > stream->size()) return std::nullopt;
  return std::string_view(*stream).substr(start, end - start);
}

namespace {

bool fits_offset(std::size_t at) { return at <= 0xFFFFFFFFu; }

}  // namespace

void RawFields::set_source(std::optional<RecordSource> source) {
  // What was found of the fields as read from their source is not known of another one.
  drop_source_knowledge();
  if (!source) return;
  flags_ |= kHasSource;
  if (store_ && source->stream == store_->stream() && !source->fields_as_read) {
    flags_ |= kSourceInStore;
  } else {
    Edits& e = own_edits();
    e.source_stream = std::move(source->stream);
    e.fields_as_read = std::move(source->fields_as_read);
  }
  set_extent(source->start, source->end);
}

void RawFields::set_extent(std::size_t start, std::size_t end) {
  if (fits_offset(start) && fits_offset(end)) {
    source_start_ = static_cast<std::uint32_t>(start);
    source_end_ = static_cast<std::uint32_t>(end);
    return;
  }
  Edits& e = own_edits();
  e.extent_start = start;
  e.extent_end = end;
  flags_ |= kWideExtent;
}

void RawFields::set_matching_source(RecordSource source) {
  set_source(std::move(source));
  flags_ |= kMatchesSource;
}

void RawFields::set_stored_extent(std::size_t start, std::size_t end) {
  const bool knows = (flags_ & kKnowsReadFields) != 0;
  drop_source_knowledge();
  flags_ |= kHasSource | kSourceInStore;
  if (knows) flags_ |= kKnowsReadFields | kMatchesSource;
  set_extent(start, end);
}

std::optional<bool> RawFields::same_as_stored() const {
  if ((flags_ & kKnowsReadFields) == 0 || (flags_ & kHasSource) == 0) return std::nullopt;
  if ((flags_ & kOwnFields) == 0) return true;
  const Field* read = edits_->read_fields;
  if (size() != edits_->read_count) return false;
  std::size_t r = 0;
  for (std::size_t i = 0; i < size_; ++i) {
    if (removed_at(i)) continue;
    const Field& f = read[r++];
    if (key_at(i) != key_text(f) || value_at(i) != value_text(f)) return false;
  }
  return true;
}

namespace {

// Whether a stored payload holds a NUL or a DEL byte, which the record writer does not write as
// they are.
bool has_nul_or_del(std::string_view payload) {
  return std::memchr(payload.data(), 0, payload.size()) != nullptr ||
         std::memchr(payload.data(), 0x7F, payload.size()) != nullptr;
}

}  // namespace

bool RawFields::keys_write_as_stored() const {
  for (std::size_t i = 0; i < size_; ++i) {
    const std::uint32_t kind = fields_[i].sizes & 0xFF;
    if (kind == kPlaceholderKey) continue;
    if (kind >= kRemovedKey) return false;
    const std::string_view k = key_at(i);
    if (k.front() == '_' || core::is_placeholder_key(k)) return false;
    if (k.front() != '%' || !has_exact_twin_prefix(k)) continue;
    if (i + 2 >= size_ || (fields_[i + 1].sizes & 0xFF) != kPlaceholderKey ||
        (fields_[i + 2].sizes & 0xFF) != kPlaceholderKey) {
      return false;
    }
    i += 2;
  }
  return true;
}

std::optional<std::pair<std::string_view, std::string_view>> RawFields::stored_payload_around(std::string_view key) const {
  constexpr std::uint16_t kAsRead = kReadPlain | kKnowsReadFields | kMatchesSource | kHasSource | kSourceInStore;
  if ((flags_ & (kAsRead | kOwnFields | kWideExtent)) != kAsRead || !store_) return std::nullopt;
  const std::string& stream = *store_->stream();
  // A text record is its length word, its payload and a closing NUL.
  if (source_end_ > stream.size() || source_end_ < source_start_ + 5) return std::nullopt;
  const std::string_view payload(stream.data() + source_start_ + 4, source_end_ - source_start_ - 5);
  // The writer writes a field as its stored bytes when it is an empty field, or a key of no
  // special kind (see keys_write_as_stored) with an ASCII value (as every value the plain walk
  // reads is but a twin's) and no NUL or DEL. A closing '|' is not written back.
  if (payload.empty() || payload.back() == '|') return std::nullopt;
  if (has_nul_or_del(payload) || !keys_write_as_stored()) return std::nullopt;
  const std::size_t at = find(key);
  if (at == kNone) return std::pair{payload, std::string_view()};
  const Field& f = fields_[at];
  if ((f.sizes & 0xFF) >= kRemovedKey) return std::nullopt;
  const std::size_t start = f.at - 1 - (source_start_ + 4);
  const std::size_t end = f.at + (f.sizes & 0xFF) + 1 + (f.sizes >> 8) - (source_start_ + 4);
  if (f.at <= source_start_ + 4 || end > payload.size() || payload[start] != '|') return std::nullopt;
  return std::pair{payload.substr(0, start), payload.substr(end)};
}

bool RawFields::same_fields(const RawFields& other) const {
  // Maps that view the very same fields and texts are the same without comparing them.
  if (fields_ == other.fields_ && size_ == other.size_ && edits_.get() == other.edits_.get() &&
      store_.get() == other.store_.get() && removed_count() == 0) {
    return true;
  }
  return fields() == other.fields();
}

std::array<std::string, 3> key_lookup_spellings(std::string_view key) {
  return {std::string(key), std::string(key), core::ascii_upper(key)};
}

}  // namespace norvex::sch
