/*
 * Holds schematic records in stream order and guards how they enter, change and leave. Added and
 * replacement records are test-encoded into a scratch string before the vector is touched, so a
 * refused one leaves the members as they were. Two caches keep that cheap: proven_members_ is the
 * length of the leading run known to encode, and unique_id_counts_ tallies identifiers while
 * unique_ids_current_ is true. Code that changes members has to lower or renew both in step. The
 * free functions at the end create records, compare names and prepare JSON fields.
 */
#include "sch/typed_record/record_collection.hpp"

#include <limits>

#include "core/case_mapping.hpp"
#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "sch/pins/pin.hpp"
#include "sch/typed_record/record_json_fields.hpp"
#include "sch/typed_record/record_authoring.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_common.hpp"
#include "sch/record/record_identity.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

namespace {

constexpr std::string_view kAttachOperation = "attach schematic record";

// Proving and real serialization both go through here, so a member that passed the proof takes the
// same path when it is written. Pins take the binary path only when binary_pins is set.
SchResult<void> append_collection_record(std::string& out, const SchRecord& record, bool binary_pins,
                                         std::size_t index) {
  if (binary_pins && record.variant() == SchRecordVariant::Pin) {
    auto payload = encode_binary_pin(*record.get_if<SchRecordVariant::Pin>());
    if (!payload) return platform::forward_error(payload);
    return append_raw_record(out, RawRecord(BinaryRecord{std::move(*payload), 1}), index);
  }
  return append_schematic_record(out, record, index);
}

// An absent, empty or "$$$" identifier counts as not set, so add_record replaces it.
bool usable_unique_id(const std::optional<std::string>& id) { return id && !id->empty() && *id != "$$$"; }

}  // namespace

SchResult<void> check_not_attached(const SchRecord& record) {
  const RecordCommon& c = record.common();
  if (c.identity_lock || c.collection_token) {
    return std::unexpected(
        invalid_value_error(kAttachOperation, "record", "record is already attached to a managed collection"));
  }
  return {};
}

SchError collection_edit_error(std::string_view reason) {
  return invalid_value_error("edit schematic collection", "record", reason);
}

SchResult<std::string> serialize_record_stream(std::span<const SchRecord> records, bool binary_pins) {
  std::string out;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (auto ok = append_collection_record(out, records[i], binary_pins, i); !ok) {
      return platform::forward_error(ok);
    }
  }
  return out;
}

// The caller may change anything through the reference, so this member and those after it lose
// their proof and the identifier counts go stale. With 5 members proven, index 2 leaves 2 proven.
// changed_ is not set here.
SchRecord& RecordCollection::record_mut(std::size_t index) {
  SchRecord& record = records_.at(index);
  proven_members_ = std::min(proven_members_, index);
  unique_ids_current_ = false;
  return record;
}

// Does nothing while the counts are stale, since the next refresh recounts the members anyway. An
// entry is erased at zero because add_record tests with contains(), which would still find it.
void RecordCollection::count_unique_id(const std::optional<std::string>& id, int delta) const {
  if (!id || !unique_ids_current_) return;
  if (delta > 0) {
    ++unique_id_counts_[*id];
  } else if (auto it = unique_id_counts_.find(*id); it != unique_id_counts_.end() && --it->second == 0) {
    unique_id_counts_.erase(it);
  }
}

void RecordCollection::refresh_unique_ids() const {
  if (unique_ids_current_) return;
  unique_id_counts_.clear();
  for (const SchRecord& r : records_) {
    if (r.common().unique_id) ++unique_id_counts_[std::string(*r.common().unique_id)];
  }
  unique_ids_current_ = true;
}

