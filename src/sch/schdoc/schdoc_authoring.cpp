/*
 * Replaces records of a document by handle, and implements the compact lists that tie each record
 * to its handle and its owner. An edit finds the handle's warehouse and position, puts the new
 * record into a clone, flags the warehouse for rewriting, then commits and verifies the clone
 * before it takes the document's place. Records, handles and owners of a warehouse are parallel
 * lists: one index means the same record in all three, so they have to change together.
 */
#include "sch/schdoc/schdoc_authoring.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "core/checked_reserve.hpp"
#include "platform/invariant.hpp"

#include "sch/record/record_common.hpp"
#include "sch/schdoc/schdoc_commit.hpp"
#include "sch/schdoc/schdoc_owners.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::schdoc {

std::string_view warehouse_stream_name(Warehouse warehouse) {
  switch (warehouse) {
    case Warehouse::FileHeader: return "FileHeader";
    case Warehouse::Additional: return "Additional";
    case Warehouse::ObjectDefinitions: return "ObjectDefinitions";
  }
  return "FileHeader";
}

// A document keeps these per record; they stay this small so that a read document is not much
// larger than its records.
static_assert(sizeof(OptionalOwnerRef) == 5);
static_assert(sizeof(HandleList) == 56);
static_assert(sizeof(OwnerList) == 32);

// Returned by value, since the list stores serials and one shared document id rather than whole
// handles.
const ObjectHandle HandleList::at(std::size_t i) const {
  if (i >= size()) throw std::out_of_range("HandleList::at");
  return (*this)[i];
}

// Changes the list from a run (first serial and length) to one stored serial per handle: first 7
// with length 3 becomes 7, 8, 9. The run length is cleared last because the loop still reads it.
void HandleList::spell_out() {
  if (spelled_out_) return;
  serials_.clear();
  core::reserve_bounded(serials_, run_length_);
  for (std::size_t i = 0; i < run_length_; ++i) serials_.push_back(first_serial_ + i);
  spelled_out_ = true;
  run_length_ = 0;
}

// Shrinking a run just shortens it, and a run cut to 0 lets push_back start a new one. Growing
// spells the list out, and the added places hold serial 0.
void HandleList::resize(std::size_t n) {
  if (!spelled_out_ && n <= run_length_) {
    run_length_ = n;
    return;
  }
  spell_out();
  serials_.resize(n);
}

void HandleList::push_back(const ObjectHandle& handle) {
  // An empty list takes on the document of its first handle; later handles have to match it, which
  // is what lets one id serve the whole list.
  if (empty()) document_id_ = handle.document_id;
  platform::check_invariant(handle.document_id == document_id_, "a warehouse's handles belong to one document");
  if (!spelled_out_) {
    if (run_length_ == 0) {
      first_serial_ = handle.serial;
      run_length_ = 1;
      return;
    }
    // Serials 5, 6, 7 stay a run of first 5 and length 3. A 9 after them is not 5 + 3, so the list
    // is spelled out and 9 is appended.
    if (handle.serial == first_serial_ + run_length_) {
      ++run_length_;
      return;
    }
    spell_out();
  }
  serials_.push_back(handle.serial);
}

