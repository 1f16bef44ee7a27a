/*
 * Builds, for root power ports that name an object definition, the Line and Polygon records of
 * their symbol in sheet coordinates and stores them by port slot. A port with children of its own
 * uses those; otherwise the definition is looked up in the document, its children are checked
 * against their stored fields, and copies are placed at the port. Both paths charge their copies
 * to the shared budget and end in the same step, which measures the symbol and frames the net
 * name. A refusal with a listed reason is kept for that port alone, while other errors stop the
 * import.
 */
#include "schematic/page/source_document_import/custom_power_import.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/case_mapping.hpp"
#include "core/checked_reserve.hpp"
#include "core/utf16.hpp"
#include "sch/components/object_definition_record.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/vertex_shape_records.hpp"
#include "sch/record/record_common.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "schematic/source/native_sheet_param_witness/stored_field_witness.hpp"
#include "schematic/painters/source_custom_power_import/custom_copy_budget.hpp"
#include "schematic/contact_painters/source_custom_power_native/custom_power_children.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/painters/source_power_native/power_primitives.hpp"
#include "schematic/source/source_view/appearance_reasons.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_document_import {

namespace {

using sch::schdoc::Warehouse;
using source_document::NativeImportError;
using source_document::NativeImportResult;
using source_document::Slot;
using source_document::SourceDocument;
using V = sch::SchRecordVariant;
namespace w = native_sheet_param_witness;

constexpr std::string_view kDefinitionByte = "native definition scalar exceeds Byte";
constexpr std::string_view kLineWidthKey = "native custom Power LineWidthArrayC key absent";


std::unexpected<NativeImportError> refused(Slot port, std::string_view reason) {
  return std::unexpected(NativeImportError::unsupported(port, reason));
}

// Only the exact text "T" is true. An absent field, "F" and a lower-case "t" all read as false.
bool stored_flag(const sch::RawFields& fields, std::string_view key) {
  return fields.get(key) == std::optional<std::string_view>("T");
}

// The stored fields of one definition child say what its typed record holds.
NativeImportResult<> check_definition_child(Slot port, const sch::SchRecord& child) {
  const V kind = child.variant();
  if (kind != V::Polygon && kind != V::Line) {
    // The caller has already limited children to these two kinds, so another kind here is reported
    // as invalid source and not as a refusal of the port.
    return std::unexpected(NativeImportError::invalid_source("definition child admission family differs"));
  }
  const sch::RawFields& f = child.common().kept_fields;
  if (!child.common().loaded || f.get("RECORD") != std::optional<std::string_view>(kind == V::Polygon ? "7" : "13")) {
    return refused(port, "unqualified_native_power_definition_import_witness");
  }
  // The child's own slot is the port's: the definition has none on the sheet.
  const auto integer = [&](std::string_view key) { return w::original_integer(port, f.get(key)); };
  const auto byte = [&](std::string_view key) { return w::original_byte(port, f, key, kDefinitionByte); };
  // These values are read only to prove that they parse; the results are dropped. OwnerPartId is
  // read again at the end, where it is compared with the typed record.
  for (const std::string_view key : {"OwnerIndex", "IndexInSheet", "OwnerPartId"}) {
    if (auto v = integer(key); !v) return platform::forward_error(v);
  }
  auto display_mode = byte("OwnerPartDisplayMode");
  if (!display_mode) return platform::forward_error(display_mode);
  if (auto v = byte("SelectionMemory"); !v) return platform::forward_error(v);
  if (auto v = integer("UnionIndex"); !v) return platform::forward_error(v);

  if (const auto* polygon = child.get_if<V::Polygon>()) {
    auto width = byte("LineWidth");
    if (!width) return platform::forward_error(width);
    auto color = w::parse_original_integer_or_zero(port, f, "Color");
    if (!color) return platform::forward_error(color);
    auto area = w::parse_original_integer_or_zero(port, f, "AreaColor");
    if (!area) return platform::forward_error(area);
    auto located = integer("LocationCount");
    if (!located) return platform::forward_error(located);
    auto extra = integer("ExtraLocationCount");
    if (!extra) return platform::forward_error(extra);
    // The counts are cut to 16 bits and then read as signed. A stored 65535 becomes -1 and is
    // refused below, while 65540 wraps to 4. Two counts of at most 32767 add up without
    // overflowing an int.
    const auto lc = static_cast<std::int16_t>(static_cast<std::uint16_t>(*located));
    const auto ec = static_cast<std::int16_t>(static_cast<std::uint16_t>(*extra));
    if (lc < 0 || ec < 0) return refused(port, "unqualified_native_power_definition_negative_counts");
    const int count = lc + ec;
    std::vector<w::OriginalPoint> points;
    core::reserve_bounded(points, static_cast<std::size_t>(count));
    for (int k = 1; k <= count; ++k) {
      // Numbering runs on through the extra points instead of starting again. With 3 locations and
      // 2 extra ones the keys are X1 to X3, then EX4 and EX5, and likewise for Y.
      const std::string prefix = k <= lc ? "" : "E";
      auto p = w::read_original_point(port, f, prefix + "X" + std::to_string(k), prefix + "Y" + std::to_string(k));
      if (!p) return platform::forward_error(p);
      points.push_back(*p);
    }
    // Widths 0 to 3 are accepted. A larger one is an error unless the polygon has exactly one
    // point.
    if (*width >= 4 && count != 1) return std::unexpected(NativeImportError::invalid_geometry(kLineWidthKey));
    const auto& g = polygon->shape.graphical;
    // Typed colours without a value compare as 0, in step with the stored reading, which also
    // gives 0 for them. The vertex count is compared here because the loop below indexes the typed
    // vertices by the stored count.
    if (polygon->line_width != *width || g.color.value.value_or(0) != *color ||
        g.area_color.value.value_or(0) != *area || polygon->is_solid != stored_flag(f, "IsSolid") ||
        polygon->transparent != stored_flag(f, "Transparent") ||
        polygon->shape.vertices.size() != static_cast<std::size_t>(count)) {
      return refused(port, "unqualified_native_power_definition_Polygon_getters");
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (points[i] != w::typed_point(polygon->shape.vertices[i])) {
        return refused(port, "unqualified_native_power_definition_Polygon_vertices");
      }
    }
  } else {
    const auto* line = child.get_if<V::Line>();
    auto location = w::read_original_point(port, f, "Location.X", "Location.Y");
    if (!location) return platform::forward_error(location);
    auto corner = w::read_original_point(port, f, "Corner.X", "Corner.Y");
    if (!corner) return platform::forward_error(corner);
    auto width = byte("LineWidth");
    if (!width) return platform::forward_error(width);
    auto style = byte("LineStyle");
    if (!style) return platform::forward_error(style);
    auto color = w::parse_original_integer_or_zero(port, f, "Color");
    if (!color) return platform::forward_error(color);
    auto style_ext = byte("LineStyleExt");
    if (!style_ext) return platform::forward_error(style_ext);
    // Unlike a polygon, a line gets no exception to the width limit. Both style fields are held to
    // the same range of 0 to 3.
    if (*width > 3) return std::unexpected(NativeImportError::invalid_geometry(kLineWidthKey));
    if (*style > 3 || *style_ext > 3) return refused(port, "unqualified_native_power_definition_line_style");
    // The typed record has one style for two stored fields, and it must equal the larger. With
    // LineStyle 1 and LineStyleExt 2 the typed style has to be 2.
    if (*location != w::typed_point(line->graphical.location) || *corner != w::typed_point(line->corner) ||
        line->line_width != *width || line->line_style != std::max(*style, *style_ext) ||
        line->graphical.color.value.value_or(0) != *color) {
      return refused(port, "unqualified_native_power_definition_Line_getters");
    }
  }
  auto part = integer("OwnerPartId");
  if (!part) return platform::forward_error(part);
  const auto& common = child.common();
  // The stored part is narrowed to 16 bits as the counts are, so 65535 matches a typed part of -1.
  // A typed value that is absent compares as 0.
  if (common.owner_part_id().value_or(0) != static_cast<std::int16_t>(static_cast<std::uint16_t>(*part)) ||
      common.owner_part_display_mode().value_or(0) != *display_mode) {
    return refused(port, "unqualified_native_power_definition_owner_getters");
  }
  return {};
}

// Rounds a measured size to a whole number. In the default rounding mode halves go to the even
// neighbour, so 12.5 gives 12 and 13.5 gives 14.
NativeImportResult<std::uint32_t> rounded_measure(Slot port, float value) {
  const double r = std::nearbyint(static_cast<double>(value));
  // The range test must precede the cast, because converting a float outside the target range is
  // undefined in C++. NaN and infinity are caught by the same test.
  if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0) {
    return refused(port, "unqualified_native_power_factory_measurement_cast");
  }
  // A negative value travels as its 32-bit pattern: -3 is returned as 4294967293, and the caller's
  // cast to a signed type turns it back into -3.
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(r));
}

