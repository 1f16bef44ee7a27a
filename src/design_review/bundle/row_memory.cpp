#include "design_review/bundle/row_memory.hpp"

#include <limits>

#include "core/checked_arithmetic.hpp"
#include "core/running_count.hpp"
#include "sch/storage/image_payload.hpp"
#include "design_review/graphics/sheet_pictures.hpp"
#include "schematic/source/source_image/image_resources.hpp"

namespace norvex::design_review {

namespace {

using core::saturating_add;

// Judged on real sheets: a drawn page, its commands, their JSON, the bindings and the SVG, is
// counted at 12 times the sheet's stored bytes, its pictures apart, which lets the real project's
// four largest pages be drawn at once (measured whole, its review then peaks at about 2.2 times
// its compile; when the commands took larger entries and grew their list by doubling, four at
// a time took it to 2.4); the tagged JSON of a sheet and its strict read-back about 4 times; its notes at
// most the sheet again; a compile about 8 times its sheets.
constexpr std::uint64_t kPageFactor = 12;
constexpr std::uint64_t kSourceJsonFactor = 4;
constexpr std::uint64_t kNotesFactor = 1;
// The notes' read-back takes its values out of the text onto a scratch tape, whose first block
// of entries is 1 MiB however short the text: the most a notes row holds is that block, not the
// sheet's bytes.
constexpr std::uint64_t kNotesReadBackBytes = std::uint64_t{1} << 20;
constexpr std::uint64_t kCompileFactor = 8;
// The rows in flight may hold half as much again as a compile of their documents: the real
// project's four largest pages are then drawn at once, beside the notes and source exports, and
// its review peaks at about 2.2 times its compile.
constexpr std::uint64_t kRowsFactor = 12;

std::uint64_t saturating_times(std::uint64_t a, std::uint64_t factor) {
  std::uint64_t product = 0;
  return core::mul_wraps(a, factor, &product) ? std::numeric_limits<std::uint64_t>::max() : product;
}

std::uint64_t stored_sources_bytes(std::span<const design::LoadedSchematicSource> documents) {
  std::uint64_t total = 0;
  for (const auto& source : documents) total = saturating_add(total, stored_document_bytes(source.document));
  return total;
}

}  // namespace

std::uint64_t stored_document_bytes(const sch::schdoc::SchDocument& document) {
  std::uint64_t total = 0;
  for (const auto& [path, bytes] : document.stored_streams) {
    if (bytes) total = saturating_add(total, bytes->size());
  }
  return total;
}

std::uint64_t embedded_picture_bytes(const sch::schdoc::SchDocument& document,
                                     const graphics::SheetPictures* decoded) {
  std::uint64_t total = 0;
  for (const auto& row : document.image_storage) {
    auto payload = decoded != nullptr ? schematic::embedded_image_source(row.data.share(), &decoded->cache())
                                      : schematic::embedded_image_source(row.data);
    if (!payload) continue;
    // A page takes a picture the run has decoded already, or decodes ahead of it, as it stands.
    if (decoded != nullptr && decoded->decoded_ahead(payload->sha256)) continue;
    const auto size = sch::sniff_image_format(payload->split.image);
    if (!size) continue;
    total = saturating_add(total, saturating_times(std::uint64_t{size->first} * size->second, 4));
  }
  return total;
}

std::uint64_t row_memory_estimate(RowMaking making, const RootSources& sources, std::uint64_t budget,
                                  const graphics::SheetPictures* decoded) {
  if (sources.document == nullptr) return budget;
  const std::uint64_t stored = stored_document_bytes(*sources.document);
  switch (making) {
    case RowMaking::Notes: return saturating_add(saturating_times(stored, kNotesFactor), kNotesReadBackBytes);
    case RowMaking::SourceJson: return saturating_times(stored, kSourceJsonFactor);
    case RowMaking::Page: break;
  }
  std::uint64_t page = saturating_add(saturating_times(stored, kPageFactor), embedded_picture_bytes(*sources.document, decoded));
  if (sources.compiled_per_page) {
    page = saturating_add(page, saturating_times(stored_sources_bytes(sources.design_sources), kCompileFactor));
  }
  return page;
}

std::uint64_t rows_memory_budget(std::span<const design::LoadedSchematicSource> documents) {
  return saturating_times(stored_sources_bytes(documents), kRowsFactor);
}

}  // namespace norvex::design_review
