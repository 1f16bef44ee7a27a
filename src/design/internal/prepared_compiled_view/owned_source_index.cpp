/*
 * Answers look-ups of owned source records by handle, by document with kind and UniqueID, and by
 * source path with owner. The constructor first numbers the document and path texts, since the
 * keys are built from those numbers, then prepares the handle look-up and last sorts the searched
 * kinds into digest runs. A handle is found by binary search when the list's layout allows it,
 * else through a hashed table. Keys and results refer to the caller's records by view, position or
 * pointer, so nothing here copies a record's text.
 */
#include "design/internal/prepared_compiled_view/owned_source_index.hpp"

#include <algorithm>
#include <compare>
#include <iterator>
#include <utility>

#include "core/checked_reserve.hpp"
#include "core/seeded_hash.hpp"
#include "platform/invariant.hpp"

namespace norvex::design::internal::prepared_compiled_view {

namespace jo = json_output;

// The position in the name table is the enumerator's value, so table and enum must keep the same
// order.
std::optional<jo::SchematicObjectKind> schematic_object_kind_of(std::string_view name) {
  const auto* begin = std::begin(jo::kSchematicObjectKindNames);
  const auto* end = std::end(jo::kSchematicObjectKindNames);
  // The length and the first letter tell nearly every other name apart before the texts are
  // compared.
  const auto* found = std::find_if(begin, end, [&](std::string_view known) {
    // The size test has to come first: it keeps front() from being read on an empty name, as long
    // as the table holds no empty one.
    return known.size() == name.size() && known.front() == name.front() && known == name;
  });
  if (found == end) return std::nullopt;
  return static_cast<jo::SchematicObjectKind>(found - begin);
}

// Gives each distinct text the next number from 0 on and notes it for each record: the texts b, a,
// a, b become 0, 1, 1, 0. Must run on an empty object, since of_record is filled by appending and
// read by record position.
template <class TextOf>
void OwnedSourceIndex::Texts::number(std::span<const OwnedSourceRecord> records, TextOf text_of) {
  core::reserve_bounded(of_record, records.size());
  std::string_view last;
  std::uint32_t last_number = 0;
  for (const OwnedSourceRecord& record : records) {
    const std::string_view text = text_of(record);
    // The records of a sheet hold one copy of its texts: the same copy needs no comparison.
    const bool same_copy = text.data() == last.data() && text.size() == last.size();
    // The first record is entered even when its text is empty; it would otherwise equal the
    // initial empty `last` and never get into `numbers`.
    if (of_record.empty() || (!same_copy && text != last)) {
      numbers.insert(text, numbers.size());
      last = text;
      // Read back rather than taken from the size, because a text met earlier keeps its old
      // number.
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

OwnedSourceIndex::HandleKey OwnedSourceIndex::handle_key(std::size_t position) const {
  const auto& handle = records_[position].handle;
  return {documents_.of_record[position], handle.document_id, handle.serial};
}

OwnedSourceIndex::UniqueIdKey OwnedSourceIndex::unique_id_key(std::size_t position) const {
  const OwnedSourceRecord& record = records_[position];
  return {documents_.of_record[position], record.record_kind, record.unique_id};
}

OwnedSourceIndex::FieldKey OwnedSourceIndex::field_key(std::size_t position) const {
  const OwnedSourceRecord& record = records_[position];
  return {paths_.of_record[position], record.unique_id, record.owner_unique_id, record.record_kind};
}

// Equal keys must hash alike whether built from a record or from a look-up's arguments, so the
// texts of the overloads below are hashed by content and not by address.
std::uint64_t OwnedSourceIndex::KeyHash::operator()(const HandleKey& key) const {
  core::WordHasher hasher;
  hasher.add(std::get<0>(key));
  hasher.add(std::get<1>(key));
  hasher.add(std::get<2>(key));
  return hasher.finish();
}

std::uint64_t OwnedSourceIndex::KeyHash::operator()(const UniqueIdKey& key) const {
  core::WordHasher hasher;
  hasher.add(std::get<0>(key));
  hasher.add(static_cast<std::uint64_t>(std::get<1>(key)));
  hasher.add(core::hash_bytes(std::get<2>(key)));
  return hasher.finish();
}

std::uint64_t OwnedSourceIndex::KeyHash::operator()(const FieldKey& key) const {
  core::WordHasher hasher;
  hasher.add(std::get<0>(key));
  hasher.add(core::hash_bytes(std::get<1>(key)));
  hasher.add(core::hash_bytes(std::get<2>(key)));
  hasher.add(static_cast<std::uint64_t>(std::get<3>(key)));
  return hasher.finish();
}

// Sorts by digest, then whole key, then list position. `filed` holds positions in the record list,
// and `key_of` must give the same key for a position here and in run_of.
template <class KeyOf>
void OwnedSourceIndex::DigestRuns::sort(std::span<const std::size_t> filed, KeyOf key_of) {
  std::vector<std::pair<std::uint32_t, std::size_t>> entries;
  core::reserve_bounded(entries, filed.size());
  // The digest is computed once per record and carried along, so the sort does not hash again at
  // each comparison.
  for (const std::size_t i : filed) entries.emplace_back(static_cast<std::uint32_t>(KeyHash{}(key_of(i))), i);
  std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    const auto order = key_of(a.second) <=> key_of(b.second);
    // std::sort does not keep equal elements in order, so the position breaks the tie; this is
    // what puts a run in list order.
    return order < 0 || (order == 0 && a.second < b.second);
  });
  positions.resize(entries.size());
  digests.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    digests[i] = entries[i].first;
    positions[i] = entries[i].second;
  }
}

// Narrows in two steps: first to the stretch whose digests equal the key's, then within it to the
// key itself, since different keys can share a digest. An absent key gives an empty span. The span
// points into `positions` and lives no longer than the index.
template <class Key, class KeyOf>
std::span<const std::size_t> OwnedSourceIndex::DigestRuns::run_of(const Key& key, KeyOf key_of) const {
  const auto [low, high] = std::equal_range(digests.begin(), digests.end(), static_cast<std::uint32_t>(KeyHash{}(key)));
  const auto begin = positions.begin() + (low - digests.begin());
  const auto end = positions.begin() + (high - digests.begin());
  // Binary search on whole keys is valid only inside one digest's stretch; across stretches the
  // positions are not in key order.
  const auto first =
      std::lower_bound(begin, end, key, [&](std::size_t p, const Key& wanted) { return key_of(p) < wanted; });
  const auto last =
      std::upper_bound(first, end, key, [&](const Key& wanted, std::size_t p) { return wanted < key_of(p); });
  return {positions.data() + (first - positions.begin()), static_cast<std::size_t>(last - first)};
}

OwnedSourceIndex::OwnedSourceIndex(std::span<const OwnedSourceRecord> records, KindSet searched)
    : records_(records), searched_(searched) {
  documents_.number(records, [](const OwnedSourceRecord& record) -> std::string_view { return record.document; });
  paths_.number(records, [](const OwnedSourceRecord& record) -> std::string_view { return record.source_key.document_path; });
  handles_in_runs_ = index_handle_runs();
  if (!handles_in_runs_) {
    // Entered in list order: a handle met again keeps its first record.
    core::reserve_bounded(handles_, records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      const HandleKey key = handle_key(i);
      // The hash only picks where to look; the callback compares the whole key, so two handles
      // with one hash stay apart.
      handles_.insert(core::spread_hash(KeyHash{}(key)), i, [&](std::size_t p) { return handle_key(p) == key; });
    }
  }
  // Positions are taken from the full list, so a result can be passed to record() even when some
  // kinds were left out.
  std::vector<std::size_t> filed;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (searched_.test(static_cast<std::size_t>(records[i].record_kind))) filed.push_back(i);
  }
  unique_ids_.sort(filed, [&](std::size_t i) { return unique_id_key(i); });
  fields_.sort(filed, [&](std::size_t i) { return field_key(i); });
}

