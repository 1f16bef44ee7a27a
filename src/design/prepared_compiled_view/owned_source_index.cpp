/*
 * Indexes a list of source records so that they can be found by handle, by unique id or by field
 * identity without scanning. Construction numbers the document and path texts first, then sorts
 * record positions by keys built on those numbers. Handle look-ups search the sorted keys
 * directly, while the other two narrow by a 32-bit digest and then compare whole keys. Ties keep
 * list order throughout, and a document or path that no record names ends a look-up at once.
 */
#include "design/prepared_compiled_view/owned_source_index.hpp"

#include <algorithm>
#include <compare>
#include <iterator>
#include <utility>

#include "design/seeded_hash.hpp"

namespace norvex::design::prepared_compiled_view {

namespace jo = json_output;

std::optional<jo::SchematicObjectKind> schematic_object_kind_of(std::string_view name) {
  const auto* begin = std::begin(jo::kSchematicObjectKindNames);
  const auto* end = std::end(jo::kSchematicObjectKindNames);
  const auto* found = std::find(begin, end, name);
  if (found == end) return std::nullopt;
  // The offset in the name table is taken as the enum value, so the table must list its names in
  // enumerator order.
  return static_cast<jo::SchematicObjectKind>(found - begin);
}

// Fills of_record with one number per record, parallel to the list. Texts A, A, B, A give 0, 0, 1,
// 0: the second A is settled by comparing with the last text, and the final A by finding its
// stored number again.
template <class TextOf>
void OwnedSourceIndex::Texts::number(std::span<const OwnedSourceRecord> records, TextOf text_of) {
  of_record.reserve(records.size());
  std::string_view last;
  std::uint32_t last_number = 0;
  for (const OwnedSourceRecord& record : records) {
    const std::string_view text = text_of(record);
    // The empty test matters for the first record: its text may be empty and so equal the initial
    // value of last, and it would then never be numbered.
    if (of_record.empty() || text != last) {
      numbers.insert(text, numbers.size());
      last = text;
      last_number = static_cast<std::uint32_t>(*numbers.find(text));
    }
    of_record.push_back(last_number);
  }
}

std::optional<std::uint32_t> OwnedSourceIndex::Texts::find(std::string_view text) const {
  const auto found = numbers.find(text);
  if (!found) return std::nullopt;
  return static_cast<std::uint32_t>(*found);
}

// The document number is read from documents_, so that must be filled before any key is made. The
// key order here has to match the one by_handle searches with.
OwnedSourceIndex::HandleKey OwnedSourceIndex::handle_key(std::size_t position) const {
  const auto& handle = records_[position].handle;
  return {documents_.of_record[position], handle.document_id, handle.serial};
}

OwnedSourceIndex::UniqueIdKey OwnedSourceIndex::unique_id_key(std::size_t position) const {
  const OwnedSourceRecord& record = records_[position];
  return {documents_.of_record[position], record.record_kind, record.unique_id};
}

// The texts in the key are views into the record, so making a key copies no strings.
OwnedSourceIndex::FieldKey OwnedSourceIndex::field_key(std::size_t position) const {
  const OwnedSourceRecord& record = records_[position];
  return {paths_.of_record[position], record.unique_id, record.owner_unique_id, record.record_kind};
}

// Cutting the hash to 32 bits can give different keys one digest; run_of settles that by comparing
// whole keys. What must hold is that equal keys give equal digests, so construction and look-up
// both go through this function.
std::uint32_t OwnedSourceIndex::unique_id_digest(std::uint32_t document, jo::SchematicObjectKind kind,
                                                 std::uint64_t unique_id_hash) {
  WordHasher hasher;
  hasher.add(document);
  hasher.add(static_cast<std::uint64_t>(kind));
  hasher.add(unique_id_hash);
  return static_cast<std::uint32_t>(hasher.finish());
}

// Takes the unique id already hashed, because the constructor uses that one hash for both digests
// of a record. The owner's id is hashed here, as only this digest needs it.
std::uint32_t OwnedSourceIndex::field_digest(std::uint32_t path, std::uint64_t unique_id_hash,
                                             std::string_view owner_unique_id, jo::SchematicObjectKind kind) {
  WordHasher hasher;
  hasher.add(path);
  hasher.add(unique_id_hash);
  hasher.add(hash_bytes(owner_unique_id));
  hasher.add(static_cast<std::uint64_t>(kind));
  return static_cast<std::uint32_t>(hasher.finish());
}

// Sorts by digest, then key, then list position. Digests {7, 3, 7}, with records 0 and 2 sharing a
// key, give positions {1, 0, 2} and digests {3, 7, 7}. The digest vector is taken by value and
// reused for the sorted digests once the entries hold its contents.
template <class KeyOf>
void OwnedSourceIndex::DigestRuns::sort(std::size_t count, std::vector<std::uint32_t> digest_of, KeyOf key_of) {
  std::vector<std::pair<std::uint32_t, std::size_t>> entries(count);
  for (std::size_t i = 0; i < count; ++i) entries[i] = {digest_of[i], i};
  std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    const auto order = key_of(a.second) <=> key_of(b.second);
    return order < 0 || (order == 0 && a.second < b.second);
  });
  positions.resize(count);
  digest_of.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    digest_of[i] = entries[i].first;
    positions[i] = entries[i].second;
  }
  digests = std::move(digest_of);
}

