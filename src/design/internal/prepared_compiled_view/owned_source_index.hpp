#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/position_slots.hpp"
#include "design/internal/id_index.hpp"
#include "design/json_rows.hpp"
#include "design/internal/prepared_compiled_view/owned_source_records.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::design::internal::prepared_compiled_view {

// The kind whose snake_case name the text is, or none (an item kind such as "harness_port"
// names no record kind).
std::optional<json_output::SchematicObjectKind> schematic_object_kind_of(std::string_view name);

// The owned source records looked up the three ways the compiled view ties products to them,
// each answering what a scan of the list in its order would: the first record of a record
// handle, and every record of a source identity in list order. It holds views of the records,
// which must outlive it unchanged.
class OwnedSourceIndex {
 public:
  // A set of record kinds, by their place in the kind list.
  using KindSet = std::bitset<std::size(json_output::kSchematicObjectKindNames)>;

  // `searched`: the kinds found by UniqueID (by_unique_id and by_field), which must name the
  // kind of every such look-up; the records of the other kinds are found by handle alone.
  explicit OwnedSourceIndex(std::span<const OwnedSourceRecord> records, KindSet searched = KindSet().set());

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
  struct KeyHash {
    std::uint64_t operator()(const HandleKey& key) const;
    std::uint64_t operator()(const UniqueIdKey& key) const;
    std::uint64_t operator()(const FieldKey& key) const;
  };

  HandleKey handle_key(std::size_t position) const;
  UniqueIdKey unique_id_key(std::size_t position) const;
  FieldKey field_key(std::size_t position) const;

  // The positions of the records of the searched kinds sorted by a key, those of one key a run
  // in list order, and beside each position the lower half of its key's hash. The runs are
  // sorted by that digest first, so that the sort and a search compare whole keys, and read
  // their records, only where digests agree; the order of runs of different keys is never read.
  struct DigestRuns {
    std::vector<std::size_t> positions;
    std::vector<std::uint32_t> digests;
    template <class KeyOf>
    void sort(std::span<const std::size_t> filed, KeyOf key_of);
    template <class Key, class KeyOf>
    std::span<const std::size_t> run_of(const Key& key, KeyOf key_of) const;
  };

  std::span<const OwnedSourceRecord> records_;
  Texts documents_;
  Texts paths_;
  KindSet searched_;
  // Whether every document's records stand together in the list and carry one source
  // document's handles in rising serials, as the collection lists them. Sets the lists below
  // when they do.
  bool index_handle_runs();

  // When the records stand so, each record's serial, where each document's records begin (and
  // the end of the list), and the source document whose handles each document's records carry:
  // a handle is then found by a binary search of its document's stretch of the serials, and the
  // look-ups of one sheet read a short stretch of one compact list rather than a slot and a
  // record anywhere in the design. Else the first record of each handle key is found through a
  // hashed table.
  bool handles_in_runs_ = false;
  std::vector<std::uint64_t> serials_;
  std::vector<std::size_t> document_starts_;
  std::vector<std::uint64_t> document_ids_;
  core::PositionSlots handles_;
  DigestRuns unique_ids_;
  DigestRuns fields_;
};

}  // namespace norvex::design::internal::prepared_compiled_view
