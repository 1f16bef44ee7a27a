#include "sch/raw_fields.hpp"

#include "core/unicode_text.hpp"

namespace norvex::sch {

namespace {

constexpr std::string_view kTwinPrefix = core::kUtf8Prefix;

bool has_exact_twin_prefix(std::string_view key) { return key.size() >= kTwinPrefix.size() && key.starts_with(kTwinPrefix); }

}  // namespace

std::string canonical_field_key(std::string_view key) {
  if (has_exact_twin_prefix(key)) return std::string(kTwinPrefix) + core::ascii_lower(key.substr(kTwinPrefix.size()));
  return core::ascii_lower(key);
}

bool same_canonical_key(std::string_view a, std::string_view b) {
  const bool ta = has_exact_twin_prefix(a);
  const bool tb = has_exact_twin_prefix(b);
  // The canonical form of a twin keeps its upper-case prefix, which no lower-cased key has.
  if (ta != tb) return false;
  return core::ascii_equal_ignore_case(a, b);
}

RawFields RawFields::from_pairs(FieldList pairs) {
  RawFields out;
  out.fields_.reserve(pairs.size());
  for (auto& [key, value] : pairs) {
    const std::size_t at = out.find(key);
    // Keys and values are moved in; only a new key is appended.
    if (at == kNone) {
      out.append(std::move(key), std::move(value));
    } else if (key.starts_with(kTwinPrefix)) {
      out.fields_[at].second = std::move(value);
    }
  }
  return out;
}

void RawFields::build_index() const {
  index_.clear();
  index_.reserve(fields_.size());
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (removed_count_ != 0 && removed_[i]) continue;
    index_.emplace(canonical_field_key(fields_[i].first), i);
  }
  indexed_ = true;
}

std::size_t RawFields::find(std::string_view key) const {
  if (indexed_) {
    const auto it = index_.find(canonical_field_key(key));
    return it == index_.end() ? kNone : it->second;
  }
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (removed_count_ != 0 && removed_[i]) continue;
    if (same_canonical_key(fields_[i].first, key)) return i;
  }
  return kNone;
}

void RawFields::append(std::string key, std::string value) {
  if (indexed_) index_.emplace(canonical_field_key(key), fields_.size());
  fields_.emplace_back(std::move(key), std::move(value));
  if (removed_count_ != 0) removed_.push_back(false);
  if (!indexed_ && fields_.size() > kIndexThreshold) build_index();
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
    fields_[at].second.assign(value);
  } else {
    append(std::string(key), std::string(value));
  }
}

void RawFields::set(std::string_view key, std::string&& value) {
  const std::size_t at = find(key);
  if (at != kNone) {
    fields_[at].second = std::move(value);
  } else {
    append(std::string(key), std::move(value));
  }
}

std::optional<std::string> RawFields::remove(std::string_view key) {
  const std::size_t at = find(key);
  if (at == kNone) return std::nullopt;
  std::string value = std::move(fields_[at].second);
  if (removed_count_ == 0) removed_.assign(fields_.size(), false);
  removed_[at] = true;
  ++removed_count_;
  if (indexed_) index_.erase(canonical_field_key(fields_[at].first));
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
  if (indexed_) {
    if (fields_.size() > kIndexThreshold) {
      build_index();
    } else {
      index_.clear();
      indexed_ = false;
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
