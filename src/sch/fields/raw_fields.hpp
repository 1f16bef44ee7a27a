#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/record_encoding.hpp"
#include "core/stable_hash.hpp"
#include "core/unicode_text.hpp"

namespace norvex::sch {

using core::FieldList;

// Where a record read from a stream lies: the whole stream's bytes (shared by every record of
// that stream) and the extent of the record, header included.
struct RecordSource {
  std::shared_ptr<const std::string> stream;
  std::size_t start = 0;
  std::size_t end = 0;
  // For a record cut short by the end of its stream: the fields as first decoded, which the
  // stored bytes alone cannot give again. Unset for every complete record.
  std::shared_ptr<const FieldList> fields_as_read;
};

// The lookup form of a key: ASCII lower case, except that a leading exact "%UTF8%" stays.
std::string canonical_field_key(std::string_view key);
// Whether two keys have the same canonical form (no allocation).
bool same_canonical_key(std::string_view a, std::string_view b);

// One field's key and value texts, valid while the map they came from is unchanged.
struct FieldText {
  std::string_view key;
  std::string_view value;
  friend bool operator==(const FieldText&, const FieldText&) = default;
  friend bool operator==(const FieldText& a, const std::pair<std::string, std::string>& b) {
    return a.key == b.first && a.value == b.second;
  }
};
std::ostream& operator<<(std::ostream& out, const FieldText& field);

class RawFields;

// The fields of a map in stored order, as key and value texts; valid while the map is unchanged.
class FieldRange {
 public:
  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = FieldText;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = FieldText;

    iterator() = default;
    iterator(const RawFields* map, std::size_t at) : map_(map), at_(at) {}
    // In line: every reader of a record's fields in order takes each field through here.
    [[gnu::always_inline]] FieldText operator*() const;
    iterator& operator++() {
      ++at_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++at_;
      return before;
    }
    difference_type operator-(const iterator& other) const {
      return static_cast<difference_type>(at_) - static_cast<difference_type>(other.at_);
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    const RawFields* map_ = nullptr;
    std::size_t at_ = 0;
  };
  using const_iterator = iterator;
  using value_type = FieldText;

