/*
 * Turns the components placed on a board into a footprint library. build_extracted_pcblib first
 * reads everything the whole board shares into BoardTables, then runs extract_group once for each
 * catalog group, and last assembles the kept footprints into bytes. For one group, the
 * representative's record gives the placement, and its primitives are decoded, moved by that
 * placement, serialized again and added to a FootprintWork. That work also maps source positions
 * to output indexes, which the companion data carried over at the end relies on. The first error
 * stops the whole extraction.
 */
#include "pcb/extraction/footprint_extraction.hpp"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/bytes.hpp"
#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "pcb/extraction/board_model_index.hpp"
#include "pcb/extraction/body_localization.hpp"
#include "pcb/extraction/companion_carrying.hpp"
#include "pcb/extraction/component_ownership.hpp"
#include "pcb/extraction/component_placement.hpp"
#include "pcb/extraction/extracted_footprint.hpp"
#include "pcb/extraction/extracted_primitives.hpp"
#include "pcb/extraction/extraction_companions.hpp"
#include "pcb/extraction/footprint_catalog.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/geometry/layer_flip_pairs.hpp"
#include "pcb/extraction/library_assembly.hpp"
#include "pcb/extraction/pad_corner_records.hpp"
#include "pcb/extraction/pad_custom_shapes.hpp"
#include "pcb/extraction/region_extraction.hpp"
#include "pcb/extraction/source_index_map.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/primitives/arc.hpp"
#include "pcb/primitives/component_body.hpp"
#include "pcb/primitives/fill.hpp"
#include "pcb/primitives/pad.hpp"
#include "pcb/primitives/text.hpp"
#include "pcb/primitives/track.hpp"
#include "pcb/primitives/via.hpp"
#include "pcb/streams/via_structure.hpp"
#include "pcb/records/property_text.hpp"
#include "pcb/board/board_records.hpp"
#include "pcb/records/text_codec.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::extraction {