bool OwnedSourceIndex::index_handle_runs() {
  // Document numbers are given in the order the documents are first met, so a document whose
  // records stand apart meets its number again after a later one's.
  core::reserve_bounded(serials_, records_.size());
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const std::uint32_t number = documents_.of_record[i];
    const auto& handle = records_[i].handle;
    // A number equal to the count of documents begun means a new document. With documents numbered
    // 0, 0, 1, 0, the first and third records begin one, and the fourth fails below because 0 + 1
    // is not 2.
    if (number == document_starts_.size()) {
      document_starts_.push_back(i);
      document_ids_.push_back(handle.document_id);
    } else if (number + 1 != document_starts_.size() || document_ids_.back() != handle.document_id ||
               serials_.back() >= handle.serial) {
      // What was built up to the break is dropped, as the hashed table then answers for the whole
      // list.
      serials_ = {};
      document_starts_ = {};
      document_ids_ = {};
      return false;
    }
    serials_.push_back(handle.serial);
  }
  // The closing entry gives the last document an end, so by_handle can read the start after any
  // document's number. An empty list gets this one entry.
  document_starts_.push_back(records_.size());
  return true;
}

const OwnedSourceRecord* OwnedSourceIndex::by_handle(std::string_view document, const sch::schdoc::ObjectHandle& handle) const {
  const auto number = documents_.find(document);
  if (!number) return nullptr;
  if (handles_in_runs_) {
    // A document's records carry one source document's handles, each once, in rising serials.
    if (document_ids_[*number] != handle.document_id) return nullptr;
    const auto begin = serials_.begin() + static_cast<std::ptrdiff_t>(document_starts_[*number]);
    const auto end = serials_.begin() + static_cast<std::ptrdiff_t>(document_starts_[*number + 1]);
    const auto found = std::lower_bound(begin, end, handle.serial);
    if (found == end || *found != handle.serial) return nullptr;
    // One serial was pushed per record, so an offset into the serials is also the record's
    // position.
    return &records_[static_cast<std::size_t>(found - serials_.begin())];
  }
  const HandleKey key{*number, handle.document_id, handle.serial};
  const auto first = handles_.find(core::spread_hash(KeyHash{}(key)), [&](std::size_t p) { return handle_key(p) == key; });
  return first ? &records_[*first] : nullptr;
}