// The symbol's bounds and the frame of the port's name beside them, once the symbol's records
// stand in sheet coordinates.
NativeImportResult<source_document::ImportedCustomPower> finish_port(Slot port, const sch::PowerPortRecord& record,
                                                                     std::vector<sch::SchRecord> placed,
                                                                     FontRegistry& fonts) {
  const NativeIntPoint location = native_int_point(record.graphical.location);
  const std::int64_t k = record.orientation.value;
  // The bounds are computed even when no name is shown, so a symbol without usable bounds is
  // refused in either case. This must also happen before the records are moved into the result.
  auto bounds = source_document::from_render_result(custom_power_bounds(port, placed));
  if (!bounds) return platform::forward_error(bounds);

  source_document::ImportedCustomPower out;
  if (record.show_net_name.value) {
    // The font matters only for a shown name, so a port that hides its name passes with a font id
    // below 1. The name's frame then stays unset.
    if (record.font_id.value < 1) return refused(port, "unqualified_native_power_factory_font_zero");
    auto text = source_document::from_render_result(check_power_display_text(port, record.text.value.view()));
    if (!text) return platform::forward_error(text);
    auto font = source_document::from_render_result(fonts.realize_native_font(port, record.font_id.value));
    if (!font) return platform::forward_error(font);
    std::u16string units = core::utf8_to_utf16(*text);
    // Caps the text before measuring it. The limit counts UTF-16 units, not characters, and
    // affects only the measured frame, as the stored text is not changed.
    if (units.size() > FontRegistry::kMaxMeasuredUnits) units.resize(FontRegistry::kMaxMeasuredUnits);
    auto size = source_document::from_render_result(fonts.measure_text(port, *font, units, false));
    if (!size) return platform::forward_error(size);
    auto width = rounded_measure(port, size->width);
    if (!width) return platform::forward_error(width);
    auto height = rounded_measure(port, size->height);
    if (!height) return platform::forward_error(height);
    out.net_name_frame = custom_power_name_box(location, k, bounds->width, static_cast<std::int32_t>(*width),
                                               static_cast<std::int32_t>(*height));
  }
  out.placed = std::move(placed);
  return out;
}

