/*
 * Authors a schematic sheet record by record, writes it to bytes, reads it back and compiles the
 * result, so the expected nets depend on the writer and reader as well as on the compiler.
 * SheetAuthor collects the records in its document, with handles linking children to owners, and
 * written turns them into a freshly parsed document once all records are in. The test lays out
 * small separate groups of parts, each showing one rule, then compares nets, aliases and removed
 * items.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "design/internal/local_scalar/compiler_parts/compiler.hpp"
#include "design/internal/local_scalar/compiler_parts/identities.hpp"
#include "design/internal/local_scalar/compiler_parts/sheet_sources_test_support.hpp"
#include "sch/schdoc/schdoc_commit.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "sch/typed_record/record_dispatch.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {
namespace {

using sch::schdoc::ObjectHandle;
using sch::schdoc::SchDocument;
using sch::schdoc::Warehouse;
using Fields = std::vector<std::pair<std::string, std::string>>;

// A sheet authored record by record, owners given by handle, and written by the document
// writer: the warehouse is rebuilt from the records and read back.
class SheetAuthor {
 public:
  // Starts from a document that was itself read from bytes and holds just the sheet record, so
  // every other record comes from add.
  SheetAuthor()
      : document_(sch::schdoc::testing::read_schdoc(
            {{"FileHeader", sch::schdoc::testing::warehouse({std::string(sch::schdoc::testing::kSheet)})}})) {}

  // The record, handle, owner and owner reference lists run in parallel: entry n of each describes
  // the same record, so all four must grow together. The returned handle is what a child passes as
  // its owner.
  ObjectHandle add(Fields fields, std::optional<ObjectHandle> owner = std::nullopt) {
    auto& records = document_.in(Warehouse::FileHeader);
    auto record = sch::parse_schematic_record(sch::RawFields::from_pairs(std::move(fields)));
    EXPECT_TRUE(record) << record.error().structured();
    records.records.push_back(std::move(*record));
    const ObjectHandle handle{document_.document_id, document_.next_object_serial++};
    records.handles.push_back(handle);
    records.owners.push_back(owner);
    records.owner_refs.emplace_back();
    return handle;
  }

  // The designator is not a field of the component but a child record owned by it, so the
  // component has to be added first to have a handle.
  ObjectHandle component(std::string designator, std::string uid, int x, int y) {
    const ObjectHandle c = add({{"RECORD", "1"},
                                {"Location.X", std::to_string(x)},
                                {"Location.Y", std::to_string(y)},
                                {"PartCount", "2"},
                                {"CurrentPartId", "1"},
                                {"UniqueID", uid}});
    add({{"RECORD", "34"}, {"Name", "Designator"}, {"Text", std::move(designator)}}, c);
    return c;
  }
  // Extra fields go after the common ones, which lets a case add a length, a hidden flag or an
  // owning part.
  ObjectHandle pin(ObjectHandle owner, std::string designator, std::string uid, int x, int y, Fields more = {}) {
    Fields fields{{"RECORD", "2"},
                  {"Designator", std::move(designator)},
                  {"Name", "P"},
                  {"Location.X", std::to_string(x)},
                  {"Location.Y", std::to_string(y)},
                  {"UniqueID", std::move(uid)}};
    fields.insert(fields.end(), more.begin(), more.end());
    return add(std::move(fields), owner);
  }
  void wire(std::string uid, int x1, int y1, int x2, int y2) {
    add({{"RECORD", "27"},
         {"LocationCount", "2"},
         {"X1", std::to_string(x1)},
         {"Y1", std::to_string(y1)},
         {"X2", std::to_string(x2)},
         {"Y2", std::to_string(y2)},
         {"UniqueID", std::move(uid)}});
  }
  // The text key is free, so records without a text can use the slot for another field: the
  // junction passes its Size and the mask passes its Corner.X.
  void at(std::string record, std::string text_key, std::string text, std::string uid, int x, int y, Fields more = {}) {
    Fields fields{{"RECORD", std::move(record)},
                  {std::move(text_key), std::move(text)},
                  {"Location.X", std::to_string(x)},
                  {"Location.Y", std::to_string(y)},
                  {"UniqueID", std::move(uid)}};
    fields.insert(fields.end(), more.begin(), more.end());
    add(std::move(fields));
  }

  // Call this after the last add. The authoring state is committed and the header marked for
  // rewriting before the bytes are built, and the result is the parsed copy, not the document that
  // was authored.
  SchDocument written() {
    EXPECT_TRUE(sch::schdoc::commit_authoring_state(document_).has_value());
    document_.rewrite_file_header = true;
    auto bytes = sch::schdoc::build_schdoc_bytes(document_);
    EXPECT_TRUE(bytes) << bytes.error().structured();
    auto read = sch::schdoc::parse_schdoc_bytes(std::move(*bytes));
    EXPECT_TRUE(read) << read.error().structured();
    return std::move(*read);
  }

 private:
  SchDocument document_;
};

// Keeps the order of the net's terminals, so comparing the text, such as "R1.1 R1.2 U1.1", checks
// the sorting too.
std::string terminals_of(const LocalNet& net) {
  std::string out;
  for (const LocalTerminal& t : net.terminals)
    out += (out.empty() ? "" : " ") + t.terminal_designator + "." + t.terminal_pin;
  return out;
}
std::string endpoints_of(const LocalNet& net) {
  std::string out;
  for (const LocalEndpoint& e : net.endpoints) out += (out.empty() ? "" : " ") + e.endpoint_id;
  return out;
}

TEST(AuthoredSheet, CompilesIntoNamedLocalNets) {
  SheetAuthor sheet;
  const ObjectHandle u1 = sheet.component("U1", "UONEAAAA", 100, 100);
  sheet.pin(u1, "1", "PUONEONE", 100, 100, {{"PinLength", "10"}});  // its outer end is at (110, 100)
  // This pin is hidden and has no wire. Its child record names the net GND, and that name alone
  // brings it together with R2.1, which reaches the GND power port through W7.
  const ObjectHandle hidden = sheet.pin(u1, "2", "PUONETWO", 100, 60, {{"PinConglomerate", "4"}});
  sheet.add({{"RECORD", "41"}, {"Name", "HiddenNetName"}, {"Text", "GND"}}, hidden);
  sheet.pin(u1, "3", "PUONETHA", 110, 80, {{"OwnerPartId", "1"}});  // a duplicate: the lower one stays
  sheet.pin(u1, "3", "PUONETHB", 110, 70, {{"OwnerPartId", "1"}});
  // R1.1 sits on W1 and R1.2 on W4, two wires that never meet. They become one net through the
  // labels clk and CLK, which match without regard to case.
  const ObjectHandle r1 = sheet.component("R1", "RONEAAAA", 300, 100);
  sheet.pin(r1, "1", "PRONEONE", 200, 100);
  sheet.pin(r1, "2", "PRONETWO", 400, 300);
  const ObjectHandle r2 = sheet.component("R2", "RTWOAAAA", 600, 150);
  sheet.pin(r2, "1", "PRTWOONE", 600, 100);
  sheet.pin(r2, "2", "PRTWOTWO", 600, 200);
  const ObjectHandle r3 = sheet.component("R3", "RTHREEAA", 400, 480);
  sheet.pin(r3, "1", "PRTHREEA", 450, 480);
  const ObjectHandle j1 = sheet.component("J1", "JONEAAAA", 0, 0);
  sheet.pin(j1, "1", "PJONEONE", 0, 0);
  sheet.pin(j1, "2", "PJONETWO", -50, 50);
  // The component's location and its only pin both lie strictly inside the mask from (900, 900) to
  // (1100, 1100), so the mask removes the component and the pin then goes because its component is
  // gone.
  const ObjectHandle m1 = sheet.component("M1", "MONEAAAA", 1000, 1000);
  sheet.pin(m1, "1", "PMONEONE", 1010, 1000);

  sheet.wire("W1", 110, 100, 200, 100);
  sheet.wire("W3", 150, 100, 150, 40);  // a T-junction on W1
  sheet.wire("W4", 300, 300, 400, 300);
  // Puts both pins numbered 3 on one net, where the duplicate is then found.
  sheet.wire("WD", 110, 80, 110, 70);
  sheet.wire("W5", 0, 0, 0, 100);
  sheet.wire("W6", -50, 50, 50, 50);
  sheet.at("29", "Size", "0", "JUNCTION", 0, 50);  // joins the crossing W5 and W6
  sheet.wire("W7", 600, 100, 650, 100);
  sheet.wire("W8", 600, 200, 650, 200);
  sheet.wire("W9", 450, 480, 500, 480);
  sheet.at("25", "Text", "clk", "LABELLOW", 130, 100);
  sheet.at("25", "Text", "CLK", "LABELUPP", 350, 300);
  sheet.at("25", "Text", "MASKED", "LABELMSK", 1050, 1050);
  sheet.at("17", "Text", "GND", "POWERGND", 650, 100);
  // The port touches the end of W8 but does not name the net here, which is expected as NetR2_2
  // with the port among its endpoints.
  sheet.at("18", "Name", "DATA", "PORTDATA", 650, 200);
  const ObjectHandle symbol = [&] {
    return sheet.add({{"RECORD", "15"},
                      {"Location.X", "500"},
                      {"Location.Y", "500"},
                      {"XSize", "80"},
                      {"YSize", "60"},
                      {"UniqueID", "SYMBOLAA"}});
  }();
  // The entry is on the left edge, two steps of ten below the top at y = 500, so it meets the end
  // of W9 at (500, 480). Its name does not name the net either.
  sheet.add({{"RECORD", "16"}, {"Name", "SE"}, {"Side", "0"}, {"DistanceFromTop", "2"}, {"UniqueID", "ENTRYAAA"}},
            symbol);
  sheet.at("211", "Corner.X", "1100", "MASKAAAA", 900, 900, {{"Corner.Y", "1100"}});

  const SchDocument document = sheet.written();
  auto sources = testing::sheet_sources(document, "sheet.SchDoc");
  ASSERT_TRUE(sources) << sources.error().structured();
  ASSERT_EQ(sources->components.size(), 6u);
  // The pin starts at x = 100 and is 10 long, so it connects at 110, where W1 begins.
  EXPECT_EQ(sources->pins[0].connection_point, (ConnectivityPoint{110, 100, 0, 0}));
  EXPECT_TRUE(sources->pins[1].hidden);
  EXPECT_EQ(sources->pins[1].hidden_net_name, "GND");

  auto result = compile_local_scalar_nets(*sources, {}, {});
  ASSERT_TRUE(result) << result.error().structured();
  struct Expected {
    const char* name;
    const char* terminals;
    const char* endpoints;
  };
  const std::vector<Expected> expected{
      {"clk", "R1.1 R1.2 U1.1", "pin:R1:1 pin:R1:2 pin:U1:1 net_label:LABELLOW net_label:LABELUPP"},
      {"GND", "R2.1 U1.2", "pin:R2:1 pin:U1:2 power_port:POWERGND"},
      {"NetJ1_1", "J1.1 J1.2", "pin:J1:1 pin:J1:2"},
      {"NetR2_2", "R2.2", "pin:R2:2 port:PORTDATA"},
      {"NetR3_1", "R3.1", "pin:R3:1 sheet_entry:SYMBOLAA_SE"},
      {"NetU1_3", "U1.3", "pin:U1:3"},
  };
  const auto& nets = result->grouping.ordered_local_nets;
  // An assertion rather than an expectation, because the loop below indexes both lists with the
  // same i.
  ASSERT_EQ(nets.size(), expected.size());
  for (std::size_t i = 0; i < nets.size(); ++i) {
    EXPECT_EQ(nets[i].name, expected[i].name);
    // The identity is derived from the position, so a change in the order of the nets would change
    // the identities as well.
    EXPECT_EQ(nets[i].identity, *local_net_uid(i, "local_scalar"));
    EXPECT_EQ(terminals_of(nets[i]), expected[i].terminals) << nets[i].name;
    EXPECT_EQ(endpoints_of(nets[i]), expected[i].endpoints) << nets[i].name;
  }
  EXPECT_EQ(nets[0].net_aliases, (std::vector<std::string>{"CLK"}));
  // W3 belongs through its T-junction on W1, and W4 through the shared label name.
  EXPECT_EQ(nets[0].wire_uids, (std::vector<std::string>{"W1", "W3", "W4"}));
  EXPECT_EQ(nets[1].hidden_pin_merge_names, (std::vector<std::string>{"GND"}));
  EXPECT_EQ(nets[5].terminals[0].terminal_pin_uid, "PUONETHB");

  std::vector<std::string> removed;
  for (const RemovedLocalItem& row : result->removed_local_items) {
    removed.push_back(std::string(row.kind) + " " + std::string(row.reason) + " " + row.element_id + " " +
                      row.source_net_uid);
  }
  // Rows come in the order of the compile: components, pins and named items are filtered first,
  // and the duplicate pin is found only once nets exist. That is why only the last row has a net
  // uid, local-000000000005 for the net at index 5, and the others end in a blank.
  EXPECT_EQ(removed, (std::vector<std::string>{"component compile-mask MONEAAAA ", "pin filtered-component PMONEONE ",
                                               "net_label compile-mask LABELMSK ",
                                               "pin duplicate-pin PUONETHA local-000000000005"}));
}

}  // namespace
}  // namespace norvex::design::internal::local_scalar::compiler_parts
