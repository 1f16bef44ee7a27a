// Fuzz target: every primitive decoder over every frame of a mutated Data stream, with the
// write-back of unchanged and edited primitives; the same bytes read as MODEL records, embedded
// model metadata and via-structure records.
//
// Input: a primitive Data stream. Checked: unchanged primitives write back their source bytes,
// edited ones keep their framing, and nothing reads outside its record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "pcb/models/embedded_model.hpp"
#include "pcb/models/model_record.hpp"
#include "pcb/primitives/arc.hpp"
#include "pcb/primitives/binary64_contour.hpp"
#include "pcb/primitives/component_body.hpp"
#include "pcb/primitives/fill.hpp"
#include "pcb/primitives/pad.hpp"
#include "pcb/primitives/region.hpp"
#include "pcb/primitives/shape_based_region.hpp"
#include "pcb/primitives/text.hpp"
#include "pcb/primitives/track.hpp"
#include "pcb/primitives/via.hpp"
#include "pcb/streams/via_structure.hpp"
#include "pcb/records/record_reader.hpp"

namespace {

using namespace norvex::pcb;
using namespace norvex::pcb::primitives;

// Aborts instead of using assert, so a broken rule still stops the fuzzer when NDEBUG turns
// assertions off.
void require(bool holds) {
  if (!holds) std::abort();
}

// Unchanged, the record comes back as it was; detached, it keeps its length.
template <class Primitive, class Serialize>
void check_write_back(Primitive primitive, const PrimitiveFrame& frame, Serialize serialize) {
  // The primitive was taken by value, so the detach below changes only this copy and the caller
  // can go on editing its own. Refusing to write an unedited primitive counts as a failure here,
  // not just writing different bytes.
  auto unchanged = serialize(primitive);
  require(unchanged && *unchanged == frame.bytes);
  primitive.header.detach();
  // A serializer may refuse the detached primitive. If it does write one, only the length is
  // compared, because the net and component bytes are expected to differ.
  if (auto detached = serialize(primitive)) require(detached->size() == frame.bytes.size());
}

// A view lies inside the bytes it was cut from.
bool inside(std::string_view part, std::string_view whole) {
  // Empty views pass first, since a default-constructed view has a null data pointer that would
  // fail the range test without pointing at anything.
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

// Tries each decoder on the frame whatever its kind. A failed decode is an accepted outcome and
// skips that block; the checks apply once a decoder has taken the bytes.
void decode_every_kind(const PrimitiveFrame& frame, const PcbErrorContext& context, std::size_t index,
                       const WideStringsTable& wide_strings) {
  if (auto arc = decode_arc_primitive(frame)) {
    check_write_back(*arc, frame, serialize_source_backed_arc);
    // This edit is only written back to exercise the path; neither success nor the resulting bytes
    // are checked.
    arc->v7_layer_id = 0x01000002;
    (void)serialize_source_backed_arc(*arc);
  }
  if (auto track = decode_track_primitive(frame)) check_write_back(*track, frame, serialize_source_backed_track);
  if (auto fill = decode_fill_primitive(frame)) check_write_back(*fill, frame, serialize_source_backed_fill);
  if (auto via = decode_via_primitive(frame, context, index))
    check_write_back(*via, frame, serialize_source_backed_via);
  if (auto pad = decode_pad_primitive(frame, context, index)) {
    // Both views must point into the frame before the pad is written back.
    require(inside(pad->source.payload, frame.bytes) && inside(pad->source.by_layer_payload, frame.bytes));
    check_write_back(*pad, frame, serialize_source_backed_pad);
    pad->v7_layer_id = 0x01000001;
    // Toggling a flag, rather than setting it, makes this a real change whatever value the input
    // held.
    pad->layer_flags[5] = !pad->layer_flags[5];
    if (auto edited = serialize_source_backed_pad(*pad)) {
      // A re-framed Pad is still one Pad frame.
      RecordReader reader(context, *edited);
      auto frames = index_primitive_frames(reader, context, std::nullopt);
      // One frame with the reader at the end shows that the rewritten lengths cover the bytes
      // exactly, with nothing left over.
      require(frames && frames->size() == 1 && reader.at_end());
      auto again = decode_pad_primitive((*frames)[0], context, 0);
      require(again && again->layer_flags == pad->layer_flags);
    }
  }
  if (auto text = decode_text_primitive(frame, context, index)) {
    auto unchanged = serialize_source_backed_text(*text);
    // Only the leading bytes are compared, so the text serializer may return more than the frame
    // held, but may not change what was there.
    require(unchanged && unchanged->substr(0, frame.bytes.size()) == frame.bytes);
    (void)resolve_text_string(&wide_strings, *text);
    (void)resolve_text_string(nullptr, *text);
  }
  if (auto region = decode_region_primitive(frame, context, index)) {
    require(inside(region->trailing, region->payload) && inside(region->hole_block, region->payload));
  }
  if (auto region = decode_shape_based_region(frame, context, index)) {
    ExtendedVertexPoints points{region->extended_outline, FootprintPlacement{7, -9, 33.5, true}};
    while (true) {
      // The result has two levels: the outer one must not fail, and an empty inner optional ends
      // the walk.
      auto point = next_extended_vertex_point(points);
      require(point.has_value());
      if (!*point) break;
    }
  }
  if (auto body = decode_component_body(frame, context, index)) {
    (void)component_body_model_checksum(*body);
    // A refused move is fine, but a produced record must frame as exactly one primitive and be
    // readable by the extraction decoder.
    if (auto moved = extract_component_body_contour(*body, {100, 200, 90, true}, PcbLayer::mechanical(2), "A=1")) {
      RecordReader reader(context, *moved);
      auto frames = index_primitive_frames(reader, context, std::nullopt);
      require(frames && frames->size() == 1 && decode_component_body_for_extraction((*frames)[0]));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Every frame gets the same stream names, whatever its kind; they only serve as the context
  // handed to the decoders.
  const PcbErrorContext context = error_context_for_stream("fuzz", "Pads6", "Pads6/Data");

  // The same bytes as a WideStrings6 section, for the Texts.
  const SideSection wide{"WideStrings6", OpenedSection{{}, bytes, 1000}};
  const WideStringsTable wide_strings = parse_wide_strings(wide);

  RecordReader reader(context, bytes);
  // Bytes that do not split into frames skip the primitive decoders, while the model and
  // via-structure checks below still run on them.
  if (auto frames = index_primitive_frames(reader, context, std::nullopt)) {
    for (std::size_t i = 0; i < frames->size(); ++i) decode_every_kind((*frames)[i], context, i, wide_strings);
  }

  // MODEL records one after the other; an unchanged record writes back as stored.
  for (std::size_t offset = 0; offset < bytes.size();) {
    auto parsed = models::parse_model_record(bytes, offset);
    if (!parsed) break;
    // The second member of the pair is the number of bytes the record took, so the comparison
    // covers just this record and not the rest of the input.
    require(models::author_model_record(parsed->first) == bytes.substr(offset, parsed->second));
    parsed->first.rotx += 1;
    (void)models::author_model_record(parsed->first);
    // A successful parse has to consume at least one byte, or the loop would not advance.
    offset += parsed->second;
  }

  // The input stands as the metadata stream beside two one-byte model streams, so metadata can
  // refer to entries that exist and to ones that do not.
  OleInventory library;
  library.add_stream("Library/Models/Data", std::string(bytes));
  library.add_stream("Library/Models/0", "x");
  library.add_stream("Library/Models/1", "x");
  if (auto models = models::read_library_models(library)) (void)models::find_body_model(*models, bytes);

  const SideSection structures{"ViaStructureManager", OpenedSection{{}, bytes, 1000}};
  for (const ViaStructureDefinition& definition : parse_via_structure_definitions(structures)) {
    const ViaStructure structure = via_structure_from_board(definition);
    const ViaStructureSite site{structure.structure_type, definition.ordinal, structure};
    (void)encode_via_structures(std::span(&site, 1));
  }
  (void)parse_via_structure_links(structures);
  // libFuzzer expects 0 from a normal run, also for inputs that no decoder accepted.
  return 0;
}
