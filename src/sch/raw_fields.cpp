#include "sch/raw_fields.hpp"

#include <bit>
#include <cstring>
#include <ostream>
#include <unordered_set>
#include <utility>

#include "core/unicode_text.hpp"

namespace norvex::sch {

namespace {

constexpr std::string_view kTwinPrefix = core::kUtf8Prefix;

char ascii_lower_char(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool has_exact_twin_prefix(std::string_view key) { return key.size() >= kTwinPrefix.size() && key.starts_with(kTwinPrefix); }

// The hash of a key's canonical form, computed in place: FNV-1a over the ASCII lower case, with
// the exact twin prefix (which the canonical form keeps) marked apart.
std::size_t canonical_key_hash(std::string_view key) {
  std::uint64_t h = has_exact_twin_prefix(key) ? 0x9E3779B97F4A7C15ULL : 0xCBF29CE484222325ULL;
  for (char ch : key) {
    h ^= static_cast<std::uint8_t>(ascii_lower_char(ch));
    h *= 0x100000001B3ULL;
  }
  return static_cast<std::size_t>(h ^ (h >> 29));
}

bool any_twin_marker(const RawFields& fields) {
  for (const auto& [key, value] : fields.fields()) {
    if (contains_twin_marker(key) || contains_twin_marker(value)) return true;
  }
  return false;
}

bool any_untrimmed_value(const RawFields& fields) {
  for (const auto& [key, value] : fields.fields()) {
    if (core::has_surrounding_white_space(value)) return true;
  }
  return false;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const FieldText& field) {
  return out << '{' << field.key << ", " << field.value << '}';
}

FieldList FieldRange::to_list() const {
  FieldList out;
  out.reserve(size_);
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
  // Twin keys are short; the lookup key is built on the stack when it fits.
  char buffer[128];
  if (kTwinPrefix.size() + key.size() <= sizeof buffer) {
    std::memcpy(buffer, kTwinPrefix.data(), kTwinPrefix.size());
    std::memcpy(buffer + kTwinPrefix.size(), key.data(), key.size());
    if (auto value = fields.get(std::string_view(buffer, kTwinPrefix.size() + key.size()))) return value;
    return fields.get(key);
  }
  std::string twin(kTwinPrefix);
  twin += key;
  if (auto value = fields.get(twin)) return value;
  return fields.get(key);
}

RawFields trim_field_values(RawFields fields) {
  if (!any_untrimmed_value(fields) || any_twin_marker(fields)) return fields;
  return fields.with_trimmed_values();
}

std::string canonical_field_key(std::string_view key) {
  if (has_exact_twin_prefix(key)) return std::string(kTwinPrefix) + core::ascii_lower(key.substr(kTwinPrefix.size()));
  return core::ascii_lower(key);
}

bool same_canonical_key(std::string_view a, std::string_view b) {
  // Keys of different lengths never match; most lookups end here.
  if (a.size() != b.size()) return false;
  if (!core::ascii_equal_ignore_case(a, b)) return false;
  // The canonical form of a twin keeps its upper-case prefix, which no lower-cased key has.
  return has_exact_twin_prefix(a) == has_exact_twin_prefix(b);
}

// A moved-from map holds no fields, so it no longer matches its source.
RawFields::RawFields(RawFields&& other) noexcept
    : fields_(std::move(other.fields_)),
      owned_(std::move(other.owned_)),
      stream_(std::move(other.stream_)),
      decoded_(std::move(other.decoded_)),
      removed_(std::move(other.removed_)),
      removed_count_(std::exchange(other.removed_count_, 0)),
      index_(std::move(other.index_)),
      source_(std::move(other.source_)),
      matches_source_(std::exchange(other.matches_source_, false)) {
  other.fields_.clear();
  other.index_.clear();
}

RawFields& RawFields::operator=(RawFields&& other) noexcept {
  if (this != &other) {
    fields_ = std::move(other.fields_);
    owned_ = std::move(other.owned_);
    stream_ = std::move(other.stream_);
    decoded_ = std::move(other.decoded_);
    removed_ = std::move(other.removed_);
    removed_count_ = std::exchange(other.removed_count_, 0);
    index_ = std::move(other.index_);
    source_ = std::move(other.source_);
    matches_source_ = std::exchange(other.matches_source_, false);
    other.fields_.clear();
    other.index_.clear();
  }
  return *this;
}

RawFields RawFields::from_pairs(FieldList pairs) {
  RawFields out;
  out.fields_.reserve(pairs.size());
  out.owned_.reserve(pairs.size() * 2);
  for (auto& [key, value] : pairs) {
    const auto slot = static_cast<std::uint32_t>(out.owned_.size());
    out.owned_.push_back(std::move(key));
    out.owned_.push_back(std::move(value));
    out.fields_.push_back(Field{{}, {}, slot, slot + 1});
  }
  out.merge_duplicates();
  return out;
}

RawFields RawFields::from_stored(const std::shared_ptr<const std::string>& stream, std::string_view payload,
                                 std::vector<std::string_view>& spans) {
  RawFields out;
  core::split_record_fields(payload, spans);
  out.fields_.reserve(spans.size());
  // Most fields are their own bytes and are viewed in place. The others are decoded into one
  // text, placed at offsets that become views once that text has its final buffer.
  std::string decoded;
  struct Placed {
    std::size_t field;
    std::size_t key_at, key_size, value_at, value_size;
  };
  std::vector<Placed> placed;
  std::optional<std::unordered_set<std::string>> twin_keys;
  std::size_t placeholders = 0;
  std::string key;
  std::string value;
  for (std::string_view span : spans) {
    // Only text that is not ASCII decodes differently with a twin present, so the twins are
    // gathered only when such a span appears.
    bool has_twin = false;
    if (!span.empty() && !core::is_ascii_text(span)) {
      if (!twin_keys) twin_keys = core::twin_keys_of(spans);
      has_twin = !twin_keys->empty() && twin_keys->contains(core::upper_field_key(span));
    }
    if (core::field_span_is_text(span, has_twin)) {
      const auto [k, v] = core::split_field_span(span);
      out.fields_.push_back(Field{k, v});
      continue;
    }
    core::decode_field_span(span, has_twin, key, value, placeholders);
    placed.push_back(Placed{out.fields_.size(), decoded.size(), key.size(), decoded.size() + key.size(), value.size()});
    decoded += key;
    decoded += value;
    out.fields_.push_back(Field{});
  }
  if (!placed.empty()) {
    auto buffer = std::make_shared_for_overwrite<char[]>(decoded.size());
    std::memcpy(buffer.get(), decoded.data(), decoded.size());
    const char* base = buffer.get();
    for (const Placed& p : placed) {
      out.fields_[p.field].key = std::string_view(base + p.key_at, p.key_size);
      out.fields_[p.field].value = std::string_view(base + p.value_at, p.value_size);
    }
    out.decoded_ = std::move(buffer);
  }
  out.stream_ = stream;
  out.merge_duplicates();
  return out;
}

// Duplicates are merged in place, so the fields read from a record become the map without a
// second list.
void RawFields::merge_duplicates() {
  const std::size_t n = fields_.size();
  const bool large = n > kIndexThreshold;
  if (large) {
    index_.assign(std::bit_ceil(n * 2), 0);
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view key = key_at(i);
    std::size_t at = kNone;
    if (large) {
      const std::size_t mask = index_.size() - 1;
      std::size_t h = canonical_key_hash(key) & mask;
      while (index_[h] != 0) {
        if (same_canonical_key(key_at(index_[h] - 1), key)) {
          at = index_[h] - 1;
          break;
        }
        h = (h + 1) & mask;
      }
      if (at == kNone) index_[h] = static_cast<std::uint32_t>(kept + 1);
    } else {
      for (std::size_t j = 0; j < kept; ++j) {
        if (same_canonical_key(key_at(j), key)) {
          at = j;
          break;
        }
      }
    }
    if (at == kNone) {
      if (kept != i) fields_[kept] = fields_[i];
      ++kept;
    } else if (key.starts_with(kTwinPrefix)) {
      fields_[at].value = fields_[i].value;
      fields_[at].value_slot = fields_[i].value_slot;
    }
  }
  fields_.resize(kept);
  // Strings of merged-away fields stay unused until the next compaction.
  if (!large && kept > kIndexThreshold) build_index();
}

void RawFields::index_field(std::size_t at) const {
  const std::size_t mask = index_.size() - 1;
  std::size_t h = canonical_key_hash(key_at(at)) & mask;
  while (index_[h] != 0) h = (h + 1) & mask;
  index_[h] = static_cast<std::uint32_t>(at + 1);
}

void RawFields::build_index() const {
  index_.assign(std::bit_ceil(fields_.size() * 2 + 2), 0);
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (!removed_at(i)) index_field(i);
  }
}

std::size_t RawFields::find(std::string_view key) const {
  if (!index_.empty()) {
    const std::size_t mask = index_.size() - 1;
    std::size_t h = canonical_key_hash(key) & mask;
    while (index_[h] != 0) {
      const std::size_t at = index_[h] - 1;
      // A removed field keeps its entry until the index is rebuilt; the search goes on past it.
      if (!removed_at(at) && same_canonical_key(key_at(at), key)) return at;
      h = (h + 1) & mask;
    }
    return kNone;
  }
  if (key.empty()) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (key_at(i).empty() && !removed_at(i)) return i;
    }
    return kNone;
  }
  // Keys of one record mostly differ in length or in their last character (X1, Y1, Location.X,
  // Location.Y...), which rules most of them out before a whole comparison.
  const char last = ascii_lower_char(key.back());
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const std::string_view stored = key_at(i);
    if (stored.size() != key.size() || ascii_lower_char(stored.back()) != last) continue;
    if (removed_at(i)) continue;
    if (same_canonical_key(stored, key)) return i;
  }
  return kNone;
}

