/*
 * Builds a sheet for contact tests by parsing the given record strings and filling the document's
 * tables by hand, one entry per kept record.
 */
#include "schematic/source_contacts/contact_sheet_test_support.hpp"

#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::schematic::source_contacts::testing {

namespace sd = source_document;

std::unique_ptr<ContactSheet> contact_sheet(const std::vector<std::string>& records,
                                            const std::vector<std::int64_t>& owners) {
  auto sheet = std::make_unique<ContactSheet>();
  sheet->parsed = sch::schdoc::testing::read_schdoc({{"FileHeader", sch::schdoc::testing::warehouse(records)}});
  const auto& kept = sheet->parsed.in(sch::schdoc::Warehouse::FileHeader).records;
  const std::uint64_t n = kept.size();
  sd::SourceDocument& d = sheet->document;
  // The document and its record list point into sheet->parsed, so they are filled after parsing
  // and stay valid only as long as the returned sheet lives.
  d.document = &sheet->parsed;
  for (const auto& r : kept) d.records.push_back(&r);
  d.index.records = d.records;
  d.index.owners.resize(n);
  d.index.children.resize(n);
  d.index.keys.resize(n);
  // Slot 0 and slots beyond the owners list stay without an owner. Owners {0, 0, 1} put slot 1
  // under slot 0 and slot 2 under slot 1; each entry used must be a valid slot, since it also
  // indexes the children table.
  for (std::uint64_t s = 1; s < n && s < owners.size(); ++s) {
    d.index.owners[s] = sd::OptionalSlot::of(static_cast<sd::Slot>(owners[s]));
    d.index.children[static_cast<std::uint64_t>(owners[s])].push_back(s);
  }
  d.owners = d.index.owners;
  d.children = d.index.children;
  d.attached.assign(n, 1);
  d.admitted.assign(n, 1);
  d.template_member.assign(n, 0);
  d.role.assign(n, sd::SourceItemRole::Ordinary);
  for (auto* table : {&d.component_comment, &d.component_designator, &d.harness_type, &d.sheet_name, &d.file_name}) {
    table->resize(n);
  }
  d.field_sizes.resize(n);
  d.entry_anchors.resize(n);
  d.pin_net_text.resize(n);
  d.sheet.width = 2147483647;
  d.sheet.height = 2147483647;
  return sheet;
}

}  // namespace norvex::schematic::source_contacts::testing