// The digest range is found first; within it the positions are ordered by key, so two more binary
// searches cut out the exact run. A missing digest or key gives an empty span. The span points
// into positions and is valid only while the index lives.
template <class Key, class KeyOf>
std::span<const std::size_t> OwnedSourceIndex::DigestRuns::run_of(std::uint32_t digest, const Key& key,
                                                                  KeyOf key_of) const {
  const auto [low, high] = std::equal_range(digests.begin(), digests.end(), digest);
  const auto begin = positions.begin() + (low - digests.begin());
  const auto end = positions.begin() + (high - digests.begin());
  const auto first =
      std::lower_bound(begin, end, key, [&](std::size_t p, const Key& wanted) { return key_of(p) < wanted; });
  const auto last =
      std::upper_bound(first, end, key, [&](const Key& wanted, std::size_t p) { return wanted < key_of(p); });
  return {positions.data() + (first - positions.begin()), static_cast<std::size_t>(last - first)};
}

namespace {

// The positions of the records sorted by key_of, ties in list order.
template <class KeyOf>
std::vector<std::size_t> sorted_positions(std::size_t count, KeyOf key_of) {
  std::vector<std::size_t> positions(count);
  for (std::size_t i = 0; i < count; ++i) positions[i] = i;
  const auto before = [&](std::size_t a, std::size_t b) {
    // One three-way comparison of the keys, where a test for less and one for equal would
    // compare their texts twice.
    const auto order = key_of(a) <=> key_of(b);
    return order < 0 || (order == 0 && a < b);
  };
  // Records mostly come in the order of some key already (a sheet's handles do): one pass
  // tells, and spares the sort.
  if (!std::is_sorted(positions.begin(), positions.end(), before)) std::sort(positions.begin(), positions.end(), before);
  return positions;
}

}  // namespace

OwnedSourceIndex::OwnedSourceIndex(std::span<const OwnedSourceRecord> records) : records_(records) {
  // Both texts must be numbered before the sorts and digests below, which read the number of each
  // record.
  documents_.number(records, [](const OwnedSourceRecord& record) -> std::string_view { return record.document; });
  paths_.number(records, [](const OwnedSourceRecord& record) -> std::string_view { return record.source_key.document_path; });
  handles_ = sorted_positions(records.size(), [&](std::size_t i) { return handle_key(i); });
  std::vector<std::uint32_t> unique_id_digests(records.size());
  std::vector<std::uint32_t> field_digests(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const OwnedSourceRecord& record = records[i];
    // One hash of the unique id serves both digests, so the text is read once here.
    const std::uint64_t unique_id_hash = hash_bytes(record.unique_id);
    unique_id_digests[i] = unique_id_digest(documents_.of_record[i], record.record_kind, unique_id_hash);
    field_digests[i] = field_digest(paths_.of_record[i], unique_id_hash, record.owner_unique_id, record.record_kind);
  }
  unique_ids_.sort(records.size(), std::move(unique_id_digests),
                                [&](std::size_t i) { return unique_id_key(i); });
  fields_.sort(records.size(), std::move(field_digests), [&](std::size_t i) { return field_key(i); });
}

const OwnedSourceRecord* OwnedSourceIndex::by_handle(std::string_view document, const sch::schdoc::ObjectHandle& handle) const {
  const auto number = documents_.find(document);
  if (!number) return nullptr;
  const HandleKey key{*number, handle.document_id, handle.serial};
  // Finds the first position whose key is not less than the wanted one. As ties are in list order,
  // that is the earliest record with the handle, if there is one.
  const auto first = std::lower_bound(handles_.begin(), handles_.end(), key,
                                      [&](std::size_t p, const HandleKey& wanted) { return handle_key(p) < wanted; });
  // The search also stops at a larger key when the handle is absent, so the key found is compared
  // before a record is returned.
  return first == handles_.end() || handle_key(*first) != key ? nullptr : &records_[*first];
}

std::span<const std::size_t> OwnedSourceIndex::by_unique_id(std::string_view document, jo::SchematicObjectKind kind,
                                                            std::string_view unique_id) const {
  const auto number = documents_.find(document);
  if (!number) return {};
  // The digest and the key must be made from the same values: the digest selects the range and the
  // key is matched inside it.
  return unique_ids_.run_of(unique_id_digest(*number, kind, hash_bytes(unique_id)), UniqueIdKey{*number, kind, unique_id},
                            [&](std::size_t i) { return unique_id_key(i); });
}

std::span<const std::size_t> OwnedSourceIndex::by_field(std::string_view document_path, std::string_view unique_id,
                                                        std::string_view owner_unique_id, jo::SchematicObjectKind kind) const {
  const auto number = paths_.find(document_path);
  if (!number) return {};
  // The key follows the order of FieldKey, with the kind last, as field_key does; the binary
  // searches depend on both sides agreeing.
  return fields_.run_of(field_digest(*number, hash_bytes(unique_id), owner_unique_id, kind),
                        FieldKey{*number, unique_id, owner_unique_id, kind},
                        [&](std::size_t i) { return field_key(i); });
}

}  // namespace norvex::design::prepared_compiled_view
