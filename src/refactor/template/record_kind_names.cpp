/*
 * Lets the JSON writer spell the record kind of whichever locator form is held, then hands back
 * the text between the quotes; a failed write or any other shape of output becomes a refusal.
 */
#include "refactor/template/record_kind_names.hpp"

#include "core/json_writer.hpp"
#include "design/json_documents.hpp"

namespace norvex::refactor::template_output {


std::expected<std::string, RefactorError> locator_record_kind_name(const design::OwnedSourceLocator& locator) {
  const design::SchematicObjectKind kind = std::visit([](const auto& form) { return form.record_kind; }, locator);
  std::string rendered;
  core::JsonStringSink sink(rendered);
  if (!design::write_json(sink, kind)) return refusal("Naming record kind has no string representation");
  // A plain JSON string: quoted, with nothing escaped inside.
  if (rendered.size() < 2 || rendered.front() != '"' || rendered.back() != '"' ||
      rendered.find('\\') != std::string::npos) {
    return refusal("Naming record kind has no string representation");
  }
  // At least two bytes are certain here, so the subtraction cannot wrap: "net_label" comes in as
  // 11 bytes with its quotes and leaves as 9.
  return rendered.substr(1, rendered.size() - 2);
}

}  // namespace norvex::refactor::template_output