  FieldRange(const RawFields& map, std::size_t size) : map_(&map), size_(size) {}
  iterator begin() const { return iterator(map_, 0); }
  iterator end() const { return iterator(map_, size_); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  FieldText operator[](std::size_t i) const { return *iterator(map_, i); }
  FieldText front() const { return (*this)[0]; }
  FieldText back() const { return (*this)[size_ - 1]; }
  // An owning copy of the fields.
  FieldList to_list() const;

  friend bool operator==(const FieldRange& a, const FieldRange& b);
  friend bool operator==(const FieldRange& a, const FieldList& b);

 private:
  const RawFields* map_;
  std::size_t size_;
};

namespace detail {

// A key's two bits in a map's key filter, from its size and its first, middle and last bytes
// with the ASCII case bit set (keys equal without regard to case get the same bits). Two bits
// per key rule out about twice as many absent keys as one in a record of ordinary size. Always
// inlined, so that for a key written in the code the bits are worked out when compiling even
// where the key reaches the lookup through a few inlined readers.
// The four bytes make one word (the three key bytes' case bits set at once), which one
// multiplication spreads over the bits that bit numbers are taken from.
[[gnu::always_inline]] constexpr std::uint64_t key_mix_of(std::size_t size, char front, char middle, char back) {
  const std::uint64_t word = (size & 0xFF) | (std::uint64_t{static_cast<std::uint8_t>(front)} << 8) |
                             (std::uint64_t{static_cast<std::uint8_t>(middle)} << 16) |
                             (std::uint64_t{static_cast<std::uint8_t>(back)} << 24) | 0x20202000u |
                             (std::uint64_t{size >> 8} << 32);
  return core::golden_ratio_product(word);
}
[[gnu::always_inline]] constexpr std::uint64_t key_mix(std::string_view key) {
  if (key.empty()) return key_mix_of(0, 0, 0, 0);
  return key_mix_of(key.size(), key.front(), key[key.size() / 2], key.back());
}
[[gnu::always_inline]] constexpr std::uint64_t key_filter_bits_of_mix(std::uint64_t mixed) {
  return (std::uint64_t{1} << (mixed >> 58)) | (std::uint64_t{1} << ((mixed >> 52) & 63u));
}
[[gnu::always_inline]] constexpr std::uint64_t key_filter_bits_of(std::size_t size, char front, char middle, char back) {
  return key_filter_bits_of_mix(key_mix_of(size, front, middle, back));
}
[[gnu::always_inline]] constexpr std::uint64_t key_filter_bits(std::string_view key) {
  return key_filter_bits_of_mix(key_mix(key));
}
// The bits of `prefix` followed by `key`, without putting the two together.
[[gnu::always_inline]] constexpr std::uint64_t key_filter_bits(std::string_view prefix, std::string_view key) {
  const std::size_t size = prefix.size() + key.size();
  if (prefix.empty() || key.empty()) return key_filter_bits(prefix.empty() ? key : prefix);
  const std::size_t middle = size / 2;
  return key_filter_bits_of(size, prefix.front(), middle < prefix.size() ? prefix[middle] : key[middle - prefix.size()],
                            key.back());
}

// A reference to a block that counts its references itself, which keeps a reference one word
// wide. The block's type provides `counted_retain`, `counted_release` and `counted_is_unique`.
template <class T>
class CountedRef {
 public:
  CountedRef() = default;
  // Takes over a block whose count already includes this reference.
  static CountedRef adopt(T* block) {
    CountedRef ref;
    ref.block_ = block;
    return ref;
  }
  CountedRef(const CountedRef& other) : block_(other.block_) {
    if (block_ != nullptr) counted_retain(block_);
  }
  CountedRef(CountedRef&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  CountedRef& operator=(const CountedRef& other) {
    CountedRef copy(other);
    std::swap(block_, copy.block_);
    return *this;
  }
  CountedRef& operator=(CountedRef&& other) noexcept {
    CountedRef moved(std::move(other));
    std::swap(block_, moved.block_);
    return *this;
  }
  ~CountedRef() {
    if (block_ != nullptr) counted_release(block_);
  }

  T* get() const { return block_; }
  T* operator->() const { return block_; }
  T& operator*() const { return *block_; }
  explicit operator bool() const { return block_ != nullptr; }
  // Whether this is the only reference, so that the block may change in place.
  bool unique() const { return counted_is_unique(block_); }

 private:
  T* block_ = nullptr;
};

}  // namespace detail

// A key looked up from a table, with its filter bits worked out once (when compiling, for a
// table made constexpr) instead of at every lookup.
struct PresetKey {
  constexpr explicit PresetKey(std::string_view text) : key(text), filter_bits(detail::key_filter_bits(text)) {}
  constexpr operator std::string_view() const { return key; }

  std::string_view key;
  std::uint64_t filter_bits;
};

// The fields of one schematic text record in stored order, found by key without regard to
// ASCII case. Keys keep the spelling under which they were stored or first set. A record read
// from a stream also remembers its stored bytes, so that it can be written back unchanged.
//
// Fields read from a stream are places in the stream's bytes, kept with those of every other
// record of the stream in one shared store, so that reading a record allocates nothing for its
// fields. The few fields whose text differs from their bytes, and every field set later, keep
// their texts in the map's own text buffer. Copies share the store and the own texts until one
// of them changes, so copying an unchanged map allocates nothing.
class RawFields {
 public:
  // The fields of the records of one stream, shared by the maps read from it.
  class Store;
  using StoreRef = detail::CountedRef<Store>;