// Compares handle by handle, not member by member, because equal lists can be held as a run on one
// side and spelled out on the other.
bool operator==(const HandleList& a, const HandleList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Serial 0 stands for "no owner", so a real owner with serial 0 is refused. The shared document id
// may change only while every entry is 0; otherwise the entries already stored would come to name
// records of another document.
std::uint64_t OwnerList::serial_of(const std::optional<ObjectHandle>& owner) {
  if (!owner) return 0;
  if (owner->document_id != document_id_) {
    const bool no_owner_yet = std::all_of(serials_.begin(), serials_.end(), [](std::uint64_t s) { return s == 0; });
    platform::check_invariant(no_owner_yet, "a warehouse's owner handles belong to one document");
    document_id_ = owner->document_id;
  }
  platform::check_invariant(owner->serial != 0, "an owner handle has a serial");
  return owner->serial;
}

void OwnerList::push_back(const std::optional<ObjectHandle>& owner) { serials_.push_back(serial_of(owner)); }

void OwnerList::set(std::size_t i, const std::optional<ObjectHandle>& owner) {
  const std::uint64_t serial = serial_of(owner);
  serials_.at(i) = serial;
}

SchError schdoc_authoring_error(std::string_view field, std::string_view reason) {
  return invalid_value_error("author SchDoc", field, reason);
}

SchResult<SchDocumentLimits> validate_sch_document_limits(const SchDocumentLimits& limits) {
  if (auto ok = limits.check(); !ok) return platform::forward_error(ok);
  return limits;
}

// A linear search through the handle lists. A handle of this document that is no longer listed
// gives none, which edit_record reports as stale.
std::optional<HandleLocation> locate_authoring_handle(const SchDocument& document, const ObjectHandle& handle) {
  if (handle.document_id != document.document_id) return std::nullopt;
  for (Warehouse w : kWarehouses) {
    const auto& handles = document.in(w).handles;
    for (std::size_t i = 0; i < handles.size(); ++i) {
      if (handles[i] == handle) return HandleLocation{w, i};
    }
  }
  return std::nullopt;
}

void attach_all_records(SchDocument& document) {
  std::size_t count = 0;
  for (const auto& warehouse : document.warehouses) count += warehouse.records.size();
  // The tokens of a document's records are drawn as one block: each record still gets a token
  // of its own.
  const CollectionToken first = CollectionToken::fresh_block(count);
  std::uint64_t next = 0;
  for (auto& warehouse : document.warehouses) {
    for (auto& record : warehouse.records) {
      // The counter runs on across the warehouses, so no two records draw the same token from the
      // block.
      record.lock_identity(first.nth(next++));
    }
  }
}

void authoring_items(
    const SchDocument& document,
    const std::function<void(const ObjectHandle&, const SchRecord&, const std::optional<ObjectHandle>&)>& visit) {
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    const auto& wh = document.in(w);
    // The shortest of the three lists bounds the walk, so a record lacking a handle or an owner
    // entry is passed over.
    const std::size_t n = std::min({wh.records.size(), wh.handles.size(), wh.owners.size()});
    for (std::size_t i = 0; i < n; ++i) visit(wh.handles[i], wh.records[i], wh.owners[i]);
  }
}

SchResult<void> edit_record(SchDocument& document, const ObjectHandle& handle, SchRecord replacement) {
  auto location = locate_authoring_handle(document, handle);
  if (!location) {
    return std::unexpected(schdoc_authoring_error(
        "id", handle.document_id != document.document_id ? "object handle belongs to another document" : "object handle is stale"));
  }
  std::vector<RecordReplacement> one;
  one.push_back({*location, std::move(replacement)});
  return edit_records(document, std::move(one));
}

// Works by position, so the locations must be taken from the document as it now stands. If two
// replacements name the same place, the later one wins.
SchResult<void> edit_records(SchDocument& document, std::vector<RecordReplacement> replacements) {
  if (replacements.empty()) return {};
  SchDocument copy = document.clone();
  for (RecordReplacement& replacement : replacements) {
    auto& list = copy.in(replacement.location.warehouse).records;
    if (replacement.location.position >= list.size()) {
      return std::unexpected(schdoc_authoring_error("id", "object handle is stale"));
    }
    // An image record needs the image storage rebuilt by the commit, besides the rewrite of its
    // own warehouse.
    if (replacement.record.kind() == SchRecordKind::Image) copy.rewrite_storage = true;
    switch (replacement.location.warehouse) {
      case Warehouse::FileHeader: copy.rewrite_file_header = true; break;
      case Warehouse::Additional: copy.rewrite_additional = true; break;
      case Warehouse::ObjectDefinitions: copy.rewrite_object_definitions = true; break;
    }
    list[replacement.location.position] = std::move(replacement.record);
  }
  // The commit has to come before the read-back: it settles the indices and storage from which the
  // streams are then built.
  if (auto ok = commit_authoring_state(copy); !ok) return ok;
  if (auto ok = verify_authoring_readback(copy); !ok) return ok;
  document = std::move(copy);
  return {};
}

}  // namespace norvex::sch::schdoc
