#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/testing_corpus.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "schematic/page/source_document_import/native_import.hpp"

namespace norvex::schematic::source_document_import {
namespace {

using source_document::SourceDocument;

std::vector<std::filesystem::path> real_sheets() {
  std::vector<std::filesystem::path> out;
  for (const auto& entry : std::filesystem::directory_iterator(norvex::testing::corpus_project_folder() / "Schematics")) {
    if (entry.path().extension() == ".SchDoc") out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The figures of one imported sheet, as one line.
std::string figures(const SourceDocument& m) {
  std::uint64_t admitted = 0, persisted = 0, ordinal = 0;
  for (std::uint64_t s = 0; s < m.slot_count(); ++s) {
    admitted += m.is_admitted(s) ? 1 : 0;
    if (const auto* id = m.identity(s)) {
      (std::holds_alternative<paint_ir::PersistedUidLocator>(id->locator) ? persisted : ordinal) += 1;
    }
  }
  return "slots " + std::to_string(m.slot_count()) + " roots " + std::to_string(m.native_root_order.size()) +
         " admitted " + std::to_string(admitted) + " persisted " + std::to_string(persisted) + " ordinal " +
         std::to_string(ordinal) + " none " + std::to_string(admitted - persisted - ordinal);
}

TEST(NativeImportRealSheets, EveryRealSheetImportsTheSameTwice) {
  // What each sheet imports as: its slots, roots, drawn slots and their identities. The
  // template sheets 01 to 04 hold the same title block and one picture each.
  const std::map<std::string, std::string> expected{
      {"01_Block_Diagram.SchDoc", "slots 65 roots 30 admitted 38 persisted 0 ordinal 38 none 0"},
      {"02_Power_Diagram.SchDoc", "slots 65 roots 30 admitted 38 persisted 0 ordinal 38 none 0"},
      {"03_Clock_Diagram.SchDoc", "slots 65 roots 30 admitted 38 persisted 0 ordinal 38 none 0"},
      {"04_RF_Diagram.SchDoc", "slots 65 roots 30 admitted 38 persisted 0 ordinal 38 none 0"},
      {"05_LMS7002M_Misc.SchDoc", "slots 2353 roots 299 admitted 716 persisted 323 ordinal 393 none 0"},
      {"06_LMS7002M_RF.SchDoc", "slots 4698 roots 506 admitted 1356 persisted 505 ordinal 851 none 0"},
      {"07_LMS7002M_Power.SchDoc", "slots 6524 roots 427 admitted 1769 persisted 692 ordinal 1077 none 0"},
      {"08_FPGA.SchDoc", "slots 8045 roots 521 admitted 1239 persisted 597 ordinal 641 none 1"},
      {"09_USB3_0_FIFO.SchDoc", "slots 2650 roots 342 admitted 821 persisted 390 ordinal 431 none 0"},
      {"10_Misc.SchDoc", "slots 5559 roots 563 admitted 1741 persisted 772 ordinal 969 none 0"},
  };
  const auto sheets = real_sheets();
  ASSERT_EQ(sheets.size(), 10u);
  for (const auto& path : sheets) {
    SCOPED_TRACE(path.filename().string());
    auto document = sch::schdoc::open_schdoc(path);
    ASSERT_TRUE(document.has_value());
    auto first = import_native_document(*document, {});
    ASSERT_TRUE(first.has_value()) << first.error().structured();
    auto second = import_native_document(*document, {});
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(first->identities, second->identities);
    EXPECT_EQ(first->native_root_order, second->native_root_order);
    EXPECT_EQ(first->admitted, second->admitted);
    EXPECT_EQ(figures(*first), expected.at(path.filename().string()));
  }
}

// The contacts of a page as text: every site, end and section, so that two runs compare whole.
std::string contacts_text(const source_contacts::SourceContacts& c) {
  std::string out;
  for (const auto& [p, site] : c.junction_sites) {
    out += "site " + std::to_string(p.x) + "," + std::to_string(p.y) + " w" + std::to_string(site.max_width) + " n" +
           std::to_string(site.count) + (site.manual ? " m" : "") + "\n";
  }
  if (c.topology) {
    for (const auto& e : c.topology->endpoints) {
      out += "end " + std::to_string(e.kind) + "/" + std::to_string(e.slot) + " " + std::to_string(e.x) + "," +
             std::to_string(e.y) + " owner " + std::to_string(e.physical_owner.kind) + ":" +
             std::to_string(e.physical_owner.slot) + "\n";
    }
    for (const auto& w : c.topology->wire_segments) {
      out += "wire " + std::to_string(w.wire_slot) + " pieces " + std::to_string(w.segments.size()) + "\n";
    }
    out += "paths " + std::to_string(c.topology->junction_paths.size()) + " shared " +
           std::to_string(c.topology->shared_wire_ends.size()) + "\n";
  }
  for (const auto& section : c.slot_contacts) {
    out += "section " + std::to_string(section.slot);
    for (const auto& owner : section.contacts) out += " " + std::to_string(owner.kind) + ":" + std::to_string(owner.slot);
    out += "\n";
  }
  return out;
}

TEST(NativeImportRealSheets, EveryRealSheetGetsItsContactsTheSameTwice) {
  // Per sheet: visible part ends, junction sites, sites where three or more contacts meet, and
  // the sheet's own Junction records. The template sheets 01 to 04 hold no wiring.
  // Where the Junction records outnumber the sites of three: on 06, 07 and 10 two records share
  // one site; on 09 the record at slot 2606 (not drawn) stands on a pin end where wire 2468 has
  // a first piece only 15,747 units long: pulling near points together puts that piece's start
  // on the pin end too, so the wire's corner becomes its end and the site counts 2.
  const std::map<std::string, std::string> expected{
      {"01_Block_Diagram.SchDoc", "ends 0 sites 0 three 0 junctions 0"},
      {"02_Power_Diagram.SchDoc", "ends 0 sites 0 three 0 junctions 0"},
      {"03_Clock_Diagram.SchDoc", "ends 0 sites 0 three 0 junctions 0"},
      {"04_RF_Diagram.SchDoc", "ends 0 sites 0 three 0 junctions 0"},
      {"05_LMS7002M_Misc.SchDoc", "ends 154 sites 189 three 13 junctions 13"},
      {"06_LMS7002M_RF.SchDoc", "ends 255 sites 319 three 65 junctions 66"},
      {"07_LMS7002M_Power.SchDoc", "ends 359 sites 523 three 187 junctions 188"},
      {"08_FPGA.SchDoc", "ends 451 sites 545 three 172 junctions 172"},
      {"09_USB3_0_FIFO.SchDoc", "ends 204 sites 296 three 59 junctions 60"},
      {"10_Misc.SchDoc", "ends 437 sites 502 three 101 junctions 102"},
  };
  for (const auto& path : real_sheets()) {
    SCOPED_TRACE(path.filename().string());
    auto document = sch::schdoc::open_schdoc(path);
    ASSERT_TRUE(document.has_value());
    auto first = import_native_page(*document, {});
    ASSERT_TRUE(first.has_value()) << first.error().structured();
    auto checked = first->contacts.check_document(first->document);
    EXPECT_TRUE(checked.has_value()) << (checked ? std::string() : checked.error().structured());
    auto second = import_native_page(*document, {});
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(contacts_text(first->contacts), contacts_text(second->contacts));
    std::uint64_t ends = 0, three = 0, junctions = 0;
    if (first->contacts.topology) {
      for (const auto& e : first->contacts.topology->endpoints) ends += e.hidden ? 0 : 1;
    }
    for (const auto& [p, site] : first->contacts.junction_sites) three += site.count >= 3 ? 1 : 0;
    for (const auto* r : first->document.records) junctions += r->variant() == sch::SchRecordVariant::Junction ? 1 : 0;
    const std::string line = "ends " + std::to_string(ends) + " sites " +
                             std::to_string(first->contacts.junction_sites.size()) + " three " + std::to_string(three) +
                             " junctions " + std::to_string(junctions);
    EXPECT_EQ(line, expected.at(path.filename().string()));
  }
}

}  // namespace
}  // namespace norvex::schematic::source_document_import