void RawFields::append(std::string key, std::string value) {
  matches_source_ = false;
  const auto slot = static_cast<std::uint32_t>(owned_.size());
  owned_.push_back(std::move(key));
  owned_.push_back(std::move(value));
  fields_.push_back(Field{{}, {}, slot, slot + 1});
  if (removed_count_ != 0) removed_.push_back(0);
  if (!index_.empty()) {
    // The index keeps at least half its entries free, counting those of removed fields.
    if ((fields_.size() + 1) * 2 <= index_.size()) {
      index_field(fields_.size() - 1);
    } else {
      build_index();
    }
  } else if (fields_.size() > kIndexThreshold) {
    build_index();
  }
}

void RawFields::set_value(std::size_t at, std::string value) {
  matches_source_ = false;
  Field& f = fields_[at];
  if (f.value_slot != kShared) {
    owned_[f.value_slot] = std::move(value);
  } else {
    f.value_slot = static_cast<std::uint32_t>(owned_.size());
    owned_.push_back(std::move(value));
  }
}

std::optional<std::string_view> RawFields::get(std::string_view key) const {
  const std::size_t at = find(key);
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
    set_value(at, std::string(value));
  } else {
    append(std::string(key), std::string(value));
  }
}

void RawFields::set(std::string_view key, std::string&& value) {
  const std::size_t at = find(key);
  if (at != kNone) {
    if (value_at(at) == value) return;
    set_value(at, std::move(value));
  } else {
    append(std::string(key), std::move(value));
  }
}

