/*
 * Adds records to a library symbol and keeps the symbol in canonical pre-order. A single add works
 * on copies of the font table and the record collection, reorders the records, renumbers their
 * owners and then stores the copies in the library. Adding an implementation chains several such
 * adds, each passing the index it got back as the owner of the next records. Since each add takes
 * effect on its own, the chain runs under a backup that is put back when a step fails.
 */
#include "sch/schlib/symbol_editing.hpp"

#include <algorithm>
#include <limits>

#include "core/checked_reserve.hpp"
#include "platform/invariant.hpp"
#include "sch/typed_record/record_collection.hpp"
#include "sch/typed_record/record_fonts.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "sch/record/record_common.hpp"
#include "sch/schlib/model.hpp"
#include "sch/schlib/schlib_errors.hpp"
#include "sch/schlib/symbol_reader.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::schlib {
namespace {

std::expected<void, SchError> set_owner_index(SchRecord& record, std::size_t owner) {
  // The owner is capped before the cast so that a huge unsigned value cannot turn negative; the
  // range check below then refuses whatever does not fit in 32 bits.
  const auto value = static_cast<std::int64_t>(std::min<std::uint64_t>(owner, std::numeric_limits<std::int64_t>::max()));
  if (auto ok = check_field_range("OwnerIndex", value, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max());
      !ok) {
    return ok;
  }
  record.common_mut().owner_index = value;
  return {};
}

// What an edit may change of a library, kept so that a failed edit can be undone.
struct EditBackup {
  FontTable fonts;
  std::uint64_t font_count_as_read;
  SchLibSymbol symbol;
};

}  // namespace

// Needs at least the root at index 0 and one owner per record, each owner smaller than the
// record's own index. The caller must still write the returned owners into the records, because
// the reorder here only moves them.
CanonicalOrder reorder_symbol_records(RecordCollection& records, const std::vector<std::uint64_t>& owners) {
  const std::size_t n = records.size();
  std::vector<std::vector<std::size_t>> children(n);
  // Starts at 1 because the root has no parent; listing it as its own child would make the walk
  // below endless.
  for (std::size_t i = 1; i < n; ++i) children[owners[i]].push_back(i);
  const std::span<const SchRecord> members = records.records();
  for (std::size_t owner = 0; owner < n; ++owner) {
    if (children[owner].size() < 2) continue;
    // The sort is stable, so children with equal keys keep their present order and records already
    // in canonical order stay put when another one is added.
    std::stable_sort(children[owner].begin(), children[owner].end(), [&](std::size_t a, std::size_t b) {
      return symbol_child_sort_key(members, owner, a) < symbol_child_sort_key(members, owner, b);
    });
  }
  // Pre-order walk from the root; every owner index is smaller than its record's index, so
  // every record is reached.
  std::vector<std::size_t> order;
  core::reserve_bounded(order, n);
  std::vector<std::size_t> stack{0};
  while (!stack.empty()) {
    const std::size_t at = stack.back();
    stack.pop_back();
    order.push_back(at);
    // Children are pushed last to first so that the first one is popped next, and its whole
    // subtree is emitted before its siblings.
    for (auto it = children[at].rbegin(); it != children[at].rend(); ++it) stack.push_back(*it);
  }
  CanonicalOrder result{std::vector<std::uint64_t>(n, 0), std::vector<std::size_t>(n)};
  // Owners are translated from old to new indices. With owners {0, 0, 0, 2} and record 2 sorting
  // before record 1, the order is 0, 2, 3, 1 and the positions are {0, 3, 1, 2}; old record 3 now
  // stands at 2, and its owner becomes positions[2] = 1.
  for (std::size_t k = 0; k < n; ++k) result.positions[order[k]] = k;
  for (std::size_t k = 1; k < n; ++k) result.owners[k] = result.positions[owners[order[k]]];
  records.reorder(order);
  return result;
}

std::expected<std::size_t, SchError> add_symbol_record(SchLibrary& library, std::size_t symbol_index,
                                                       SchRecord record) {
  platform::check_invariant(symbol_index < library.symbols.size(), "symbol index names a symbol of the library");
  if (record.kind() == SchRecordKind::Component) {
    return std::unexpected(schlib_edit_error("record", "a symbol already has its component root"));
  }
  // Fonts are bound on a clone and records are changed on a copy, so a refusal further down leaves
  // the library's font table and the symbol's records as they were.
  FontTable fonts = clone_font_table(library.fonts);
  if (auto bound = bind_record_fonts(fonts, record); !bound) return platform::forward_error(bound);
  if (auto unique = ensure_library_unique_id(library, record); !unique) return platform::forward_error(unique);

  SchLibSymbol& symbol = library.symbols[symbol_index];
  RecordCollection records = symbol.records;
  if (auto added = records.add_record(std::move(record)); !added) return platform::forward_error(added);
  // The new record, being last, is owned by the record its OwnerIndex names when that is an
  // earlier one, else by the root.
  const std::vector<std::uint64_t> owners = owner_index_list(records.records());
  // This is the index before the reorder; positions turns it into the index that is returned.
  const std::size_t added_at = records.size() - 1;
  CanonicalOrder canonical = reorder_symbol_records(records, owners);
  if (auto assigned = records.assign_owner_indices(canonical.owners); !assigned) {
    return platform::forward_error(assigned);
  }
  // No step after this point reports an error, so fonts, records and owner indices change
  // together.
  library.fonts = std::move(fonts);
  library.font_count_as_read = library.fonts.fonts.size();
  symbol.records = std::move(records);
  symbol.owner_indices = std::move(canonical.owners);
  return canonical.positions[added_at];
}

