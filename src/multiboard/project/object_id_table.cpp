/*
 * Numbers object ids by value: intern gives an id its position and find gives it back. A scope
 * text is first turned into a small index, then the scope's stored hash is combined with the path
 * numbers to search slots_, where holds decides whether a candidate position is the same id. A
 * position is an index into records_, so slots_ and records_ must gain entries together.
 */
#include "multiboard/project/object_id_table.hpp"

#include "core/checked_reserve.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::multiboard::project {

std::uint64_t ObjectIdTable::hash_of(std::string_view scope, std::span<const std::int32_t> numbers) {
  return hash_after_scope(core::hash_bytes(scope), numbers);
}

std::uint64_t ObjectIdTable::hash_after_scope(std::uint64_t scope_hash, std::span<const std::int32_t> numbers) {
  core::WordHasher hasher;
  hasher.add(scope_hash);
  // The cast keeps a negative number to its own 32 bits: -1 goes in as 4294967295.
  for (const std::int32_t n : numbers) hasher.add(static_cast<std::uint32_t>(n));
  return hasher.finish();
}

std::optional<std::uint32_t> ObjectIdTable::scope_of(const std::string& scope) const {
  if (!scopes_.empty() && scopes_.front() == scope) return 0;
  const auto found = scope_index_.find(scope);
  if (found == scope_index_.end()) return std::nullopt;
  return found->second;
}

bool ObjectIdTable::holds(std::size_t position, std::uint32_t scope, const mbsdoc::ObjectId& id) const {
  const Record& record = records_[position];
  if (record.scope != scope || record.length != id.id_path.size()) return false;
  // The lengths were found equal above, so the comparison stays inside this record's run of
  // numbers_.
  return std::equal(id.id_path.begin(), id.id_path.end(), numbers_.begin() + record.offset);
}

void ObjectIdTable::reserve(std::size_t ids) {
  core::reserve_bounded(records_, ids);
  core::reserve_bounded(numbers_, ids * 2);
  core::reserve_bounded(slots_, ids);
}

std::pair<std::size_t, bool> ObjectIdTable::intern(const mbsdoc::ObjectId& id) {
  std::optional<std::uint32_t> scope = scope_of(id.scope);
  if (!scope) {
    scope = static_cast<std::uint32_t>(scopes_.size());
    // scopes_, scope_hashes_ and scope_index_ are extended together, since the new index must mean
    // the same scope in all three.
    scopes_.push_back(id.scope);
    scope_hashes_.push_back(core::hash_bytes(id.scope));
    scope_index_.emplace(id.scope, *scope);
  }
  const std::uint64_t hash = hash_after_scope(scope_hashes_[*scope], id.id_path);
  const std::size_t next = records_.size();
  const auto [position, entered] = slots_.insert(hash, next, [&](std::size_t at) { return holds(at, *scope, id); });
  if (entered) {
    // The offset is the size of numbers_ before this id's own numbers go in, so the record is
    // pushed first: after {1, 2} at offset 0, the next id starts at 2.
    records_.push_back({static_cast<std::uint32_t>(numbers_.size()), static_cast<std::uint32_t>(id.id_path.size()), *scope});
    numbers_.insert(numbers_.end(), id.id_path.begin(), id.id_path.end());
  }
  return {position, entered};
}

std::optional<std::size_t> ObjectIdTable::find(const mbsdoc::ObjectId& id) const {
  const std::optional<std::uint32_t> scope = scope_of(id.scope);
  if (!scope) return std::nullopt;
  return slots_.find(hash_after_scope(scope_hashes_[*scope], id.id_path), [&](std::size_t at) { return holds(at, *scope, id); });
}

}  // namespace norvex::multiboard::project
