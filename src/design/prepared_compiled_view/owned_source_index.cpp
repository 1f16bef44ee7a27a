#include "design/prepared_compiled_view/owned_source_index.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <type_traits>

#include "design/seeded_hash.hpp"

namespace norvex::design::prepared_compiled_view {

namespace jo = json_output;

std::optional<jo::SchematicObjectKind> schematic_object_kind_of(std::string_view name) {
  const auto* begin = std::begin(jo::kSchematicObjectKindNames);
  const auto* end = std::end(jo::kSchematicObjectKindNames);
  const auto* found = std::find(begin, end, name);
  if (found == end) return std::nullopt;
  return static_cast<jo::SchematicObjectKind>(found - begin);
}

template <class TextOf>
void OwnedSourceIndex::Texts::number(std::span<const OwnedSourceRecord> records, TextOf text_of) {
  of_record.reserve(records.size());
  std::string_view last;
  std::uint32_t last_number = 0;
  for (const OwnedSourceRecord& record : records) {
    const std::string_view text = text_of(record);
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

namespace {

// The hash of a key made of numbers and texts, member by member.
struct KeyHash {
  template <class Key>
  std::uint64_t operator()(const Key& key) const {
    WordHasher hasher;
    std::apply(
        [&](const auto&... member) {
          const auto add = [&](const auto& value) {
            if constexpr (std::is_convertible_v<decltype(value), std::string_view>) {
              hasher.add(hash_bytes(value));
            } else {
              hasher.add(static_cast<std::uint64_t>(value));
            }
          };
          (add(member), ...);
        },
        key);
    return hasher.finish();
  }
};

}  // namespace

OwnedSourceIndex::OwnedSourceIndex(std::span<const OwnedSourceRecord> records) : records_(records) {
  documents_.number(records, [](const OwnedSourceRecord& record) -> std::string_view { return record.document; });
  paths_.number(records, [](const OwnedSourceRecord& record) -> std::string_view { return record.source_key.document_path; });
  handles_.build(
      records.size(), [&](std::size_t i) { return std::optional(handle_key(i)); }, KeyHash{}, std::equal_to<>{});
  unique_ids_.build(
      records.size(), [&](std::size_t i) { return std::optional(unique_id_key(i)); }, KeyHash{}, std::equal_to<>{});
  fields_.build(
      records.size(), [&](std::size_t i) { return std::optional(field_key(i)); }, KeyHash{}, std::equal_to<>{});
}

const OwnedSourceRecord* OwnedSourceIndex::by_handle(std::string_view document, const sch::schdoc::ObjectHandle& handle) const {
  const auto number = documents_.find(document);
  if (!number) return nullptr;
  const auto run = handles_.find(HandleKey{*number, handle.document_id, handle.serial}, KeyHash{}, std::equal_to<>{});
  return run.empty() ? nullptr : &records_[run.front()];
}

std::span<const std::size_t> OwnedSourceIndex::by_unique_id(std::string_view document, jo::SchematicObjectKind kind,
                                                            std::string_view unique_id) const {
  const auto number = documents_.find(document);
  if (!number) return {};
  return unique_ids_.find(UniqueIdKey{*number, kind, unique_id}, KeyHash{}, std::equal_to<>{});
}

std::span<const std::size_t> OwnedSourceIndex::by_field(std::string_view document_path, std::string_view unique_id,
                                                        std::string_view owner_unique_id, jo::SchematicObjectKind kind) const {
  const auto number = paths_.find(document_path);
  if (!number) return {};
  return fields_.find(FieldKey{*number, unique_id, owner_unique_id, kind}, KeyHash{}, std::equal_to<>{});
}

}  // namespace norvex::design::prepared_compiled_view