namespace {

// Used when the representative has no height or an empty one, and for each group with a variant
// above 1.
constexpr std::string_view kDefaultHeight = "0mil";
using core::kU32Max;
// Marks a position without a number. As the largest size_t it also fails every "number < size"
// check, so callers need no separate test for it.
constexpr std::size_t kNoPosition = std::numeric_limits<std::size_t>::max();

// The ordinary primitive families of a footprint in the order they are written.
constexpr PrimitiveSection kOrdinaryFamilyOrder[] = {PrimitiveSection::Pads6,  PrimitiveSection::Tracks6,
                                                     PrimitiveSection::Arcs6,  PrimitiveSection::Vias6,
                                                     PrimitiveSection::Texts6, PrimitiveSection::Fills6};

std::unexpected<PcbError> fail(std::string_view field, std::string_view message) {
  return std::unexpected(footprint_extraction_error(field, message));
}

// For every frame of a section, its number among the frames of one kind there, so that a
// primitive named by its position in the section finds its entry in a list of that kind even
// when the section holds frames of another kind.
std::vector<std::size_t> numbers_by_position(const PcbDocument& board, PrimitiveSection section, PrimitiveKind kind) {
  std::vector<std::size_t> numbers;
  const CountedSection* counted = board.primitive_section(section);
  if (counted == nullptr) return numbers;
  core::reserve_bounded(numbers, counted->frames.size());
  std::size_t next = 0;
  // The counter advances only on a matching frame, while an entry is pushed for every frame; this
  // keeps the list aligned with positions.
  for (const PrimitiveFrame frame : counted->frames) numbers.push_back(frame.kind == kind ? next++ : kNoPosition);
  return numbers;
}

// The bounds check comes before the narrowing cast, so a 64-bit position past the end cannot wrap
// round to a valid one.
std::size_t number_at(const std::vector<std::size_t>& numbers, std::uint64_t position) {
  return position < numbers.size() ? numbers[static_cast<std::size_t>(position)] : kNoPosition;
}

// What the whole board contributes to every footprint, read once.
struct BoardTables {
  std::vector<FootprintGroup> catalog;
  const PropertySection* components = nullptr;
  ComponentOwnership ownership;
  std::vector<primitives::ResolvedText> texts;
  std::vector<std::size_t> text_numbers;
  PadCustomShapes shapes;
  ExtractionCompanions companions;
  std::vector<BoardVia> vias;
  std::vector<std::size_t> via_numbers;
  BoardPadCorners corners;
  std::vector<std::size_t> pad_numbers;
  LayerFlipPairs pairs;
  BoardModelIndex models;
};

// Reads the texts of the whole document in order, so that a text's number among the Text frames is
// its index here.
PcbResult<std::vector<primitives::ResolvedText>> collect_board_texts(const PcbDocument& board) {
  std::vector<primitives::ResolvedText> texts;
  std::optional<PcbError> error;
  DocumentTextIter iter(board, error);
  while (auto text = next_document_text(iter)) texts.push_back(std::move(*text));
  // The iterator ends the loop on a failure just as at the end of the texts, and tells the two
  // apart only through error. Without this check a damaged board would give a shortened list.
  if (error) return std::unexpected(std::move(*error));
  return texts;
}

// The footprint's name, height and description from its family and representative.
struct HeaderValues {
  std::string name;
  std::string height;
  std::string description;
};

// Only variant 1 takes height and description from the record; a footprint such as SOIC8_2 keeps
// the default height and an empty description.
HeaderValues header_values(const FootprintGroup& group, std::string_view record) {
  HeaderValues values{group.footprint_name(), std::string(kDefaultHeight), {}};
  if (group.variant != 1) return values;
  bool height_seen = false;
  bool description_seen = false;
  // The first entry of each key decides, whatever its letter case, and later duplicates are
  // ignored. The seen flag is set even for an empty value, so an empty HEIGHT followed by
  // HEIGHT=40mil still leaves the default 0mil.
  for (const auto& [key, value] : decode_property_text(record)) {
    if (!height_seen && core::ascii_equal_ignore_case(key, "HEIGHT")) {
      height_seen = true;
      if (!value.empty()) values.height = value;
    } else if (!description_seen && core::ascii_equal_ignore_case(key, "FOOTPRINTDESCRIPTION")) {
      description_seen = true;
      values.description = value;
    }
  }
  return values;
}

// One footprint under construction with what the driver gathers beside its primitives.
struct FootprintWork {
  ExtractedFootprint footprint;
  SourceIndexMap map;
  ExtendedInformationKeys targets;
  std::vector<ViaStructureSite> via_sites;
  std::vector<std::string> corner_records;
};

// Adds the record to the footprint and at once notes which source position became which output
// index. Primitives that companion data may name have to go through here; one added directly to
// the footprint cannot be found through the map.
PcbResult<std::uint32_t> add_recorded(FootprintWork& work, PrimitiveKind kind, std::uint64_t source_index,
                                      std::string_view record, std::optional<std::string> wide_text = std::nullopt) {
  auto index = add_extracted_primitive(work.footprint, kind, record, std::move(wide_text));
  if (!index) return platform::forward_error(index);
  work.map.record(kind, source_index, *index);
  return *index;
}

// Decodes, moves and re-serializes one primitive of the kinds that need nothing else.
template <class Decode, class Extract, class Serialize>
PcbResult<std::uint32_t> add_moved(FootprintWork& work, PrimitiveKind kind, const OwnedPrimitiveRef& ref,
                                   const FootprintPlacement& placement, Decode decode, Extract extract,
                                   Serialize serialize) {
  auto primitive = decode(ref.frame);
  if (!primitive) return platform::forward_error(primitive);
  if (auto moved = extract(placement, *primitive); !moved) return platform::forward_error(moved);
  auto record = serialize(*primitive);
  if (!record) return platform::forward_error(record);
  return add_recorded(work, kind, ref.ordinal, *record);
}

// Adds the pad first, because its corner record must carry the index the pad has in the footprint,
// not its position on the board.
PcbStatus add_pad(const BoardTables& board, FootprintWork& work, const OwnedPrimitiveRef& ref,
                  const FootprintPlacement& placement) {
  auto index = add_moved(work, PrimitiveKind::Pad, ref, placement, primitives::decode_pad_for_extraction, extract_pad,
                         primitives::serialize_source_backed_pad);
  if (!index) return platform::forward_error(index);
  const std::size_t number = number_at(board.pad_numbers, ref.ordinal);
  // A pad without a number or without corner values is complete as it is; this is no error.
  if (number >= board.corners.per_pad.size() || board.corners.per_pad[number].empty()) return {};
  auto corner = encode_corner_record(*index, board.corners.per_pad[number]);
  if (!corner) return platform::forward_error(corner);
  work.corner_records.push_back(std::move(*corner));
  return {};
}

// Works like add_pad, with the via's structure in place of corner values. The structure is only
// collected here; encoding waits until add_side_streams sees all sites of the footprint together.
PcbStatus add_via(const BoardTables& board, FootprintWork& work, const OwnedPrimitiveRef& ref,
                  const FootprintPlacement& placement) {
  auto index = add_moved(work, PrimitiveKind::Via, ref, placement, primitives::decode_via_for_extraction, extract_via,
                         primitives::serialize_source_backed_via);
  if (!index) return platform::forward_error(index);
  const std::size_t number = number_at(board.via_numbers, ref.ordinal);
  if (number >= board.vias.size() || board.vias[number].structure == nullptr) return {};
  ViaStructure structure = via_structure_from_board(*board.vias[number].structure);
  // A definition of no type and no rows assigns nothing; every other one is written, and one
  // the footprint cannot hold is refused when the structures are encoded.
  if (structure.structure_type == 0 && structure.features.empty()) return {};
  // Copied out before the structure is moved into the site that also stores the type.
  const Ipc4761Type type = structure.structure_type;
  work.via_sites.push_back(ViaStructureSite{type, *index, std::move(structure)});
  return {};
}

// Takes the text already resolved by collect_board_texts instead of decoding the frame again,
// because the string belonging to it may lie outside the record. A missing entry is an error here,
// unlike for pads and vias, since there would be nothing to write.
PcbStatus add_text(const BoardTables& board, FootprintWork& work, const OwnedPrimitiveRef& ref,
                   const FootprintPlacement& placement) {
  const std::size_t number = number_at(board.text_numbers, ref.ordinal);
  if (number >= board.texts.size()) return fail("text_index", "selected Text is absent");
  const primitives::ResolvedText& resolved = board.texts[number];
  // The component's designator and comment are its own, not the footprint's.
  if (resolved.primitive.flag_at_40 || resolved.primitive.flag_at_41) return {};
  // Works on a copy, because the board tables are shared by all groups.
  primitives::TextPrimitive text = resolved.primitive;
  if (auto moved = extract_text(placement, text); !moved) return platform::forward_error(moved);
  // The text's number is the count of wide strings so far: the first text gets 0, the next 1. It
  // is read before add_recorded hands over the string, so no wide string may be added in between.
  const std::uint64_t wide_index = work.footprint.wide_strings.size();
  if (wide_index > kU32Max) return fail("widestring_index", "output count exceeds u32");
  // The number is written into the payload taken from the source, so the payload must reach to the
  // end of that field; a shorter one fails the extraction here, before the number is set.
  if (auto room = primitives::require_text_payload_field(text.source.payload.size(), text.source.byte_offset,
                                                         primitives::kTextWideStringIndexEnd, "widestring_index");
      !room) {
    return room;
  }
  text.widestring_index = static_cast<std::uint32_t>(wide_index);
  auto record = primitives::serialize_source_backed_text(text);
  if (!record) return platform::forward_error(record);
  // A text without a resolved string passes an empty one instead of none, so that the number just
  // written still has a string to go with it.
  auto added = add_recorded(work, PrimitiveKind::Text, ref.ordinal, *record, resolved.text.value_or(std::string()));
  if (!added) return platform::forward_error(added);
  return {};
}

// Chooses the path by section. Pads, vias and texts return directly because they need the board
// tables; the other three share the error check at the end. Regions and bodies are handled by
// later steps of extract_group, so a section not listed here adds nothing and is no error.
PcbStatus add_ordinary(const BoardTables& board, FootprintWork& work, const OwnedPrimitiveRef& ref,
                       const FootprintPlacement& placement) {
  PcbResult<std::uint32_t> added;
  switch (ref.section) {
    case PrimitiveSection::Pads6:
      return add_pad(board, work, ref, placement);
    case PrimitiveSection::Vias6:
      return add_via(board, work, ref, placement);
    case PrimitiveSection::Texts6:
      return add_text(board, work, ref, placement);
    case PrimitiveSection::Tracks6:
      added = add_moved(work, PrimitiveKind::Track, ref, placement, primitives::decode_track_primitive, extract_track,
                        primitives::serialize_source_backed_track);
      break;
    case PrimitiveSection::Arcs6:
      added = add_moved(work, PrimitiveKind::Arc, ref, placement, primitives::decode_arc_primitive, extract_arc,
                        primitives::serialize_source_backed_arc);
      break;
    case PrimitiveSection::Fills6:
      added = add_moved(work, PrimitiveKind::Fill, ref, placement, primitives::decode_fill_primitive, extract_fill,
                        primitives::serialize_source_backed_fill);
      break;
    default:
      return {};
  }
  if (!added) return platform::forward_error(added);
  return {};
}

// The component's bodies: its ComponentBodies when it has any, else its shape-based ones.
PcbStatus add_bodies(const PcbDocument& document, BoardTables& board, FootprintWork& work,
                     std::span<const OwnedPrimitiveRef> refs, const FootprintPlacement& placement, bool kept) {
  // Groups that are not kept pass no model index, so their bodies are still decoded and checked
  // but cannot change the index from which the library's models are taken.
  BoardModelIndex* models = kept ? &board.models : nullptr;
  bool has_component_bodies = false;
  for (const OwnedPrimitiveRef& ref : refs) {
    if (ref.section != PrimitiveSection::ComponentBodies6) continue;
    has_component_bodies = true;
    auto body = primitives::decode_component_body_for_extraction(ref.frame);
    if (!body) return platform::forward_error(body);
    auto properties = localize_component_body(body->properties, placement, models);
    if (!properties) return platform::forward_error(properties);
    // The layer is worked out separately from the properties, and both are given to the contour
    // writer, which puts the new record together.
    const PcbLayer layer = mirror_layer_through_pairs(body->header.layer, placement.mirrored, placement.layer_pairs);
    auto record = primitives::extract_component_body_contour(*body, placement, layer, *properties);
    if (!record) return platform::forward_error(record);
    if (auto added = add_recorded(work, PrimitiveKind::ComponentBody, ref.ordinal, *record); !added) {
      return platform::forward_error(added);
    }
  }
  if (has_component_bodies) return {};
  // Fetched for the context of its frames, which decoding a shape-based body needs in addition to
  // the frame itself.
  const CountedSection* section = document.primitive_section(PrimitiveSection::ShapeBasedComponentBodies6);
  for (const OwnedPrimitiveRef& ref : refs) {
    if (ref.section != PrimitiveSection::ShapeBasedComponentBodies6 || section == nullptr) continue;
    auto body = decode_shape_based_component_body(ref.frame, section->frames.context, ref.ordinal);
    if (!body) return platform::forward_error(body);
    auto properties = localize_component_body(body->contour.properties, placement, models);
    if (!properties) return platform::forward_error(properties);
    const PcbLayer layer =
        mirror_layer_through_pairs(body->contour.header.layer, placement.mirrored, placement.layer_pairs);
    auto record = extract_shape_based_component_body(*body, placement, layer, *properties);
    if (!record) return platform::forward_error(record);
    // Shape-based bodies have no entry in the source index map: no companion names them.
    auto added = add_extracted_primitive(work.footprint, PrimitiveKind::ComponentBody, *record, std::nullopt);
    if (!added) return platform::forward_error(added);
  }
  return {};
}

// The via-structure and corner-radius streams of a footprint, when it has such data.
PcbStatus add_side_streams(FootprintWork& work) {
  auto encoded = encode_via_structures(work.via_sites);
  if (!encoded) return platform::forward_error(encoded);
  // One count above zero is enough to write both streams, so a reader finds the pair together even
  // when one of them has no records.
  if (encoded->structure_count != 0 || encoded->link_count != 0) {
    auto manager = write_via_structure_stream(encoded->structure_count, encoded->manager_records);
    if (!manager) return platform::forward_error(manager);
    auto links = write_via_structure_stream(encoded->link_count, encoded->link_records);
    if (!links) return platform::forward_error(links);
    work.footprint.add_companion_stream("ViaStructureManager", std::move(*manager));
    work.footprint.add_companion_stream("ViaStructures", std::move(*links));
  }
  if (work.corner_records.empty()) return {};
  if (work.corner_records.size() > kU32Max) return fail("corner_count", "corner record count exceeds u32");
  std::string corners;
  // The stream starts with the record count as four little-endian bytes, followed by the records
  // without separators; three records give 03 00 00 00 first.
  core::append_le<std::uint32_t>(corners, static_cast<std::uint32_t>(work.corner_records.size()));
  for (const std::string& record : work.corner_records) corners += record;
  work.footprint.add_companion_stream("CornerRadiusChamfer", std::move(corners));
  return {};
}

// One footprint family as a footprint; it joins `library` when it is kept.
PcbStatus extract_group(const PcbDocument& document, BoardTables& board, const FootprintGroup& group, bool kept,
                        std::vector<ExtractedFootprint>& library) {
  if (group.members.empty()) return fail("component_index", "group has no representative");
  const std::uint64_t representative = group.members.front();
  if (board.components == nullptr || representative >= board.components->records.size()) {
    return fail("component_index", "representative is absent");
  }
  const std::string_view record = board.components->records[static_cast<std::size_t>(representative)].text;
  auto origin = read_component_placement(record);
  if (!origin) return platform::forward_error(origin);
  // A missing rotation counts as 0. One that is present but infinite or not a number is refused,
  // because it would spoil every coordinate turned by it.
  const double rotation = rotation_property(record).value_or(0.0);
  if (!std::isfinite(rotation)) return fail("rotation", "component rotation is not finite");
  PropertyPairIter layer_iter(record, PropertyTrim::Raw);
  const std::optional<std::string_view> layer_value = find_property_bytes(layer_iter, "LAYER");
  // A component with no LAYER, or with one that is neither top nor bottom, is not mirrored. The
  // top test further down is made separately for this reason: on_top is not simply the opposite of
  // mirrored.
  const bool mirrored = layer_value && is_bottom_layer_value(*layer_value);
  const FootprintPlacement placement{origin->first, origin->second, rotation, mirrored, &board.pairs};

  HeaderValues header = header_values(group, record);
  auto footprint = new_extracted_footprint(header.name, header.height, header.description);
  if (!footprint) return platform::forward_error(footprint);
  FootprintWork work{std::move(*footprint), {}, {}, {}, {}};

  std::span<const OwnedPrimitiveRef> refs;
  // Ownership may list fewer components than the board has; a representative beyond that list
  // keeps an empty span and yields a footprint without primitives of its own.
  if (representative < board.ownership.per_component.size()) {
    refs = board.ownership.per_component[static_cast<std::size_t>(representative)];
  }
  // The outer loop runs over families and the inner one over references, so output is grouped by
  // family and keeps the order of the references within each. Swapping the loops would change the
  // output indexes.
  for (PrimitiveSection family : kOrdinaryFamilyOrder) {
    for (const OwnedPrimitiveRef& ref : refs) {
      if (ref.section != family) continue;
      if (auto added = add_ordinary(board, work, ref, placement); !added) return added;
    }
  }
  // Components beyond the last owner number own nothing; they are handed on as "no owner".
  const auto component = static_cast<std::uint16_t>(std::min<std::uint64_t>(representative, 0xFFFF));
  // Regions follow the ordinary primitives, so pads already have their entries in the map passed
  // in here. The call also fills targets, which the companions need later.
  if (auto regions = extract_footprint_regions(board.shapes, component, refs, placement, work.footprint, work.map,
                                               work.targets);
      !regions) {
    return regions;
  }
  if (auto bodies = add_bodies(document, board, work, refs, placement, kept); !bodies) return bodies;
  if (auto streams = add_side_streams(work); !streams) return streams;
  if (!kept) return {};

  const bool on_top = layer_value && is_top_layer_value(*layer_value);
  // Comes last, because companions name primitives by source position and the map is complete only
  // after pads, regions and bodies were added.
  if (auto carried = carry_source_companions(board.companions, work.map, mirrored, work.footprint, work.targets,
                                             placement, rotation, on_top);
      !carried) {
    return carried;
  }
  library.push_back(std::move(work.footprint));
  return {};
}

}  // namespace

