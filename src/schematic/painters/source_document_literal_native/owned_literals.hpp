#pragma once

// Formulas whose names are sought in an enclosing scope: a Label or text frame inside a
// Template (a template literal), and a Parameter owned by a Component, possibly through Pins (an
// owned literal), whose names are sought among its owners' Parameters, the Component's Comment
// included. Also the two formula evaluators the Parameter painters hand to the display: the
// prepared receiver, for a document prepared with its project, and the owned-literal evaluator.

#include <optional>
#include <string_view>

#include "schematic/painters/source_document_literal_native/document_names.hpp"

namespace norvex::schematic::source_document_literal_native {

struct OwnedLiteralContext {
  const SourceDocument* document = nullptr;
  // The owned Parameter, also the slot refusals name.
  Slot slot = 0;
  Slot root_slot = 0;
  const ProjectParameters* project = nullptr;
};

NativeImportResult<DocumentLiteralContext> template_literal_ancestor(const SourceDocument& document, Slot root, Slot slot);
NativeImportResult<OwnedLiteralContext> owned_literal_context(Slot slot, const SourceDocument& document, Slot root,
                                                              const ProjectParameters* project);
// The Text of the owners' Parameter of that name (Unicode lower-casing), or absent.
NativeImportResult<std::optional<std::string_view>> resolve_owned_literal(const OwnedLiteralContext& context,
                                                                          std::string_view name);
// True when neither the sheet's Parameters nor the project define a parameter named Value.
NativeImportResult<bool> check_value_parameter_scope(const OwnedLiteralContext& context);

class PreparedParameterReceiver final : public source_parameter_context::ParameterEvaluator {
 public:
  PreparedParameterReceiver(const RuntimeSystemService& service, const SourceDocument& document, Slot slot,
                            const ProjectParameters* project = nullptr)
      : service_(&service), document_(&document), slot_(slot), project_(project) {}
  NativeImportResult<std::optional<DisplayText>> evaluate(const sch::ParameterRecord& parameter,
                                                          std::string_view text) override;

 private:
  const RuntimeSystemService* service_;
  const SourceDocument* document_;
  Slot slot_;
  const ProjectParameters* project_;
};

class OwnedLiteralEvaluator final : public source_parameter_context::ParameterEvaluator {
 public:
  explicit OwnedLiteralEvaluator(OwnedLiteralContext context) : context_(context) {}
  NativeImportResult<std::optional<DisplayText>> evaluate(const sch::ParameterRecord& parameter,
                                                          std::string_view text) override;

 private:
  OwnedLiteralContext context_;
};

}  // namespace norvex::schematic::source_document_literal_native