std::optional<std::string> RawFields::remove(std::string_view key) {
  const std::size_t at = find(key);
  if (at == kNone) return std::nullopt;
  matches_source_ = false;
  std::string value(value_at(at));
  if (removed_count_ == 0) removed_.assign(fields_.size(), 0);
  removed_[at] = 1;
  ++removed_count_;
  // Compact once removed fields are the majority, so the pending space stays bounded.
  if (removed_count_ > 16 && removed_count_ * 2 > fields_.size()) compact();
  return value;
}

void RawFields::compact() { compact_fields(true); }

void RawFields::compact_fields(bool drop_unused_strings) {
  // Owned strings no field uses any more (of removed, merged or replaced fields) go too, once
  // they are as many as the fields.
  const bool drop_owned = drop_unused_strings && owned_.size() > 2 * (fields_.size() - removed_count_) + 16;
  if (removed_count_ == 0 && !drop_owned) return;
  std::vector<std::string> owned;
  if (drop_owned) owned.reserve(2 * (fields_.size() - removed_count_));
  const auto keep_owned = [&](std::uint32_t& slot) {
    if (!drop_owned || slot == kShared) return;
    owned.push_back(std::move(owned_[slot]));
    slot = static_cast<std::uint32_t>(owned.size() - 1);
  };
  std::size_t out = 0;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (removed_at(i)) continue;
    if (out != i) fields_[out] = fields_[i];
    keep_owned(fields_[out].key_slot);
    keep_owned(fields_[out].value_slot);
    ++out;
  }
  fields_.resize(out);
  if (drop_owned) owned_ = std::move(owned);
  removed_.clear();
  removed_count_ = 0;
  if (fields_.size() > kIndexThreshold) {
    build_index();
  } else {
    index_.clear();
  }
}

