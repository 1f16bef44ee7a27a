/*
 * Copies the children of one placed component into a library symbol and undoes the placement on
 * the way. The component's record gives a Placement, and each direct child is then either moved as
 * a typed pin, or written out to raw fields, moved there and parsed again, or skipped. Coordinates
 * pass through doubles in mils and return as a whole part and a fraction. After the last child is
 * appended, one reordering settles the record order and the owner indices together, so nothing may
 * rely on those indices before it has run.
 */
#include "sch/extraction/symbol_transform.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "core/unicode_text.hpp"
#include "sch/components/components_kinds.hpp"
#include "sch/kind_fields/coordinates.hpp"
#include "sch/kind_fields/vertex_list.hpp"
#include "sch/pins/pins_kinds.hpp"
#include "sch/primitives/primitives_kinds.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/record/record_common.hpp"
#include "sch/schlib/symbol_editing.hpp"
#include "sch/storage/image_payload.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::extraction {
namespace {

// What the carrying does with a child record of each kind.
struct CarryRule {
  bool carried = false;
  bool location = false;
  bool corner = false;
  bool vertices = false;
  bool ordered_corners = false;  // Location becomes the smaller, Corner the larger point
};

// Pins have no case here and would come back as not carried, so carry_symbol_records has to handle
// them before it asks for a rule. A kind that is not listed gets the default rule and is left out
// of the symbol.
CarryRule carry_rule(SchRecordVariant variant) {
  using V = SchRecordVariant;
  switch (variant) {
    case V::Label:
    case V::Ellipse:
    case V::PieChart:
    case V::EllipticalArc:
    case V::Arc:
    case V::SheetSymbol:
    case V::PowerPort:
    case V::Port:
    case V::NoErc:
    case V::NetLabel:
    case V::SheetName:
    case V::FileName:
    case V::Designator:
    case V::ParameterSet:
    case V::CompileMask:
    case V::HarnessConnector:
      return {true, true, false, false, false};
    case V::Bezier:
    case V::Polyline:
    case V::Polygon:
    case V::SignalHarness:
      return {true, false, false, true, false};
    case V::Blanket:
      return {true, true, false, true, false};
    case V::RoundRectangle:
    case V::Rectangle:
      return {true, true, true, false, true};
    // These keep Location and Corner as they fall after the move. For a line the two are its end
    // points: ordering (0, 10) and (10, 0) by axis would give (0, 0) and (10, 10), which is the
    // other diagonal.
    case V::Line:
    case V::TextFrame:
    case V::Image:
      return {true, true, true, false, false};
    case V::SheetEntry:
    case V::HarnessEntry:
      return {true, false, false, false, false};
    default:
      return {};
  }
}

// Rewrites one named point in place, whole parts and fractions alike. With the origin at X 1000,
// an X of 998 with fraction 77000 is 9987.7 mils, so -12.3 mils from the origin, and is stored as
// -1 with fraction -23000: both parts carry the sign.
void move_point(const Placement& placement, RawFields& fields, std::string_view name) {
  const SchPoint point = read_point_field(fields, name);
  const auto [x, y] = to_symbol_coordinates(placement, coord_to_mils(point.x), coord_to_mils(point.y));
  const SchCoord new_x = coord_from_mils(x);
  const SchCoord new_y = coord_from_mils(y);
  set_coordinate_field(fields, fmt::format("{}.X", name), new_x.whole, new_x.fraction);
  set_coordinate_field(fields, fmt::format("{}.Y", name), new_y.whole, new_y.fraction);
}

SchResult<void> move_vertices(const Placement& placement, RawFields& fields) {
  auto vertices = parse_vertex_list(fields);
  if (!vertices) return platform::forward_error(vertices);
  for (std::size_t i = 1; i <= vertices->size(); ++i) {
    const SchPoint& vertex = (*vertices)[i - 1];
    const auto [x, y] = to_symbol_coordinates(placement, coord_to_mils(vertex.x), coord_to_mils(vertex.y));
    const SchCoord new_x = coord_from_mils(x);
    const SchCoord new_y = coord_from_mils(y);
    // Vertex keys count from 1, and those past kPlainVertexKeys carry the prefix "E" while the
    // number runs on, so the vertex after X50 is EX51. The prefix has to match the one the vertex
    // was read under, or the old key would stay beside the new one.
    const std::string_view prefix = i > kPlainVertexKeys ? "E" : "";
    set_coordinate_field(fields, fmt::format("{}X{}", prefix, i), new_x.whole, new_x.fraction);
    set_coordinate_field(fields, fmt::format("{}Y{}", prefix, i), new_y.whole, new_y.fraction);
  }
  return {};
}

double pair_mils(std::int64_t whole, std::int64_t fraction) { return coord_to_mils(SchCoord{whole, fraction}); }

// Expects points that are already moved, since it is the turn or mirror that can swap the corners.
// Each axis is ordered on its own: Location (-10, -10) and Corner (-20, -30) become (-20, -30) and
// (-10, -10).
SchResult<void> order_corners(RawFields& fields) {
  auto location = read_coordinate_pair(fields, "Location.X", "Location.Y");
  if (!location) return platform::forward_error(location);
  auto corner = read_coordinate_pair(fields, "Corner.X", "Corner.Y");
  if (!corner) return platform::forward_error(corner);
  // The pair holds both whole parts first and then both fractions, so x is made of elements 0 and
  // 2 and y of 1 and 3. Comparing in mils takes the fractions into account.
  const double lx = pair_mils((*location)[0], (*location)[2]);
  const double ly = pair_mils((*location)[1], (*location)[3]);
  const double cx = pair_mils((*corner)[0], (*corner)[2]);
  const double cy = pair_mils((*corner)[1], (*corner)[3]);
  const struct {
    const char* key;
    double mils;
  } writes[] = {{"Location.X", std::min(lx, cx)},
                {"Location.Y", std::min(ly, cy)},
                {"Corner.X", std::max(lx, cx)},
                {"Corner.Y", std::max(ly, cy)}};
  for (const auto& write : writes) {
    const SchCoord coord = coord_from_mils(write.mils);
    set_coordinate_field(fields, write.key, coord.whole, coord.fraction);
  }
  return {};
}

// The record must be a Pin, as the result of get_if is dereferenced unchecked. A pin also has a
// direction to turn back, so it is changed through its typed fields on a clone, and the document's
// record stays as it was.
SchRecord carried_pin(const Placement& placement, const SchRecord& record) {
  SchRecord copy = record.clone();
  Pin& pin = *copy.get_if<SchRecordVariant::Pin>();
  const auto [x, y] = to_symbol_coordinates(placement, coord_to_mils(pin.location.value.x),
                                            coord_to_mils(pin.location.value.y));
  pin.location.value = SchPoint{coord_from_mils(x), coord_from_mils(y)};
  pin.orientation.value = symbol_pin_orientation(placement, pin.orientation.value);
  copy.clear_ownership();
  copy.common_mut().set_unique_id("");
  return copy;
}

// Sets the flag on the three kinds handled here; a record of another kind passes through
// unchanged.
void mark_vertices_moved(SchRecord& record) {
  if (auto* bezier = record.get_if<SchRecordVariant::Bezier>()) {
    bezier->shape.vertices_changed = true;
  } else if (auto* polyline = record.get_if<SchRecordVariant::Polyline>()) {
    polyline->shape.vertices_changed = true;
  } else if (auto* polygon = record.get_if<SchRecordVariant::Polygon>()) {
    polygon->shape.vertices_changed = true;
  }
}

// Works on the serialized fields so that one piece of code can move points of many kinds. The
// steps depend on their order: points move before corners are ordered, and the vertex flag is set
// on the parsed record because the raw fields have no place for it. A failure at any step is
// returned and yields no record.
SchResult<SchRecord> carried_record(const Placement& placement, const SchRecord& record, const CarryRule& rule) {
  auto encoded = serialize_schematic_record(record);
  if (!encoded) return platform::forward_error(encoded);
  RawFields fields = std::move(*encoded);
  // These keys tie the record to its place in the sheet document and would be wrong in the
  // library.
  for (std::string_view key : {"OwnerIndex", "IndexInSheet", "OwnerIndexAdditionalList", "UniqueID"}) {
    fields.remove(key);
  }
  if (rule.location) move_point(placement, fields, "Location");
  if (rule.corner) move_point(placement, fields, "Corner");
  if (rule.vertices) {
    if (auto moved = move_vertices(placement, fields); !moved) return platform::forward_error(moved);
  }
  if (rule.ordered_corners) {
    if (auto ordered = order_corners(fields); !ordered) return platform::forward_error(ordered);
  }
  auto parsed = parse_schematic_record(std::move(fields));
  if (!parsed) return platform::forward_error(parsed);
  // Moved vertices are written anew by their kind's writer, as those of an edited curve, line or
  // area are: a curve writes a zero coordinate the move left out.
  if (rule.vertices) mark_vertices_moved(*parsed);
  parsed->clear_ownership();
  parsed->common_mut().set_unique_id("");
  if (auto* designator = parsed->get_if<SchRecordVariant::Designator>()) {
    designator->text.value = normalize_designator_text(designator->text.value);
  }
  return std::move(*parsed);
}

// Accepts decimal digits of any script, such as Arabic-Indic ones, and not just 0 to 9.
bool is_decimal_digit(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER; }

}  // namespace

