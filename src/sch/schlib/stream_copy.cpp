/*
 * Copies one symbol's streams and storage entries from a source library into a target under a new
 * storage name, and separately the root LibAdditional stream. StorageHeads finds the source
 * entries by top-level name, while StorageNameIndex holds back renamed entries whose lower-cased
 * form the target list already has.
 */
#include "sch/schlib/stream_copy.hpp"

#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"

namespace norvex::sch::schlib {
StorageHeads::StorageHeads(const std::vector<std::string>& storages) {
  for (const std::string& entry : storages) {
    // An entry without a slash gives npos, and substr then keeps it whole, so "R1" and "R1/Data"
    // both land under "R1".
    const std::size_t slash = entry.find('/');
    heads_[entry.substr(0, slash)].push_back(entry);
  }
}

const std::vector<std::string>* StorageHeads::entries_of(std::string_view storage) const {
  auto it = heads_.find(std::string(storage));
  return it == heads_.end() ? nullptr : &it->second;
}

bool StorageNameIndex::add_if_new(const std::vector<std::string>& storages, const std::string& entry) {
  if (storages.size() < indexed_) {
    lowered_.clear();
    indexed_ = 0;
  }
  for (; indexed_ < storages.size(); ++indexed_) lowered_.insert(core::full_lowercase_system(storages[indexed_]));
  if (!lowered_.insert(core::full_lowercase_system(entry)).second) return false;
  // The name is already in the set, so the caller must append the entry now; otherwise the next
  // call would skip whatever entry takes that place in the list.
  ++indexed_;
  return true;
}

void copy_symbol_streams(LibraryStreamMap& target_streams, std::vector<std::string>& target_storages,
                         StorageNameIndex& target_storage_names, const LibraryStreamMap& source_streams,
                         const StorageHeads& source_storages, std::string_view source_storage,
                         std::string_view new_storage) {
  // The trailing slash keeps similar names apart: the prefix "R1/" matches "R1/Data" but not
  // "R10/Data".
  const std::string prefix = std::string(source_storage) + "/";
  const auto& entries = source_streams.entries();
  // The streams under the prefix form one run of the path-ordered map.
  for (auto it = entries.lower_bound(prefix); it != entries.end() && it->first.starts_with(prefix); ++it) {
    std::string path = std::string(new_storage) + "/" + it->first.substr(prefix.size());
    target_streams.replace(path, it->second);
  }
  const std::vector<std::string>* storages = source_storages.entries_of(source_storage);
  if (storages == nullptr) return;
  for (const std::string& entry : *storages) {
    std::string renamed;
    if (entry == source_storage) {
      renamed = new_storage;
    } else if (entry.starts_with(prefix)) {
      renamed = std::string(new_storage) + "/" + entry.substr(prefix.size());
    } else {
      continue;
    }
    if (target_storage_names.add_if_new(target_storages, renamed)) target_storages.push_back(std::move(renamed));
  }
}

std::optional<LibAdditionalStream> find_lib_additional_stream(const LibraryStreamMap& streams) {
  for (const auto& [path, bytes] : streams.entries()) {
    // The result points at the bytes held by the map, so the source streams must stay in place
    // until the copy is done.
    if (core::ascii_equal_ignore_case(path, "LibAdditional")) return LibAdditionalStream{path, &bytes};
  }
  return std::nullopt;
}

void copy_lib_additional_stream(LibraryStreamMap& target_streams, const std::optional<LibAdditionalStream>& source) {
  if (!source) return;
  target_streams.replace(source->path, *source->bytes);
}

}  // namespace norvex::sch::schlib
