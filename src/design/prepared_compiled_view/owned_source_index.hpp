#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include "design/id_index.hpp"
#include "design/json_output/source_key_types.hpp"
#include "design/prepared_compiled_view/owned_source_records.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::design::prepared_compiled_view {

// The kind whose snake_case name the text is, or none (an item kind such as "harness_port"
// names no record kind).
std::optional<json_output::SchematicObjectKind> schematic_object_kind_of(std::string_view name);

// The owned source records looked up the three ways the compiled view ties products to them,
// each answering what a scan of the list in its order would: the first record of a record
// handle, and every record of a source identity in list order. It holds views of the records,
// which must outlive it unchanged.
class OwnedSourceIndex {
 public:
  explicit OwnedSourceIndex(std::span<const OwnedSourceRecord> records);

  // The first record of that logical document carrying that handle.
  const OwnedSourceRecord* by_handle(std::string_view document, const sch::schdoc::ObjectHandle& handle) const;
  // The records of that logical document, kind and UniqueID.
  std::span<const std::size_t> by_unique_id(std::string_view document, json_output::SchematicObjectKind kind,
                                            std::string_view unique_id) const;
  // The records of that source document path, UniqueID, owner UniqueID and kind.
  std::span<const std::size_t> by_field(std::string_view document_path, std::string_view unique_id,
                                        std::string_view owner_unique_id, json_output::SchematicObjectKind kind) const;

  const OwnedSourceRecord& record(std::size_t position) const { return records_[position]; }

 private:
  // A sheet's records all name one document and one path, so each distinct text is numbered once
  // and the keys compare numbers where they would compare the same long texts again and again.
  struct Texts {
    FirstIdIndex numbers;
    std::vector<std::uint32_t> of_record;
    template <class TextOf>
    void number(std::span<const OwnedSourceRecord> records, TextOf text_of);
    std::optional<std::uint32_t> find(std::string_view text) const;
  };
  using HandleKey = std::tuple<std::uint32_t, std::uint64_t, std::uint64_t>;
  using UniqueIdKey = std::tuple<std::uint32_t, json_output::SchematicObjectKind, std::string_view>;
  using FieldKey = std::tuple<std::uint32_t, std::string_view, std::string_view, json_output::SchematicObjectKind>;

  // The positions of the records sorted by a key, those of one key a run in list order, and
  // beside each position a digest of its key. The runs are sorted by digest first, so that the
  // sort and a search compare whole keys, and read their records, only where digests agree;
  // the order of runs of different keys is never read.
  struct DigestRuns {
    std::vector<std::size_t> positions;
    std::vector<std::uint32_t> digests;
    template <class KeyOf>
    void sort(std::size_t count, std::vector<std::uint32_t> digest_of, KeyOf key_of);
    template <class Key, class KeyOf>
    std::span<const std::size_t> run_of(std::uint32_t digest, const Key& key, KeyOf key_of) const;
  };

  HandleKey handle_key(std::size_t position) const;
  UniqueIdKey unique_id_key(std::size_t position) const;
  FieldKey field_key(std::size_t position) const;
  static std::uint32_t unique_id_digest(std::uint32_t document, json_output::SchematicObjectKind kind,
                                        std::uint64_t unique_id_hash);
  static std::uint32_t field_digest(std::uint32_t path, std::uint64_t unique_id_hash, std::string_view owner_unique_id,
                                    json_output::SchematicObjectKind kind);

  // Positions sorted by handle, those of one handle in list order: a look-up is a binary search,
  // and the records of one handle are a run of the list.
  std::span<const OwnedSourceRecord> records_;
  Texts documents_;
  Texts paths_;
  std::vector<std::size_t> handles_;
  DigestRuns unique_ids_;
  DigestRuns fields_;
};

}  // namespace norvex::design::prepared_compiled_view
