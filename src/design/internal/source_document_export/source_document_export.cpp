/*
 * Looks up a retained schematic by its registered path and exports it, either as tagged JSON or as
 * a list of its text annotations. Both exports check the selector's length, then resolve the path,
 * and stop at the first error, which goes back as a SourceExportError. The annotation export reads
 * records through views into the document and copies a row only once its count and string sizes
 * have passed the limits. The store is only read, and its map pointers must be set beforehand,
 * since lookups dereference them directly.
 */
#include "design/internal/source_document_export/source_document_export.hpp"

#include <algorithm>

#include "core/checked_arithmetic.hpp"
#include "design/internal/source/loaded_design.hpp"
#include "sch/json/schdoc_json.hpp"
#include "sch/kind_fields/coordinates.hpp"
#include "sch/primitives/label_records.hpp"
#include "sch/primitives/text_frame_records.hpp"
#include "sch/record/record_common.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::source_document_export {

namespace {

using project::ContractLimits;
using project::SchematicContractError;
using sch::SchRecordVariant;
using sch::schdoc::SchDocument;
using sch::schdoc::Warehouse;

SourceExportError contract(std::string_view code, std::string_view path, std::string_view detail) {
  return {SourceExportError::Contract{SchematicContractError::make(code, path, detail)}};
}

// The limit is inclusive: a selector of exactly max_string_bytes passes. Both exports call this
// before the lookup, so an overlong path is refused before a lookup error could copy it.
SourceExportResult<void> check_selector(std::string_view document_path, const ContractLimits& limits) {
  if (document_path.size() > limits.max_string_bytes) {
    return std::unexpected(contract("string_limit", "/document_path", "source document selector exceeds string limit"));
  }
  return {};
}

// One whole unit counts as 10 and the fraction is in ten-thousandths of 1, so whole 7 with
// fraction 5000 gives 70 + 0.5 = 70.5.
double coordinate(const sch::SchCoord& c) {
  return static_cast<double>(c.whole) * 10.0 + static_cast<double>(c.fraction) / 10000.0;
}

std::pair<double, double> point(const sch::SchPoint& p) { return {coordinate(p.x), coordinate(p.y)}; }

// An annotation's fields before anything of it is copied: its texts as views of the record.
struct TextRecordView {
  SchematicTextRecord::Kind kind = SchematicTextRecord::Kind::Label;
  std::pair<double, double> location;
  std::optional<std::pair<double, double>> corner;
  std::string_view text;
  std::optional<std::string_view> unique_id;
  std::optional<std::string_view> author;
  std::int64_t owner_index = 0;

  // Makes the owning row. The record must still be alive here, because the views point into it. An
  // absent id or author stays absent and does not become an empty string.
  SchematicTextRecord copy() const {
    SchematicTextRecord row{kind, location, corner, std::string(text), std::nullopt, std::nullopt, owner_index};
    if (unique_id) row.unique_id = std::string(*unique_id);
    if (author) row.author = std::string(*author);
    return row;
  }
};

// The annotation a record is, or none for every other kind.
std::optional<TextRecordView> text_record_of(const sch::SchRecord& record) {
  TextRecordView row;
  const auto& common = record.common();
  // The id and owner come from the part common to all kinds, so they are filled in before the kind
  // is known.
  if (common.unique_id.has_value()) row.unique_id = common.unique_id.view();
  row.owner_index = common.owner_index;
  if (const auto* note = record.get_if<SchRecordVariant::Note>()) {
    row.kind = SchematicTextRecord::Kind::Note;
    row.location = point(note->graphical.location);
    row.corner = point(note->corner);
    row.text = note->text.value.view();
    if (note->author.present) row.author = note->author.value.view();
    return row;
  }
  if (const auto* frame = record.get_if<SchRecordVariant::TextFrame>()) {
    row.kind = SchematicTextRecord::Kind::TextFrame;
    row.location = point(frame->graphical.location);
    row.corner = point(frame->corner);
    row.text = frame->text;
    return row;
  }
  if (const auto* label = record.get_if<SchRecordVariant::Label>()) {
    row.kind = SchematicTextRecord::Kind::Label;
    row.location = point(label->graphical.location);
    row.text = label->text.value.view();
    return row;
  }
  return std::nullopt;
}

}  // namespace

SourceExportResult<const SchDocument*> resolve_registered_source_document(const RetainedSourceStore& store,
                                                                          std::string_view document_path) {
  // The map compares transparently through std::less<>, so the view is looked up without building
  // a string. The match is exact, case included.
  auto found = store.registrations->find(document_path);
  if (found == store.registrations->end()) {
    return std::unexpected(SourceExportError{SourceExportError::UnknownDocument{std::string(document_path)}});
  }
  // With two positions under one path, choosing either would be a guess, so the path is refused.
  if (found->second.size() != 1) {
    return std::unexpected(SourceExportError{SourceExportError::AmbiguousDocument{std::string(document_path)}});
  }
  const std::uint64_t position = *found->second.begin();
  // Registrations are made from the sources themselves; one past them is never built.
  if (position >= store.sources.size()) {
    return std::unexpected(SourceExportError{SourceExportError::UnknownDocument{std::string(document_path)}});
  }
  // The pointer leads into the store's sources and is good only while they stay in place.
  return &store.sources[position].document;
}