  RawFields() = default;
  RawFields(const RawFields& other) = default;
  RawFields(RawFields&& other) noexcept
      : store_(std::move(other.store_)),
        edits_(std::move(other.edits_)),
        fields_(std::exchange(other.fields_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        flags_(std::exchange(other.flags_, 0)),
        key_filter_(std::exchange(other.key_filter_, 0)),
        source_start_(std::exchange(other.source_start_, 0)),
        source_end_(std::exchange(other.source_end_, 0)) {}
  RawFields& operator=(const RawFields& other) = default;
  // A moved-from map holds no fields, so it no longer matches its source.
  RawFields& operator=(RawFields&& other) noexcept;
  ~RawFields() = default;

  // Duplicates: the first plain field wins; among "%UTF8%" twins the last value wins, kept at
  // the first twin's position and spelling.
  static RawFields from_pairs(FieldList pairs);
  // A store for the records of `stream`, for `from_stored`.
  static StoreRef new_store(std::shared_ptr<const std::string> stream);
  // The fields of a text payload (the closing NUL excluded) that lies within the store's stream,
  // duplicates merged as above. `spans` is scratch space a caller may reuse across records.
  static RawFields from_stored(const StoreRef& store, std::string_view payload, std::vector<core::RecordField>& spans);
  // The same with a store of its own.
  static RawFields from_stored(const std::shared_ptr<const std::string>& stream, std::string_view payload,
                               std::vector<core::RecordField>& spans);
  // Once no map read from the store is left (`store` is its only reference), the room of their
  // fields is taken again from the start, so that a reader keeping no record of a stream reads
  // all of it through the same small room.
  static void reuse_store_when_unshared(const StoreRef& store);
  // Gives a map read from a stream a store of its own for its fields, so that a reader holding
  // it and nothing else read from the stream leaves the stream's store to be taken again from
  // the start (reuse_store_when_unshared) for the records after it. A map that holds a text
  // decoded in the store, which a typed record may view, keeps its store.
  void hold_apart();

  // Most keys looked up are absent; the key filter rules out nearly all of them here.
  [[gnu::always_inline]] std::optional<std::string_view> get(std::string_view key) const {
    if (!may_contain(key)) return std::nullopt;
    return get_passing(key);
  }
  [[gnu::always_inline]] std::optional<std::string_view> get(const PresetKey& key) const {
    if ((key_filter_ & key.filter_bits) != key.filter_bits) return std::nullopt;
    return get_passing(key.key);
  }
  // The value of the key's "%UTF8%" twin; most records have none, which is told without
  // putting the twin's key together.
  [[gnu::always_inline]] std::optional<std::string_view> get_twin(std::string_view key) const {
    const std::uint64_t bits = detail::key_filter_bits(core::kUtf8Prefix, key);
    if ((key_filter_ & bits) != bits) return std::nullopt;
    return get_twin_passing(key);
  }
  std::optional<std::string_view> stored_key(std::string_view key) const;
  [[gnu::always_inline]] bool contains(std::string_view key) const {
    return may_contain(key) && find_passing(key) != kNone;
  }
  [[gnu::always_inline]] bool contains(const PresetKey& key) const {
    return (key_filter_ & key.filter_bits) == key.filter_bits && find_passing(key.key) != kNone;
  }
  // Replaces the value in place (keeping the stored spelling) or appends the pair.
  void set(std::string_view key, std::string_view value);
  void set(std::string_view key, std::string&& value) { set(key, std::string_view(value)); }
  void set(std::string_view key, const char* value) { set(key, std::string_view(value)); }
  // Removes the field; later fields move down one place.
  std::optional<std::string> remove(std::string_view key);

  std::size_t size() const { return size_ - removed_count(); }
  bool empty() const { return size() == 0; }
  // The fields in stored order.
  FieldRange fields() const;
  // Drops the space of removed fields now; readers on several threads need a compact map.
  void compact();
  // The same fields with every value trimmed of Unicode white space at both ends, without the
  // source (trimmed fields are no longer what the stored bytes hold).
  RawFields with_trimmed_values() const;
  // The fields with each "%UTF8%" twin folded into its plain field: a plain field takes the
  // value of its twin (pipe escapes undone), and a twin without a plain field adds that field at
  // the end under the twin's spelling. Without the source.
  RawFields with_twins_folded() const;
  // The position of a key's field in `fields()`.
  std::optional<std::size_t> position(std::string_view key) const;
  // The fields at these positions of `fields()` (each at most once), in this order, without
  // the source.
  RawFields reordered(std::span<const std::size_t> positions) const;

  std::optional<RecordSource> source() const;
  void set_source(std::optional<RecordSource> source);
  // The source of fields that are exactly what its stored bytes decode to, in the same order, so
  // that a writer can copy the bytes without decoding them again. Any change of a field clears
  // the mark; the source stays.
  void set_matching_source(RecordSource source);
  bool matches_source() const { return (flags_ & kMatchesSource) != 0; }
  // Whether the fields are what the source's stored bytes decode to, when that is known without
  // decoding them: a map read whole from a stream still knows the fields it was read as.
  std::optional<bool> same_as_stored() const;

  // Marks the map as one that trimming would leave as it is (no value has white space at its
  // ends, or some key or value holds "%UTF8%"), for a reader that has looked at every field
  // already; `trim_field_values` then takes it as it is without looking again. Any change of
  // the fields drops the mark.
  void mark_trim_settled() { flags_ |= kTrimSettled; }
  bool trim_settled() const { return (flags_ & kTrimSettled) != 0; }

  // Same fields, same order, byte for byte (the source is not compared).
  bool same_fields(const RawFields& other) const;

  // The record's extent (header included) in the store's stream, for a map read by
  // `from_stored`: its source, matching when no duplicate was merged away.
  void set_stored_extent(std::size_t start, std::size_t end);
  // The source's stored bytes (header included); none without a source or when its extent does
  // not lie within its stream.
  std::optional<std::string_view> source_bytes() const;
  // The whole stream the source lies in (empty without a source), for telling whether a text is
  // a view of it without taking a share of the stream.
  std::string_view source_stream_bytes() const;
  // For a map still exactly as read whose every field the record writer writes as its own
  // stored bytes, whatever fields stand around it: the stored payload (closing NUL excluded)
  // before the '|' that opens the field of `key` and after the field's last byte, which together
  // are the payload without that field. With no such field, the whole payload is before it. None
  // for any other map.
  std::optional<std::pair<std::string_view, std::string_view>> stored_payload_around(std::string_view key) const;

 private:
  friend class FieldRange::iterator;
  struct Edits;
  friend void counted_retain(Edits* edits);
  friend void counted_release(Edits* edits);
  friend bool counted_is_unique(const Edits* edits);
  using EditsRef = detail::CountedRef<Edits>;

  // One field in eight bytes. The low byte of `sizes` is the key's size and the bytes above it
  // the value's: the key lies at `at` in the stream and the value just after its '='. A low byte
  // from kRemovedKey up marks a field kept otherwise: removed; the store's decoded field number
  // `at`; a placeholder key (number `at`, key size above the low byte, no value); or the edits'
  // wide field number `at`. The kinds from kDecodedKey up hold a key's text.
  struct Field {
    std::uint32_t at;
    std::uint32_t sizes;
  };
  // A field whose texts lie anywhere: in the stream or, with the own bit of a size set, in the
  // map's own texts. Wide fields are numbered in the edits and only ever added, except when the
  // texts are packed anew; those the fields as read refer to never change.
  struct WideField {
    std::uint32_t key_at;
    std::uint32_t key_size;
    std::uint32_t value_at;
    std::uint32_t value_size;
  };
  // Where one text lies: in the stream, or in the own texts.
  struct TextPlace {
    std::uint32_t at;
    std::uint32_t size;  // with kOwnTextBit when in the own texts
  };

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Small maps are searched directly; larger ones get a hash index.
  static constexpr std::size_t kIndexThreshold = 24;

  // The first low byte that is no key size.
  static constexpr std::uint32_t kRemovedKey = 0xFC;
  static constexpr std::uint32_t kDecodedKey = 0xFD;
  static constexpr std::uint32_t kPlaceholderKey = 0xFE;
  static constexpr std::uint32_t kWideKey = 0xFF;
  static constexpr std::uint32_t kLongestValueInPlace = (1u << 24) - 1;
  static constexpr std::uint32_t kOwnTextBit = 1u << 31;
  static constexpr std::uint32_t kTextSizeMask = kOwnTextBit - 1;

  // Flags.
  static constexpr std::uint16_t kHasSource = 1;
  static constexpr std::uint16_t kMatchesSource = 2;
  // The fields are the edits' own copy (else the store's for the record).
  static constexpr std::uint16_t kOwnFields = 4;
  // The fields as read from the stream are known (in the store) for comparison: read whole, no
  // duplicate merged away, the source still that record.
  static constexpr std::uint16_t kKnowsReadFields = 8;
  // The source's stream is the store's (else the edits hold it).
  static constexpr std::uint16_t kSourceInStore = 16;
  // The source's extent does not fit the map's offsets; the edits hold it.
  static constexpr std::uint16_t kWideExtent = 32;
  // Trimming the values would change nothing (see mark_trim_settled).
  static constexpr std::uint16_t kTrimSettled = 64;
  // The fields were placed by the walk of a plain payload (see read_plain_payload).
  static constexpr std::uint16_t kReadPlain = 128;

  // The payloads read straight from their bytes: up to this many bytes, so that their byte
  // classes are held on the stack. Longer ones are read span by span.
  static constexpr std::size_t kPlainPayloadWords = 32;
  static constexpr std::size_t kPlainPayloadBytes = kPlainPayloadWords * 64;
  // The fields of Windows-1252 text such a payload may hold and still be read so, and the
  // fields among which they must lie (beyond those the span by span reading looks for twins
  // otherwise).
  static constexpr std::size_t kDecodedPlainFields = 8;
  static constexpr std::size_t kDecodedPlainFieldsWithin = 64;

  // A field in the stream has its texts in the store's stream, so a map holding one has a store.
  std::string_view key_text(const Field& f) const;
  std::string_view value_text(const Field& f) const;
  std::string_view special_key_text(const Field& f) const;
  std::string_view special_value_text(const Field& f) const;
  std::string_view text_at(TextPlace place) const;
  [[gnu::always_inline]] std::string_view key_at(std::size_t i) const { return key_text(fields_[i]); }
  [[gnu::always_inline]] std::string_view value_at(std::size_t i) const { return value_text(fields_[i]); }
  bool removed_at(std::size_t i) const { return (fields_[i].sizes & 0xFF) == kRemovedKey; }
  std::size_t removed_count() const;

  [[gnu::always_inline]] bool may_contain(std::string_view key) const {
    const std::uint64_t bits = detail::key_filter_bits(key);
    return (key_filter_ & bits) == bits;
  }
  [[gnu::always_inline]] std::size_t find(std::string_view key) const {
    return may_contain(key) ? find_passing(key) : kNone;
  }
  // The search of a key that passed the filter.
  std::size_t find_passing(std::string_view key) const;
  std::optional<std::string_view> get_passing(std::string_view key) const;
  // The twin's search once its key passed the filter.
  std::optional<std::string_view> get_twin_passing(std::string_view key) const;
  // The map's own edits (created, or copied when shared) and fields (copied from the store).
  Edits& own_edits();
  Field* own_fields();
  // Appends a text to the own texts; `text` may lie in them.
  TextPlace own_text_append(std::string_view text);
  // The field as a wide field of its own (a new number when the field was not wide or its wide
  // field is one the fields as read refer to).
  WideField wide_of(const Field& f);
  void set_wide(std::size_t i, const WideField& wide);
  void set_value(std::size_t at, std::string_view value);
  void repack_when_mostly_unused();
  void append(std::string_view key, std::string_view value);
  void drop_source_knowledge();
  // The source's stream, when there is a source and its stream is known.
  const std::string* source_stream() const;
  // Keeps the source's extent, in the edits when it does not fit the map's offsets.
  void set_extent(std::size_t start, std::size_t end);
  void compact_fields(bool drop_unused_text);
  // The position among the first `count` fields of one whose key is the same as `key`.
  std::size_t find_among(std::size_t count, std::string_view key) const;
  // Merges duplicates among the first `count` fields and returns how many stay.
  std::size_t merge_duplicates(Field* fields, std::size_t count);
  void finish_reading(std::size_t count);
  // Reads a payload of plain fields straight from its bytes; false, with nothing changed, for
  // one that `from_stored` reads span by span.
  bool read_plain_payload(const StoreRef& store, std::string_view payload);
  // Decodes the placed fields at these positions among the first `count`, each a field of
  // Windows-1252 bytes under an ASCII key, as the span by span reading decodes them.
  void decode_placed_fields(Field* fields, std::size_t count, std::span<const std::uint8_t> decoded);
  // Whether every key is one the record writer writes as its stored bytes whatever stands
  // around it: an empty field's, or one of no special kind ('_' first, a placeholder's name),
  // each exact "%UTF8%" twin followed by two empty fields.
  bool keys_write_as_stored() const;
  static bool high_field_is_text(std::string_view payload, std::size_t start, std::size_t key_size, std::size_t end,
                                 bool high, bool& twin_of_twin, bool& wide_twin);
  void build_index();
  void index_field(std::size_t at);

  // The stream's store; the fields viewed in it never change.
  StoreRef store_;
  // Own fields and texts, shared between copies until one of them changes.
  EditsRef edits_;
  const Field* fields_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint16_t flags_ = 0;
  // Where the last lookup of a small map found its key. A parser asks for a record's keys mostly
  // in the order they are stored, so a search that starts just after the last key found finds
  // most keys at the first comparison. Keys are unique within a map, so where a search starts
  // never changes what it finds. Lookups are reads, which several threads may make at once:
  // the position is only ever accessed through relaxed atomic operations, and a copied or
  // assigned cursor starts again at the first field instead of reading the other map's.
  struct LookupCursor {
    LookupCursor() = default;
    LookupCursor(const LookupCursor&) noexcept {}
    LookupCursor& operator=(const LookupCursor&) noexcept {
      position = 0;
      return *this;
    }
    alignas(std::atomic_ref<std::uint16_t>::required_alignment) std::uint16_t position = 0;
  };
  mutable LookupCursor cursor_;
  // Two bits per key by its length and some of its characters, so that most absent keys are ruled out
  // without a search.
  std::uint64_t key_filter_ = 0;
  std::uint32_t source_start_ = 0;
  std::uint32_t source_end_ = 0;
};

// Fields live in chunks that never move, so that every map read from the stream can view its
// own run of them. Chunks grow with the stream, from a size suited to small symbol streams up
// to a size that keeps the unused end of the last chunk small beside a large document.
class RawFields::Store {
 public:
  explicit Store(std::shared_ptr<const std::string> stream);
  const std::shared_ptr<const std::string>& stream() const { return stream_; }
  // The stream's first byte, which the fields' offsets count from; kept here, where it is one
  // word for all the maps of the stream rather than one in each.
  const char* base() const { return base_; }

  // Room for `count` fields, in place for as long as the store lives.
  Field* take(std::size_t count);
  // Hands back the unused end of the room taken last.
  void give_back(std::size_t count);
  // Makes the whole last chunk room again and drops the others, and the decoded fields with
  // them; only while no map views any of them.
  void reuse_last_chunk();

  // Keeps the texts of a field read from the stream whose texts are not its own bytes (a value
  // decoded from Windows-1252, above all) for as long as the store lives, and gives its number.
  // The maps read from the stream view those texts here as they view their other fields in the
  // stream, so that a record read with such a field holds no texts of its own.
  std::uint32_t keep_decoded(std::string_view key, std::string_view value);
  std::string_view decoded_key(std::uint32_t n) const { return {decoded_[n].text, decoded_[n].key_size}; }
  std::string_view decoded_value(std::uint32_t n) const {
    return {decoded_[n].text + decoded_[n].key_size, decoded_[n].value_size};
  }

  std::atomic<std::uint32_t> references{1};

 private:
  static constexpr std::size_t kFirstChunkFields = 64;
  static constexpr std::size_t kLargestChunkFields = 8192;
  static constexpr std::size_t kFirstTextChunk = 256;
  static constexpr std::size_t kLargestTextChunk = 64 * 1024;

  // A decoded field: its key, its value just after it.
  struct Decoded {
    const char* text;
    std::uint32_t key_size;
    std::uint32_t value_size;
  };

  std::shared_ptr<const std::string> stream_;
  const char* base_ = nullptr;
  std::vector<std::unique_ptr<Field[]>> chunks_;
  Field* next_ = nullptr;
  std::size_t room_ = 0;
  std::size_t last_chunk_size_ = 0;
  std::size_t next_chunk_ = kFirstChunkFields;
  // The decoded fields, and the chunks that hold their texts, which never move.
  std::vector<Decoded> decoded_;
  std::vector<std::unique_ptr<char[]>> text_chunks_;
  char* text_next_ = nullptr;
  std::size_t text_room_ = 0;
  std::size_t last_text_chunk_size_ = 0;
  std::size_t next_text_chunk_ = kFirstTextChunk;
};

[[gnu::always_inline]] inline std::string_view RawFields::key_text(const Field& f) const {
  const std::uint32_t key = f.sizes & 0xFF;
  if (key < kRemovedKey) return {store_->base() + f.at, key};
  return special_key_text(f);
}
[[gnu::always_inline]] inline std::string_view RawFields::value_text(const Field& f) const {
  const std::uint32_t key = f.sizes & 0xFF;
  if (key < kRemovedKey) return {store_->base() + f.at + key + 1, f.sizes >> 8};
  return special_value_text(f);
}

void counted_retain(RawFields::Store* store);
void counted_release(RawFields::Store* store);
bool counted_is_unique(const RawFields::Store* store);

[[gnu::always_inline]] inline FieldText FieldRange::iterator::operator*() const {
  return FieldText{map_->key_at(at_), map_->value_at(at_)};
}

// The key as given, the key as given again, the key in ASCII upper case.
std::array<std::string, 3> key_lookup_spellings(std::string_view key);

// Whether a value has Unicode white space at either end. Inline, since every value of every
// record read is asked: a value that begins and ends with printable ASCII, as nearly every one
// does, is settled by its two end bytes here.
inline bool has_untrimmed_ends(std::string_view value) {
  if (value.empty()) return false;
  const auto printable = [](char c) { return c > 0x20 && c < 0x7F; };
  if (printable(value.front()) && printable(value.back())) return false;
  return core::has_surrounding_white_space(value);
}

// The field map with every value trimmed of white space at both ends; unchanged (stored bytes
// kept) when nothing needs trimming or when any key or value contains "%UTF8%".
RawFields trim_field_values(RawFields fields);

// The value under "%UTF8%" + key when that field exists, else under the key.
std::optional<std::string_view> get_text_preferring_utf8(const RawFields& fields, std::string_view key);

// Whether the text holds the "%UTF8%" marker of a twin field anywhere.
bool contains_twin_marker(std::string_view text);

}  // namespace norvex::sch
