/*
 * Gathers the objects of one sheet whose name, UniqueID or designator is empty and words them as
 * findings. One pass over the physical records handles pins, net labels, power ports and ports;
 * sheet symbols and harness connectors need their names and entries bound to them first, so they
 * follow in passes of their own. All passes add to shared tallies, one per row of kKinds plus two
 * for objects left out, and the findings are built from these at the end, when the counts are
 * final.
 */
#include "design/internal/source/unnamed_objects.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "design/internal/source/source_fields.hpp"
#include "design/internal/source/source_losses.hpp"
#include "design/internal/source/source_records.hpp"
#include "platform/forward_error.hpp"
#include "sch/components/component_record.hpp"
#include "sch/components/harness_connector.hpp"
#include "sch/components/harness_entry.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/components/text_item_record.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/schdoc/finding_tally.hpp"

namespace norvex::design::internal::source {

namespace {

using sch::SchRecordVariant;

// Gives an empty view both for an absent UniqueID and for an empty one; emptied_unique_id tells
// the two apart.
std::string_view unique_id_of(const sch::RecordCommon& common) {
  return common.unique_id.has_value() ? common.unique_id.view() : std::string_view();
}

// Whether the record gives its UniqueID with an empty value (one that gives none is written so by
// hand, not by an editor, and tells nothing lost).
bool emptied_unique_id(const sch::RecordCommon& common) {
  return common.unique_id.has_value() && common.unique_id.view().empty();
}

// "UniqueID X at (x, y)", the place alone when the object has no UniqueID.
std::string placed_name(const sch::RecordCommon& common, const sch::SchPoint& location) {
  const std::string_view id = unique_id_of(common);
  // Only the whole part of each coordinate is written.
  const std::string at = fmt::format("at ({}, {})", location.x.whole, location.y.whole);
  return id.empty() ? at : fmt::format("UniqueID {} {}", id, at);
}

// A kind of object told: its code, its words, what it has empty and what that does. Kinds of one
// code are told in one finding (the loader keeps one per code and sheet).
struct Kind {
  std::string_view code;
  std::string_view one;
  std::string_view many;
  std::string_view empty = "name";
  std::string_view does_one = "names no net";
  std::string_view does_many = "name no net";
};
// The position of a row is its index into the tallies, and the passes below use 0 to 3 as plain
// numbers, so a row moved or inserted needs those numbers and the constants below changed with it.
// The order also sets the order of the findings.
constexpr std::array<Kind, 7> kKinds{{{kUnnamedNetLabel, "net label", "net labels"},
                                      {kUnnamedPowerPort, "power port", "power ports"},
                                      {kUnnamedPort, "port", "ports"},
                                      {kUnnamedSheetEntry, "sheet entry", "sheet entries"},
                                      {kUnnamedSheetEntry, "harness entry", "harness entries"},
                                      {kUnnamedSheetEntry, "sheet symbol", "sheet symbols", "name",
                                       "places its sheet under no name and once", "place their sheets under no name and once"},
                                      {kUnnamedPort, "harness connector", "harness connectors", "harness type",
                                       "joins no harness", "join no harness"}}};
// These three must match the rows of kKinds, counted from 0.
constexpr std::size_t kHarnessEntry = 4;
constexpr std::size_t kSheetSymbol = 5;
constexpr std::size_t kHarnessConnector = 6;

}  // namespace

DesignResult<std::vector<UnnamedObjects>> unnamed_object_findings(const sch::schdoc::SchDocument& document,
                                                                  const SourceIgnore& ignore) {
  // Parallel to kKinds: tallies[k] counts the objects of row k.
  std::array<sch::schdoc::FindingTally, kKinds.size()> tallies;
  // The named objects whose UniqueID is given empty, of every kind: "{kind} {name} at (x, y)".
  sch::schdoc::FindingTally without_identity;
  // Takes an object that has a name; `kind` is its row in kKinds. One whose UniqueID is absent,
  // not empty, is passed over.
  const auto count_identity = [&](const sch::RecordCommon& common, std::size_t kind, std::string_view name,
                                  const sch::SchPoint& location) {
    if (emptied_unique_id(common)) {
      without_identity.add(fmt::format("{} {} {}", kKinds[kind].one, name, placed_name(common, location)));
    }
  };
  // The pins of a placed part whose designator is empty: "pin {name} of component {UniqueID and place}".
  sch::schdoc::FindingTally without_designator;
  bool any_symbol = false;
  bool any_harness = false;
  for_each_physical_record(document, [&](const sch::SchRecord& record, const ObjectHandle& handle,
                                         const sch::schdoc::OptionalOwnerRef& owner, const WarehouseSlot&) {
    // Both flags are set before the ignore test, so a set-aside symbol or connector still leads to
    // the binding pass, which is given `ignore` itself. A sheet without such records skips the
    // binding.
    any_symbol = any_symbol || record.variant() == SchRecordVariant::SheetSymbol;
    any_harness = any_harness || record.variant() == SchRecordVariant::HarnessConnector;
    if (ignore.excludes(handle)) return;
    if (const auto* pin = record.get_if<SchRecordVariant::Pin>()) {
      if (!pin->designator.value.view().empty()) return;
      // Only a pin of the part and display mode its component places.
      const std::optional<WarehouseSlot> slot = owner ? warehouse_slot(*owner) : std::optional<WarehouseSlot>();
      const sch::SchRecord* owner_record = slot ? record_at(document, *slot) : nullptr;
      const auto* component = owner_record != nullptr ? owner_record->get_if<SchRecordVariant::Component>() : nullptr;
      if (component == nullptr) return;
      // A missing part id reads as 0, and 0 or less passes for whichever part is placed. With
      // current part 2, pins of part 2 and part 0 go on while a pin of part 1 is dropped.
      const std::int64_t part = pin->common.owner_part_id().value_or(0);
      if (part > 0 && part != component->current_part_id.value) return;
      // A missing display mode reads as 0, so such a pin counts only while its component shows
      // mode 0.
      if (pin->common.owner_part_display_mode().value_or(0) != component->extras().display_mode.value) return;
      without_designator.add(fmt::format("pin {} of component {}", pin->name.value.view(),
                                         placed_name(component->graphical.common, component->graphical.location)));
    } else if (const auto* label = record.get_if<SchRecordVariant::NetLabel>()) {
      // A component's own label names no net whatever its text.
      const std::optional<WarehouseSlot> slot = owner ? warehouse_slot(*owner) : std::optional<WarehouseSlot>();
      const sch::SchRecord* owner_record = slot ? record_at(document, *slot) : nullptr;
      // Leaves before either tally, so a component's label is not told for an empty UniqueID
      // either. A label whose owner can't be resolved goes on as a label of the sheet.
      if (owner_record != nullptr && owner_record->variant() == SchRecordVariant::Component) return;
      const std::string_view text = label->text.value.view();
      // A named label can only be told for its UniqueID, an unnamed one only for its name, so no
      // label lands in both tallies. Power ports and ports below follow the same split.
      if (!text.empty()) return count_identity(label->graphical.common, 0, text, label->graphical.location);
      tallies[0].add(placed_name(label->graphical.common, label->graphical.location));
    } else if (const auto* power = record.get_if<SchRecordVariant::PowerPort>()) {
      // Tested before the text, which keeps a power port marked this way out of the UniqueID tally
      // too.
      if (power->graphical.common.is_not_accessible) return;
      const std::string_view text = power->text.value.view();
      if (!text.empty()) return count_identity(power->graphical.common, 1, text, power->graphical.location);
      tallies[1].add(placed_name(power->graphical.common, power->graphical.location));
    } else if (const auto* port = record.get_if<SchRecordVariant::Port>()) {
      const std::string_view name = port->name.value.view();
      if (!name.empty()) return count_identity(port->graphical.common, 2, name, port->graphical.location);
      tallies[2].add(placed_name(port->graphical.common, port->graphical.location));
    }
  });
  if (any_symbol) {
    auto symbols = bind_sheet_symbol_fields(document, ignore);
    // A failed binding ends the whole call with its error; the tallies filled so far are dropped.
    if (!symbols) return platform::forward_error(symbols);
    for (const SheetSymbolFields& bound : *symbols) {
      const auto* symbol = bound.symbol.record->get_if<SchRecordVariant::SheetSymbol>();
      // The name is a record of its own. A symbol with no SheetName bound is not counted, only one
      // whose SheetName is there with empty text.
      const auto* name = bound.sheet_name ? bound.sheet_name->record->get_if<SchRecordVariant::SheetName>() : nullptr;
      if (symbol != nullptr && name != nullptr && name->text.value.view().empty()) {
        tallies[kSheetSymbol].add(placed_name(symbol->common, symbol->location));
      }
      // Named entries and entries of another record type advance k as well, so the number told is
      // the place among all bound entries: if only the third is unnamed, it is "entry 3".
      for (std::size_t k = 0; k < bound.entries.size(); ++k) {
        const auto* entry = bound.entries[k].field.record->get_if<SchRecordVariant::SheetEntry>();
        if (entry == nullptr) continue;
        // An entry without a UniqueID is named by its place among its symbol's entries.
        const std::string_view id = unique_id_of(entry->common);
        const std::string of_symbol = symbol == nullptr ? std::string("a sheet symbol")
                                                        : fmt::format("sheet symbol {}", placed_name(symbol->common, symbol->location));
        const std::string_view name = entry->name.value.view();
        if (!name.empty()) {
          // Does the work of count_identity, but places the entry by its symbol instead of by
          // coordinates of its own.
          if (emptied_unique_id(entry->common)) {
            without_identity.add(fmt::format("{} {} of {}", kKinds[3].one, name, of_symbol));
          }
          continue;
        }
        tallies[3].add(id.empty() ? fmt::format("entry {} of {}", k + 1, of_symbol)
                                  : fmt::format("UniqueID {} of {}", id, of_symbol));
      }
    }
  }
  // Runs as the sheet symbol pass does, with the harness type in the place of the sheet name.
  if (any_harness) {
    auto connectors = bind_harness_connector_fields(document, ignore);
    if (!connectors) return platform::forward_error(connectors);
    for (const HarnessConnectorFields& bound : *connectors) {
      const auto* connector = bound.connector.record->get_if<SchRecordVariant::HarnessConnector>();
      const std::string of_connector =
          connector == nullptr ? std::string("a harness connector")
                               : fmt::format("harness connector {}", placed_name(connector->graphical.common,
                                                                                 connector->graphical.location));
      // As with sheet names, a connector without a bound HarnessType is not counted; the type must
      // be present and its text empty.
      const auto* type = bound.harness_type ? bound.harness_type->record->get_if<SchRecordVariant::HarnessType>() : nullptr;
      if (connector != nullptr && type != nullptr && type->text.value.view().empty()) {
        tallies[kHarnessConnector].add(placed_name(connector->graphical.common, connector->graphical.location));
      }
      for (std::size_t k = 0; k < bound.entries.size(); ++k) {
        const auto* entry = bound.entries[k].field.record->get_if<SchRecordVariant::HarnessEntry>();
        if (entry == nullptr) continue;
        const std::string_view id = unique_id_of(entry->common);
        const std::string_view name = entry->name.value.view();
        // A named entry never reaches the unnamed tally below; it is told only if its UniqueID is
        // given empty.
        if (!name.empty()) {
          if (emptied_unique_id(entry->common)) {
            without_identity.add(fmt::format("{} {} of {}", kKinds[kHarnessEntry].one, name, of_connector));
          }
          continue;
        }
        tallies[kHarnessEntry].add(id.empty() ? fmt::format("entry {} of {}", k + 1, of_connector)
                                              : fmt::format("UniqueID {} of {}", id, of_connector));
      }
    }
  }
  std::vector<UnnamedObjects> findings;
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    const sch::schdoc::FindingTally& tally = tallies[k];
    if (tally.count == 0) continue;
    const bool one = tally.count == 1;
    const Kind& kind = kKinds[k];
    // Two unnamed ports read "2 ports with an empty name, which name no net (...)", the
    // parentheses holding what the tally names.
    std::string detail = fmt::format("{} {} with an empty {}, which {} ({})", tally.count, one ? kind.one : kind.many,
                                     kind.empty, one ? kind.does_one : kind.does_many, tally.named());
    // A kind whose code an earlier kind has is told in that kind's finding.
    const auto told = std::ranges::find(findings, kind.code, &UnnamedObjects::code);
    // Two sheet entries and one sheet symbol share a code, so they become one finding: "2 sheet
    // entries with an empty name, ... and 1 sheet symbol with an empty name, ...".
    if (told != findings.end()) {
      told->detail += " and " + detail;
    } else {
      findings.push_back({kind.code, std::move(detail)});
    }
  }
  // Added once all kinds are merged, since an earlier suffix would end up in the middle of a
  // joined detail. The detail is left open for the place to follow. The finding pushed below
  // carries its own suffix.
  for (UnnamedObjects& finding : findings) finding.detail += ", in ";
  // Both kinds of objects left out are told in one finding (the loader keeps one per code and sheet).
  std::vector<std::string> left_out;
  if (without_identity.count > 0) {
    const bool one = without_identity.count == 1;
    // For one object this reads "1 object with an empty UniqueID from what is traced to its
    // record, its name kept on its net (...)"; for more, each "its" turns to "their" and the nouns
    // to plurals.
    left_out.push_back(fmt::format("{} {} with an empty UniqueID from what is traced to {} record, {} kept on {} "
                                   "net{} ({})",
                                   without_identity.count, one ? "object" : "objects", one ? "its" : "their",
                                   one ? "its name" : "their names", one ? "its" : "their", one ? "" : "s",
                                   without_identity.named()));
  }
  if (without_designator.count > 0) {
    const bool one = without_designator.count == 1;
    // Two pins read "2 pins with an empty designator from the terminals of their nets (...)".
    left_out.push_back(fmt::format("{} {} with an empty designator from the terminals of {} net{} ({})",
                                   without_designator.count, one ? "pin" : "pins", one ? "its" : "their",
                                   one ? "" : "s", without_designator.named()));
  }
  if (!left_out.empty()) {
    // Pushed after the findings of kKinds, which keeps it last. The " and " appears only when both
    // tallies hold something.
    findings.push_back({kLeftOutSourceObjects, fmt::format("{}, in ", fmt::join(left_out, " and "))});
  }
  return findings;
}

// The code for left-out objects is not in kKinds, so it gives false here although
// unnamed_object_findings returns it too.
bool tells_unnamed_objects(std::string_view code) {
  for (const Kind& kind : kKinds) {
    if (kind.code == code) return true;
  }
  return false;
}

}  // namespace norvex::design::internal::source
