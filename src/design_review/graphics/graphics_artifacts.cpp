/*
 * Turns one drawn schematic page into published files plus a receipt, and later holds that receipt
 * against what lies on disk. Staging checks the page's texts, fills the receipt and prepares the
 * files; placing then publishes them and marks the artifact as written, so staging has to come
 * first and its result is handed over whole. The later check compares request and artifact before
 * it touches the disk, then takes one of two roads: digests alone when the texts already passed
 * under equal limits, or a full read with the strict and scope checks repeated. Both roads keep
 * the same reading order, so the first fault met is the one reported. PublishedReceipts can be
 * filled beforehand on a thread pool and serves the digest road only.
 */
#include "design_review/graphics/graphics_artifacts.hpp"

#include <algorithm>
#include <limits>
#include <span>
#include <vector>

#include "core/checked_reserve.hpp"
#include "core/sha256.hpp"
#include "design/json_documents.hpp"
#include "design/products.hpp"
#include "design_review/documents/paint_bindings_reader.hpp"
#include "design_review/natural_root.hpp"
#include "platform/forward_error.hpp"
#include "platform/ordered_work.hpp"
#include "prepared_graphics/page_graphics.hpp"

namespace norvex::design_review::graphics {

using design::ContractLimits;

namespace {

constexpr std::string_view kGraphicsTooLong = "Published graphics exceeds the caller byte limit";
constexpr std::string_view kGraphicsDiffer = "Published graphics bytes differ from the live pair";
constexpr std::size_t kReceiptThreads = 8;

ReviewResult<void> check_file_receipt(const FileReceipt& receipt, std::string_view bytes) {
  if (!receipt_names(receipt, bytes)) return review_failure(std::string(kGraphicsDiffer));
  return {};
}

// Folds the two ways a read can fall short into one failure: an error from the read itself is
// forwarded as it is, while a file over the limit gets the fixed too-long text. The caller holds
// the whole file in memory, unlike with published_file_receipt.
ReviewResult<std::string> read_published_graphics_file(const publication::ReviewOutputRoot& root,
                                                       std::string_view relative, std::uint64_t limit) {
  auto read = publication::read_published_file(root, relative, limit);
  if (!read) return platform::forward_error(read);
  if (read->exceeded) return review_failure(std::string(kGraphicsTooLong));
  return std::move(read->bytes);
}

// The checks of read_checked_paint_bindings with the Paint IR's digest already taken; the strict
// check is left out only for texts that have passed it under the same limits.
ReviewResult<void> check_paint_bindings_texts(std::string_view paint_ir, std::string_view paint_ir_sha256,
                                              std::string_view bindings, const GraphicsRequest& request,
                                              const ContractLimits& limits, bool strict_already = false) {
  if (!strict_already) {
    // The Paint IR goes first, so when both texts are malformed its error is the one returned.
    // Nothing is parsed as bindings until both have passed.
    for (std::string_view text : {paint_ir, bindings}) {
      if (auto strict = design::validate_strict_json(text, limits); !strict) {
        return std::unexpected(ReviewError::of(strict.error()));
      }
    }
  }
  auto document = documents::read_paint_bindings(bindings);
  if (!document) return std::unexpected(ReviewError::message(document.error().text()));
  const auto& scope = document->scope;
  // Bindings are tied to one occurrence, one document and one physical page. An absent page_ref is
  // a mismatch, and it is tested before it is dereferenced; a page_member that is present is a
  // mismatch whatever its value. The last comparison ties the bindings to the exact Paint IR bytes
  // through their digest, so bindings for the right page but another drawing of it are refused
  // too.
  if (scope.instance_path != request.instance_path || scope.document_path != request.document_path ||
      !scope.page_ref || *scope.page_ref != request.page_ref || scope.page_member.has_value() ||
      document->paint_sha256 != paint_ir_sha256) {
    return review_failure(std::string(kBindingsContradict));
  }
  return {};
}

// The page's objects drawn approximately as its manifest entry lists them, in the order met.
std::vector<documents::ApproximatedObjectRow> approximated_rows(std::span<const schematic::ApproximatedObject> objects) {
  std::vector<documents::ApproximatedObjectRow> rows;
  core::reserve_bounded(rows, objects.size());
  for (const schematic::ApproximatedObject& object : objects) {
    documents::ApproximatedObjectRow row;
    // An object without a source record still gets a row: kind, source_key and unique_id stay as
    // the row was constructed, and the reason is filled in either way.
    if (object.source) {
      row.kind = std::string(design::schematic_object_kind_name(object.source->record_kind));
      row.source_key = object.source->source_key;
      row.unique_id = object.source->unique_id;
    }
    if (!object.name.empty()) row.name = object.name;
    row.reason = object.reason;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

FileReceipt file_receipt_of(std::string_view bytes) { return {core::sha256_hex(bytes), bytes.size()}; }

bool receipt_names(const FileReceipt& receipt, std::string_view bytes) {
  return bytes.size() == receipt.bytes && core::sha256_hex(bytes) == receipt.sha256;
}

ReviewResult<PublishedReceipt> published_file_receipt(const publication::ReviewOutputRoot& root,
                                                      std::string_view relative, std::uint64_t limit) {
  core::Sha256 digest;
  auto read = publication::read_published_file_in_pieces(root, relative, limit,
                                                         [&](std::string_view piece) { digest.update(piece); });
  if (!read) return platform::forward_error(read);
  // The digest at this point does not stand for the file, so it is dropped and the receipt left
  // empty. Callers have to look at `exceeded` before comparing the receipt, or a long file would
  // be reported as a changed one.
  if (read->exceeded) return PublishedReceipt{{}, true};
  return PublishedReceipt{{core::digest_to_hex(digest.finish()), read->size}, false};
}

PublishedReceipts PublishedReceipts::take(const publication::ReviewOutputRoot& root,
                                          std::vector<std::pair<std::string, std::uint64_t>> files,
                                          std::uint64_t limit) {
  // One slot per file, sized before the pool starts and not resized after, so that each worker can
  // write to its own index without a lock.
  std::vector<std::optional<ReviewResult<PublishedReceipt>>> results(files.size());
  // Each file is read through one small buffer on the stack and held nowhere, so no bound on
  // memory holds the pool back; its length still tells the program how much the pool reads, and
  // so how its threads take their heaps.
  std::vector<std::uint64_t> estimates;
  core::reserve_bounded(estimates, files.size());
  for (const auto& file : files) estimates.push_back(file.second);
  platform::WorkBounds bounds = platform::bounded_work(estimates, std::numeric_limits<std::uint64_t>::max());
  bounds.memory_bytes = std::numeric_limits<std::uint64_t>::max();
  // A bundle's files are digested in a few milliseconds at the end of the run, with nothing else
  // left to do: eight threads take about two of them off the real project's 40 MB rather than
  // four, each adding little more than its stack to the run's memory, since what it reads passes
  // through a buffer there.
  bounds.threads = std::min<std::size_t>(bounds.threads, kReceiptThreads);
  // A failed read is stored in its slot like any other result instead of stopping the pool; it
  // surfaces when a check asks for that path. The workers read the paths in `files` by reference,
  // so these may be moved out only after this call has returned.
  platform::run_ordered_work(
      estimates, bounds, [&](std::size_t i) { results[i].emplace(published_file_receipt(root, files[i].first, limit)); },
      [](std::size_t) { return true; });
  PublishedReceipts receipts;
  receipts.limit_ = limit;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Every slot must be filled by now, as it is dereferenced without a test. If a path was given
    // twice, the later entry replaces the earlier.
    receipts.taken_.insert_or_assign(std::move(files[i].first), std::move(*results[i]));
  }
  return receipts;
}

ReviewResult<PublishedReceipt> PublishedReceipts::of(const publication::ReviewOutputRoot& root,
                                                     std::string_view relative, std::uint64_t limit) const {
  // A stored result holds only for the limit it was taken under: a 100-byte file taken under 80 is
  // marked exceeded, yet under 120 it has a receipt. A default-constructed object has an empty
  // map, so each request goes to the disk.
  if (limit == limit_) {
    if (const auto found = taken_.find(relative); found != taken_.end()) return found->second;
  }
  return published_file_receipt(root, relative, limit);
}

ReviewResult<void> read_checked_paint_bindings(std::string_view paint_ir, std::string_view bindings,
                                               const GraphicsRequest& request, const ContractLimits& limits) {
  return check_paint_bindings_texts(paint_ir, core::sha256_hex(paint_ir), bindings, request, limits);
}

ReviewResult<StagedGraphics> stage_graphics_artifacts(PreparedPage prepared, const GraphicsRequest& request,
                                                      const publication::ReviewOutputRoot& root,
                                                      const publication::ReviewPathSet& destinations,
                                                      const ContractLimits& limits) {
  // The outcome starts as unavailable with no files, and a return before the files are receipted
  // leaves it so. The written status is set in place_graphics_artifacts, after the files are
  // placed.
  StagedGraphics staged{GraphicsReceipt{request, std::nullopt,
                                        documents::ReviewArtifact{documents::ReviewArtifactKind::SchematicGraphics,
                                                                  request.definition_ref, request.instance_path,
                                                                  request.realized_page_ref, request.document_path,
                                                                  documents::ArtifactUnavailable{}}},
                        {},
                        std::nullopt,
                        {}};
  GraphicsReceipt& receipt = staged.receipt;
  if (!prepared) {
    // Only a failure that belongs to the page itself becomes an unavailable artifact, with its
    // message kept as the reason. Any other error is returned, and the caller gets no receipt.
    if (!is_page_failure(prepared.error())) return std::unexpected(ReviewError::of(prepared.error()));
    receipt.artifact.status = documents::ArtifactUnavailable{prepared.error().message()};
    return staged;
  }
  const auto& page = *prepared;
  // The bindings name the digest of these very bytes, taken as they were made and checked by the
  // page's own bindings check; it is not taken a third time.
  FileReceipt paint_ir{page.paint_bindings.paint_sha256, page.paint_ir_json.size()};
  // The page's two texts were each read back strictly as they were written, under its limits.
  const bool strict_already = page.limits == limits;
  if (auto checked = check_paint_bindings_texts(page.paint_ir_json, paint_ir.sha256, page.paint_bindings_json, request,
                                                limits, strict_already);
      !checked) {
    return platform::forward_error(checked);
  }
  receipt.texts_checked_under = limits;
  // The positions matter: 0 is the SVG, 1 the Paint IR and 2 the bindings, and both
  // files_checked_by_digest and check_graphics_receipts index by them. `paint_ir` is moved from
  // here, so the check above had to use its digest first.
  receipt.files = std::vector<FileReceipt>{file_receipt_of(page.svg), std::move(paint_ir),
                                          file_receipt_of(page.paint_bindings_json)};
  staged.approximated = approximated_rows(page.approximated);
  const std::pair<const std::string*, const std::string*> files[] = {{&request.svg_path, &page.svg},
                                                                     {&request.paint_ir_path, &page.paint_ir_json},
                                                                     {&request.bindings_path, &page.paint_bindings_json}};
  for (const auto& [path, bytes] : files) {
    auto file = [&]() -> ReviewResult<publication::StagedReviewFile> {
      // A file of exactly the limit passes: with a limit of 100, 100 bytes are staged and 101 are
      // refused. The lambda lets this refusal and a staging error leave by the same path below.
      if (bytes->size() > limits.max_output_bytes) return review_failure("Graphics artifact exceeds max_output_bytes");
      return publication::stage_destination_in_plan(root, *path, *bytes, destinations);
    }();
    if (!file) {
      // The failure is kept, not returned, because files staged before it are still to be placed
      // in their turn. If the Paint IR fails, for example, the SVG is already in `files` and the
      // bindings are not tried.
      staged.failure = std::move(file.error());
      break;
    }
    // `path` points into the caller's request, so that request must outlive the StagedGraphics.
    staged.files.emplace_back(path, std::move(*file));
  }
  return staged;
}

ReviewResult<GraphicsReceipt> place_graphics_artifacts(StagedGraphics staged, const GraphicsRequest& request,
                                                       publication::ReviewPathSet& published) {
  // When placing fails midway, the paths already placed stay in `published`, which therefore tells
  // the caller what reached the bundle even on failure.
  for (auto& [path, file] : staged.files) {
    if (auto placed = file.place(); !placed) return platform::forward_error(placed);
    published.insert(*path);
  }
  if (staged.failure) return std::unexpected(std::move(*staged.failure));
  GraphicsReceipt receipt = std::move(staged.receipt);
  // A page recorded as unavailable has no files and keeps its status and message unchanged.
  if (receipt.files) {
    receipt.artifact.status = documents::ArtifactWritten{request.svg_path, request.paint_ir_path, request.bindings_path,
                                                         std::move(staged.approximated)};
  }
  return receipt;
}

ReviewResult<GraphicsReceipt> write_graphics_artifacts(PreparedPage prepared, const GraphicsRequest& request,
                                                       const publication::ReviewOutputRoot& root,
                                                       const publication::ReviewPathSet& destinations,
                                                       publication::ReviewPathSet& published,
                                                       const ContractLimits& limits) {
  auto staged = stage_graphics_artifacts(std::move(prepared), request, root, destinations, limits);
  if (!staged) return platform::forward_error(staged);
  return place_graphics_artifacts(std::move(*staged), request, published);
}

std::optional<std::array<DigestedFile, 3>> files_checked_by_digest(const GraphicsReceipt& receipt,
                                                                   const ContractLimits& limits) {
  // Without files there is nothing to digest, and without equal limits an earlier pass says
  // nothing about the outcome now.
  if (!receipt.files || !receipt.texts_checked_under || !(*receipt.texts_checked_under == limits)) return std::nullopt;
  const auto& files = *receipt.files;
  const auto& request = receipt.request;
  // The order changes from storage to reading order, hence the indices 1, 2, 0. The pointers lead
  // into `receipt`, which must outlive the returned array.
  return std::array<DigestedFile, 3>{DigestedFile{&request.paint_ir_path, &files[1]},
                                     DigestedFile{&request.bindings_path, &files[2]},
                                     DigestedFile{&request.svg_path, &files[0]}};
}

ReviewResult<void> check_graphics_receipts(const GraphicsReceipt& receipt, const GraphicsRequest& request,
                                           const documents::ReviewArtifact& artifact,
                                           const publication::ReviewOutputRoot& root, const ContractLimits& limits,
                                           const PublishedReceipts& on_disk_receipts) {
  // Compared before any read, so a contradicting manifest is reported even if the files are gone.
  // It also establishes that the receipt's own paths, used on the digest road, equal those of
  // `request`.
  if (!(receipt.request == request) || !(artifact == receipt.artifact)) {
    return review_failure("Graphics outcome differs from its actual current-operation receipt");
  }
  if (!receipt.files) return {};
  // The tighter limit rules: with 50 for input and 80 for output, a published file of 60 bytes is
  // too long.
  const std::uint64_t limit = std::min(limits.max_input_bytes, limits.max_output_bytes);
  const auto& files = *receipt.files;
  // Texts that passed the read-back under these limits before publication, found on disk with
  // the same digests, are the same bytes and would pass again: each file is then only digested
  // as it is read, in the same order (Paint IR, bindings, SVG).
  if (const auto digested = files_checked_by_digest(receipt, limits)) {
    for (const auto& [path, expected] : *digested) {
      auto on_disk = on_disk_receipts.of(root, *path, limit);
      if (!on_disk) return platform::forward_error(on_disk);
      if (on_disk->exceeded) return review_failure(std::string(kGraphicsTooLong));
      if (!(on_disk->receipt == *expected)) return review_failure(std::string(kGraphicsDiffer));
    }
    return {};
  }
  auto paint_ir = read_published_graphics_file(root, request.paint_ir_path, limit);
  if (!paint_ir) return platform::forward_error(paint_ir);
  // The bytes are matched to the receipt before they are parsed, so an altered file is reported as
  // differing and not as malformed.
  if (auto same = check_file_receipt(files[1], *paint_ir); !same) return same;
  if (auto strict = design::validate_strict_json(*paint_ir, limits); !strict) {
    return std::unexpected(ReviewError::of(strict.error()));
  }
  auto bindings = read_published_graphics_file(root, request.bindings_path, limit);
  if (!bindings) return platform::forward_error(bindings);
  if (auto same = check_file_receipt(files[2], *bindings); !same) return same;
  // The receipt's digest can stand in for a fresh hash of the Paint IR, since the comparison above
  // has just shown that they agree.
  if (auto checked = check_paint_bindings_texts(*paint_ir, files[1].sha256, *bindings, request, limits); !checked) {
    return checked;
  }
  auto svg = read_published_graphics_file(root, request.svg_path, limit);
  if (!svg) return platform::forward_error(svg);
  // The SVG has no text check of its own on this road; its length and digest decide.
  return check_file_receipt(files[0], *svg);
}

}  // namespace norvex::design_review::graphics
