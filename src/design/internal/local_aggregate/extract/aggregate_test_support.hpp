/*
 * Builds schematic documents through SheetAuthor, which collects typed records in one list and
 * returns the index of each main record it adds. Every record passes through `add`, which authors
 * it, sets its owner and identity and appends it; the calling method then fills its fields in
 * place. Later calls take these indices as owners, so a sheet symbol or harness connector has to
 * be authored before its entries. `document` copies the collected records, so an author can go on
 * adding after a call and be asked again.
 */
#pragma once

// Schematic documents authored in tests: typed records made with the record authoring of the
// schematic layer, written by the SchDoc writer and read back, as a file on disk would be.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/testing_expected.hpp"
#include "sch/components/harness_connector.hpp"
#include "sch/components/harness_entry.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/components/signal_harness.hpp"
#include "sch/components/text_item_record.hpp"
#include "sch/kind_fields/coordinates.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/primitives/sheet_header_record.hpp"
#include "sch/primitives/wire_records.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "sch/typed_record/record_authoring.hpp"

namespace norvex::design::internal::local_aggregate::testing {

using sch::SchRecordKind;
using sch::SchRecordVariant;

// A point in mils.
struct Mils {
  // Doubles, so a test can place a point between whole mils.
  double x = 0;
  double y = 0;
};

inline sch::SchPoint point_of(Mils at) { return {sch::coord_from_mils(at.x), sch::coord_from_mils(at.y)}; }
// Splits a length by the same conversion as point_of, so the size of a box and the points meant to
// lie on its edge are rounded alike.
inline sch::TrackedFracPair frac_pair(double mils) {
  const sch::SchCoord c = sch::coord_from_mils(mils);
  return {c.whole, c.fraction, 0, 0, true};
}

// Collects the records of one sheet in call order. Index 0 is the sheet record from the
// constructor, so the first record a test adds has index 1. A file name or a harness type label
// takes an index of its own after its owner: on a new author, a harness connector with a type
// returns 1, its label takes 2 and the next record gets 3.
class SheetAuthor {
 public:
  // The sheet record comes first; the records after it are owned by index in that order.
  explicit SheetAuthor(std::int64_t display_unit = 0) {
    auto& sheet = add<SchRecordVariant::Sheet>(SchRecordKind::Sheet, std::nullopt);
    sheet.display_unit = sch::TrackedInteger{display_unit, display_unit, true};
  }