std::string_view default_footprint_height() { return kDefaultHeight; }

// With a selection the library holds that one group, without one the whole catalog in catalog
// order. left_out may be null and is written only on success, so after an error it still holds
// what the caller put there.
PcbResult<std::string> build_extracted_pcblib(const PcbDocument& document, std::optional<std::uint64_t> selection,
                                              ExtractionLeftOut* left_out) {
  BoardTables board;
  board.catalog = build_footprint_catalog(document);
  // Covers an empty catalog as well: selecting group 0 of 0 fails here, so the check below is
  // needed only when nothing is selected.
  if (selection && *selection >= board.catalog.size()) {
    return fail("group_index", "group is outside the footprint catalog");
  }
  if (!selection && board.catalog.empty()) {
    return fail("footprint_count", "PcbLib extraction requires at least one footprint");
  }
  board.components = document.property_section(PropertySectionKind::Components6);
  board.ownership = index_component_ownership(document);

  auto texts = collect_board_texts(document);
  if (!texts) return platform::forward_error(texts);
  board.texts = std::move(*texts);
  board.text_numbers = numbers_by_position(document, PrimitiveSection::Texts6, PrimitiveKind::Text);

  auto shapes = associate_pad_custom_shapes(document);
  if (!shapes) return platform::forward_error(shapes);
  board.shapes = std::move(*shapes);
  auto companions = read_extraction_companions(document);
  if (!companions) return platform::forward_error(companions);
  board.companions = std::move(*companions);
  auto vias = collect_board_vias(document);
  if (!vias) return platform::forward_error(vias);
  board.vias = std::move(*vias);
  board.via_numbers = numbers_by_position(document, PrimitiveSection::Vias6, PrimitiveKind::Via);
  // Needs the number of pads found by associate_pad_custom_shapes, so the shapes have to be read
  // first.
  board.corners = read_pad_corner_values(document, board.shapes.pads.size());
  board.pad_numbers = numbers_by_position(document, PrimitiveSection::Pads6, PrimitiveKind::Pad);
  board.pairs = read_layer_flip_pairs(document);
  board.models = index_board_models(document);

  std::vector<ExtractedFootprint> library;
  // Walks the whole catalog even with a selection; kept decides which footprints reach the
  // library.
  for (std::size_t g = 0; g < board.catalog.size(); ++g) {
    const bool kept = !selection || *selection == g;
    if (auto extracted = extract_group(document, board, board.catalog[g], kept, library); !extracted) {
      return platform::forward_error(extracted);
    }
  }
  // Has to follow the loop, since the kept groups work on board.models and its placed list is read
  // only here.
  auto bytes = assemble_extracted_library(library, board.models.placed);
  if (!bytes) return platform::forward_error(bytes);
  if (left_out != nullptr) {
    *left_out = ExtractionLeftOut{board.companions.records_left_out, board.corners.entries_left_out,
                                  board.models.models_left_out};
  }
  return bytes;
}

// Writes the whole catalog to bytes and opens them again with the library reader, so the caller
// gets the same kind of object as for a library read from a file, and bytes the reader refuses
// come back as an error.
PcbResult<pcblib::PcbLibFile> extract_footprint_library(const PcbDocument& board, ExtractionLeftOut* left_out) {
  auto bytes = build_extracted_pcblib(board, std::nullopt, left_out);
  if (!bytes) return platform::forward_error(bytes);
  return pcblib::open_pcblib_bytes(std::move(*bytes), "extracted.PcbLib");
}

}  // namespace norvex::pcb::extraction
