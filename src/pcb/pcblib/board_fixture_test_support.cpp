/*
 * Turns a described board into compound-file bytes, or gathers hand-made records into the same set
 * of streams. The writer appends the board record, then each component's record followed by its
 * primitives and pad shapes, then the free primitives, the models and the extra streams, and stops
 * at the first error. Everything lands in one builder whose section counts double as indices, so a
 * Pad or wide-string index has to be read before its record is appended. Placed primitives are
 * copied and pass through the shared point, angle and layer mappings on the way. Headers and data
 * streams are formed from the gathered sections just at the end.
 */
#include "pcb/pcblib/board_fixture_test_support.hpp"

#include <zlib.h>

#include <cmath>
#include <map>
#include <variant>

#include <fmt/format.h>

#include "core/bytes.hpp"
#include "core/compound_file_writer.hpp"
#include "core/overloaded.hpp"
#include "core/testing_frames.hpp"
#include "core/utf16.hpp"
#include "pcb/records/authoring_text.hpp"
#include "pcb/models/model_record.hpp"
#include "pcb/pcblib/footprint_primitives.hpp"
#include "pcb/records/text_codec.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::testing {

namespace {

using pcblib::SourceFreePrimitive;
using primitives::RegionPoint;

// Covers failures that arise here, a pad shape naming no Pad and a failed serialization; errors of
// the record writers are forwarded instead.
PcbError fixture_error(std::string message) {
  PcbErrorContext context;
  context.operation = "write test board";
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

// Brings an angle into one turn counted from 0: 450 gives 90, and -90 keeps its sign through fmod
// and then becomes 270.
double normalized(double angle) {
  double r = std::fmod(angle, 360.0);
  if (r < 0) r += 360.0;
  // fmod(-360, 360) is -0.0, which is not below 0 but equals it, so this turns it into a plain
  // zero before it is written as text.
  return r == 0 ? 0.0 : r;
}

std::string u32_bytes(std::uint32_t value) {
  std::string out;
  core::append_le(out, value);
  return out;
}

// The main payload's offset in a record: the fifth subrecord of a Pad, the first of the rest.
std::size_t main_payload_offset(std::string_view record) {
  // The type byte and one four-byte length come before the payload of every kind but the Pad.
  if (record.empty() || record[0] != 2) return 5;
  std::size_t at = 1;
  // Steps over four length-prefixed subrecords, which must be present in full. With lengths 2, 1,
  // 1 and 1 the position goes 1, 7, 12, 17, 22, and the payload starts at 26.
  for (int i = 0; i < 4; ++i) at += 4 + core::load_le<std::uint32_t>(record.data() + at);
  return at + 4;
}

// Appends "|PADINDEX={}" to the property text of a Region record and fixes the lengths.
std::string with_pad_index(const std::string& region, std::size_t board_pad) {
  // The property length sits 18 bytes into the main payload, which starts at 5, so it is read at
  // 23 and the text starts at 27.
  constexpr std::size_t kPropertiesLength = 5 + 18;
  const std::uint32_t length = core::load_le<std::uint32_t>(region.data() + kPropertiesLength);
  // The index passed in counts from 0 and the stored one from 1: index 2 gives "|PADINDEX=3".
  const std::string added = fmt::format("|PADINDEX={}", board_pad + 1);
  std::string out = region;
  // Goes in right at the end of the property text; bytes after it shift back. With a text of 40
  // bytes, the 11 bytes of "|PADINDEX=3" enter at 67 and the property length becomes 51.
  out.insert(kPropertiesLength + 4 + length, added);
  core::overwrite_le(out, kPropertiesLength, static_cast<std::uint32_t>(length + added.size()));
  // The text lies inside the subrecord, so the outer length at byte 1 has to grow by the same
  // amount or the two would disagree.
  core::overwrite_le(out, 1, static_cast<std::uint32_t>(core::load_le<std::uint32_t>(region.data() + 1) + added.size()));
  return out;
}

std::string zlib_compressed(std::string_view content) {
  // compressBound gives the largest size the result can need. The variable goes into compress as
  // the room available and comes back as the bytes used, to which the buffer is then cut.
  uLongf size = compressBound(static_cast<uLong>(content.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(content.data()),
           static_cast<uLong>(content.size()));
  out.resize(size);
  return out;
}

// A WideStrings6 entry: the index, the byte length and the UTF-16LE text with a zero unit.
std::string wide_string_entry(std::int32_t index, std::string_view text) {
  std::string units = core::utf8_to_utf16le_bytes(text);
  // The zero unit is added before the length is taken, so it is counted: "AB" is stored with
  // length 6, and an empty text with length 2.
  units.append(2, '\0');
  std::string out;
  core::append_le(out, index);
  core::append_le(out, static_cast<std::uint32_t>(units.size()));
  return out + units;
}

class BoardWriter {
 public:
  explicit BoardWriter(const BoardDescription& board) : board_(board) {}

  PcbResult<std::string> write() {
    auto board_record = frame_property_record(board_properties(), std::nullopt);
    if (!board_record) return platform::forward_error(board_record);
    builder_.append("Board6", *board_record);
    // Makes the section exist even on a board with no components, which then has a header count of
    // 0 and empty data.
    builder_.add_section("Components6");
    for (std::size_t i = 0; i < board_.components.size(); ++i) {
      const BoardComponent& component = board_.components[i];
      auto record = frame_property_record(component_properties(component), std::nullopt);
      if (!record) return platform::forward_error(record);
      builder_.append("Components6", *record);
      // Records are appended in list order, so i is also the component's index in Components6 and
      // serves as the owner of its primitives. It must stay below 0xFFFF, the value that marks a
      // primitive as unowned.
      if (auto placed = place_component(component, static_cast<std::uint16_t>(i)); !placed) {
        return platform::forward_error(placed);
      }
    }
    // These are already in board coordinates, so they skip the placement step. Their Pads are
    // numbered after those of all components.
    for (const SourceFreePrimitive& primitive : board_.free_primitives) {
      if (auto added = add(primitive.model, std::nullopt); !added) return platform::forward_error(added);
    }
    if (auto models = add_models(); !models) return platform::forward_error(models);
    // Comes after the models because the builder keeps one content for each path: an extra
    // "Models/Data" replaces the one just stored.
    for (const auto& [path, bytes] : board_.extra_streams) builder_.stream(path, bytes);
    return builder_.compound_file();
  }

 private:

  PropertyPairs board_properties() const {
    PropertyPairs pairs{{"FILENAME", "Board.PcbDoc"}};
    for (std::size_t i = 0; i < board_.mechanical_pairs.size(); ++i) {
      // The pair (13, 14) in first place gives MECHPAIR0L1=Mechanical 13 and
      // MECHPAIR0L2=Mechanical 14. The same list decides the layer exchange on the bottom side, so
      // the board's properties agree with its moved primitives.
      pairs.emplace_back(fmt::format("MECHPAIR{}L1", i), fmt::format("Mechanical {}", board_.mechanical_pairs[i].first));
      pairs.emplace_back(fmt::format("MECHPAIR{}L2", i), fmt::format("Mechanical {}", board_.mechanical_pairs[i].second));
    }
    return pairs;
  }

  static PropertyPairs component_properties(const BoardComponent& component) {
    PropertyPairs pairs{{"SELECTION", "FALSE"},
                        {"LAYER", component.bottom ? "BOTTOM" : "TOP"},
                        {"X", format_coord_mil(component.x)},
                        {"Y", format_coord_mil(component.y)},
                        {"PATTERN", component.pattern}};
    if (!component.source_library.empty()) pairs.emplace_back("SOURCEFOOTPRINTLIBRARY", component.source_library);
    // Any whole number of turns is accepted: -1 is written as 270 and 5 as 90.
    pairs.emplace_back("ROTATION", format_plain_decimal(normalized(90.0 * component.quarter_turns)));
    if (!component.height.empty()) pairs.emplace_back("HEIGHT", component.height);
    if (!component.description.empty()) pairs.emplace_back("FOOTPRINTDESCRIPTION", component.description);
    pairs.emplace_back("SOURCEDESIGNATOR", component.designator);
    return pairs;
  }

  PcbStatus place_component(const BoardComponent& component, std::uint16_t index) {
    // Maps a primitive's position in the component to its Pad index on the board. If five Pads
    // were written before, a Track followed by two Pads gives 0, 5, 6; the 0 of a primitive that
    // is not a Pad is never read.
    std::vector<std::size_t> board_pads(component.primitives.size(), 0);
    for (std::size_t i = 0; i < component.primitives.size(); ++i) {
      if (std::holds_alternative<primitives::SourceFreePad>(component.primitives[i].model)) {
        // Has to be read before add() appends the Pad and raises the count.
        board_pads[i] = builder_.count("Pads6");
      }
      auto placed = placed_model(component, component.primitives[i].model);
      if (auto added = add(placed, index); !added) return platform::forward_error(added);
    }
    // Runs after all primitives are placed, since a shape may name a Pad anywhere in the list.
    for (const PadShapeRegion& shape : component.pad_shapes) {
      // The range test comes first because the second test indexes the list.
      if (shape.pad >= component.primitives.size() ||
          !std::holds_alternative<primitives::SourceFreePad>(component.primitives[shape.pad].model)) {
        return std::unexpected(fixture_error("a pad shape names no Pad of its component"));
      }
      primitives::SourceFreeRegion region;
      auto layer = encode_legacy_layer(shape.layer);
      if (!layer) return platform::forward_error(layer);
      // The layer is encoded as seen from the top side and then exchanged if the component is on
      // the bottom, just as for a primitive.
      region.layer = board_layer(board_, component, *layer);
      region.outline = placed_points(component, shape.outline);
      auto record = primitives::write_source_free_region(region);
      if (!record) return platform::forward_error(record);
      // The pad index is added to the finished record, and the builder then sets the owner, which
      // lies ahead of the property text and is not shifted by it.
      builder_.primitive("Regions6", with_pad_index(*record, board_pads[shape.pad]), index);
    }
    return {};
  }

  // Points keep their order, so a mirrored outline runs round in the opposite direction on the
  // bottom side.
  std::vector<RegionPoint> placed_points(const BoardComponent& component, const std::vector<RegionPoint>& points) const {
    std::vector<RegionPoint> out;
    for (const RegionPoint& p : points) {
      const auto [x, y] = board_point(component, p.x, p.y);
      out.push_back({x, y});
    }
    return out;
  }

  // The primitive as it lies on the board.
  SourceFreePrimitive::Model placed_model(const BoardComponent& c, SourceFreePrimitive::Model model) const {
    // Both new coordinates are computed from the old pair before either is assigned. The model is
    // a copy, so the description itself stays as given.
    const auto move = [&](std::int32_t& x, std::int32_t& y) { std::tie(x, y) = board_point(c, x, y); };
    const auto layer = [&](LayerReference& l) { l = board_layer(board_, c, l); };
    std::visit(core::Overloaded{
                   [&](pcblib::SourceFreeArc& arc) {
                     move(arc.center_x, arc.center_y);
                     layer(arc.layer);
                     double start = board_angle(c, arc.start_angle);
                     double end = board_angle(c, arc.end_angle);
                     // Mirroring reverses the sweep, so the ends trade places to keep the same
                     // piece of the circle. On the bottom without a turn, 0 to 90 maps to 0 and
                     // 270, and the swap makes it 270 to 0.
                     if (c.bottom) std::swap(start, end);
                     arc.start_angle = start;
                     arc.end_angle = end;
                   },
                   [&](pcblib::SourceFreeTrack& track) {
                     move(track.start_x, track.start_y);
                     move(track.end_x, track.end_y);
                     layer(track.layer);
                   },
                   [&](pcblib::SourceFreeFill& fill) {
                     move(fill.x1, fill.y1);
                     move(fill.x2, fill.y2);
                     fill.rotation = board_angle(c, fill.rotation);
                     layer(fill.layer);
                   },
                   [&](pcblib::SourceFreeText& text) {
                     move(text.x, text.y);
                     text.rotation = board_angle(c, text.rotation);
                     layer(text.layer);
                   },
                   [&](primitives::SourceFreePad& pad) {
                     move(pad.x, pad.y);
                     pad.rotation = board_angle(c, pad.rotation);
                     layer(pad.layer);
                   },
                   [&](primitives::SourceFreeVia& via) { move(via.x, via.y); },
                   [&](primitives::SourceFreeRegion& region) {
                     region.outline = placed_points(c, region.outline);
                     for (auto& hole : region.holes) hole = placed_points(c, hole);
                     layer(region.layer);
                   },
                   [&](primitives::SourceFreeComponentBody& body) {
                     body.outline = placed_points(c, body.outline);
                     layer(body.layer);
                     if (body.model) {
                       move(body.model->x, body.model->y);
                       const double turn = 90.0 * c.quarter_turns;
                       // On the bottom the turn is subtracted, which gives the negative of what
                       // board_angle would return. With a rotz of 30 and one quarter turn, the top
                       // gets 120 and the bottom 300.
                       body.model->rotz = normalized(c.bottom ? body.model->rotz - turn : body.model->rotz + turn);
                     }
                   },
               },
               model);
    return model;
  }

  // Shared by placed and free primitives: the visit picks the section and encodes the record, and
  // the owner is dealt with afterwards. The model is taken by value because a text gets its string
  // index written into it.
  PcbStatus add(SourceFreePrimitive::Model model, std::optional<std::uint16_t> owner) {
    std::string_view section;
    PcbResult<std::string> record;
    std::visit(core::Overloaded{
                   [&](const pcblib::SourceFreeArc& arc) {
                     section = "Arcs6";
                     record = pcblib::write_source_free_arc(arc);
                   },
                   [&](const pcblib::SourceFreeTrack& track) {
                     section = "Tracks6";
                     record = pcblib::write_source_free_track(track);
                   },
                   [&](const pcblib::SourceFreeFill& fill) {
                     section = "Fills6";
                     record = pcblib::write_source_free_fill(fill);
                   },
                   [&](pcblib::SourceFreeText& text) {
                     section = "Texts6";
                     // The count before the append is the new entry's index, so the first text of
                     // the board gets 0. It replaces any index the description carried and must be
                     // set before the text record is encoded.
                     const auto index = static_cast<std::int32_t>(builder_.count("WideStrings6"));
                     text.wide_string_index = static_cast<std::uint32_t>(index);
                     builder_.append("WideStrings6", wide_string_entry(index, text.text));
                     record = pcblib::write_source_free_text(text);
                   },
                   [&](const primitives::SourceFreePad& pad) {
                     section = "Pads6";
                     record = primitives::write_source_free_pad(pad);
                   },
                   [&](const primitives::SourceFreeVia& via) {
                     section = "Vias6";
                     record = primitives::write_source_free_via(via);
                   },
                   [&](const primitives::SourceFreeRegion& region) {
                     section = "Regions6";
                     record = primitives::write_source_free_region(region);
                   },
                   [&](const primitives::SourceFreeComponentBody& body) {
                     section = "ComponentBodies6";
                     record = primitives::write_source_free_component_body(body);
                   },
               },
               model);
    if (!record) return platform::forward_error(record);
    // Without an owner the record is appended exactly as its writer encoded it, with the header
    // bytes untouched.
    if (owner) {
      builder_.primitive(section, std::move(*record), *owner);
    } else {
      builder_.append(section, *record);
    }
    return {};
  }

  PcbStatus add_models() {
    // A board without models gets none of the Models streams, not even a header with a count of 0.
    if (board_.models.empty()) return {};
    std::string data;
    for (std::size_t i = 0; i < board_.models.size(); ++i) {
      const BoardModel& model = board_.models[i];
      models::ModelRecord record = models::default_model_record();
      record.id = model.id;
      record.name = model.name;
      record.model_source = "Undefined";
      record.checksum = model.checksum;
      record.embed = true;
      auto bytes = models::author_model_record(record);
      if (!bytes) return platform::forward_error(bytes);
      data += *bytes;
      // The stream's number is the position of the model's record in Models/Data, so both have to
      // be written in the same order.
      builder_.stream(fmt::format("Models/{}", i), zlib_compressed(model.content));
    }
    builder_.stream("Models/Header", u32_bytes(static_cast<std::uint32_t>(board_.models.size())));
    builder_.stream("Models/Data", std::move(data));
    return {};
  }

  // Held by reference, so the description must outlive the writer.
  const BoardDescription& board_;
  // Gathers records across the whole run and is not reset, so one writer serves for one write().
  BoardBuilder builder_;
};

// Applying this twice gives back the first layer for the fixed pairs. A mechanical layer is looked
// up on both sides of each pair and the first match wins: with (13, 14), 13 gives 14, 14 gives 13
// and 15 stays. Other kinds have no partner and stay too.
PcbLayer opposite_side(PcbLayer layer, const BoardDescription& board) {
  switch (layer.kind) {
    case PcbLayerKind::Top: return PcbLayer::of(PcbLayerKind::Bottom);
    case PcbLayerKind::Bottom: return PcbLayer::of(PcbLayerKind::Top);
    case PcbLayerKind::TopOverlay: return PcbLayer::of(PcbLayerKind::BottomOverlay);
    case PcbLayerKind::BottomOverlay: return PcbLayer::of(PcbLayerKind::TopOverlay);
    case PcbLayerKind::TopPaste: return PcbLayer::of(PcbLayerKind::BottomPaste);
    case PcbLayerKind::BottomPaste: return PcbLayer::of(PcbLayerKind::TopPaste);
    case PcbLayerKind::TopSolder: return PcbLayer::of(PcbLayerKind::BottomSolder);
    case PcbLayerKind::BottomSolder: return PcbLayer::of(PcbLayerKind::TopSolder);
    case PcbLayerKind::Mechanical:
      for (const auto& [a, b] : board.mechanical_pairs) {
        if (layer.value == a) return PcbLayer::mechanical(b);
        if (layer.value == b) return PcbLayer::mechanical(a);
      }
      return layer;
    default: return layer;
  }
}

}  // namespace

void set_record_owner(std::string& record, std::uint16_t component) {
  // Overwrites two bytes in place, so no length changes. For a record other than a Pad they are at
  // 12 and 13.
  core::overwrite_le(record, main_payload_offset(record) + 7, component);
}

std::pair<std::int32_t, std::int32_t> board_point(const BoardComponent& component, std::int32_t x, std::int32_t y) {
  // 64 bits leave room to negate the lowest 32-bit value and to add the origin. The placed point
  // itself must fit 32 bits again.
  std::int64_t fx = x;
  std::int64_t fy = component.bottom ? -static_cast<std::int64_t>(y) : y;
  // Reduces the turns to 0 to 3, so -1 counts as 3. Each pass maps (x, y) to (-y, x), and the
  // mirroring has to come first: (100, 50) on the bottom with one turn and origin (1000, 2000)
  // goes to (100, -50), (50, 100) and finally (1050, 2100).
  for (int turn = ((component.quarter_turns % 4) + 4) % 4; turn > 0; --turn) {
    const std::int64_t old_x = fx;
    fx = -fy;
    fy = old_x;
  }
  return {static_cast<std::int32_t>(fx + component.x), static_cast<std::int32_t>(fy + component.y)};
}

double board_angle(const BoardComponent& component, double angle) {
  // Follows the order used for points, negating before turning: 30 on the bottom with one quarter
  // turn gives 60.
  return normalized((component.bottom ? -angle : angle) + 90.0 * component.quarter_turns);
}

LayerReference board_layer(const BoardDescription& board, const BoardComponent& component,
                           const LayerReference& layer) {
  // A reference without a legacy layer cannot be looked up for a partner and is kept.
  if (!component.bottom || !layer.legacy) return layer;
  auto moved = encode_legacy_layer(opposite_side(*layer.legacy, board));
  // If the partner layer cannot be encoded, the original one is kept rather than reported as an
  // error.
  return moved ? *moved : layer;
}

PcbResult<std::string> write_board(const BoardDescription& board) { return BoardWriter(board).write(); }

std::uint16_t BoardBuilder::component(std::string_view properties) {
  // Taken before the append, so the first component gets 0, and the result can be passed on as the
  // owner of its primitives.
  const std::uint32_t index = count("Components6");
  std::string text = "|" + std::string(properties);
  text.push_back('\0');
  append("Components6", norvex::testing::framed(text));
  return static_cast<std::uint16_t>(index);
}

void BoardBuilder::primitive(std::string_view section, std::string record, std::uint16_t owner) {
  // Works on the builder's own copy, so the caller's record keeps its owner bytes unless it was
  // moved in.
  set_record_owner(record, owner);
  append(section, record);
}

void BoardBuilder::append(std::string_view section, std::string_view record) {
  Section& s = sections_[std::string(section)];
  s.data += record;
  // One call counts as one record whatever the bytes hold, and the header stores this count, so
  // records must be appended one at a time.
  ++s.count;
}

std::uint32_t BoardBuilder::count(std::string_view section) const {
  // Looks up without inserting, so asking about an absent section gives 0 and does not make it
  // appear in the output.
  const auto found = sections_.find(section);
  return found == sections_.end() ? 0 : found->second.count;
}

// Gives the streams directly, without going through compound-file bytes. It copies the present
// state, so the builder can be added to afterwards without changing an inventory already handed
// out.
std::shared_ptr<const OleInventory> BoardBuilder::inventory() const {
  auto inventory = std::make_shared<OleInventory>();
  for (const auto& [name, section] : sections_) {
    inventory->add_stream(name + "/Header", u32_bytes(section.count));
    inventory->add_stream(name + "/Data", section.data);
  }
  for (const auto& [path, bytes] : extra_) inventory->add_stream(path, bytes);
  return inventory;
}

PcbResult<std::string> BoardBuilder::compound_file() const {
  core::CompoundFileTree tree;
  for (const auto& [name, section] : sections_) {
    tree.add_stream(name + "/Header", u32_bytes(section.count));
    tree.add_stream(name + "/Data", section.data);
  }
  // Added after the sections so that an extra stream can take the place of a section's header or
  // data.
  for (const auto& [path, bytes] : extra_) tree.add_stream(path, bytes);
  auto bytes = tree.serialize();
  if (!bytes) return std::unexpected(fixture_error(bytes.error().message()));
  return std::move(*bytes);
}

}  // namespace norvex::pcb::testing
