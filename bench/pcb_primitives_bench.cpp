/*
 * Builds one byte stream of primitive records, indexes it into frames, and times decoding every
 * frame and serializing the result again. The stream repeats a fixed list of record templates, so
 * its mix is the same in every run. Building and indexing happen once, ahead of the timed loop,
 * which hands each frame to a switch on its kind. Regions and component bodies are decoded but not
 * serialized. The sizes that come back are added up only to keep the work from being optimized
 * away.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "core/bytes.hpp"
#include "pcb/records/primitive_frames.hpp"
#include "pcb/primitives/arc.hpp"
#include "pcb/primitives/component_body.hpp"
#include "pcb/primitives/fill.hpp"
#include "pcb/primitives/pad.hpp"
#include "pcb/primitives/pad_authoring.hpp"
#include "pcb/primitives/region.hpp"
#include "pcb/primitives/text.hpp"
#include "pcb/primitives/track.hpp"
#include "pcb/primitives/via.hpp"
#include "pcb/records/record_reader.hpp"

namespace {

using namespace norvex::pcb;
using namespace norvex::pcb::primitives;

// Lays out one id byte, a four-byte little-endian payload length and the payload: simple_record(4,
// 46) gives 04 2E 00 00 00 and 46 bytes, 51 in all. The size must be at least 1, because the first
// payload byte is set without a check.
std::string simple_record(std::uint8_t id, std::size_t payload_size) {
  std::string out(1, static_cast<char>(id));
  norvex::core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(payload_size));
  std::string payload(payload_size, '\0');
  // The cast keeps the low eight bits, so the pattern wraps: byte 37 is 259 - 256 = 3.
  for (std::size_t i = 0; i < payload_size; ++i) payload[i] = static_cast<char>(i * 7);
  payload[0] = 1;
  out += payload;
  return out;
}

// A board Data stream of mixed primitives in the proportions boards have: tracks and pads
// first, then vias, arcs, texts, fills, regions and bodies.
std::string mixed_stream(std::size_t count) {
  SourceFreePad pad;
  pad.designator = "17";
  pad.layer = *encode_legacy_layer(PcbLayer::of(PcbLayerKind::Top));
  pad.top_width = pad.top_height = 600000;
  SourceFreeVia via;
  via.start_layer = *encode_legacy_layer(PcbLayer::of(PcbLayerKind::Top));
  via.end_layer = *encode_legacy_layer(PcbLayer::of(PcbLayerKind::Bottom));
  via.diameter = 50000;
  via.hole_size = 25000;
  SourceFreeRegion region;
  region.layer = *encode_legacy_layer(PcbLayer::of(PcbLayerKind::Top));
  region.outline = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  std::string text = simple_record(5, 230);
  // A second length-prefixed block follows the 230-byte one. Its length of 4 covers the count byte
  // 3 and the three letters after it.
  norvex::core::append_le<std::uint32_t>(text, 4);
  // The literal is split because a hex escape takes in every hex digit that follows, and a, b and
  // c are hex digits too.
  text +=
      "\x03"
      "abc";
  // Position sets the proportions: a template listed three times makes up three tenths of the
  // stream.
  const std::vector<std::string> templates = {simple_record(4, 46),        simple_record(4, 46),
                                              simple_record(4, 46),        *write_source_free_pad(pad),
                                              *write_source_free_pad(pad), *write_source_free_via(via),
                                              simple_record(1, 57),        text,
                                              simple_record(6, 47),        *write_source_free_region(region)};
  std::string out;
  // The ten templates take turns, so a million records hold each entry 100,000 times. A count
  // below ten leaves out the later entries.
  for (std::size_t i = 0; i < count; ++i) out += templates[i % templates.size()];
  return out;
}

// The decoded value and its written bytes are temporaries that die with the return statement, so
// they do not pile up over the stream and the peak heap stays independent of its length.
std::size_t decode_and_write(const PrimitiveFrame& frame, const PcbErrorContext& context, std::size_t index) {
  switch (frame.kind) {
    case PrimitiveKind::Arc:
      return serialize_source_backed_arc(*decode_arc_primitive(frame))->size();
    case PrimitiveKind::Pad:
      return serialize_source_backed_pad(*decode_pad_primitive(frame, context, index))->size();
    case PrimitiveKind::Via:
      return serialize_source_backed_via(*decode_via_primitive(frame, context, index))->size();
    case PrimitiveKind::Track:
      return serialize_source_backed_track(*decode_track_primitive(frame))->size();
    case PrimitiveKind::Text:
      return serialize_source_backed_text(*decode_text_primitive(frame, context, index))->size();
    case PrimitiveKind::Fill:
      return serialize_source_backed_fill(*decode_fill_primitive(frame))->size();
    case PrimitiveKind::Region:
      // Here the size of the outline is returned, and for a body the size of its properties, so
      // the sum over all frames is not a byte count.
      return decode_region_primitive(frame, context, index)->outline->size();
    case PrimitiveKind::ComponentBody:
      return decode_component_body(frame, context, index)->properties.size();
  }
  // Reached only by a kind that none of the cases names.
  return 0;
}

// Decodes one million mixed primitives and writes each back into a copy of its record.
void BM_PcbPrimitivesDecodeAndWrite(benchmark::State& state) {
  const std::string stream = mixed_stream(static_cast<std::size_t>(state.range(0)));
  const PcbErrorContext context = error_context_for_stream("bench", "Tracks6", "Tracks6/Data");
  RecordReader reader(context, stream);
  const PrimitiveFrameIndex frames = *index_primitive_frames(reader, context, std::nullopt);
  std::uint64_t allocations = 0;
  std::uint64_t peak = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    std::size_t written = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) written += decode_and_write(frames[i], context, i);
    benchmark::DoNotOptimize(written);
    // Overwritten in each iteration, so the counters below describe one pass over all frames.
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(frames.size()));
  // The library multiplies this value by the iterations and divides by the time, so the frames of
  // one pass are given here.
  state.counters["primitives_per_second"] =
      benchmark::Counter(static_cast<double>(frames.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["stream_MiB"] = static_cast<double>(stream.size()) / (1024.0 * 1024.0);
  // One allocation per written record (none for the views of Regions and bodies).
  state.counters["allocations_per_primitive"] = static_cast<double>(allocations) / static_cast<double>(frames.size());
  state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PcbPrimitivesDecodeAndWrite)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
