/*
 * Makes small in-memory pages and a paint sink for the source view tests. TestPage::make adds a
 * sheet and then the requested kinds; each add extends the document's per-slot arrays and ends in
 * rebuild, so tables and view match the document after every step. refusal_reason reduces an error
 * to the text that tests compare.
 */
#include "schematic/source/source_view/source_view_test_support.hpp"

#include <string>

#include "schematic/document/paint_validation/paint_ir_test_support.hpp"
#include "sch/components/components_kinds.hpp"
#include "sch/primitives/primitives_kinds.hpp"

namespace norvex::schematic::testing {

// The view returned points into the error, so it must be used while the error lives; a temporary
// lasts to the end of the full expression.
std::string_view refusal_reason(const SourceRenderError& error) {
  return std::visit(
      [](const auto& kind) -> std::string_view {
        // Error kinds without a reason member take the other branch at compile time and read as
        // "other".
        if constexpr (requires { kind.reason; }) {
          return kind.reason;
        } else {
          return "other";
        }
      },
      error.kind);
}

// A kind not listed below comes back as a Line, so a test that needs another kind has to add it to
// the list.
sch::SchRecord default_record(sch::SchRecordVariant kind) {
  using V = sch::SchRecordVariant;
  switch (kind) {
#define NORVEX_TEST_RECORD(name) \
  case V::name:                  \
    return sch::SchRecord::make<V::name>(sch::SchRecordAlternative<V::name>{});
    NORVEX_TEST_RECORD(Sheet)
    NORVEX_TEST_RECORD(Bus)
    NORVEX_TEST_RECORD(Wire)
    NORVEX_TEST_RECORD(BusEntry)
    NORVEX_TEST_RECORD(SheetSymbol)
    NORVEX_TEST_RECORD(HarnessConnector)
    NORVEX_TEST_RECORD(SignalHarness)
    NORVEX_TEST_RECORD(Line)
    NORVEX_TEST_RECORD(Arc)
    NORVEX_TEST_RECORD(Ellipse)
    NORVEX_TEST_RECORD(Label)
    NORVEX_TEST_RECORD(Image)
    NORVEX_TEST_RECORD(NoErc)
    NORVEX_TEST_RECORD(NetLabel)
    NORVEX_TEST_RECORD(Junction)
    NORVEX_TEST_RECORD(Component)
    NORVEX_TEST_RECORD(Parameter)
    NORVEX_TEST_RECORD(Blanket)
    NORVEX_TEST_RECORD(CompileMask)
    NORVEX_TEST_RECORD(TextFrame)
    NORVEX_TEST_RECORD(Note)
    NORVEX_TEST_RECORD(PowerPort)
    NORVEX_TEST_RECORD(Port)
    NORVEX_TEST_RECORD(Rectangle)
#undef NORVEX_TEST_RECORD
    default:
      return sch::SchRecord::make<V::Line>(sch::SchRecordAlternative<V::Line>{});
  }
}

std::unique_ptr<TestPage> TestPage::make(const std::vector<sch::SchRecordVariant>& kinds) {
  auto page = std::make_unique<TestPage>();
  // The sheet goes in first to take slot 0, the root of the view; kinds[i] then lands in slot i +
  // 1.
  page->add(default_record(sch::SchRecordVariant::Sheet));
  for (const sch::SchRecordVariant kind : kinds) page->add(default_record(kind));
  return page;
}

Slot TestPage::add(sch::SchRecord record) {
  // Read before the push, so it is the index the new record gets.
  const Slot slot = document.records.size();
  // Each record has its own allocation, so the raw pointers in document.records stay valid when
  // owned grows.
  owned.push_back(std::make_unique<sch::SchRecord>(std::move(record)));
  document.records.push_back(owned.back().get());
  // The sheet has no owner; every other record is owned by slot 0.
  document.owners.push_back(slot == 0 ? source_document::OptionalSlot{} : source_document::OptionalSlot::of(0));
  document.attached.push_back(1);
  document.admitted.push_back(1);
  document.role.push_back(source_document::SourceItemRole::Ordinary);
  document.template_member.push_back(0);
  document.painter_marks.push_back(0);
  document.mask.masked.push_back(0);
  document.family.push_back(source_document::SourceFamily::None);
  source_document::SourceIdentity identity;
  identity.source_key = "source:test:" + std::to_string(slot);
  document.identities.push_back(identity);
  rebuild();
  return slot;
}

void TestPage::rebuild() {
  // The tables come first because the view's spans point into them. Copies of the view taken
  // before a rebuild must not be used after it.
  tables = source_view_tables(document);
  view = document_view(document, nullptr, tables, NativeShapeFrame::standard());
}

// The sink comes back without an open group, so a test opens its own Root group first.
PaintSink test_sink() { return std::move(*PaintSink::set_header(paint_ir::test_values::letter_header())); }

}  // namespace norvex::schematic::testing
