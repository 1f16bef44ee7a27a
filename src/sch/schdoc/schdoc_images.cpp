/*
 * Turns the pictures of a Storage stream into rows on the document and ties its Image records to
 * them. The steps depend on each other: reading fills `image_storage`, assigning derives
 * `image_storage_index` from those rows, and binding follows that index to give records their
 * payloads. Index entries are matched to records by position alone, so the functions must all walk
 * the Image records in the order `for_each_image` sets. Rebuilding goes the other way, from
 * records to rows.
 */
#include "sch/schdoc/schdoc_images.hpp"

#include <algorithm>
#include <limits>
#include <memory>

#include "core/checked_arithmetic.hpp"
#include "sch/primitives/image_record.hpp"
#include "sch/schdoc/schdoc_warehouse.hpp"
#include "sch/schdoc/shared_storage_rows.hpp"
#include "sch/storage/blob.hpp"
#include "sch/storage/image_payload.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::schdoc {

namespace {

// Calls `visit` with every Image record of FileHeader, then Additional.
template <class Document, class Visit>
void for_each_image(Document& document, Visit&& visit) {
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    for (auto& record : document.in(w).records) {
      if (auto* image = record.template get_if<SchRecordVariant::Image>()) visit(*image);
    }
  }
}

}  // namespace

SchResult<void> read_storage_stream(const StreamMap& streams, SchDocument& document, RowBodies bodies,
                                    SharedStorageRows* shared) {
  // Cleared before the early return and before decoding, so a document read without a usable
  // stream, or whose read fails, keeps no rows from an earlier read.
  document.image_storage.clear();
  document.storage_irregular = false;
  const StreamBytes bytes = find_root_stream(streams, "Storage");
  if (!bytes || bytes->empty()) return {};
  bool binary_mode = false;
  BlobBudget budget{document.limits.decompressed_blob_bytes, document.limits.total_decompressed_blob_bytes, 0};
  auto stream = shared != nullptr && bodies == RowBodies::Inflated
                    ? shared->decode(bytes, budget.blob_bytes, budget.total_bytes)
                    : decode_auxiliary_stream(*bytes, "Icon storage", binary_mode, budget, bodies);
  if (!stream) return platform::forward_error(stream);
  // Taken before the rows are moved from and thinned of repeated names, so the counts and the
  // checks below speak of the rows as stored.
  const std::size_t row_count = stream->rows.size();
  core::add_saturating(document.source_counts.framed_records, 1);
  core::add_saturating(document.source_counts.framed_records, row_count);
  for (const auto& row : stream->rows) core::add_saturating(document.source_counts.storage_row_bytes, row.data.size());
  document.image_storage = dedupe_rows_ignoring_case(std::move(stream->rows));

  // A negative weight becomes 0 here, which would equal the row count of an empty stream; the
  // WeightNegative finding below still marks that case irregular.
  const std::uint64_t weight = static_cast<std::uint64_t>(std::max<std::int32_t>(stream->weight, 0));
  bool irregular = !stream->header_terminated || !stream->trailing_bytes.empty() ||
                   weight != std::min<std::uint64_t>(row_count, std::numeric_limits<std::int32_t>::max()) ||
                   document.image_storage.size() != row_count;
  // Only these three findings make the storage irregular; the others leave the flag as computed
  // above.
  for (AuxiliaryFinding finding : stream->findings) {
    if (finding == AuxiliaryFinding::DuplicateHeaderKey || finding == AuxiliaryFinding::WeightNotInteger ||
        finding == AuxiliaryFinding::WeightNegative) {
      irregular = true;
    }
  }
  document.storage_irregular = irregular;
  // Pictures the header does not count, that end before it says, or whose bytes the read did not
  // take are not shown whole: the user is told. The other findings about the header lose nothing.
  for (std::string& loss : auxiliary_loss_texts("Storage", stream->weight, stream->losses)) {
    document.reading_findings.push_back(std::move(loss));
  }
  return {};
}

std::vector<ImageReference> collect_image_references(const SchDocument& document) {
  std::vector<ImageReference> references;
  for_each_image(document, [&](const ImageRecord& image) {
    const std::int64_t orientation = image.orientation.value;
    // An orientation outside 0 to 3 is passed on as 0, so both 5 and -1 become 0.
    references.push_back(ImageReference{
        orientation >= 0 && orientation <= 3 ? static_cast<std::uint32_t>(orientation) : 0u, image.file_name.value.str(),
        image.payload, image.embed_image.value});
  });
  return references;
}

void assign_document_image_storage(SchDocument& document) {
  document.image_storage_index = assign_image_storage_keys(document.image_storage, collect_image_references(document));
}

void bind_image_payloads(SchDocument& document) {
  std::size_t i = 0;
  for_each_image(document, [&](ImageRecord& image) {
    // Advanced before any return, since a record without an entry still takes up a position;
    // otherwise later records would get their neighbours' pictures.
    const std::size_t position = i++;
    if (position >= document.image_storage_index.size() || !document.image_storage_index[position]) return;
    const std::size_t k = *document.image_storage_index[position];
    if (k >= document.image_storage.size()) return;
    image.payload = document.image_storage[k].data.share();
    image.image_format = detect_image_format(*image.payload);
  });
}

SchResult<void> rebuild_image_storage(SchDocument& document) {
  const auto references = collect_image_references(document);
  // The old rows go in too, which lets an unchanged picture keep the compressed bytes it was read
  // with.
  auto rows = build_image_storage(references, document.image_storage);
  // Returning before the first assignment leaves rows, index and flag as they were on failure.
  if (!rows) return platform::forward_error(rows);
  document.image_storage = std::move(*rows);
  // New rows may sit at other positions, so the old index no longer holds; the records have not
  // changed, so the same references serve.
  document.image_storage_index = assign_image_storage_keys(document.image_storage, references);
  document.storage_irregular = false;
  return {};
}

}  // namespace norvex::sch::schdoc
