/*
 * Turns the errors of the system command, of compilation and of graphics into text, in two forms:
 * message() for a reader and structured() for a nested form that keeps the name of each case. Each
 * error holds one alternative in its variant, kind, which the constructors fill and std::visit
 * takes apart. An alternative that wraps another error asks that error for its own text, so a
 * failure deep down is rendered layer by layer. Failures of a child board share two helpers, which
 * add the board's path and definition.
 */
#include "multiboard/system/system_errors.hpp"

#include <utility>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"
#include "core/special_members.hpp"

namespace norvex::multiboard::system {

// One constructor per alternative; the type of the argument alone decides which alternative kind
// holds.
SystemCommandError::SystemCommandError(Io error) : kind(std::move(error)) {}
SystemCommandError::SystemCommandError(Graph error) : kind(std::move(error)) {}
SystemCommandError::SystemCommandError(Prepared error) : kind(std::move(error)) {}
SystemCommandError::SystemCommandError(Selection error) : kind(std::move(error)) {}
NORVEX_DEFAULT_COPY_MOVE(SystemCommandError);

SystemCompilationError::SystemCompilationError(Contract error) : kind(std::move(error)) {}
SystemCompilationError::SystemCompilationError(Child error) : kind(std::move(error)) {}
NORVEX_DEFAULT_COPY_MOVE(SystemCompilationError);

SystemGraphicsError::SystemGraphicsError(SystemDrawingUnsupported error) : kind(std::move(error)) {}
SystemGraphicsError::SystemGraphicsError(Compilation error) : kind(std::move(error)) {}
SystemGraphicsError::SystemGraphicsError(Context error) : kind(std::move(error)) {}
SystemGraphicsError::SystemGraphicsError(Child error) : kind(std::move(error)) {}
NORVEX_DEFAULT_COPY_MOVE(SystemGraphicsError);

namespace {

// A board named in a message: its path as the user wrote it, and the definition it became.
std::string child_message(std::string_view lead, const std::filesystem::path& path, std::string_view definition,
                          const std::string& source) {
  // The lead brings its own trailing space. With "complete child ", path "a.Prj", definition "D1"
  // and source "x" this gives "complete child a.Prj (D1): x".
  return std::string(lead) + path.string() + " (" + std::string(definition) + "): " + source;
}

// The source must already be in structured form, as it is added with form() and not with text()
// like the path and the definition.
std::string child_form(const std::filesystem::path& path, std::string_view definition, const std::string& source) {
  return core::StructuredForm("Child")
      .text("project_path", path.string())
      .text("definition_id", definition)
      .form("source", source)
      .str();
}

}  // namespace

std::string SystemCommandError::message() const {
  // There is a lambda for each alternative and no catch-all, so a new alternative has to be
  // handled here too. The prepared error is reached through ->, so it must be present when this is
  // called.
  return std::visit(core::Overloaded{[](const Io& v) { return v.error.display(); },
                                     [](const Graph& v) { return v.error.message(); },
                                     [](const Prepared& v) { return v.error->message(); },
                                     [](const Selection& v) { return v.text; }},
                    kind);
}

// The selection text is plain, so it is quoted before it goes into the form; the other payloads
// already arrive as forms.
std::string SystemCommandError::structured() const {
  return std::visit(
      core::Overloaded{[](const Io& v) { return core::tuple_form("Io", core::io_error_form(v.error)); },
                       [](const Graph& v) { return core::tuple_form("Graph", v.error.structured()); },
                       [](const Prepared& v) { return core::tuple_form("Prepared", v.error->structured()); },
                       [](const Selection& v) { return core::tuple_form("Selection", core::quote_text(v.text)); }},
      kind);
}

std::string SystemCompilationError::message() const {
  return std::visit(core::Overloaded{[](const Contract& v) { return v.error.message(); },
                                     [](const Child& v) {
                                       // The child's own message goes last, so nested failures
                                       // read from the outside in.
                                       return child_message("complete child ", v.project_path, v.definition_id,
                                                            v.source.message());
                                     }},
                    kind);
}

std::string SystemCompilationError::structured() const {
  return std::visit(
      core::Overloaded{
          [](const Contract& v) { return core::tuple_form("Contract", v.error.structured()); },
          [](const Child& v) { return child_form(v.project_path, v.definition_id, v.source.structured()); }},
      kind);
}

std::string SystemGraphicsError::message() const {
  return std::visit(
      core::Overloaded{
          [](const SystemDrawingUnsupported&) {
            // Wrapped in std::string because std::visit needs the same return type from each
            // lambda; a bare literal would not compile.
            return std::string("System drawing graphics are not supplied by this producer");
          },
          [](const Compilation& v) { return v.error.message(); },
          [](const Context& v) { return v.error.message(); },
          [](const Child& v) {
            return child_message("schematic graphics for child ", v.project_path, v.definition_id, v.source.message());
          }},
      kind);
}

// The unsupported drawing case carries no payload, so it is the bare name without a tuple around
// it. A child failure has the same "Child" form as in a compilation error; only the lead in
// message() tells the two apart.
std::string SystemGraphicsError::structured() const {
  return std::visit(
      core::Overloaded{
          [](const SystemDrawingUnsupported&) { return std::string("SystemDrawingUnsupported"); },
          [](const Compilation& v) { return core::tuple_form("Compilation", v.error.structured()); },
          [](const Context& v) { return core::tuple_form("Context", v.error.structured()); },
          [](const Child& v) { return child_form(v.project_path, v.definition_id, v.source.structured()); }},
      kind);
}

}  // namespace norvex::multiboard::system