Placement component_placement(const ComponentRecord& component) {
  return Placement{coord_to_mils(component.graphical.location.x), coord_to_mils(component.graphical.location.y),
                   component.orientation.value, component.is_mirrored.value};
}

// The mirror has to be undone before the rotation. For a mirrored component with orientation 1, a
// point 100 mils right of the origin first becomes (-100, 0) and then (0, 100); the other order
// would give (0, -100). An orientation other than 1, 2 or 3 counts as unrotated.
std::pair<double, double> to_symbol_coordinates(const Placement& placement, double x, double y) {
  double dx = x - placement.origin_x;
  const double dy = y - placement.origin_y;
  if (placement.mirrored) dx = -dx;
  switch (placement.orientation) {
    case 1: return {dy, -dx};
    case 2: return {-dx, -dy};
    case 3: return {-dy, dx};
    default: return {dx, dy};
  }
}

// Undoes the mirror first, as for points; it swaps only the horizontal directions 0 and 2. A pin
// with orientation 2 on a mirrored component with orientation 1 becomes 0, then -1, and ends as 3,
// because the remainder of a negative number is negative in C++ and needs 4 added.
std::int64_t symbol_pin_orientation(const Placement& placement, std::int64_t pin_orientation) {
  std::int64_t orientation = pin_orientation;
  if (placement.mirrored && (orientation == 0 || orientation == 2)) orientation = 2 - orientation;
  const std::int64_t turned = (orientation - placement.orientation) % 4;
  return turned < 0 ? turned + 4 : turned;
}