  // With an index from `component` as `owner` the label belongs to that component, which is the
  // case extract_aggregate_items leaves out; without one it belongs to the sheet.
  std::size_t net_label(std::string_view text, Mils at, std::optional<std::string_view> uid = std::nullopt,
                        std::optional<std::size_t> owner = std::nullopt) {
    auto& label = add<SchRecordVariant::NetLabel>(SchRecordKind::NetLabel, owner, uid);
    label.text = sch::TrackedText::from_text(text);
    label.graphical.location = point_of(at);
    return last();
  }
  // Nothing is filled in beyond what authoring gives, as the component serves as an owner for
  // other records.
  std::size_t component() {
    add<SchRecordVariant::Component>(SchRecordKind::Component, std::nullopt);
    return last();
  }
  std::size_t power_port(std::string_view text, Mils at, std::optional<std::string_view> uid = std::nullopt,
                         bool not_accessible = false) {
    auto& port = add<SchRecordVariant::PowerPort>(SchRecordKind::PowerPort, std::nullopt, uid);
    port.text = sch::TrackedText::from_text(text);
    port.graphical.location = point_of(at);
    port.graphical.common.is_not_accessible = not_accessible;
    return last();
  }
  std::size_t junction(Mils at) {
    auto& junction = add<SchRecordVariant::Junction>(SchRecordKind::Junction, std::nullopt);
    junction.graphical.location = point_of(at);
    return last();
  }
  // A parameter of the record at `owner` (0: the sheet itself).
  std::size_t parameter(std::size_t owner, std::string_view name, std::string_view value) {
    auto& parameter = add<SchRecordVariant::Parameter>(SchRecordKind::Parameter, owner);
    parameter.name = sch::TrackedText::from_text(name);
    parameter.name.utf8_present = true;  // an authored parameter writes its name only when asked
    parameter.text = sch::TrackedText::from_text(value);
    return last();
  }
  std::size_t port(std::string_view name, Mils at, double width_mils, bool vertical, std::string_view harness_type = {},
                   std::optional<std::string_view> uid = std::nullopt) {
    auto& port = add<SchRecordVariant::Port>(SchRecordKind::Port, std::nullopt, uid);
    port.name = sch::TrackedText::from_text(name);
    // An authored port writes a harness type only when it was given one.
    port.harness_type = sch::TrackedText::from_text_with_flags(harness_type, !harness_type.empty(), false,
                                                               !harness_type.empty());
    port.graphical.location = point_of(at);
    port.width.value = sch::coord_from_mils(width_mils);
    port.style.value = vertical ? 4 : 0;
    return last();
  }
  std::size_t wire(std::vector<Mils> points, std::optional<std::string_view> uid = std::nullopt) {
    return path(SchRecordKind::Wire, std::move(points), uid);
  }
  std::size_t bus(std::vector<Mils> points, std::optional<std::string_view> uid = std::nullopt) {
    return path(SchRecordKind::Bus, std::move(points), uid);
  }
  std::size_t bus_entry(Mils location, Mils corner, std::optional<std::string_view> uid = std::nullopt) {
    auto& entry = add<SchRecordVariant::BusEntry>(SchRecordKind::BusEntry, std::nullopt, uid);
    entry.graphical.location = point_of(location);
    entry.corner = point_of(corner);
    // The flags are fields beside the corner, so assigning the point does not set them.
    entry.corner_x_present = true;
    entry.corner_y_present = true;
    return last();
  }
  std::size_t signal_harness(std::vector<Mils> points, std::optional<std::string_view> uid = std::nullopt) {
    auto& harness = add<SchRecordVariant::SignalHarness>(SchRecordKind::SignalHarness, std::nullopt, uid);
    // Drops whatever vertices authoring supplied, so the harness has exactly the given points, and
    // none at all for an empty list.
    harness.vertices.clear();
    for (const Mils& p : points) harness.vertices.push_back(point_of(p));
    return last();
  }
  std::size_t compile_mask(Mils location, Mils corner, bool collapsed = false) {
    auto& mask = add<SchRecordVariant::CompileMask>(SchRecordKind::CompileMask, std::nullopt);
    mask.graphical.location = point_of(location);
    mask.corner = point_of(corner);
    mask.collapsed = sch::TrackedBool{collapsed, false, collapsed};
    return last();
  }
  std::size_t sheet_symbol(Mils at, double width_mils, double height_mils, std::optional<std::string_view> uid,
                           std::optional<std::string_view> file_name = std::nullopt) {
    auto& symbol = add<SchRecordVariant::SheetSymbol>(SchRecordKind::SheetSymbol, std::nullopt, uid);
    symbol.location = point_of(at);
    const sch::SchCoord w = sch::coord_from_mils(width_mils);
    const sch::SchCoord h = sch::coord_from_mils(height_mils);
    // The whole part and the fraction of a size are separate fields of the record, so both are set
    // for each axis; with the first alone, a size between whole units would be cut short.
    symbol.x_size = {w.whole, 0, true};
    symbol.x_size_frac = {w.fraction, 0, true};
    symbol.y_size = {h.whole, 0, true};
    symbol.y_size_frac = {h.fraction, 0, true};
    // Taken before the file name is added, because `last` would then give the index of the name.
    // `symbol` is not used after that point either, since the next `add` may move the records.
    const std::size_t at_index = last();
    if (file_name) {
      auto& name = add<SchRecordVariant::FileName>(SchRecordKind::FileName, at_index);
      name.text = sch::TrackedText::from_text(*file_name);
    }
    return at_index;
  }
  // `side` and `distance` are the stored numbers, not mils, unlike the measures of sheet_symbol.
  std::size_t sheet_entry(std::size_t symbol, std::string_view name, std::int64_t side, std::int64_t distance,
                          std::string_view harness_type = {}, std::optional<std::string_view> uid = std::nullopt) {
    auto& entry = add<SchRecordVariant::SheetEntry>(SchRecordKind::SheetEntry, symbol, uid);
    entry.name = sch::TrackedText::from_text(name);
    entry.harness_type = sch::TrackedText::from_text(harness_type);
    entry.side = {side, 0, true};
    entry.distance_from_top = {distance, 0, 0, 0, true};
    return last();
  }
  // A harness connector with its box in mils, and its type label when given.
  std::size_t harness_connector(Mils at, double width_mils, double height_mils, double primary_mils, std::int64_t side,
                                std::optional<std::string_view> type, std::optional<std::string_view> uid = std::nullopt) {
    auto& connector = add<SchRecordVariant::HarnessConnector>(SchRecordKind::HarnessConnector, std::nullopt, uid);
    connector.graphical.location = point_of(at);
    connector.x_size = frac_pair(width_mils);
    connector.y_size = frac_pair(height_mils);
    // Measured from the connector's location along its side: attach_point goes down by it for
    // sides 0 and 1, and to the right for the others.
    connector.primary_connection_position = frac_pair(primary_mils);
    connector.side = {side, 0, true};
    // Kept before the label is added, for the same reason as in sheet_symbol: entries must be
    // owned by the connector and not by its label.
    const std::size_t at_index = last();
    if (type) {
      auto& label = add<SchRecordVariant::HarnessType>(SchRecordKind::HarnessType, at_index);
      label.text = sch::TrackedText::from_text(*type);
    }
    return at_index;
  }
  // An entry `distance` steps of 100 mils (and `fraction` millionths of a step's tenth) along.
  std::size_t harness_entry(std::size_t connector, std::string_view name, std::int64_t distance,
                            std::string_view harness_type = {}, std::optional<std::string_view> uid = std::nullopt,
                            std::int64_t fraction = 0) {
    auto& entry = add<SchRecordVariant::HarnessEntry>(SchRecordKind::HarnessEntry, connector, uid);
    entry.name = sch::TrackedText::from_text(name);
    entry.harness_type = sch::TrackedText::from_text(harness_type);
    // The two parts add up along the edge. With distance 2 and fraction 500000, entry_point goes 2
    // * 1000000 + 500000 = 2500000 composed units, which is 25 whole units or 250 mils.
    entry.distance_from_top = {distance, fraction, 0, 0, true};
    return last();
  }

