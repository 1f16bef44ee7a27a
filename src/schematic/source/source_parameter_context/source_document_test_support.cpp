/*
 * Builds a source model one record at a time, appending a row to each parallel table of the
 * document and of its index so that one slot number addresses them all. The constructor adds the
 * sheet first, which is why later records can name slot 0 as their default owner.
 */
#include "schematic/source/source_parameter_context/source_document_test_support.hpp"

#include <stdexcept>
#include <string>

#include "sch/kind_fields/field_test_support.hpp"
#include "sch/typed_record/record_dispatch.hpp"

namespace norvex::schematic::testing {

SourceDocumentFixture::SourceDocumentFixture() { add("|RECORD=31", std::nullopt); }

Slot SourceDocumentFixture::add(std::string_view fields, std::optional<Slot> owner) {
  // Parsing comes before any table changes, so a record that does not parse throws and leaves the
  // model as it was.
  auto parsed = sch::parse_schematic_record(sch::testing::record(fields));
  if (!parsed) throw std::invalid_argument("fixture record does not parse: " + std::string(fields));
  // The tables hold pointers into this deque; push_back on a deque does not move existing
  // elements, whereas a growing vector would leave those pointers dangling.
  records_.push_back(std::move(*parsed));
  const Slot slot = document_.records.size();
  const auto owner_slot = owner ? source_document::OptionalSlot::of(*owner) : source_document::OptionalSlot{};
  document_.records.push_back(&records_.back());
  document_.owners.push_back(owner_slot);
  document_.children.emplace_back();
  document_.attached.push_back(1);
  document_.role.push_back(source_document::SourceItemRole::Ordinary);
  document_.component_comment.emplace_back();
  source_document::DocumentSourceIndex& index = document_.index;
  index.records.push_back(&records_.back());
  index.owners.push_back(owner_slot);
  index.keys.emplace_back();
  index.children.emplace_back();
  if (owner) {
    document_.children.at(*owner).push_back(slot);
    index.children.at(*owner).push_back(slot);
  }
  return slot;
}

}  // namespace norvex::schematic::testing
