#include "sch/typed_record/sch_record.hpp"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "sch/components/components_kinds.hpp"
#include "sch/kind_fields/graphical_common.hpp"
#include "sch/pins/pins_kinds.hpp"
#include "sch/primitives/primitives_kinds.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/record/record_common.hpp"

namespace norvex::sch {

namespace {

// A record held as the fields it was read from: the fields, from which its common part and its
// typed value are read when first asked for, the common part, which edits then change as they
// would change a typed record's, and the typed value once a read-only request made it. The typed
// value's common part is the held one as it stood then; an edit of the common part drops the
// typed value. Readers on several threads may ask for either at once: each is made by whoever
// asks first and published once.
struct HeldRecord {
  explicit HeldRecord(RawFields read) : fields(std::move(read)) {}
  HeldRecord(const HeldRecord&) = delete;
  HeldRecord& operator=(const HeldRecord&) = delete;
  ~HeldRecord() { delete common.load(std::memory_order_acquire); }

  RawFields fields;
  mutable std::atomic<RecordCommon*> common{nullptr};
  mutable std::atomic<void*> typed{nullptr};
  // The common part as read, kept from the moment it was first opened to change, so that a
  // writer can tell what changed.
  std::unique_ptr<RecordCommon> common_as_read;
};

// What a record needs to know of its value's type: how to copy it, free it and reach its
// common part. One entry per variant, in variant order.
struct RecordOps {
  void* (*copy)(const void* record);
  void (*destroy)(void* record);
  RecordCommon& (*common)(void* record);
};

template <std::size_t I>
using RecordAt = SchRecordAlternative<static_cast<SchRecordVariant>(I)>;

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
static_assert(static_cast<std::size_t>(SchRecordVariant::CrossSheetConnector) + 1 == kSchRecordVariantCount);
// The mark of a record that may have changed lies beside the variant, in room the pointer's
// alignment leaves anyway.
static_assert(sizeof(SchRecord) == 2 * sizeof(void*));

const RecordOps& ops_of(SchRecordVariant variant) { return kRecordOps[static_cast<std::size_t>(variant)]; }

HeldRecord& held_of(void* record) { return *static_cast<HeldRecord*>(record); }
const HeldRecord& held_of(const void* record) { return *static_cast<const HeldRecord*>(record); }

// The copy of a held record leaves its typed value behind; the copy makes its own when asked.
void* copy_of(SchRecordVariant variant, const void* record, bool held) {
  if (record == nullptr) return nullptr;
  if (!held) return ops_of(variant).copy(record);
  const HeldRecord& from = held_of(record);
  auto* copy = new HeldRecord(from.fields);
  if (const RecordCommon* common = from.common.load(std::memory_order_acquire)) {
    copy->common.store(new RecordCommon(*common), std::memory_order_relaxed);
  }
  if (from.common_as_read) copy->common_as_read = std::make_unique<RecordCommon>(*from.common_as_read);
  return copy;
}

// The fields were taken because the kind's parser accepts them, so reading them cannot fail; if
// it ever did, going on would hand out a record that is not the one read.
[[noreturn]] void held_fields_refused() {
  std::fputs("internal error: a record taken as fields could not be read\n", stderr);
  std::abort();
}

// The common part that the parser of `variant` reads from fields it accepts as they are: what
// every record reads and, for the graphical kinds (all but the pin, a component's implementations
// and the lists they hang in), what they settle beyond it.
std::optional<RecordCommon> held_record_common(const RawFields& fields, SchRecordVariant variant) {
  auto common = parse_record_common(fields);
  if (!common) return std::nullopt;
  using V = SchRecordVariant;
  const bool graphical = variant != V::Pin && variant != V::ImplementationList && variant != V::MapDefinerList &&
                         variant != V::ImplParams && variant != V::Implementation;
  if (graphical) settle_graphical_record_common(*common);
  return std::move(*common);
}

// A new common part read from the held fields.
RecordCommon* read_held_common(SchRecordVariant variant, const HeldRecord& held) {
  auto read = held_record_common(held.fields, variant);
  if (!read) held_fields_refused();
  return new RecordCommon(std::move(*read));
}

// The held record's common part, read on the first request.
RecordCommon& common_of(SchRecordVariant variant, const HeldRecord& held) {
  if (RecordCommon* common = held.common.load(std::memory_order_acquire)) return *common;
  RecordCommon* made = read_held_common(variant, held);
  RecordCommon* expected = nullptr;
  if (!held.common.compare_exchange_strong(expected, made, std::memory_order_acq_rel, std::memory_order_acquire)) {
    delete made;
    return *expected;
  }
  return *made;
}

// The same for a user that may change the record, which makes it the record's only user while
// it does: the part is published, and a typed value made for reading dropped, without the
// exchanges that readers on several threads need (each costs every edited record a locked
// instruction).
RecordCommon& common_for_change(SchRecordVariant variant, HeldRecord& held) {
  if (void* typed = held.typed.load(std::memory_order_acquire)) {
    held.typed.store(nullptr, std::memory_order_relaxed);
    ops_of(variant).destroy(typed);
  }
  if (RecordCommon* common = held.common.load(std::memory_order_acquire)) return *common;
  RecordCommon* made = read_held_common(variant, held);
  held.common.store(made, std::memory_order_release);
  return *made;
}

void destroy(SchRecordVariant variant, void* record, bool held) {
  if (record == nullptr) return;
  if (!held) {
    ops_of(variant).destroy(record);
    return;
  }
  // Whoever destroys a record is its only user, so the typed value is taken without an atomic
  // exchange, which would cost every record read its own locked instruction.
  const HeldRecord& fields = held_of(record);
  if (void* typed = fields.typed.load(std::memory_order_acquire)) ops_of(variant).destroy(typed);
  delete &fields;
}

}  // namespace

void* SchRecord::typed_value_of(SchRecordVariant variant, const void* record) {
  const HeldRecord& held = held_of(record);
  auto typed = parse_schematic_record_now(held.fields);
  if (!typed || typed->variant_ != variant || typed->held_as_fields_) held_fields_refused();
  void* value = std::exchange(typed->record_, nullptr);
  ops_of(variant).common(value) = common_of(variant, held);
  return value;
}

SchRecord SchRecord::held_as_read(SchRecordVariant variant, RawFields fields) {
  auto* held = new HeldRecord(std::move(fields));
  SchRecord record(variant, held);
  record.held_as_fields_ = true;
  record.may_have_changed_ = false;
  return record;
}

void SchRecord::type_now() {
  HeldRecord& held = held_of(record_);
  void* typed = held.typed.exchange(nullptr, std::memory_order_acq_rel);
  if (typed == nullptr) typed = typed_value_of(variant_, &held);
  // The typed value takes the common part as it stands now.
  ops_of(variant_).common(typed) = std::move(common_of(variant_, held));
  delete &held;
  record_ = typed;
  held_as_fields_ = false;
}

void SchRecord::hold_typed() {
  if (held_as_fields_ && !may_have_changed_) type_now();
}

const void* SchRecord::typed_for_reading() const {
  const HeldRecord& held = held_of(record_);
  if (void* typed = held.typed.load(std::memory_order_acquire)) return typed;
  void* made = typed_value_of(variant_, &held);
  void* expected = nullptr;
  // Readers on several threads may type the same record at once; the first value stays.
  if (!held.typed.compare_exchange_strong(expected, made, std::memory_order_acq_rel, std::memory_order_acquire)) {
    ops_of(variant_).destroy(made);
    return expected;
  }
  return made;
}

SchRecord::SchRecord(const SchRecord& other)
    : variant_(other.variant_), may_have_changed_(other.may_have_changed_), held_as_fields_(other.held_as_fields_),
      record_(copy_of(other.variant_, other.record_, other.held_as_fields_)) {}

SchRecord& SchRecord::operator=(const SchRecord& other) {
  if (this != &other) *this = SchRecord(other);
  return *this;
}

SchRecord& SchRecord::operator=(SchRecord&& other) noexcept {
  if (this != &other) {
    destroy(variant_, record_, held_as_fields_);
    variant_ = other.variant_;
    may_have_changed_ = other.may_have_changed_;
    held_as_fields_ = other.held_as_fields_;
    record_ = std::exchange(other.record_, nullptr);
  }
  return *this;
}

SchRecord::~SchRecord() { destroy(variant_, record_, held_as_fields_); }

const RawFields* SchRecord::held_fields() const { return held_as_fields_ ? &held_of(record_).fields : nullptr; }

const RecordCommon& SchRecord::common() const {
  if (held_as_fields_) return common_of(variant_, held_of(record_));
  return ops_of(variant_).common(record_);
}

void SchRecord::hold_fields_apart() {
  if (!held_as_fields_ && record_ != nullptr) ops_of(variant_).common(record_).kept_fields.hold_apart();
}

RecordCommon& SchRecord::common_mut() {
  may_have_changed_ = true;
  if (held_as_fields_) {
    // A typed value made for reading holds the common part as it stood; it is made again when
    // next asked for.
    HeldRecord& held = held_of(record_);
    RecordCommon& common = common_for_change(variant_, held);
    if (!held.common_as_read) {
      // The common part was read from the held fields, so its kept fields are those: the copy
      // goes without them (sparing the shared counts of the fields a copy and a release), and
      // they are put back whatever the copy does.
      struct PutBack {
        RecordCommon& common;
        RawFields kept;
        ~PutBack() { common.kept_fields = std::move(kept); }
      } put_back{common, std::move(common.kept_fields)};
      held.common_as_read = std::make_unique<RecordCommon>(common);
    }
    return common;
  }
  return ops_of(variant_).common(record_);
}

const RecordCommon* SchRecord::held_common_as_read() const {
  return held_as_fields_ ? held_of(record_).common_as_read.get() : nullptr;
}

void SchRecord::lock_identity(CollectionToken token) {
  const auto lock = [&](RecordCommon& c) {
    c.identity_lock = true;
    c.collection_token = token;
  };
  if (held_as_fields_) {
    // A typed value made for reading keeps the same common part as the held one.
    HeldRecord& held = held_of(record_);
    lock(common_of(variant_, held));
    if (void* typed = held.typed.load(std::memory_order_acquire)) lock(ops_of(variant_).common(typed));
    return;
  }
  lock(ops_of(variant_).common(record_));
}

void SchRecord::clear_ownership() {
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
