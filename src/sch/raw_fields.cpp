#include "sch/raw_fields.hpp"

#include <utility>

#include "core/unicode_text.hpp"

namespace norvex::sch {

namespace {

constexpr std::string_view kTwinPrefix = core::kUtf8Prefix;

char ascii_lower_char(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool has_exact_twin_prefix(std::string_view key) { return key.size() >= kTwinPrefix.size() && key.starts_with(kTwinPrefix); }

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

bool contains_twin_marker(std::string_view text) { return text.find(kTwinPrefix) != std::string_view::npos; }

std::optional<std::string_view> get_text_preferring_utf8(const RawFields& fields, std::string_view key) {
  std::string twin(kTwinPrefix);
  twin += key;
  if (auto value = fields.get(twin)) return value;
  return fields.get(key);
}

RawFields trim_field_values(RawFields fields) {
  if (!any_untrimmed_value(fields) || any_twin_marker(fields)) return fields;
  RawFields out;
  for (const auto& [key, value] : fields.fields()) out.set(std::string(key), std::string(core::trim_unicode_white_space(value)));
  return out;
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

RawFields::RawFields(const RawFields& other)
    : fields_(other.fields_),
      removed_(other.removed_),
      removed_count_(other.removed_count_),
      index_(other.index_ ? std::make_unique<Index>(*other.index_) : nullptr),
      source_(other.source_),
      matches_source_(other.matches_source_) {}

// A moved-from map holds no fields, so it no longer matches its source.
RawFields::RawFields(RawFields&& other) noexcept
    : fields_(std::move(other.fields_)),
      removed_(std::move(other.removed_)),
      removed_count_(std::exchange(other.removed_count_, 0)),
      index_(std::move(other.index_)),
      source_(std::move(other.source_)),
      matches_source_(std::exchange(other.matches_source_, false)) {}

RawFields& RawFields::operator=(RawFields&& other) noexcept {
  if (this != &other) {
    fields_ = std::move(other.fields_);
    removed_ = std::move(other.removed_);
    removed_count_ = std::exchange(other.removed_count_, 0);
    index_ = std::move(other.index_);
    source_ = std::move(other.source_);
    matches_source_ = std::exchange(other.matches_source_, false);
  }
  return *this;
}

RawFields& RawFields::operator=(const RawFields& other) {
  if (this != &other) *this = RawFields(other);
  return *this;
}

RawFields RawFields::from_pairs(FieldList pairs) {
  // Duplicates are merged in place, so the list read from a record becomes the map without a
  // second allocation.
  RawFields out;
  const bool large = pairs.size() > kIndexThreshold;
  Index seen;
  if (large) seen.reserve(pairs.size());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    std::size_t at = kNone;
    if (large) {
      const auto [it, inserted] = seen.emplace(canonical_field_key(pairs[i].first), kept);
      if (!inserted) at = it->second;
    } else {
      for (std::size_t j = 0; j < kept; ++j) {
        if (same_canonical_key(pairs[j].first, pairs[i].first)) {
          at = j;
          break;
        }
      }
    }
    if (at == kNone) {
      if (kept != i) pairs[kept] = std::move(pairs[i]);
      ++kept;
    } else if (pairs[i].first.starts_with(kTwinPrefix)) {
      pairs[at].second = std::move(pairs[i].second);
    }
  }
  pairs.resize(kept);
  out.fields_ = std::move(pairs);
  if (large) {
    out.index_ = std::make_unique<Index>(std::move(seen));
  } else if (out.fields_.size() > kIndexThreshold) {
    out.build_index();
  }
  return out;
}

void RawFields::build_index() const {
  auto index = std::make_unique<Index>();
  index->reserve(fields_.size());
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (removed_count_ != 0 && removed_[i]) continue;
    index->emplace(canonical_field_key(fields_[i].first), i);
  }
  index_ = std::move(index);
}

std::size_t RawFields::find(std::string_view key) const {
  if (index_) {
    const auto it = index_->find(canonical_field_key(key));
    return it == index_->end() ? kNone : it->second;
  }
  if (key.empty()) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].first.empty() && !(removed_count_ != 0 && removed_[i])) return i;
    }
    return kNone;
  }
  // Keys of one record mostly differ in length or in their last character (X1, Y1, Location.X,
  // Location.Y...), which rules most of them out before a whole comparison.
  const char last = ascii_lower_char(key.back());
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const std::string& stored = fields_[i].first;
    if (stored.size() != key.size() || ascii_lower_char(stored.back()) != last) continue;
    if (removed_count_ != 0 && removed_[i]) continue;
    if (same_canonical_key(stored, key)) return i;
  }
  return kNone;
}

void RawFields::append(std::string key, std::string value) {
  matches_source_ = false;
  if (index_) index_->emplace(canonical_field_key(key), fields_.size());
  fields_.emplace_back(std::move(key), std::move(value));
  if (removed_count_ != 0) removed_.push_back(0);
  if (!index_ && fields_.size() > kIndexThreshold) build_index();
}

std::optional<std::string_view> RawFields::get(std::string_view key) const {
  const std::size_t at = find(key);
  if (at == kNone) return std::nullopt;
  return std::string_view(fields_[at].second);
}

std::optional<std::string_view> RawFields::stored_key(std::string_view key) const {
  const std::size_t at = find(key);
  if (at == kNone) return std::nullopt;
  return std::string_view(fields_[at].first);
}

void RawFields::set(std::string_view key, std::string_view value) {
  const std::size_t at = find(key);
  if (at != kNone) {
    // Setting the value a field already has changes nothing, and keeps the stored bytes usable.
    if (fields_[at].second == value) return;
    matches_source_ = false;
    fields_[at].second.assign(value);
  } else {
    append(std::string(key), std::string(value));
  }
}

void RawFields::set(std::string_view key, std::string&& value) {
  const std::size_t at = find(key);
  if (at != kNone) {
    if (fields_[at].second == value) return;
    matches_source_ = false;
    fields_[at].second = std::move(value);
  } else {
    append(std::string(key), std::move(value));
  }
}

std::optional<std::string> RawFields::remove(std::string_view key) {
  const std::size_t at = find(key);
  if (at == kNone) return std::nullopt;
  matches_source_ = false;
  std::string value = std::move(fields_[at].second);
  if (removed_count_ == 0) removed_.assign(fields_.size(), 0);
  removed_[at] = 1;
  ++removed_count_;
  if (index_) index_->erase(canonical_field_key(fields_[at].first));
  // Compact once removed fields are the majority, so the pending space stays bounded.
  if (removed_count_ > 16 && removed_count_ * 2 > fields_.size()) compact();
  return value;
}

void RawFields::compact() {
  if (removed_count_ == 0) return;
  std::size_t out = 0;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (removed_[i]) continue;
    if (out != i) fields_[out] = std::move(fields_[i]);
    ++out;
  }
  fields_.resize(out);
  removed_.clear();
  removed_count_ = 0;
  if (index_) {
    if (fields_.size() > kIndexThreshold) {
      build_index();
    } else {
      index_.reset();
    }
  }
}

const FieldList& RawFields::fields() const {
  const_cast<RawFields*>(this)->compact();
  return fields_;
}

bool RawFields::same_fields(const RawFields& other) const { return fields() == other.fields(); }

std::array<std::string, 3> key_lookup_spellings(std::string_view key) {
  return {std::string(key), std::string(key), core::ascii_upper(key)};
}

}  // namespace norvex::sch