// Passing records_.size() as skip leaves no member out. The method is const yet moves a cache, so
// concurrent calls on one collection need outside locking.
SchResult<void> RecordCollection::prove_members(std::size_t skip) const {
  std::string scratch;
  for (std::size_t i = proven_members_; i < records_.size(); ++i) {
    if (i == skip) continue;
    scratch.clear();
    if (auto ok = append_collection_record(scratch, records_[i], binary_pins_, i); !ok) return ok;
  }
  // The proof is a leading run, so it cannot newly reach past a skipped member: with 2 of 6 proven
  // and skip 4, it becomes 4 although member 5 encoded too. max() keeps a longer proof made
  // earlier.
  proven_members_ = skip >= records_.size() ? records_.size() : std::max(proven_members_, skip);
  return {};
}

// Neither proven_members_ nor changed_ moves: the record is test-encoded at the next addition, and
// taking it in does not count as an edit.
SchResult<void> RecordCollection::attach(SchRecord record) {
  if (auto ok = check_not_attached(record); !ok) return ok;
  record.lock_identity(CollectionToken::fresh());
  count_unique_id(record.common().unique_id, +1);
  records_.push_back(std::move(record));
  return {};
}

SchResult<void> RecordCollection::add_record(SchRecord record) {
  if (auto ok = check_not_attached(record); !ok) return ok;
  auto seed = next_identity_seed();
  if (!seed) return platform::forward_error(seed);
  std::uint64_t state = *seed;
  refresh_unique_ids();

  RecordCommon& c = record.common_mut();
  const bool shared_kind =
      record.variant() == SchRecordVariant::Component || record.variant() == SchRecordVariant::SheetSymbol;
  // A taken identifier is kept only for components and sheet symbols, and only when the collection
  // allows sharing. Otherwise the newcomer gets a new one and the existing holder keeps its own.
  const bool keep = usable_unique_id(c.unique_id) &&
                    (!unique_id_counts_.contains(std::string(*c.unique_id)) || (allow_shared_component_ids_ && shared_kind));
  if (!keep) {
    std::string id = next_unique_id(state);
    std::uint64_t attempts = 1;
    // Draws again while the identifier is taken, and gives up with a limit error after
    // kUniqueIdAttempts draws instead of looping without end.
    while (!records_.empty() && unique_id_counts_.contains(id)) {
      if (attempts >= kUniqueIdAttempts) {
        return std::unexpected(limit_exceeded_error("unique_id_attempts", kUniqueIdAttempts, kUniqueIdAttempts));
      }
      id = next_unique_id(state);
      ++attempts;
    }
    c.unique_id = std::move(id);
  }
  c.identity_lock = true;
  c.collection_token = CollectionToken::fresh();

  // The stream of the members and the new record must stay writable. A stream is the
  // concatenation of its records, so members proven before are not encoded again.
  if (auto ok = prove_members(records_.size()); !ok) return ok;
  std::string scratch;
  if (auto ok = append_collection_record(scratch, record, binary_pins_, records_.size()); !ok) return ok;

  // Counted before the move, because c refers into record.
  count_unique_id(c.unique_id, +1);
  records_.push_back(std::move(record));
  proven_members_ = records_.size();
  changed_ = true;
  return {};
}