std::span<const std::size_t> OwnedSourceIndex::by_unique_id(std::string_view document, jo::SchematicObjectKind kind,
                                                            std::string_view unique_id) const {
  // Checked before the document is looked up, so that a kind that was not filed fails loudly
  // instead of looking like a kind without records.
  platform::check_invariant(searched_.test(static_cast<std::size_t>(kind)), "a kind looked up by UniqueID is filed so");
  const auto number = documents_.find(document);
  if (!number) return {};
  return unique_ids_.run_of(UniqueIdKey{*number, kind, unique_id}, [&](std::size_t i) { return unique_id_key(i); });
}

// The key holds the path and not the logical document, so documents drawn from the same file are
// answered together.
std::span<const std::size_t> OwnedSourceIndex::by_field(std::string_view document_path, std::string_view unique_id,
                                                        std::string_view owner_unique_id, jo::SchematicObjectKind kind) const {
  platform::check_invariant(searched_.test(static_cast<std::size_t>(kind)), "a kind looked up by UniqueID is filed so");
  const auto number = paths_.find(document_path);
  if (!number) return {};
  return fields_.run_of(FieldKey{*number, unique_id, owner_unique_id, kind}, [&](std::size_t i) { return field_key(i); });
}

}  // namespace norvex::design::internal::prepared_compiled_view
