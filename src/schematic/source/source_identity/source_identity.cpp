/*
 * Works out, for each admitted slot, a locator and source key built on the owner's identity, with
 * either a verified unique id or a sibling position. Two passes over all slots come first, one
 * numbering siblings and one counting equal unique ids. A climb through the owner table then lets
 * an owner be identified before the slots under it, since a child's locator holds the owner's
 * finished key. One running total of UTF-16 units spans the whole call, and passing its limit
 * fails the call, whereas a slot that merely doesn't qualify is left empty.
 */
#include "schematic/source/source_identity/source_identity.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/position_slots.hpp"
#include "core/seeded_hash.hpp"
#include "platform/fallible_alloc.hpp"
#include "sch/record/record_common.hpp"
#include "schematic/source/native_sheet_param_witness/stored_field_witness.hpp"
#include "schematic/document/paint_validation/identity/source_identity.hpp"
#include "schematic/source/source_document/source_kind_codes.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_identity {

namespace {

using source_document::NativeImportError;
using source_document::Slot;

constexpr std::uint64_t kNoOwner = UINT64_MAX;
// The largest signed 64-bit value: a locator stores its ordinal as int64, so a greater one could
// not be cast without changing.
constexpr std::uint64_t kMostOrdinal = 9223372036854775807ULL;
// Charged once for each identity, whatever its kind, before its names, owner key and unique id are
// added.
constexpr std::uint64_t kKeyUnits = 78;

// The unique id is a view into the model's record, so a key is usable only while the model's
// records live.
struct CensusKey {
  std::uint64_t owner;
  std::uint64_t record;
  std::string_view unique_id;
  bool operator==(const CensusKey&) const = default;
};
struct CensusHash {
  std::size_t operator()(const CensusKey& k) const noexcept {
    const std::uint64_t words[] = {core::hash_bytes(k.unique_id), k.owner, k.record};
    return core::hash_words(words);
  }
};

std::uint64_t units(std::string_view text) { return paint_ir::measured_wire_name(text).utf16_units; }

// Adds to the running total unless it would pass the limit or 64 bits.
bool add_units(std::uint64_t& total, std::uint64_t more) {
  // The first test keeps the sum in the second from wrapping. A refusal leaves the total as it
  // was.
  if (more > UINT64_MAX - total || total + more > kIdentityUnitLimit) return false;
  total += more;
  return true;
}

}  // namespace

