/*
 * Steps through one kind of primitive in a board section, and through two small lists needed for
 * the footprint output. The frame walk filters by kind, the shared step decodes and latches the
 * end or an error, and the functions here supply the decoder and any extra result. Absence of a
 * value means either the end or a failure, so callers must look at the error slot after the loop
 * to tell them apart.
 */
#include "pcb/extraction/document_iterators.hpp"

#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/records/text_codec.hpp"

namespace norvex::pcb::extraction {

std::optional<SectionFrameWalk::Step> SectionFrameWalk::next() {
  // A board that lacks the section gives an empty walk, not an error.
  if (section_ == nullptr) return std::nullopt;
  const PrimitiveFrameIndex& frames = section_->frames;
  while (next_ < frames.size()) {
    // The position advances before the kind is tested, so skipped frames count too: in Pad, Track,
    // Pad the pads have positions 0 and 2.
    const std::size_t position = next_++;
    const PrimitiveFrame frame = frames[position];
    if (frame.kind == kind_) return Step{frame, position, &frames.context};
  }
  return std::nullopt;
}

// The base keeps the address of the error slot, so the caller's variable must outlive the
// iterator.
DocumentPadIter::DocumentPadIter(const PcbDocument& document, std::optional<PcbError>& error_slot)
    : DocumentPrimitiveIter(document, PrimitiveSection::Pads6, PrimitiveKind::Pad, error_slot) {}
DocumentViaIter::DocumentViaIter(const PcbDocument& document, std::optional<PcbError>& error_slot)
    : DocumentPrimitiveIter(document, PrimitiveSection::Vias6, PrimitiveKind::Via, error_slot) {}
DocumentTextIter::DocumentTextIter(const PcbDocument& document, std::optional<PcbError>& error_slot)
    : DocumentPrimitiveIter(document, PrimitiveSection::Texts6, PrimitiveKind::Text, error_slot),
      wide_strings(document.wide_strings_table()) {}
DocumentRegionIter::DocumentRegionIter(const PcbDocument& document, std::optional<PcbError>& error_slot)
    : DocumentPrimitiveIter(document, PrimitiveSection::Regions6, PrimitiveKind::Region, error_slot) {}
DocumentShapeBasedRegionIter::DocumentShapeBasedRegionIter(const PcbDocument& document,
                                                           std::optional<PcbError>& error_slot)
    : DocumentPrimitiveIter(document, PrimitiveSection::ShapeBasedRegions6, PrimitiveKind::Region, error_slot) {}

std::optional<primitives::PadPrimitive> next_document_pad(DocumentPadIter& iter) { return iter.step(primitives::decode_pad_primitive); }

std::optional<DocumentVia> next_document_via(DocumentViaIter& iter) {
  // The count is taken before the step, which increments it on success; the first via therefore
  // gets number 0.
  const std::uint64_t number = iter.decoded();
  auto via = iter.step(primitives::decode_via_primitive);
  if (!via) return std::nullopt;
  return DocumentVia{std::move(*via), number};
}

std::optional<primitives::ResolvedText> next_document_text(DocumentTextIter& iter) {
  auto text = iter.step(primitives::decode_text_primitive);
  if (!text) return std::nullopt;
  return primitives::resolve_text_string(iter.wide_strings, *text);
}

std::optional<primitives::RegionPrimitive> next_document_region(DocumentRegionIter& iter) {
  return iter.step(primitives::decode_region_primitive);
}

std::optional<primitives::ShapeBasedRegionPrimitive> next_document_shape_based_region(DocumentShapeBasedRegionIter& iter) {
  return iter.step(primitives::decode_shape_based_region);
}

std::optional<std::string> next_encoded_catalog_name(CatalogNameIter& iter) {
  if (iter.next >= iter.names.size()) return std::nullopt;
  auto encoded = encode_framed_pascal_string(iter.names[iter.next]);
  if (!encoded) {
    // The slot is optional here; without one, a failed name looks just like the end of the list.
    if (iter.error_slot != nullptr) {
      *iter.error_slot = footprint_extraction_error("catalog_name", encoded.error().message());
    }
    // Jumping to the end makes the failure final: later calls return nothing, even if encodable
    // names follow.
    iter.next = iter.names.size();
    return std::nullopt;
  }
  ++iter.next;
  return std::move(*encoded);
}

std::optional<std::pair<std::string, std::string>> next_expansion_property_pair(ExpansionPairIter& iter) {
  while (iter.next < iter.pairs.size()) {
    auto& pair = iter.pairs[iter.next++];
    // The comparison is exact, so a key that differs in case is kept.
    if (iter.skip_manual_paste && pair.first == "PASTEMASKEXPANSION_MANUAL") continue;
    // The pair is moved out of the iterator's own array, so the walk can be made once per
    // iterator.
    return std::move(pair);
  }
  return std::nullopt;
}

}  // namespace norvex::pcb::extraction