namespace {

// Runs the steps without undoing anything on failure; add_symbol_implementation does that.
std::expected<std::size_t, SchError> add_implementation_steps(SchLibrary& library, std::size_t symbol_index,
                                                              SchRecord implementation,
                                                              std::vector<SchRecord> children) {
  std::optional<std::size_t> list_index;
  {
    const auto& records = library.symbols[symbol_index].records.records();
    for (std::size_t i = 0; i < records.size() && !list_index; ++i) {
      if (records[i].kind() == SchRecordKind::ImplementationList) list_index = i;
    }
  }
  if (!list_index) {
    auto list = author_record(SchRecordKind::ImplementationList);
    if (!list) return platform::forward_error(list);
    auto added = add_symbol_record(library, symbol_index, std::move(*list));
    if (!added) return platform::forward_error(added);
    list_index = *added;
  }
  // add_symbol_record takes the owner from OwnerIndex, so it must be set before the record is
  // handed over.
  if (auto owned = set_owner_index(implementation, *list_index); !owned) return platform::forward_error(owned);
  SchLibSymbol& symbol = library.symbols[symbol_index];
  // The token is tested for null first, since two null tokens would compare equal.
  const bool clears_factory_token =
      symbol.factory_wrapper_token &&
      symbol.factory_wrapper_token == symbol.records.records()[*list_index].common().collection_token;

  auto implementation_index = add_symbol_record(library, symbol_index, std::move(implementation));
  if (!implementation_index) return platform::forward_error(implementation_index);

  const auto holds = [&](SchRecordKind kind) {
    return std::any_of(children.begin(), children.end(), [&](const SchRecord& r) { return r.kind() == kind; });
  };
  // The list goes in front because a MapDefiner is accepted only after a MapDefinerList. Given
  // just a MapDefiner, the children become MapDefinerList, MapDefiner, ImplParams.
  if (!holds(SchRecordKind::MapDefinerList)) {
    auto list = author_record(SchRecordKind::MapDefinerList);
    if (!list) return platform::forward_error(list);
    children.insert(children.begin(), std::move(*list));
  }
  if (!holds(SchRecordKind::ImplParams)) {
    auto params = author_record(SchRecordKind::ImplParams);
    if (!params) return platform::forward_error(params);
    children.push_back(std::move(*params));
  }
  std::optional<std::size_t> latest_definer_list;
  for (SchRecord& child : children) {
    // Children stand below the Implementation and thus after it in pre-order, so adding them does
    // not shift this index.
    std::size_t owner = *implementation_index;
    if (child.kind() == SchRecordKind::MapDefiner) {
      // Reached when the caller passed a MapDefinerList but placed it after this MapDefiner,
      // because no list is put in front in that case.
      if (!latest_definer_list) {
        return std::unexpected(schlib_edit_error("children", "a MapDefiner requires an earlier MapDefinerList"));
      }
      owner = *latest_definer_list;
    } else if (child.kind() != SchRecordKind::MapDefinerList && child.kind() != SchRecordKind::ImplParams) {
      return std::unexpected(schlib_edit_error(
          "children", "implementation children must be MapDefinerList, MapDefiner, or ImplParams"));
    }
    if (auto owned = set_owner_index(child, owner); !owned) return platform::forward_error(owned);
    auto added = add_symbol_record(library, symbol_index, std::move(child));
    if (!added) return platform::forward_error(added);
    // The kind is read from the stored record, as the child itself has been moved from. Each
    // further MapDefinerList becomes the owner of the MapDefiners that follow it.
    if (library.symbols[symbol_index].records.records()[*added].kind() == SchRecordKind::MapDefinerList) {
      latest_definer_list = *added;
    }
  }
  if (clears_factory_token) library.symbols[symbol_index].factory_wrapper_token.reset();
  return *implementation_index;
}

}  // namespace

std::expected<std::size_t, SchError> add_symbol_implementation(SchLibrary& library, std::size_t symbol_index,
                                                               SchRecord implementation,
                                                               std::vector<SchRecord> children) {
  platform::check_invariant(symbol_index < library.symbols.size(), "editor index is live");
  // Only the fonts and this symbol can change; they are restored when a step fails, so the
  // library is as before.
  EditBackup backup{library.fonts, library.font_count_as_read, library.symbols[symbol_index]};
  // A late failure can come when a new ImplementationList, the Implementation and some children
  // are already in the symbol; restoring the whole symbol takes them out again.
  auto result = add_implementation_steps(library, symbol_index, std::move(implementation), std::move(children));
  if (!result) {
    library.fonts = std::move(backup.fonts);
    library.font_count_as_read = backup.font_count_as_read;
    library.symbols[symbol_index] = std::move(backup.symbol);
  }
  return result;
}

}  // namespace norvex::sch::schlib
