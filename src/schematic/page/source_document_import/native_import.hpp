#pragma once

// The native import of one SchDoc sheet: the stage between the parsed document and the sheet
// painters. Takes the parsed `SchDocument` (which must outlive the result) and the caller's
// options; gives the complete `SourceDocument` or the first failure, nothing partial.
//
// The steps, in order: slots and owners, classification, the source index, template
// membership, root order, sheet symbol sizing, templates, custom power objects, components,
// families and admission, the sheet's page and reference zones, the runtime-context check,
// identities and the compile-mask rectangles. The page import adds the sheet's contact
// analysis, kept beside the document.

#include <cstdint>
#include <optional>
#include <utility>

#include "schematic/contacts/source_contacts/source_contacts.hpp"
#include "schematic/source/source_document/source_document.hpp"
#include "schematic/source/source_parameter_context/runtime_system_service.hpp"

namespace norvex::sch::schdoc {
struct SchDocument;
}

namespace norvex::schematic::source_document_import {

// What the import reads of the caller's source render options.
struct NativeImportOptions {
  std::optional<std::pair<std::uint64_t, std::uint64_t>> detail_limits;
  // The options carry a detached context (the caller refuses that before the import).
  bool detached_context = false;
  // The admission of the Sheet slot.
  bool sheet_admission = true;
  bool parameter_flag = false;
  bool model_flag = false;
  // Where the page records the contacts it draws approximately; null refuses them.
  PageApproximations* approximations = nullptr;
  // The source keys the caller has made already; none: the import makes each.
  source_document::KnownSourceKeys known_source_keys;
};

source_document::NativeImportResult<source_document::SourceDocument> import_native_document(
    const sch::schdoc::SchDocument& document, const NativeImportOptions& options);

// An imported page: the document, its contacts (which refer to it by slot only) and its
// runtime service, set up without prepared facts (no document path) with the parsed document as
// its retained source and its date and time cells empty; the drawing stage puts the facts of
// its prepared context in their place.
struct ImportedPage {
  source_document::SourceDocument document;
  source_contacts::SourceContacts contacts;
  source_parameter_context::RuntimeSystemService service{source_parameter_context::RuntimeSystemFacts{}};
};
// The document import, then the contact analysis of the sheet (the plain one, or the mixed one
// when an admitted record is an aggregate object) and the per-slot mask context that needs it;
// their failures are returned unchanged.
SourceRenderResult<ImportedPage> import_native_page(const sch::schdoc::SchDocument& document,
                                                    const NativeImportOptions& options);
// The contact analysis the page import runs for an imported document.
SourceRenderResult<source_contacts::SourceContacts> analyse_page_contacts(const source_document::SourceDocument& document,
                                                                          PageApproximations* approximations = nullptr);

}  // namespace norvex::schematic::source_document_import