void set_coordinate_field(RawFields& fields, std::string_view key, std::int64_t whole, std::int64_t fraction) {
  fields.set(key, std::to_string(whole));
  const std::string twin = fmt::format("{}_Frac", key);
  // A fraction left from the old position would otherwise be read together with the new whole
  // part.
  fields.remove(twin);
  if (fraction != 0) fields.set(twin, std::to_string(fraction));
}

SchResult<std::array<std::int64_t, 4>> read_coordinate_pair(const RawFields& fields, std::string_view key_x,
                                                            std::string_view key_y) {
  std::array<std::int64_t, 4> values{};
  const std::string keys[4] = {std::string(key_x), std::string(key_y), fmt::format("{}_Frac", key_x),
                               fmt::format("{}_Frac", key_y)};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto text = fields.get(keys[i]);
    if (!text) continue;
    auto value = parse_integer_field(*text, keys[i]);
    if (!value) return platform::forward_error(value);
    values[i] = *value;
  }
  return values;
}

// The cases are tried in order, so a text that holds a "?" is kept apart from its outer white
// space, even if digits follow. A text that starts with an ASCII letter keeps just its leading
// letters: "IC5B" gives "IC?".
std::string normalize_designator_text(std::string_view text) {
  const std::string_view trimmed = core::trim_unicode_white_space(text);
  std::string result;
  if (trimmed.empty()) {
    result = "U?";
  } else if (trimmed.find('?') != std::string_view::npos) {
    result = std::string(trimmed);
  } else if (core::is_ascii_letter(trimmed.front())) {
    std::size_t letters = 0;
    while (letters < trimmed.size() && core::is_ascii_letter(trimmed[letters])) ++letters;
    result = std::string(trimmed.substr(0, letters)) + "?";
  } else {
    // The text up to its trailing decimal digits, or the whole text when it is nothing else.
    std::size_t keep = 0;
    for (std::size_t pos = 0; pos < trimmed.size();) {
      const char32_t c = core::next_code_point(trimmed, pos);
      // After the loop, keep is the byte offset just past the last character that is not a digit:
      // 1 for "#12", which gives "#?". It stays 0 for "123", which is then kept whole as "123?".
      if (!is_decimal_digit(c)) keep = pos;
    }
    result = std::string(keep == 0 ? trimmed : trimmed.substr(0, keep)) + "?";
  }
  std::erase(result, '\b');
  return result;
}

