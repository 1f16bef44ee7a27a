#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "pcb/board/pcbdoc.hpp"
#include "pcb/primitives/pad.hpp"
#include "pcb/primitives/region.hpp"
#include "pcb/primitives/shape_based_region.hpp"
#include "pcb/primitives/text.hpp"
#include "pcb/primitives/via.hpp"

namespace norvex::pcb::extraction {

// Walks over a board's primitives of one kind, decoding one frame per step. The first frame
// that does not decode ends the walk and leaves its error in the caller's slot; items yielded
// before it stay valid. An iterator views its document and lives no longer than it.

// The frames of one kind in one counted section, each with its position among all the
// section's frames.
class SectionFrameWalk {
 public:
  SectionFrameWalk(const PcbDocument& document, PrimitiveSection section, PrimitiveKind kind)
      : section_(document.primitive_section(section)), kind_(kind) {}
  struct Step {
    PrimitiveFrame frame;
    std::uint64_t position = 0;
    const PcbErrorContext* context = nullptr;  // the section's Data-stream context
  };
  std::optional<Step> next();

 private:
  const CountedSection* section_;
  PrimitiveKind kind_;
  std::size_t next_ = 0;
};

template <class Item>
class DocumentPrimitiveIter {
 public:
  DocumentPrimitiveIter(const PcbDocument& document, PrimitiveSection section, PrimitiveKind kind,
                        std::optional<PcbError>& error_slot)
      : walk_(document, section, kind), error_slot_(&error_slot) {}

  // Decodes the next frame with `decode(frame, context, position)`; nothing at the end.
  template <class Decode>
  std::optional<Item> step(Decode&& decode) {
    if (finished_) return std::nullopt;
    const auto next = walk_.next();
    if (!next) {
      finished_ = true;
      return std::nullopt;
    }
    PcbResult<Item> item = decode(next->frame, *next->context, next->position);
    if (!item) {
      *error_slot_ = std::move(item.error());
      finished_ = true;
      return std::nullopt;
    }
    ++decoded_;
    return std::move(*item);
  }
  std::uint64_t decoded() const { return decoded_; }

 private:
  SectionFrameWalk walk_;
  std::optional<PcbError>* error_slot_;
  bool finished_ = false;
  std::uint64_t decoded_ = 0;
};

// A Via of the board with its number among the board's Vias (from 0).
struct DocumentVia {
  primitives::ViaPrimitive via;
  std::uint64_t number = 0;
};

// The Pads of Pads6, Vias of Vias6, Texts of Texts6 (with their strings resolved through the
// board's WideStrings6 table), Regions of Regions6 and Region frames of ShapeBasedRegions6.
struct DocumentPadIter : DocumentPrimitiveIter<primitives::PadPrimitive> {
  DocumentPadIter(const PcbDocument& document, std::optional<PcbError>& error_slot);
};
struct DocumentViaIter : DocumentPrimitiveIter<primitives::ViaPrimitive> {
  DocumentViaIter(const PcbDocument& document, std::optional<PcbError>& error_slot);
};
struct DocumentTextIter : DocumentPrimitiveIter<primitives::TextPrimitive> {
  DocumentTextIter(const PcbDocument& document, std::optional<PcbError>& error_slot);
  const WideStringsTable* wide_strings;
};
struct DocumentRegionIter : DocumentPrimitiveIter<primitives::RegionPrimitive> {
  DocumentRegionIter(const PcbDocument& document, std::optional<PcbError>& error_slot);
};
struct DocumentShapeBasedRegionIter : DocumentPrimitiveIter<primitives::ShapeBasedRegionPrimitive> {
  DocumentShapeBasedRegionIter(const PcbDocument& document, std::optional<PcbError>& error_slot);
};

std::optional<primitives::PadPrimitive> next_document_pad(DocumentPadIter& iter);
std::optional<DocumentVia> next_document_via(DocumentViaIter& iter);
std::optional<primitives::ResolvedText> next_document_text(DocumentTextIter& iter);
std::optional<primitives::RegionPrimitive> next_document_region(DocumentRegionIter& iter);
std::optional<primitives::ShapeBasedRegionPrimitive> next_document_shape_based_region(DocumentShapeBasedRegionIter& iter);

// Footprint names encoded as framed one-byte-length strings; a name of 256 code-page bytes or
// more ends the walk with InvalidValue (field "catalog_name") in the slot.
struct CatalogNameIter {
  std::span<const std::string_view> names;
  std::optional<PcbError>* error_slot = nullptr;
  std::size_t next = 0;
};
std::optional<std::string> next_encoded_catalog_name(CatalogNameIter& iter);

// The seven mask-expansion pairs of a footprint, the "PASTEMASKEXPANSION_MANUAL" pair left out
// when the skip flag is set.
struct ExpansionPairIter {
  std::array<std::pair<std::string, std::string>, 7> pairs;
  bool skip_manual_paste = false;
  std::size_t next = 0;
};
std::optional<std::pair<std::string, std::string>> next_expansion_property_pair(ExpansionPairIter& iter);

}  // namespace norvex::pcb::extraction