SourceExportResult<const SchDocument*> source_document_for_page(const RetainedSourceStore& store,
                                                                std::string_view logical_document_path,
                                                                std::string_view document_path) {
  auto registered = store.registered_paths->find(logical_document_path);
  // A missing logical path and one registered under a different document path give the same error,
  // which names the requested document path. As this comes before the registration lookup, a
  // mismatch is reported as unknown even when the path is also ambiguous.
  if (registered == store.registered_paths->end() || registered->second != document_path) {
    return std::unexpected(SourceExportError{SourceExportError::UnknownDocument{std::string(document_path)}});
  }
  return resolve_registered_source_document(store, document_path);
}

SourceExportResult<std::string> render_source_document_json(const RetainedSourceStore& store,
                                                            std::string_view document_path,
                                                            const ContractLimits& limits) {
  // Unlike the annotation export, this one validates the limits themselves before using them.
  if (auto valid = project::validate_contract_limits(limits); !valid) {
    return std::unexpected(SourceExportError{SourceExportError::Contract{std::move(valid.error())}});
  }
  if (auto selector = check_selector(document_path, limits); !selector) return platform::forward_error(selector);
  auto document = resolve_registered_source_document(store, document_path);
  if (!document) return platform::forward_error(document);
  // The smaller bound wins: a caller allowing 1000 bytes for a document limited to 600 gets 600.
  const std::uint64_t output_limit = std::min<std::uint64_t>(limits.max_output_bytes, (*document)->limits.json_output_bytes);
  auto text = sch::json::serialize_schdoc_json_tagged(**document, output_limit);
  if (!text) return std::unexpected(SourceExportError{SourceExportError::Schematic{std::move(text.error())}});
  // The finished text is measured against the caller's limit alone; the document's own bound is
  // applied through the serializer.
  if (text->size() > limits.max_output_bytes) {
    return std::unexpected(contract("output_too_large", "", "schematic source JSON output byte limit exceeded"));
  }
  // The same caller limits govern this check, so text that fits in bytes can still be refused
  // here.
  if (auto strict = project::validate_strict_json(*text, limits); !strict) {
    return std::unexpected(SourceExportError{SourceExportError::Contract{std::move(strict.error())}});
  }
  return std::move(*text);
}

SourceExportResult<std::vector<SchematicTextRecord>> check_source_document_export_limits(
    const RetainedSourceStore& store, std::string_view document_path, const ContractLimits& limits) {
  if (auto selector = check_selector(document_path, limits); !selector) return platform::forward_error(selector);
  auto document = resolve_registered_source_document(store, document_path);
  if (!document) return platform::forward_error(document);
  // Both limits bound the number of rows, so the lower one decides.
  const std::uint64_t record_limit = std::min(limits.max_graphical_links, limits.max_array_elements);
  std::uint64_t total = 0;
  std::vector<SchematicTextRecord> rows;
  for (Warehouse warehouse : {Warehouse::FileHeader, Warehouse::Additional}) {
    const auto& list = (*document)->in(warehouse);
    // Only positions present in both lists are visited; a longer tail in either is left out.
    const std::size_t length = std::min(list.records.size(), list.handles.size());
    for (std::size_t i = 0; i < length; ++i) {
      const sch::SchRecord& record = list.records[i];
      const auto variant = record.variant();
      // Other kinds are skipped before the count check, so they never use up the record limit.
      // These three kinds must match the ones text_record_of handles, because its result is
      // dereferenced below without a test.
      if (variant != SchRecordVariant::Note && variant != SchRecordVariant::TextFrame && variant != SchRecordVariant::Label) {
        continue;
      }
      // Tested before the row is added: with a limit of 2, two annotations pass and the third
      // fails.
      if (rows.size() >= record_limit) {
        return std::unexpected(contract("collection_limit", "/text_records", "schematic text record count exceeds limit"));
      }
      const auto row = text_record_of(record);
      // The text comes first, then the id and author where present. A note with text Check, id
      // NOTEAAAA and author Ann adds 5 + 8 + 3 = 16 bytes to the total.
      for (const std::optional<std::string_view>& text : {std::optional(row->text), row->unique_id, row->author}) {
        if (!text) continue;
        if (text->size() > limits.max_string_bytes) {
          return std::unexpected(contract("string_limit", "/text_records", "schematic text record string exceeds limit"));
        }
        // A sum that overflows is pinned to the largest value, since a wrapped one could be small
        // enough to pass the limit.
        total = core::add_wraps(total, text->size(), &total) ? UINT64_MAX : total;
        if (total > limits.max_total_string_bytes) {
          return std::unexpected(
              contract("total_string_limit", "/text_records", "schematic text record strings exceed aggregate limit"));
        }
      }
      rows.push_back(row->copy());
    }
  }
  return rows;
}

}  // namespace norvex::design::internal::source_document_export
