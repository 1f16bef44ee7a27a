/*
 * Turns a file or its bytes into a document and answers lookups on it by ObjectId. Loading reads
 * the container first and then indexes the logical root if there is one, with one sink collecting
 * the diagnostics of both steps. The lookups turn the id into key text and pass it to the graph's
 * id maps.
 */
#include "multiboard/mbsdoc/mbsdoc_document.hpp"

#include "core/unicode_text.hpp"
#include "multiboard/mbsdoc/id_index.hpp"
#include "multiboard/mbsdoc/lookups.hpp"
#include "platform/io_error_at.hpp"

namespace norvex::multiboard::mbsdoc {
namespace {

// The final component of the path: none for an empty path, a root or a path ending in "..".
std::optional<std::string> document_name_of(const std::filesystem::path& path) {
  std::filesystem::path name = path.filename();
  // A path such as "a/b/." is named after the directory before the dot, here "b".
  if (name == ".") name = path.parent_path().filename();
  if (name.empty() || name == "..") return std::nullopt;
  return core::utf8_lossy(name.native());
}

}  // namespace

platform::IoResult<MbsDocument> open_mbsdoc(const std::filesystem::path& path) {
  auto bytes = platform::read_file(path);
  if (!bytes) return std::unexpected(platform::io_error_at(path, bytes.error()));
  return load_mbsdoc(*bytes, document_name_of(path));
}

MbsDocument load_mbsdoc(std::string_view bytes, const std::optional<std::string>& document_name) {
  MbsDocDiagnosticSink sink;
  MbsDocContainer container = read_mbsdoc_container(bytes, document_name, sink);
  MbsDocument document;
  if (container.logical_root) {
    document.graph = index_logical_document(*container.logical_root, sink, document_name);
    document.unique_id = json_unique_id(*container.logical_root);
  } else {
    // Without a logical root the name alone scopes the ids, and the graph is marked incomplete so
    // that its emptiness is not taken for a system without objects.
    document.graph.scope = document_name.value_or("");
    document.graph.complete = false;
  }
  // Taken only after indexing, which still adds to the sink.
  document.diagnostics = std::move(sink.diagnostics);
  document.members = std::move(container.members);
  document.modified = std::move(container.modified);
  document.format_version = container.format_version;
  return document;
}

const LogicalModule* find_module(const MbsDocument& document, const ObjectId& id) {
  return find_module_by_key(document.graph, object_id_key_text(id));
}

const LogicalConnection* find_connection(const MbsDocument& document, const ObjectId& id) {
  return find_connection_by_key(document.graph, object_id_key_text(id));
}

const LogicalComponent* find_component(const MbsDocument& document, const ObjectId& id) {
  return find_component_by_key(document.graph, object_id_key_text(id));
}

}  // namespace norvex::multiboard::mbsdoc