FieldRange RawFields::fields() const {
  // Removed fields are dropped first so that the range is the stored order without gaps; the
  // map's contents, and every text handed out before, stay as they are.
  if (removed_count_ != 0) const_cast<RawFields*>(this)->compact_fields(false);
  return FieldRange(*this, fields_.size());
}

RawFields RawFields::sharing_buffers() const {
  RawFields out;
  out.stream_ = stream_;
  out.decoded_ = decoded_;
  return out;
}

void RawFields::push_field_of(const RawFields& from, std::size_t i, std::string_view value) {
  Field f = from.fields_[i];
  // A view stays a view of the shared buffer; an own string is copied.
  const auto own = [&](std::uint32_t& slot, std::string_view& view, std::string_view text) {
    if (slot == kShared) {
      view = text;
      return;
    }
    slot = static_cast<std::uint32_t>(owned_.size());
    owned_.emplace_back(text);
  };
  own(f.key_slot, f.key, from.key_at(i));
  own(f.value_slot, f.value, value);
  fields_.push_back(f);
}

RawFields RawFields::with_trimmed_values() const {
  RawFields out = sharing_buffers();
  out.fields_.reserve(size());
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // A trimmed value is part of the same text.
    if (!removed_at(i)) out.push_field_of(*this, i, core::trim_unicode_white_space(value_at(i)));
  }
  if (out.fields_.size() > kIndexThreshold) out.build_index();
  return out;
}

std::optional<std::size_t> RawFields::position(std::string_view key) const {
  if (removed_count_ != 0) const_cast<RawFields*>(this)->compact_fields(false);
  const std::size_t at = find(key);
  if (at == kNone) return std::nullopt;
  return at;
}

RawFields RawFields::reordered(std::span<const std::size_t> positions) const {
  if (removed_count_ != 0) const_cast<RawFields*>(this)->compact_fields(false);
  RawFields out = sharing_buffers();
  out.fields_.reserve(positions.size());
  for (std::size_t i : positions) out.push_field_of(*this, i, value_at(i));
  if (out.fields_.size() > kIndexThreshold) out.build_index();
  return out;
}

bool RawFields::same_fields(const RawFields& other) const { return fields() == other.fields(); }

std::array<std::string, 3> key_lookup_spellings(std::string_view key) {
  return {std::string(key), std::string(key), core::ascii_upper(key)};
}

}  // namespace norvex::sch
