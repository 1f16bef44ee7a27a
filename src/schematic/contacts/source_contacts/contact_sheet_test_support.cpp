/*
 * Turns record texts into a document ready for contact analysis by parsing them once and then
 * filling by hand the per-slot tables an import would have produced. bus_entry_rows only composes
 * texts and owner slots, and passes both lists to contact_sheet, which does the parsing and
 * filling. The two lists run in parallel: an entry's index is its record's slot, so each record
 * needs its owner appended with it.
 */
#include "schematic/contacts/source_contacts/contact_sheet_test_support.hpp"

#include <string>

#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::schematic::source_contacts::testing {

namespace sd = source_document;

// The sheet is allocated first because the document keeps pointers into its parsed member, which
// must stay at one address.
std::unique_ptr<ContactSheet> contact_sheet(const std::vector<std::string>& records,
                                            const std::vector<std::int64_t>& owners) {
  auto sheet = std::make_unique<ContactSheet>();
  sheet->parsed = sch::schdoc::testing::read_schdoc({{"FileHeader", sch::schdoc::testing::warehouse(records)}});
  const auto& kept = sheet->parsed.in(sch::schdoc::Warehouse::FileHeader).records;
  const std::uint64_t n = kept.size();
  sd::SourceDocument& d = sheet->document;
  d.document = &sheet->parsed;
  for (const auto& r : kept) d.records.push_back(&r);
  d.index.records = d.records;
  d.index.owners.resize(n);
  d.index.children.resize(n);
  d.index.keys.resize(n);
  // Slot 0 is skipped, so the header's -1 is never cast to a slot. Slots beyond the end of owners
  // stay without an owner. Every other owner must be a slot below n, as it indexes children
  // directly.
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

std::unique_ptr<ContactSheet> bus_entry_rows(const BusEntryRows& rows) {
  std::vector<std::string> records{std::string(sch::schdoc::testing::kSheet)};
  std::vector<std::int64_t> owners{-1};
  const auto add = [&](std::string record, std::int64_t owner) {
    records.push_back(std::move(record));
    owners.push_back(owner);
  };
  const auto n = [](std::int64_t v) { return std::to_string(v); };
  std::int64_t component = 0;
  for (std::int64_t k = 0; k < rows.units; ++k) {
    // With 200 columns, k = 201 gives x = 110 and y = 120: the bus runs to (170,120), the entry
    // from (130,120) to (140,110), and the wire down to the pin at (140,90).
    const std::int64_t x = 10 + (k % rows.columns) * 100, y = 60 + (k / rows.columns) * 60;
    add("|RECORD=26|OwnerIndex=0|LocationCount=2|X1=" + n(x) + "|Y1=" + n(y) + "|X2=" + n(x + 60) + "|Y2=" + n(y), 0);
    add("|RECORD=37|OwnerIndex=0|Location.X=" + n(x + 20) + "|Location.Y=" + n(y) + "|Corner.X=" + n(x + 30) +
            "|Corner.Y=" + n(y - 10),
        0);
    std::string wire = "|RECORD=27|OwnerIndex=0|LocationCount=" + n(rows.bent ? 3 : 2) + "|X1=" + n(x + 30) +
                       "|Y1=" + n(y - 10) + "|X2=" + n(x + 30) + "|Y2=" + n(y - 30);
    if (rows.bent) wire += "|X3=" + n(x + 40) + "|Y3=" + n(y - 30);
    add(std::move(wire), 0);
    // An even cell adds the component, and the odd cell after it reuses that slot for its own pin,
    // so an odd unit count leaves the last component with one pin.
    if (k % 2 == 0) {
      add("|RECORD=1|OwnerIndex=0|CurrentPartId=1|DisplayModeCount=1|Location.X=" + n(x), 0);
      component = static_cast<std::int64_t>(records.size()) - 1;
    }
    add("|RECORD=2|OwnerIndex=" + n(component) + "|OwnerPartId=1|PinLength=0|Name=" + n(k % 2 + 1) +
            "|Location.X=" + n(x + 30) + "|Location.Y=" + n(y - 30),
        component);
    if (k % rows.label_every == 0) {
      add("|RECORD=25|OwnerIndex=0|Text=D" + n(k) + "[0..7]|Location.X=" + n(x + 50) + "|Location.Y=" + n(y), 0);
      add("|RECORD=25|OwnerIndex=0|Text=N" + n(k) + "|Location.X=" + n(x + 30) + "|Location.Y=" + n(y - 20), 0);
    }
  }
  return contact_sheet(records, owners);
}

}  // namespace norvex::schematic::source_contacts::testing
