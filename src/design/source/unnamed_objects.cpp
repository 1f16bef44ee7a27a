/*
 * Finds the net labels, power ports, ports and sheet entries of a document whose names are empty,
 * and tells each kind as one counted finding. One walk over the physical records tallies the first
 * three and notes whether a sheet symbol exists; only then are the symbols bound, since an entry
 * is told with the symbol it belongs to. The tallies share their positions with the table of
 * kinds, which also answers whether a code belongs to these findings.
 */
#include "design/source/unnamed_objects.hpp"

#include <array>
#include <optional>

#include <fmt/format.h>

#include "design/source/source_fields.hpp"
#include "design/source/source_records.hpp"
#include "platform/forward_error.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/schdoc/finding_tally.hpp"

namespace norvex::design::source {

namespace {

using sch::SchRecordVariant;

// A missing id and an empty one read alike, so callers test only for empty.
std::string_view unique_id_of(const sch::RecordCommon& common) {
  return common.unique_id.has_value() ? common.unique_id.view() : std::string_view();
}

// "UniqueID X at (x, y)", the place alone when the object has no UniqueID.
std::string placed_name(const sch::RecordCommon& common, const sch::SchPoint& location) {
  const std::string_view id = unique_id_of(common);
  // Only the whole part of each coordinate is printed; two objects less than one unit apart can
  // show the same place.
  const std::string at = fmt::format("at ({}, {})", location.x.whole, location.y.whole);
  return id.empty() ? at : fmt::format("UniqueID {} {}", id, at);
}

struct Kind {
  std::string_view code;
  std::string_view one;
  std::string_view many;
};
// The order is fixed by the tally indexes written out below, 0 for net labels to 3 for sheet
// entries; reordering the rows would put counts under the wrong code.
constexpr std::array<Kind, 4> kKinds{{{kUnnamedNetLabel, "net label", "net labels"},
                                      {kUnnamedPowerPort, "power port", "power ports"},
                                      {kUnnamedPort, "port", "ports"},
                                      {kUnnamedSheetEntry, "sheet entry", "sheet entries"}}};

}  // namespace

DesignResult<std::vector<UnnamedObjects>> unnamed_object_findings(const sch::schdoc::SchDocument& document,
                                                                  const SourceIgnore& ignore) {
  std::array<sch::schdoc::FindingTally, kKinds.size()> tallies;
  bool any_symbol = false;
  for_each_physical_record(document, [&](const sch::SchRecord& record, const ObjectHandle& handle,
                                         const sch::schdoc::OptionalOwnerRef& owner, const WarehouseSlot&) {
    // Noted before the exclusion test, so even an excluded symbol leads to the binding, which is
    // handed the ignore sets itself.
    any_symbol = any_symbol || record.variant() == SchRecordVariant::SheetSymbol;
    if (ignore.excludes(handle)) return;
    if (const auto* label = record.get_if<SchRecordVariant::NetLabel>()) {
      if (!label->text.value.view().empty()) return;
      // A component's own label names no net whatever its text.
      const std::optional<WarehouseSlot> slot = owner ? warehouse_slot(*owner) : std::optional<WarehouseSlot>();
      // A label whose owner is absent or leads to no record is still told; only an owner found to
      // be a component silences it.
      const sch::SchRecord* owner_record = slot ? record_at(document, *slot) : nullptr;
      if (owner_record != nullptr && owner_record->variant() == SchRecordVariant::Component) return;
      tallies[0].add(placed_name(label->graphical.common, label->graphical.location));
    } else if (const auto* power = record.get_if<SchRecordVariant::PowerPort>()) {
      // A power port marked not accessible is passed over even when its text is empty.
      if (power->text.value.view().empty() && !power->graphical.common.is_not_accessible) {
        tallies[1].add(placed_name(power->graphical.common, power->graphical.location));
      }
    } else if (const auto* port = record.get_if<SchRecordVariant::Port>()) {
      if (port->name.value.view().empty()) tallies[2].add(placed_name(port->graphical.common, port->graphical.location));
    }
  });
  if (any_symbol) {
    auto symbols = bind_sheet_symbol_fields(document, ignore);
    // A failed binding fails the whole call, and the tallies made so far are dropped with it.
    if (!symbols) return platform::forward_error(symbols);
    for (const SheetSymbolFields& bound : *symbols) {
      const auto* symbol = bound.symbol.record->get_if<SchRecordVariant::SheetSymbol>();
      for (std::size_t k = 0; k < bound.entries.size(); ++k) {
        const auto* entry = bound.entries[k].field.record->get_if<SchRecordVariant::SheetEntry>();
        if (entry == nullptr || !entry->name.value.view().empty()) continue;
        // An entry without a UniqueID is named by its place among its symbol's entries.
        const std::string_view id = unique_id_of(entry->common);
        const std::string of_symbol = symbol == nullptr ? std::string("a sheet symbol")
                                                        : fmt::format("sheet symbol {}", placed_name(symbol->common, symbol->location));
        // The place counts from 1 and includes named entries: at k = 2 an entry without an id
        // reads "entry 3 of sheet symbol" and the symbol's name.
        tallies[3].add(id.empty() ? fmt::format("entry {} of {}", k + 1, of_symbol)
                                  : fmt::format("UniqueID {} of {}", id, of_symbol));
      }
    }
  }
  std::vector<UnnamedObjects> findings;
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    const sch::schdoc::FindingTally& tally = tallies[k];
    if (tally.count == 0) continue;
    const bool one = tally.count == 1;
    // A count of 1 gives "1 port with an empty name, which names no net", a count of 2 "2 ports
    // with an empty name, which name no net". The text ends after "in ", open for the name of a
    // source.
    findings.push_back({kKinds[k].code, fmt::format("{} {} with an empty name, which name{} no net ({}), in ", tally.count,
                                                    one ? kKinds[k].one : kKinds[k].many, one ? "s" : "", tally.named())});
  }
  return findings;
}

bool tells_unnamed_objects(std::string_view code) {
  for (const Kind& kind : kKinds) {
    if (kind.code == code) return true;
  }
  return false;
}

}  // namespace norvex::design::source
