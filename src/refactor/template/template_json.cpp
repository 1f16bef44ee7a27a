/*
 * Renders one set of template rows into either of two JSON documents and writes the text as a new
 * file. The rename template is rendered straight from its own record, while the inspection goes
 * through a local view struct that sets another member order and schema. Both share render, whose
 * flag decides whether editable members are written, and write_document, which reports the number
 * of system nets.
 */
#include "refactor/template/template_json.hpp"

#include <span>
#include <string_view>

#include "core/json_rows/row_fields.hpp"
#include "core/json_rows/row_writer.hpp"
#include "core/json_writer.hpp"
#include "platform/forward_error.hpp"
#include "refactor/template/template_file.hpp"

namespace norvex::refactor::template_output {

namespace rd = review_documents;

namespace {

constexpr std::string_view kInspectionSchema = "norvex_skelder.system_net_inspection.a0";

// The inspection document over the template's rows: its own order of the top-level members, the
// schema first; below them the template's records, written without their editable members.
struct SystemNetInspection {
  // The text and the lists are borrowed from the template rows, so a value of this type must not
  // outlive them.
  std::string_view project;
  bool complete = false;
  std::span<const rd::RenameTemplateSystemNet> system_nets;
  std::span<const rd::InspectionEndpoint> unresolved_endpoints;
  std::span<const rd::InspectionConnection> unresolved_connections;
  std::span<const std::string> issues;
};

// The order of the fields here is the order of the members in the document. The schema is a
// constant and not a member of the struct, so no caller can set it.
constexpr auto describe(core::json_rows::RowOf<SystemNetInspection>) {
  using R = SystemNetInspection;
  using namespace core::json_rows;
  return row_fields("SystemNetInspectionA0", constant("schema", kInspectionSchema), field("project", &R::project),
                    field("complete", &R::complete), field("system_nets", &R::system_nets),
                    field("unresolved_endpoints", &R::unresolved_endpoints),
                    field("unresolved_connections", &R::unresolved_connections), field("issues", &R::issues));
}

// A whole document: pretty, two spaces per level, one line feed after the final brace.
template <bool WithEditable, class Row>
std::string render(const Row& row) {
  std::string out;
  // The sink holds bytes back, so the flush has to follow the last write and come before the
  // string is returned.
  core::JsonBufferedStringSink sink(out);
  core::json_rows::write_row(sink, row, core::json_rows::PrettyPlace<WithEditable>{});
  sink.write("\n");
  sink.flush();
  return out;
}

std::string render_inspection(const rd::SystemRenameTemplate& rows) {
  // The view lives only for this call, while rows is still held by the caller. The false reaches
  // down into the nested records, which are the template's own, and drops their new_netname and
  // new_value.
  return render<false>(SystemNetInspection{.project = rows.project,
                                           .complete = rows.complete,
                                           .system_nets = rows.system_nets,
                                           .unresolved_endpoints = rows.unresolved_endpoints,
                                           .unresolved_connections = rows.unresolved_connections,
                                           .issues = rows.issues});
}

std::expected<std::size_t, RefactorError> write_document(const std::filesystem::path& path, const std::string& text,
                                                         const rd::SystemRenameTemplate& rows) {
  // The text is complete before the file is touched, so a failure here concerns the file alone and
  // is passed on in place of a count.
  if (auto written = write_new_file(path, text); !written) return platform::forward_error(written);
  // Counts system nets, not the board nets below them: one system net over two board nets gives 1.
  return rows.system_nets.size();
}

}  // namespace

std::string rename_template_json(const rd::SystemRenameTemplate& rows) { return render<true>(rows); }

std::string system_net_inspection_json(const rd::SystemRenameTemplate& rows) { return render_inspection(rows); }

std::expected<std::size_t, RefactorError> write_rename_template_json_file(const std::filesystem::path& path,
                                                                          const rd::SystemRenameTemplate& rows) {
  return write_document(path, rename_template_json(rows), rows);
}

std::expected<std::size_t, RefactorError> write_system_net_inspection_file(const std::filesystem::path& path,
                                                                           const rd::SystemRenameTemplate& rows) {
  return write_document(path, system_net_inspection_json(rows), rows);
}

}  // namespace norvex::refactor::template_output