// Writes in place without rolling back: after an error, the indices already stored stay.
SchResult<void> RecordCollection::assign_owner_indices(std::span<const std::uint64_t> owner_indices) {
  for (std::size_t i = 0; i < records_.size() && i < owner_indices.size(); ++i) {
    // The cap comes before the signed cast: 18446744073709551615 would turn into -1 and pass the
    // range check, while the capped 9223372036854775807 is refused.
    const std::uint64_t capped = std::min<std::uint64_t>(owner_indices[i], std::numeric_limits<std::int64_t>::max());
    const auto value = static_cast<std::int64_t>(capped);
    if (auto ok = check_field_range("OwnerIndex", value, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
        !ok) {
      proven_members_ = 0;
      return ok;
    }
    records_[i].common_mut().owner_index = value;
  }
  // Members were changed directly, so the whole proof is dropped and comes back only once the full
  // stream has encoded.
  proven_members_ = 0;
  auto stream = serialize_record_stream(records_, binary_pins_);
  if (!stream) return platform::forward_error(stream);
  proven_members_ = records_.size();
  changed_ = true;
  return {};
}

// With members A, B, C, the order 2, 0, 1 gives C, A, B. An index may not repeat, since its record
// is moved out. The identifier counts stay valid because the same records remain.
void RecordCollection::reorder(std::span<const std::size_t> order) {
  std::vector<SchRecord> moved;
  core::reserve_bounded(moved, records_.size());
  for (std::size_t from : order) moved.push_back(std::move(records_.at(from)));
  records_ = std::move(moved);
  proven_members_ = 0;
  changed_ = true;
}

// The member at index is left out of the proof, so one that no longer encodes can still be
// replaced by one that does.
SchResult<void> RecordCollection::check_replacement(std::size_t index, const SchRecord& candidate) const {
  if (auto ok = prove_members(index); !ok) return ok;
  std::string scratch;
  if (auto ok = append_collection_record(scratch, candidate, binary_pins_, index); !ok) return ok;
  return {};
}

SchResult<void> RecordCollection::replace_record(std::size_t index, SchRecord edited) {
  if (index >= records_.size()) {
    return std::unexpected(collection_edit_error("record index is outside the collection"));
  }
  if (auto ok = check_replacement(index, edited); !ok) return ok;
  count_unique_id(records_[index].common().unique_id, -1);
  count_unique_id(edited.common().unique_id, +1);
  records_[index] = std::move(edited);
  // Every other member and the edited record were proven by the check.
  proven_members_ = records_.size();
  changed_ = true;
  return {};
}

SchResult<SchRecord> RecordCollection::take_record(std::size_t index) {
  if (index >= records_.size()) {
    return std::unexpected(collection_edit_error("record index is outside the collection"));
  }
  // Uncounted while the member still holds its identifier; after the move it may be gone.
  count_unique_id(records_[index].common().unique_id, -1);
  SchRecord taken = std::move(records_[index]);
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
  proven_members_ = std::min(proven_members_, index);
  changed_ = true;
  taken.clear_ownership();
  return taken;
}

// The first difference found is the one reported, in the order kind, lock, identifier, token. The
// token tells apart two members that share an identifier.
SchResult<void> RecordCollection::check_attached_edit(const SchRecord& edited, std::uint8_t record_number_before,
                                                      const std::optional<std::string>& unique_id_before,
                                                      CollectionToken token_before) {
  const RecordCommon& c = edited.common();
  if (edited.record_number() != record_number_before) {
    return std::unexpected(collection_edit_error("record kind cannot change during an attached edit"));
  }
  if (!c.identity_lock) {
    return std::unexpected(collection_edit_error("attached edit cannot clear the managed identity lock"));
  }
  if (c.unique_id != unique_id_before) {
    return std::unexpected(collection_edit_error("attached edit cannot replace the managed identity"));
  }
  if (c.collection_token != token_before) {
    return std::unexpected(collection_edit_error("attached edit cannot transplant a different managed record"));
  }
  return {};
}

SchResult<SchRecord> author_record(SchRecordKind kind) {
  auto seed = next_identity_seed();
  if (!seed) return platform::forward_error(seed);
  std::uint64_t state = *seed;
  return author_schematic_record(kind, state);
}

bool storage_names_collide(std::string_view a, std::string_view b) {
  return core::full_lowercase_system(a) == core::full_lowercase_system(b);
}

SchResult<RawFields> record_json_fields(const SchRecord& record) {
  auto serialized = serialize_schematic_record(record);
  if (!serialized) return serialized;
  // Without kept fields there is no stored order to follow, so the serialized fields are returned
  // directly.
  if (record.common().kept_fields.empty()) return serialized;
  std::vector<FieldText> texts;
  record_json_field_texts(record, *serialized, texts);
  RawFields out;
  for (const auto& [key, value] : texts) out.set(std::string(key), std::string(value));
  return out;
}

}  // namespace norvex::sch