// A port that carries its symbol as its own Line and Polygon children, already placed on the
// sheet, is drawn from them in their own colours, as the suite prints it. A line of no length
// (stored to mark the port's location) draws nothing.
NativeImportResult<source_document::ImportedCustomPower> import_carried_symbol(const SourceDocument& m, Slot port,
                                                                               const sch::PowerPortRecord& record,
                                                                               FontRegistry& fonts,
                                                                               source_document::NativeBudget& budget) {
  const std::vector<Slot>& children = m.index.children_of(port);
  // All children are checked before anything is copied or charged, so a single unattached child or
  // one of another kind refuses the port as a whole.
  for (const Slot child : children) {
    const V kind = m.records[child]->variant();
    if (!m.is_attached(child) || (kind != V::Line && kind != V::Polygon)) {
      return refused(port, "unqualified_native_power_existing_children");
    }
  }
  const auto marks_location = [](const sch::SchRecord& child) {
    const auto* line = child.get_if<V::Line>();
    return line != nullptr && line->graphical.location == line->corner;
  };
  // Reserves for all children. Lines that only mark the location are skipped later, so the list
  // may end up shorter.
  auto placed = source_document::reserve_list<sch::SchRecord>(children.size(), source_document::kRecordWeight, budget);
  if (!placed) return platform::forward_error(placed);
  // Charges run on a local total, which is written back to the budget after the loop. If a copy is
  // refused midway, the caller's budget does not show the charges made in this loop.
  std::uint64_t total = budget.total();
  for (const Slot child : children) {
    const sch::SchRecord& copied = *m.records[child];
    if (marks_location(copied)) continue;
    if (auto ok = source_document::from_render_result(charge_custom_copy(copied, total)); !ok) {
      return platform::forward_error(ok);
    }
    placed->push_back(copied);
  }
  budget = source_document::NativeBudget(total);
  if (auto ok = source_document::from_render_result(check_custom_power_aliases(port, *placed)); !ok) {
    return platform::forward_error(ok);
  }
  // No placing step is needed here, as the children already have sheet coordinates. The list of
  // definition children stays empty on this path.
  return finish_port(port, record, std::move(*placed), fonts);
}