// An error leaves the records appended so far in the symbol and skips the final reordering.
SchResult<void> carry_symbol_records(schlib::SchLibrary& library, LibraryIndex& ids, std::size_t symbol_position,
                                     const schdoc::SchDocument& document, const DocumentChildren& children,
                                     const SymbolMember& representative) {
  const Placement placement = component_placement(representative.component());
  // One shared copy of each picture, however many carried images use it.
  std::map<std::size_t, std::shared_ptr<const EmbeddedImage>> pictures;
  for (const ChildRecord& child : children.of(representative.handle)) {
    const SchRecord& record = *child.record;
    if (record.variant() == SchRecordVariant::Pin) {
      if (auto added = append_symbol_record(library, ids, symbol_position, carried_pin(placement, record)); !added) {
        return added;
      }
      continue;
    }
    const CarryRule rule = carry_rule(record.variant());
    if (!rule.carried) continue;
    // An image with no picture row has no picture data to bring along, so it is not carried.
    if (record.variant() == SchRecordVariant::Image && !child.picture_row) continue;

    auto carried = carried_record(placement, record, rule);
    if (!carried) return platform::forward_error(carried);
    if (auto added = append_symbol_record(library, ids, symbol_position, std::move(*carried)); !added) return added;
    if (child.picture_row) {
      auto& picture = pictures[*child.picture_row];
      if (!picture) {
        picture = make_embedded_image(document.image_storage[*child.picture_row].data.share());
      }
      schlib::SchLibSymbol& symbol = library.symbols[symbol_position];
      // Takes the last record as the one just appended, so this must run before another record is
      // added and before the reordering below.
      symbol.images.push_back(schlib::AttachedImage{symbol.records.records().back(), picture});
    }
  }
  // The records were appended in document order; a library symbol keeps the children of its
  // root in the library's canonical order. One stable pass gives the order that adding them
  // one by one in that order would give.
  schlib::SchLibSymbol& symbol = library.symbols[symbol_position];
  schlib::CanonicalOrder canonical = schlib::reorder_symbol_records(symbol.records, symbol.owner_indices);
  // The owners are assigned to the records before the move in the next line empties them out of
  // canonical.
  if (auto assigned = symbol.records.assign_owner_indices(canonical.owners); !assigned) return assigned;
  symbol.owner_indices = std::move(canonical.owners);
  return {};
}

}  // namespace norvex::sch::extraction
