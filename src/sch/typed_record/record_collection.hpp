#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sch/fields/raw_fields.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "sch/record/record_kind.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

class CollectionToken;

inline constexpr std::uint64_t kUniqueIdAttempts = 1000000;

// The records of one symbol or document, in stream order. Every member can be encoded as a
// record stream at any time, a record joins at most one collection, and added records get a
// UniqueID no other member has.
class RecordCollection {
 public:
  RecordCollection() = default;
  RecordCollection(bool allow_shared_component_ids, bool binary_pins)
      : allow_shared_component_ids_(allow_shared_component_ids), binary_pins_(binary_pins) {}

  const std::vector<SchRecord>& records() const { return records_; }
  std::size_t size() const { return records_.size(); }
  // A member for an edit in place; the collection re-checks its members at the next addition.
  SchRecord& record_mut(std::size_t index);

  bool allow_shared_component_ids() const { return allow_shared_component_ids_; }
  bool binary_pins() const { return binary_pins_; }
  bool changed() const { return changed_; }
  void set_changed(bool changed) { changed_ = changed; }

  // Takes a free record in as it is (its UniqueID is not examined, nothing is encoded).
  SchResult<void> attach(SchRecord record);
  // The managed way in: a free UniqueID, the identity lock, a new token, and proof that the
  // collection still encodes.
  SchResult<void> add_record(SchRecord record);
  // One owner index per record, in order (callers pass exactly one per record).
  SchResult<void> assign_owner_indices(std::span<const std::uint64_t> owner_indices);
  // Puts the members in a new order: member k becomes the member that stood at order[k] (a
  // permutation of the indices). Records keep their identities and collection tokens.
  void reorder(std::span<const std::size_t> order);
  // Whether the collection encodes with the record at `index` replaced by `candidate`.
  SchResult<void> check_replacement(std::size_t index, const SchRecord& candidate) const;
  // Puts an edited record in place of the member at `index` once the collection encodes with it.
  SchResult<void> replace_record(std::size_t index, SchRecord edited);
  // Takes the member at `index` out of the collection, freed from it (`clear_ownership`); the
  // later members move up one place.
  SchResult<SchRecord> take_record(std::size_t index);
  // An attached edit keeps the record's kind, its identity lock, its UniqueID and its token.
  static SchResult<void> check_attached_edit(const SchRecord& edited, std::uint8_t record_number_before,
                                             const std::optional<std::string>& unique_id_before,
                                             CollectionToken token_before);

 private:
  // Proves members [proven, end) writable, skipping `skip`; the first error is returned.
  SchResult<void> prove_members(std::size_t skip) const;
  void count_unique_id(const std::optional<std::string>& id, int delta) const;
  void refresh_unique_ids() const;

  std::vector<SchRecord> records_;
  bool allow_shared_component_ids_ = false;
  bool binary_pins_ = false;
  bool changed_ = false;
  // How many leading members are known to encode, and how many members hold each UniqueID.
  // Each member is encoded once when it is added, not again for every later addition; a member
  // handed out for editing is proven again, and the identities counted afresh.
  mutable std::size_t proven_members_ = 0;
  mutable std::unordered_map<std::string, std::size_t> unique_id_counts_;
  mutable bool unique_ids_current_ = true;
};

SchResult<void> check_not_attached(const SchRecord& record);
SchError collection_edit_error(std::string_view reason);
// The record stream of typed records; Pin records as compact binary records when `binary_pins`.
SchResult<std::string> serialize_record_stream(std::span<const SchRecord> records, bool binary_pins);
// A new record with its authoring defaults and fresh identities, attached to nothing.
SchResult<SchRecord> author_record(SchRecordKind kind);
// Equal after full Unicode lower-casing.
bool storage_names_collide(std::string_view a, std::string_view b);
// The field map shown for a record in the interop JSON.
SchResult<RawFields> record_json_fields(const SchRecord& record);

}  // namespace norvex::sch
