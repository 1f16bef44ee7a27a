#include "schematic/contact_painters/source_junction_steps/page_contacts_test_support.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "schematic/document/paint_validation/paint_ir_test_support.hpp"

namespace norvex::schematic::testing {

ContactPage::ContactPage(std::unique_ptr<TestPage> test_page) : page(std::move(test_page)) { refresh(); }

Slot ContactPage::add(sch::SchRecord record) {
  const Slot slot = page->add(std::move(record));
  refresh();
  return slot;
}

void ContactPage::refresh() {
  SourceDocument& d = page->document;
  const std::size_t n = d.records.size();
  d.component_comment.resize(n);
  d.component_designator.resize(n);
  d.harness_type.resize(n);
  d.sheet_name.resize(n);
  d.file_name.resize(n);
  d.field_sizes.resize(n);
  d.role.resize(n);
  d.index.records = d.records;
  d.index.owners = d.owners;
  d.index.children.resize(n);
  d.children.resize(n);
  contacts.record_count = n;
  contacts.root_slot = 0;
  contacts.admission_copy = d.admitted;
  contacts.exclusion_copy = d.template_member;
  page->rebuild();
  // Sources the document check accepts, one per slot.
  for (std::size_t s = 0; s < n; ++s) {
    page->tables.source_links[s] = paint_ir::test_values::uid_source(paint_ir::PaintRecordKind::Line, "SLOT" + std::to_string(s));
  }
  page->view.contacts = &contacts;
}

void ContactPage::site(std::int64_t x, std::int64_t y, std::uint64_t count, std::uint64_t width_class, bool bus) {
  auto& map = bus ? contacts.middle_contacts : contacts.junction_sites;
  map[source_contacts::ContactPoint{x, y}] = source_contacts::JunctionSite{width_class, count, false};
}

void ContactPage::pieces(Slot slot, const std::vector<NativeIntPoint>& vertices) {
  if (!contacts.topology) contacts.topology.emplace();
  source_contacts::WireSegments wire;
  wire.wire_slot = slot;
  for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
    source_contacts::ContactSegment piece;
    piece.ordinal = i + 1;
    piece.from_x = vertices[i].x;
    piece.from_y = vertices[i].y;
    piece.to_x = vertices[i + 1].x;
    piece.to_y = vertices[i + 1].y;
    wire.segments.push_back(piece);
  }
  auto& wires = contacts.topology->wire_segments;
  wires.push_back(std::move(wire));
  std::sort(wires.begin(), wires.end(), [](const auto& a, const auto& b) { return a.wire_slot < b.wire_slot; });
}

}  // namespace norvex::schematic::testing