NativeImportResult<source_document::ImportedCustomPower> import_port(const SourceDocument& m, Slot port,
                                                                     FontRegistry& fonts,
                                                                     source_document::NativeBudget& budget) {
  const auto* record = m.records[port]->get_if<V::PowerPort>();
  // Children of the port take precedence over the definition it names: the definition is then not
  // looked up, and it may even be missing.
  if (!m.index.childless(port)) return import_carried_symbol(m, port, *record, fonts, budget);
  const auto& definitions = m.document->in(Warehouse::ObjectDefinitions);
  const std::string_view id = record->object_definition_id.value.view();
  std::optional<std::size_t> definition;
  // The loop stops at the first match, so of two definitions with the same id the earlier one is
  // used. Ids are compared without regard to case.
  for (std::size_t i = 0; i < definitions.records.size() && !definition; ++i) {
    const auto* od = definitions.records[i].get_if<V::ObjectDefinition>();
    if (od != nullptr && core::eq_ignore_case(od->object_definition_id.value.view(), id)) definition = i;
  }
  if (!definition) return refused(port, "unqualified_native_power_missing_definition");
  const std::size_t count = definitions.records.size();
  // Owner references are read by record index, so the two lists must be equally long before the
  // loops below use them.
  if (definitions.owner_refs.size() != count) {
    return std::unexpected(NativeImportError::invalid_source("definition owner inventory differs"));
  }
  auto parents = source_document::alloc_flag_table(count, budget);
  if (!parents) return platform::forward_error(parents);
  const auto parent_index = [&](std::size_t i) -> std::optional<std::size_t> {
    const auto ref = definitions.owner_refs[i];
    // An owner in another warehouse counts as no parent, because its index refers to a different
    // list and would mark an unrelated record here.
    if (!ref || ref->warehouse != Warehouse::ObjectDefinitions) return std::nullopt;
    return static_cast<std::size_t>(ref->index);
  };
  // Marks the records that own something, over the whole warehouse and before children are
  // gathered, since a child's own children may stand anywhere in the list.
  for (std::size_t i = 0; i < count; ++i) {
    const auto parent = parent_index(i);
    if (!parent) continue;
    if (*parent >= count) return std::unexpected(NativeImportError::invalid_source("definition parent is outside warehouse"));
    (*parents)[*parent] = 1;
  }
  auto children = source_document::reserve_word_list(count, budget);
  if (!children) return platform::forward_error(children);
  for (std::size_t i = 0; i < count; ++i) {
    // Both sides are optional, but the definition is known to have a value here, so records
    // without a parent never match it.
    if (parent_index(i) != definition) continue;
    const V kind = definitions.records[i].variant();
    // A definition must be flat: a Line or Polygon that has children of its own refuses the port,
    // as those deeper records would otherwise be lost.
    if ((kind != V::Polygon && kind != V::Line) || (*parents)[i] != 0) {
      return refused(port, "unqualified_native_power_definition_child");
    }
    // Children are kept in warehouse order, and the copies below follow it.
    children->push_back(i);
  }
  if (children->empty()) return refused(port, "unqualified_native_power_empty_definition_bounds");
  // The whole definition is checked before the first copy is made, so a mismatch in the last child
  // costs no copying.
  for (const std::uint64_t i : *children) {
    if (auto ok = check_definition_child(port, definitions.records[i]); !ok) return platform::forward_error(ok);
  }

  auto placed = source_document::reserve_list<sch::SchRecord>(children->size(), source_document::kRecordWeight, budget);
  if (!placed) return platform::forward_error(placed);
  std::uint64_t total = budget.total();
  for (const std::uint64_t i : *children) {
    if (auto ok = source_document::from_render_result(charge_custom_copy(definitions.records[i], total)); !ok) return platform::forward_error(ok);
    placed->push_back(definitions.records[i]);
  }
  budget = source_document::NativeBudget(total);
  if (auto ok = source_document::from_render_result(check_custom_power_aliases(port, *placed)); !ok) return platform::forward_error(ok);
  const NativeIntPoint location = native_int_point(record->graphical.location);
  const std::int64_t k = record->orientation.value;
  // Moves the copies to the port's location and orientation. The definition in the document is
  // left as it was, so several ports can use it, each with its own placed set.
  for (auto& copy : *placed) {
    if (auto ok = source_document::from_render_result(place_custom_power_child(port, copy, k, location, budget)); !ok) {
      return platform::forward_error(ok);
    }
  }
  auto out = finish_port(port, *record, std::move(*placed), fonts);
  // These are indexes into the definition warehouse, not slots of the sheet.
  if (out) out->definition_children = std::move(*children);
  return out;
}

}  // namespace

