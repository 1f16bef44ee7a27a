#include "sch/schdoc/schdoc_authoring.hpp"

#include <memory>

#include "sch/record_common.hpp"
#include "sch/schdoc/schdoc_commit.hpp"
#include "sch/schdoc/schdoc_owners.hpp"

namespace norvex::sch::schdoc {

std::string_view warehouse_stream_name(Warehouse warehouse) {
  switch (warehouse) {
    case Warehouse::FileHeader: return "FileHeader";
    case Warehouse::Additional: return "Additional";
    case Warehouse::ObjectDefinitions: return "ObjectDefinitions";
  }
  return "FileHeader";
}

SchError schdoc_authoring_error(std::string_view field, std::string_view reason) {
  return invalid_value_error("author SchDoc", field, reason);
}

SchResult<SchDocumentLimits> validate_sch_document_limits(const SchDocumentLimits& limits) {
  if (auto ok = limits.check(); !ok) return std::unexpected(std::move(ok.error()));
  return limits;
}

std::optional<HandleLocation> locate_authoring_handle(const SchDocument& document, const ObjectHandle& handle) {
  if (handle.document_id != document.document_id) return std::nullopt;
  for (Warehouse w : kWarehouses) {
    const auto& handles = document.in(w).handles;
    for (std::size_t i = 0; i < handles.size(); ++i) {
      if (handles[i] == handle) return HandleLocation{w, i};
    }
  }
  return std::nullopt;
}

void attach_all_records(SchDocument& document) {
  std::size_t count = 0;
  for (const auto& warehouse : document.warehouses) count += warehouse.records.size();
  // A token is known by its address alone, so the tokens of a document's records can share
  // one block: each record still gets a token of its own, for one allocation per document.
  const auto tokens = std::make_shared<CollectionToken[]>(count);
  std::size_t next = 0;
  for (auto& warehouse : document.warehouses) {
    for (auto& record : warehouse.records) {
      record.lock_identity(std::shared_ptr<const CollectionToken>(tokens, &tokens[next++]));
    }
  }
}

void authoring_items(
    const SchDocument& document,
    const std::function<void(const ObjectHandle&, const SchRecord&, const std::optional<ObjectHandle>&)>& visit) {
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    const auto& wh = document.in(w);
    const std::size_t n = std::min({wh.records.size(), wh.handles.size(), wh.owners.size()});
    for (std::size_t i = 0; i < n; ++i) visit(wh.handles[i], wh.records[i], wh.owners[i]);
  }
}

SchResult<void> edit_record(SchDocument& document, const ObjectHandle& handle, SchRecord replacement) {
  SchDocument copy = document.clone();
  auto location = locate_authoring_handle(copy, handle);
  if (!location) {
    return std::unexpected(schdoc_authoring_error(
        "id", handle.document_id != copy.document_id ? "object handle belongs to another document" : "object handle is stale"));
  }
  const bool image = replacement.kind() == SchRecordKind::Image;
  copy.in(location->warehouse).records[location->position] = std::move(replacement);
  switch (location->warehouse) {
    case Warehouse::FileHeader: copy.rewrite_file_header = true; break;
    case Warehouse::Additional: copy.rewrite_additional = true; break;
    case Warehouse::ObjectDefinitions: copy.rewrite_object_definitions = true; break;
  }
  if (image) copy.rewrite_storage = true;
  if (auto ok = commit_authoring_state(copy); !ok) return ok;
  if (auto ok = verify_authoring_readback(copy); !ok) return ok;
  document = std::move(copy);
  return {};
}

}  // namespace norvex::sch::schdoc
