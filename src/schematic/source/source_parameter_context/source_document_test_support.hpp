#pragma once

// A drawing source model built by hand for tests: records written as "|Key=Value" fields,
// each under the owner given, attached and of ordinary role unless a test says otherwise.
// Slot 0 is a Sheet.

#include <deque>
#include <optional>
#include <string_view>

#include "schematic/source/source_document/source_document.hpp"

namespace norvex::schematic::testing {

using source_document::Slot;

class SourceDocumentFixture {
 public:
  SourceDocumentFixture();
  SourceDocumentFixture(const SourceDocumentFixture&) = delete;
  SourceDocumentFixture& operator=(const SourceDocumentFixture&) = delete;

  // The record read from its fields, placed in the next slot under `owner` (none: no owner).
  Slot add(std::string_view fields, std::optional<Slot> owner = Slot{0});
  void set_role(Slot slot, source_document::SourceItemRole role) { document_.role.at(slot) = role; }
  void detach(Slot slot) { document_.attached.at(slot) = 0; }
  // The Comment field a Component keeps.
  void set_component_comment(Slot component, Slot comment) {
    document_.component_comment.at(component) = source_document::OptionalSlot::of(comment);
  }

  const source_document::SourceDocument& document() const { return document_; }
  source_document::SourceDocument& document() { return document_; }

 private:
  std::deque<sch::SchRecord> records_;
  source_document::SourceDocument document_;
};

}  // namespace norvex::schematic::testing
