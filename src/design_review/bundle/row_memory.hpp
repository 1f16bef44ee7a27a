#pragma once

// What making one row's product holds in memory at most, roughly, judged from the sources it is
// made of, and the memory the rows made side by side may hold at once: the bounds of the pool
// the bundle's rows are made on. The figures only schedule the work; no product depends on them.

#include <cstdint>
#include <span>

#include "design/sources.hpp"
#include "design_review/natural_root.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::design_review::graphics {
class SheetPictures;
}  // namespace norvex::design_review::graphics

namespace norvex::design_review {

// The document's streams as the file stores them.
std::uint64_t stored_document_bytes(const sch::schdoc::SchDocument& document);

// The pixels of the document's embedded pictures as their own headers state their sizes, four
// bytes each: what decoding them takes, however small the stored pictures are. Those `decoded`
// holds already, or decodes ahead of the pages, are left out.
std::uint64_t embedded_picture_bytes(const sch::schdoc::SchDocument& document,
                                     const graphics::SheetPictures* decoded = nullptr);

// The products a row is made into away from the order of the rows.
enum class RowMaking { Notes, SourceJson, Page };

// The most a row's making holds at once: a page its drawing commands, their texts and SVG, its
// pictures decoded and, where its design is compiled again for each page, that compilation; a
// source export its text and the JSON read back; the notes their records and their read-back. A
// row whose document the root does not keep is given the budget, so that it is made alone. The
// pictures `decoded` holds or decodes ahead are not decoded by the page.
std::uint64_t row_memory_estimate(RowMaking making, const RootSources& sources, std::uint64_t budget,
                                  const graphics::SheetPictures* decoded = nullptr);

// What the rows in flight may hold together: half as much again as compiling the documents
// holds, so that a review made side by side stays within a small multiple of a compile.
std::uint64_t rows_memory_budget(std::span<const design::LoadedSchematicSource> documents);

}  // namespace norvex::design_review