// Fills the custom power table for the ports selected below. It has to run before families are
// assigned, since that step asks the table whether a port carries its own symbol.
NativeImportResult<> import_custom_power(SourceDocument& m, source_document::NativeBudget& budget) {
  // Selects attached root power ports with a non-empty definition id. The test for attachment and
  // root comes first, so the record is looked at only for slots that pass it.
  const auto custom = [&](Slot s) {
    const auto* port = m.is_attached(s) && m.index.is_root(s) ? m.records[s]->get_if<V::PowerPort>() : nullptr;
    return port != nullptr && !port->object_definition_id.value.view().empty();
  };
  // Without such a port the table is not allocated and the budget not charged. Readers must
  // therefore check the table's size before indexing it.
  if (std::none_of(m.native_root_order.begin(), m.native_root_order.end(), custom)) return {};
  const std::uint64_t n = m.slot_count();
  // Bounds the table before it is allocated; a document with more slots than this ends with the
  // allocation limit error.
  if (n > 4194304) return std::unexpected(NativeImportError::limit(source_document::kAllocationLimit));
  auto table = source_document::alloc_table<source_document::CustomPowerState>(n, 80, budget);
  if (!table) return platform::forward_error(table);
  m.custom_power = std::move(*table);
  // One registry serves all ports of the document, so it is created once outside the loop.
  FontRegistry fonts = FontRegistry::with_native_frame(m.document->fonts);
  // Runs from the highest slot down and stops at 1, so the unsigned counter does not wrap and slot
  // 0 is not visited. The order shows in failures: with two fatal ports, the one in the higher
  // slot is reported.
  for (Slot p = n - 1; p >= 1; --p) {
    if (!custom(p)) continue;
    auto port = import_port(m, p, fonts, budget);
    if (port) {
      m.custom_power[p] = std::move(*port);
      continue;
    }
    const auto* appearance = port.error().appearance();
    // A refusal is kept only if it is about appearance, names this very port and gives a listed
    // reason. The definition checks pass the port's slot along for this, as a child of a
    // definition has no slot to name.
    if (appearance == nullptr || appearance->slot != p || !is_listed_appearance_reason(appearance->reason)) {
      return platform::forward_error(port);
    }
    // The refusal takes the place of the symbol in the table, and the loop goes on with the next
    // port.
    m.custom_power[p] = source_document::RefusedCustomPower{std::move(port.error())};
  }
  return {};
}

}  // namespace norvex::schematic::source_document_import
