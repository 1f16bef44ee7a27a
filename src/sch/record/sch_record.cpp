/*
 * Gives a record value semantics over an untyped pointer. The variant picks a row of function
 * pointers that know the real type, and copying, freeing and reaching the common part go through
 * that row. Variant and pointer must therefore change together. A moved-from record holds a null
 * pointer: it can be copied, assigned or destroyed, but its common part must not be asked for.
 */
#include "sch/record/sch_record.hpp"

#include <array>
#include <cstddef>
#include <utility>

#include "sch/components/components_kinds.hpp"
#include "sch/pins/pins_kinds.hpp"
#include "sch/primitives/primitives_kinds.hpp"
#include "sch/record_common.hpp"

namespace norvex::sch {

namespace {

// What a record needs to know of its value's type: how to copy it, free it and reach its
// common part. One entry per variant, in variant order.
struct RecordOps {
  void* (*copy)(const void* record);
  void (*destroy)(void* record);
  RecordCommon& (*common)(void* record);
};

template <std::size_t I>
using RecordAt = SchRecordAlternative<static_cast<SchRecordVariant>(I)>;

// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// built at compile time.
template <std::size_t I>
constexpr RecordOps record_ops() {
  return RecordOps{
      [](const void* record) -> void* { return new RecordAt<I>(*static_cast<const RecordAt<I>*>(record)); },
      [](void* record) { delete static_cast<RecordAt<I>*>(record); },
      [](void* record) -> RecordCommon& { return record_common_of(*static_cast<RecordAt<I>*>(record)); },
  };
}

template <std::size_t... I>
constexpr std::array<RecordOps, sizeof...(I)> record_ops_table(std::index_sequence<I...>) {
  return {record_ops<I>()...};
}

constexpr std::array<RecordOps, kSchRecordVariantCount> kRecordOps =
    record_ops_table(std::make_index_sequence<kSchRecordVariantCount>());
// Ties the table's length to the last variant, so that each named variant has a row.
static_assert(static_cast<std::size_t>(SchRecordVariant::CrossSheetConnector) + 1 == kSchRecordVariantCount);
// The mark of a record that may have changed lies beside the variant, in room the pointer's
// alignment leaves anyway.
static_assert(sizeof(SchRecord) == 2 * sizeof(void*));

const RecordOps& ops_of(SchRecordVariant variant) { return kRecordOps[static_cast<std::size_t>(variant)]; }

void* copy_of(SchRecordVariant variant, const void* record) {
  return record ? ops_of(variant).copy(record) : nullptr;
}

}  // namespace

SchRecord::SchRecord(const SchRecord& other)
    : variant_(other.variant_), may_have_changed_(other.may_have_changed_),
      record_(copy_of(other.variant_, other.record_)) {}

SchRecord& SchRecord::operator=(const SchRecord& other) {
  // The copy is finished before the old record is freed, so a copy that throws leaves this record
  // as it was.
  if (this != &other) *this = SchRecord(other);
  return *this;
}

SchRecord& SchRecord::operator=(SchRecord&& other) noexcept {
  if (this != &other) {
    // Must run before the variant is overwritten, as the old variant selects the matching delete.
    if (record_) ops_of(variant_).destroy(record_);
    variant_ = other.variant_;
    may_have_changed_ = other.may_have_changed_;
    record_ = std::exchange(other.record_, nullptr);
  }
  return *this;
}

SchRecord::~SchRecord() {
  if (record_) ops_of(variant_).destroy(record_);
}

const RecordCommon& SchRecord::common() const { return ops_of(variant_).common(record_); }

// Sets the mark as soon as access is given, even if the caller then writes nothing.
RecordCommon& SchRecord::common_mut() {
  may_have_changed_ = true;
  return ops_of(variant_).common(record_);
}

void SchRecord::lock_identity(CollectionToken token) {
  // Goes past common_mut on purpose of the mark: locking an identity does not count as a change to
  // the record.
  RecordCommon& c = ops_of(variant_).common(record_);
  c.identity_lock = true;
  c.collection_token = token;
}

void SchRecord::clear_ownership() {
  // Unlike locking, this goes through common_mut and so marks the record as possibly changed.
  RecordCommon& c = common_mut();
  c.identity_lock = false;
  c.collection_token.reset();
  c.owner_index = 0;
  c.owner_index_as_read = 0;
  c.set_index_in_sheet_both(std::nullopt);
  c.kept_fields.remove("OwnerIndex");
  c.kept_fields.remove("IndexInSheet");
  c.kept_fields.remove("OwnerIndexAdditionalList");
  c.kept_fields.compact();
}

}  // namespace norvex::sch