NativeImportResult<std::vector<std::optional<SourceIdentity>>> compute_source_identities(
    const source_document::SourceDocument& model, std::span<const std::uint8_t> admitted, std::uint64_t n,
    const source_document::KnownSourceKeys& known) {
  if (n != model.slot_count()) return std::unexpected(NativeImportError::invalid_source("source admission length differs"));
  // Slot 0 counts as no owner, so what it owns gets a locator without an owner key and is numbered
  // in the same group as slot 0 itself.
  const auto identity_owner = [&](Slot s) -> std::uint64_t {
    if (s >= model.owners.size() || !model.owners[s].present || model.owners[s].slot == 0) return kNoOwner;
    return model.owners[s].slot;
  };

  // Sibling ordinals: one counter per owner slot and one for the group without owner.
  std::vector<std::uint64_t> counters;
  std::vector<std::uint64_t> ordinals;
  if (!platform::try_reserve(counters, n + 1) || !platform::try_reserve(ordinals, n)) {
    return std::unexpected(NativeImportError::limit(source_document::kAllocationLimit));
  }
  // The last counter, at index n, belongs to the group without owner; an owner slot outside the
  // table is counted there too.
  counters.assign(n + 1, 0);
  // Slots that are not admitted are numbered as well, so a sibling's ordinal does not depend on
  // which others were admitted.
  for (Slot s = 0; s < n; ++s) {
    const std::uint64_t owner = identity_owner(s);
    ordinals.push_back(counters[owner == kNoOwner || owner >= n ? n : owner]++);
  }

  // How many records share each owner, record number and unique id: a list of them with their
  // counts, found through a table of positions.
  std::vector<std::pair<CensusKey, std::uint64_t>> census;
  core::PositionSlots census_slots;
  const auto census_entry = [&](const CensusKey& key) {
    return [&census, &key](std::size_t at) { return census[at].first == key; };
  };
  // Every slot is counted here, admitted or not, so a duplicate id on a slot that gets no identity
  // still stops its twin from using that id.
  for (Slot s = 0; s < n; ++s) {
    const auto& id = model.records[s]->common().unique_id;
    if (!id || id.view().empty()) continue;
    const CensusKey key{identity_owner(s), model.records[s]->record_number(), id.view()};
    const auto placed = census_slots.try_insert(CensusHash{}(key), census.size(), census_entry(key));
    if (!placed) return std::unexpected(NativeImportError::limit(source_document::kAllocationLimit));
    // An equal key gives the position of its first entry. A new key was placed under
    // census.size(), so it must be appended at once for that position to hold.
    if (!placed->second) {
      ++census[placed->first].second;
    } else if (!platform::try_emplace_back(census, key, std::uint64_t{1})) {
      return std::unexpected(NativeImportError::limit(source_document::kAllocationLimit));
    }
  }
  const auto census_count = [&](const CensusKey& key) -> std::uint64_t {
    const auto at = census_slots.find(CensusHash{}(key), census_entry(key));
    return at ? census[*at].second : 0;
  };

  std::vector<std::optional<SourceIdentity>> out(n);
  std::vector<std::uint8_t> mark(n, 0);  // 0 new, 1 on the path, 2 done
  std::vector<Slot> path;
  std::uint64_t total = 0;

  // Identifies one slot whose owner has been dealt with. An empty success means the slot gets no
  // identity; an error ends the whole computation.
  const auto identify = [&](Slot s) -> NativeImportResult<> {
    if (s >= admitted.size() || admitted[s] == 0) return {};
    const sch::SchRecord& record = *model.records[s];
    const auto kind = source_document::identity_record_kind(record.record_number());
    if (!kind) return {};
    const std::uint64_t owner = identity_owner(s);
    const SourceIdentity* owner_identity = owner == kNoOwner ? nullptr : (out[owner] ? &*out[owner] : nullptr);
    // Without the owner's key a locator would not say which owner it is relative to, so the lack
    // of an identity passes down to the children.
    if (owner != kNoOwner && owner_identity == nullptr) return {};
    const auto& common = record.common();
    if (!common.loaded) return {};
    const auto folded = native_sheet_param_witness::fold_utf8_twin_fields(common.kept_fields);
    const std::optional<std::string_view> stored_field =
        native_sheet_param_witness::original_field_text(common.kept_fields, folded, "UniqueID");
    const std::string_view stored = stored_field.value_or("");
    const bool persisted = common.unique_id && !common.unique_id.view().empty();
    // A unique id is used only if the stored text equals the parsed value and no sibling with the
    // same record number shares it. One that fails is not replaced by an ordinal.
    if (persisted) {
      if (stored != common.unique_id.view() ||
          census_count(CensusKey{owner, record.record_number(), common.unique_id.view()}) != 1) {
        return {};
      }
    } else if (stored_field || common.kept_fields.get("%UTF8%UniqueID")) {
      return {};
    }

    const paint_ir::PaintSourceRole role = source_document::identity_role(*kind);
    const std::string_view kind_name = paint_ir::record_kind_wire_name(*kind);
    const std::string_view role_name = paint_ir::group_role_wire_name(role);
    if (kind_name.empty() || role_name.empty()) {
      return std::unexpected(NativeImportError::invalid_geometry("expected scalar enum wire name"));
    }
    // The cost is added up on a copy, so the shared total changes only once the identity is
    // complete. From 3,999,900 units, an ordinal wire on the sheet adds 78, 4, 4 and 6 to reach
    // 3,999,992; the last 14 would give 4,000,006 and is refused.
    std::uint64_t next = total;
    const std::string_view unique_id = persisted ? common.unique_id.view() : std::string_view();
    const bool fits = add_units(next, kKeyUnits) && add_units(next, units(kind_name)) &&
                      add_units(next, units(kind_name)) && add_units(next, units(role_name)) &&
                      add_units(next, persisted ? 13 : 14) &&
                      add_units(next, owner_identity != nullptr ? units(owner_identity->source_key) : 0) &&
                      add_units(next, units(unique_id)) && add_units(next, units(unique_id));
    if (!fits) return std::unexpected(NativeImportError::limit("utf16_unit_limit"));
    if (!persisted && ordinals[s] > kMostOrdinal) return std::unexpected(NativeImportError::limit("identity_limit"));

    std::optional<std::string> owner_key;
    // Copied, since the owner's identity stays in the result and further children need the same
    // key.
    if (owner_identity != nullptr) owner_key = owner_identity->source_key;
    SourceIdentity identity;
    if (persisted) {
      identity.locator = paint_ir::PersistedUidLocator{std::move(owner_key), *kind, std::string(unique_id)};
    } else {
      identity.locator =
          paint_ir::SourceOrdinalLocator{std::move(owner_key), *kind, static_cast<std::int64_t>(ordinals[s])};
    }
    // A key the caller already has is copied instead of being made again; its units have been
    // charged all the same.
    const std::optional<std::string_view> made = known ? known(identity.locator) : std::nullopt;
    if (made) {
      identity.source_key = std::string(*made);
    } else {
      auto key = paint_validation::locator_source_key(identity.locator);
      if (!key) return std::unexpected(NativeImportError::invalid_source("invalid source locator"));
      identity.source_key = std::move(*key);
    }
    identity.record_kind = *kind;
    identity.role = role;
    total = next;
    out[s] = std::move(identity);
    return {};
  };

  // Climbs from each admitted slot to a finished slot or one without owner, then identifies the
  // path from the top down. If slot 1 is owned by 3 and 3 by 0, the path is 1, 3, 0 and the order
  // of work 0, 3, 1.
  for (Slot start = 0; start < n; ++start) {
    if (start >= admitted.size() || admitted[start] == 0 || mark[start] == 2) continue;
    path.clear();
    Slot at = start;
    while (true) {
      // Marks of earlier climbs have all become 2 by now, so a 1 can only mean that this climb has
      // met its own path.
      if (mark[at] == 1) return std::unexpected(NativeImportError::invalid_source("normalized owner cycle"));
      if (mark[at] == 2) break;
      mark[at] = 1;
      path.push_back(at);
      if (at >= model.owners.size() || !model.owners[at].present) break;
      const Slot up = model.owners[at].slot;
      if (up >= n) return std::unexpected(NativeImportError::invalid_source("source slot is missing"));
      at = up;
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      if (auto ok = identify(*it); !ok) return platform::forward_error(ok);
      // Slots that got no identity are marked done too, so a later climb stops at them.
      mark[*it] = 2;
    }
  }
  return out;
}

}  // namespace norvex::schematic::source_identity