  // The document as the writer writes it and the reader reads it back.
  sch::schdoc::SchDocument document() const {
    // A small document read from a ready sheet supplies everything around the records.
    auto base = sch::schdoc::testing::read_schdoc(
        {{"FileHeader", sch::schdoc::testing::warehouse({std::string(sch::schdoc::testing::kSheet)})}});
    // Replaces the records read with the base, so the sheet record from the constructor is the
    // first one and the owner indices count from it.
    base.in(sch::schdoc::Warehouse::FileHeader).records = records_;
    base.rewrite_file_header = true;
    // Going through bytes shows a test what survives storage: a value the writer leaves out is
    // missing from the document it gets.
    auto bytes = norvex::testing::value_or_fail(sch::schdoc::build_schdoc_bytes(base), "write the sheet");
    return norvex::testing::value_or_fail(sch::schdoc::parse_schdoc_bytes(std::move(bytes)), "read the sheet back");
  }

 private:
  // Needs at least one record, or the subtraction would wrap; the constructor sees to that by
  // adding the sheet.
  std::size_t last() const { return records_.size() - 1; }

  // Appends a record and returns it for filling. `V` must be the variant that `kind` produces,
  // since the result of get_if is dereferenced unchecked. The reference points into `records_` and
  // holds only until the next `add`, whose push_back may move the records, so a method that adds
  // two records finishes the first one beforehand.
  template <SchRecordVariant V>
  sch::SchRecordAlternative<V>& add(SchRecordKind kind, std::optional<std::size_t> owner,
                                    std::optional<std::string_view> uid = std::nullopt) {
    auto record = norvex::testing::value_or_fail(sch::author_schematic_record(kind, state_));
    // Records of the sheet itself belong to its first record.
    if (kind != SchRecordKind::Sheet) record.common_mut().owner_index = static_cast<std::int32_t>(owner.value_or(0));
    // Without a given identity the record's own is cleared, so a test has an identity only where
    // it asked for one and can cover records that store none.
    if (uid) {
      record.common_mut().set_unique_id(*uid);
    } else {
      record.common_mut().clear_unique_id();
    }
    records_.push_back(std::move(record));
    return *records_.back().template get_if<V>();
  }

  std::size_t path(SchRecordKind kind, std::vector<Mils> points, std::optional<std::string_view> uid) {
    // The conditional can bind one reference to either result only because wires and buses share
    // their record type.
    auto& wire = kind == SchRecordKind::Wire ? add<SchRecordVariant::Wire>(kind, std::nullopt, uid)
                                             : add<SchRecordVariant::Bus>(kind, std::nullopt, uid);
    wire.vertices.clear();
    for (const Mils& p : points) wire.vertices.push_back(point_of(p));
    return last();
  }

  std::uint64_t state_ = 1;
  std::vector<sch::SchRecord> records_;
};

}  // namespace norvex::design::internal::local_aggregate::testing
