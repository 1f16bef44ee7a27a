/*
 * Builds small sheets from record text, imports them and compares the resulting tables, or one
 * line that names the failure. Slots follow the order of the record strings: the sheet is slot 0,
 * the next record slot 1, and Additional records come after the last FileHeader record, so
 * inserting a record shifts the expected numbers. Most tests run the whole import; some call a
 * single step to look at its tables or to hand it input that an earlier step would refuse. A few
 * change an owner or a field after reading, to reach states that record text does not give.
 */
#include "schematic/page/source_document_import/native_import.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sch/primitives/shape_records.hpp"
#include "sch/record/record_common.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "schematic/page/source_document_import/component_families.hpp"
#include "schematic/page/source_document_import/native_slots.hpp"
#include "schematic/page/source_document_import/root_order.hpp"
#include "schematic/source/source_index/source_index.hpp"
#include "schematic/source/source_template_native/source_template_native.hpp"

namespace norvex::schematic::source_document_import {
namespace {

using sch::schdoc::SchDocument;
using sch::schdoc::Warehouse;
using source_document::NativeImportError;
using source_document::NativeImportResult;
using source_document::OptionalSlot;
using source_document::SourceDocument;
using source_document::SourceFamily;
using source_document::SourceItemRole;

// Held as a std::string so that tests can append further fields with +.
const std::string kSheet(sch::schdoc::testing::kSheet);
const std::string kShownSheet = kSheet + "|ShowTemplateGraphics=T";

// OwnerIndex in a record string is the place of the owner in its list, so 0 means the sheet and,
// among the definitions, the first definition. The Additional and ObjectDefinitions streams exist
// only when records are given for them.
SchDocument sheet_of(const std::vector<std::string>& file_header, const std::vector<std::string>& additional = {},
                     const std::vector<std::string>& definitions = {}) {
  using sch::schdoc::testing::warehouse;
  std::map<std::string, std::string> streams{{"FileHeader", warehouse(file_header)}};
  if (!additional.empty()) streams["Additional"] = warehouse(additional);
  if (!definitions.empty()) streams["ObjectDefinitions"] = warehouse(definitions);
  return sch::schdoc::testing::read_schdoc(streams);
}

// "slot reason" of an UnsupportedAppearance, the reason alone of any other failure, "ok".
template <class T>
std::string outcome(const NativeImportResult<T>& result) {
  if (result) return "ok";
  if (const auto* a = result.error().appearance()) return std::to_string(a->slot) + " " + std::string(a->reason);
  return std::string(result.error().reason());
}

// Default options: the sheet is admitted and there is no approximation list, so what could only be
// drawn approximately is refused. The model refers to the parsed document, so a test that looks
// into the result keeps the document in a named variable; a temporary will do where only the
// outcome text is read.
NativeImportResult<SourceDocument> import(const SchDocument& document) { return import_native_document(document, {}); }

// A placed component with its designator, as the writer stores one.
std::vector<std::string> placed_component(int owner_index_of_component) {
  // The argument must be the place the component gets in the sheet's list. With 1, the component,
  // designator and Comment take slots 1, 2 and 3, and whatever a test adds next starts at slot 4.
  const std::string c = std::to_string(owner_index_of_component);
  return {"|RECORD=1|OwnerIndex=0|PartCount=2|DisplayModeCount=1|CurrentPartId=1|LibReference=R",
          "|RECORD=34|OwnerIndex=" + c + "|Name=Designator|Text=R1|OwnerPartId=-1",
          "|RECORD=41|OwnerIndex=" + c + "|Name=Comment|Text=10k|OwnerPartId=-1"};
}

TEST(NativeImport, OwnersMustBeEarlierRecordsOfTheSheet) {
  {
    SchDocument doc = sheet_of({kSheet, "|RECORD=27|OwnerIndex=0"}, {}, {"|RECORD=129|ObjectDefinitionId=X"});
    // The wire's owner becomes a record of the ObjectDefinitions warehouse, which has no slot
    // among the sheet's records.
    doc.in(Warehouse::FileHeader).owners.set(1, doc.in(Warehouse::ObjectDefinitions).handles[0]);
    EXPECT_EQ(outcome(import(doc)), "attached owner is outside the source");
  }
  {
    SchDocument doc = sheet_of({kSheet, "|RECORD=1|OwnerIndex=0", "|RECORD=1|OwnerIndex=0"});
    // Slot 1 is owned by slot 2. Both are records of the sheet, but the owner comes later, and the
    // passes that walk the slots upward count on owners coming first.
    doc.in(Warehouse::FileHeader).owners.set(1, doc.in(Warehouse::FileHeader).handles[2]);
    EXPECT_EQ(outcome(import(doc)), "1 unqualified_document_import_chronology");
  }
  {
    SchDocument doc = sheet_of({kSheet, "|RECORD=27|OwnerIndex=0"});
    // A record that owns itself gets its own reason, apart from the one for a later owner.
    doc.in(Warehouse::FileHeader).owners.set(1, doc.in(Warehouse::FileHeader).handles[1]);
    EXPECT_EQ(outcome(import(doc)), "normalized owner is invalid");
  }
  {
    SchDocument doc = sheet_of({kSheet, "|RECORD=27|OwnerIndex=0"});
    // Slot 0 must be a sheet without an owner. Giving it one makes the import find no sheet at
    // all, though the record is still there.
    doc.in(Warehouse::FileHeader).owners.set(0, doc.in(Warehouse::FileHeader).handles[1]);
    EXPECT_EQ(outcome(import(doc)), "native document import lacks its actual sheet");
  }
}

TEST(NativeImport, TooManySlotsFailBeforeAnyRecordIsClassified) {
  // The tables are charged for the slot count alone: 4194304 slots fill the first total with
  // the owner and UniqueID tables, and one more cannot have its UniqueID table.
  for (const auto& [slots, expected] : {std::pair<std::uint64_t, bool>{4194305, false}, {100000, true}}) {
    // The model stays empty: the step needs only a slot count, so the limit can be tested without
    // building millions of records.
    SourceDocument model;
    source_document::NativeBudget budget;
    auto tables = reserve_slot_tables(model, slots, budget);
    EXPECT_EQ(tables.has_value(), expected) << slots;
    if (!tables) {
      EXPECT_EQ(tables.error().reason(), source_document::kAllocationLimit);
      // The total holds the owner table alone, 4194305 x 16 = 67108880. The charge that was
      // refused is not added to it.
      EXPECT_EQ(budget.total(), 4194305u * 16);
    }
  }
}

TEST(NativeImport, IgnoredWiresAreHiddenWhenTheirScalarsAreBytes) {
  struct Case {
    std::string record;
    std::string display_mode;
    std::string expected;
  };
  // 255 is the largest value a byte holds, so 256 is a number out of range, while 2x is no number
  // and fails with a different reason. The last case is a record of another kind, for which
  // IgnoreOnLoad does not lead to a hidden slot.
  for (const Case& c : {Case{"|RECORD=27|OwnerIndex=0|IgnoreOnLoad=T|SelectionMemory=0", "255", "ok"},
                        Case{"|RECORD=27|OwnerIndex=0|IgnoreOnLoad=T|SelectionMemory=0", "256",
                             "native ignored Wire original graphical scalar exceeds Byte"},
                        Case{"|RECORD=27|OwnerIndex=0|IgnoreOnLoad=T|SelectionMemory=0", "2x",
                             "1 unqualified_port_original_height_scalar_spelling"},
                        Case{"|RECORD=29|OwnerIndex=0|IgnoreOnLoad=T", "0",
                             "1 unqualified_document_null_warehouse_context"}}) {
    SCOPED_TRACE(c.record + " " + c.display_mode);
    SchDocument doc = sheet_of({kSheet, c.record});
    // The field is set on the loaded record, so its spelling reaches the import exactly as written
    // here.
    doc.in(Warehouse::FileHeader).records[1].common_mut().kept_fields.set("OwnerPartDisplayMode", c.display_mode);
    const auto result = import(doc);
    ASSERT_EQ(outcome(result), c.expected);
    if (result) {
      EXPECT_EQ(result->role[1], SourceItemRole::Hidden);
      // Losing its owner takes the wire out of the sheet's children, so it is neither a root nor
      // drawn. The slot itself stays, and the numbers of later slots do not move.
      EXPECT_FALSE(result->index.owners[1].present);
      EXPECT_FALSE(result->is_admitted(1));
    }
  }
}

TEST(NativeImport, TheSheetGivesItsPageAndZones) {
  const SchDocument doc = sheet_of({kSheet + "|SheetStyle=0|BorderOn=T"});
  const auto result = import(doc);
  ASSERT_EQ(outcome(result), "ok");
  // Lengths are stored at 100000 per unit of the record text, so this page is 1150 by 760 such
  // units.
  EXPECT_EQ(result->sheet.width, 115000000);
  EXPECT_EQ(result->sheet.height, 76000000);
}

// Slots: 1 is the symbol, 2 and 3 its two sheet names. Records of one role under one owner do not
// always replace each other, as the two designators further down show.
TEST(NativeImport, FieldRecordsTakeTheirRoles) {
  // Two sheet names under one symbol: the later names it, the earlier is hidden and detached.
  const std::string symbol = "|RECORD=15|OwnerIndex=0|UniqueID=SYMA|XSize=40|YSize=30|Location.X=100|Location.Y=200";
  const std::string name = "|RECORD=32|OwnerIndex=1|Text=A|FontID=1";
  SchDocument doc = sheet_of({kSheet, symbol, name, name});
  // The sizing of symbols is a later step; only the classification is looked at here.
  SourceDocument model = collect_native_slots(doc).value();
  // Classification is run by hand on the tables from reserve_slot_tables. They must be reserved
  // first, since it writes roles into the model and effective owners into the ownership tables.
  source_document::NativeBudget budget;
  auto ownership = reserve_slot_tables(model, model.slot_count(), budget).value();
  ASSERT_EQ(outcome(classify_slots(model, ownership)), "ok");
  // The table is indexed by the symbol and holds the slot of the name that won, here 3.
  EXPECT_EQ(model.sheet_name[1], OptionalSlot::of(3));
  EXPECT_EQ(model.role[2], SourceItemRole::Hidden);
  EXPECT_EQ(model.attached[2], 0);
  EXPECT_FALSE(ownership.effective_owners[2].present);
  EXPECT_EQ(model.role[3], SourceItemRole::SheetName);
  EXPECT_EQ(model.attached[3], 1);

  // A second designator does not replace the first as a second sheet name would. The import ends
  // at slot 3, the later of the two.
  const auto two_designators = sheet_of({kSheet, "|RECORD=1|OwnerIndex=0", "|RECORD=34|OwnerIndex=1|Name=Designator",
                                         "|RECORD=34|OwnerIndex=1|Name=Designator"});
  EXPECT_EQ(outcome(import(two_designators)), "3 unqualified_document_replaced_designator_warehouse");
  // The reader leaves out records under owners that hold none, so the owner is set in memory.
  SchDocument wire_comment = sheet_of({kSheet, "|RECORD=27|OwnerIndex=0", "|RECORD=41|OwnerIndex=0|Name=Comment"});
  wire_comment.in(Warehouse::FileHeader).owners.set(2, wire_comment.in(Warehouse::FileHeader).handles[1]);
  EXPECT_EQ(outcome(import(wire_comment)), "2 unqualified_document_comment_owner");
}

// Slots: 1 to 3 are the component with its fields, 4 is the pin, 5 and 6 are the pin's parameters.
TEST(NativeImport, PinParametersNameTheirPinAndAreHidden) {
  std::vector<std::string> records{kSheet};
  for (auto& r : placed_component(1)) records.push_back(r);
  records.push_back("|RECORD=2|OwnerIndex=1|Designator=1|OwnerPartId=1|UniqueID=PINX");
  records.push_back("|RECORD=41|OwnerIndex=4|Name=pinuniqueid|Text=PIN1");
  records.push_back("|RECORD=41|OwnerIndex=4|Name=HiddenNetName|Text=VCC");
  const SchDocument doc = sheet_of(records);
  const auto result = import(doc);
  ASSERT_EQ(outcome(result), "ok");
  // The parameter's text takes the place of the pin's own UniqueID, PINX. Its name is recognised
  // although it is written in lower case.
  EXPECT_EQ(result->index.keys[4], std::optional<std::string_view>("PIN1"));
  EXPECT_EQ(result->pin_net_text[4], std::optional<std::string_view>("VCC"));
  EXPECT_EQ(result->role[5], SourceItemRole::PinParameter);
  EXPECT_EQ(result->role[6], SourceItemRole::PinParameter);
  // Each pair is the pin's slot and then the parameter's slot. This list keeps the link that the
  // two parameters lose with their effective owner.
  EXPECT_EQ(result->pin_parameters, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{4, 5}, {4, 6}}));
  // Without an effective owner they are no pin's children in the schedule: never drawn.
  EXPECT_FALSE(result->is_admitted(5));
  EXPECT_FALSE(result->is_admitted(6));
  // The pin comes first and the designator and Comment last, although their slots are lower.
  EXPECT_EQ(result->components[1]->children, (std::vector<std::uint64_t>{4, 2, 3}));
}

TEST(NativeImport, AMapDefinerIsHiddenAsItsListIs) {
  // Real sheets map component pins through definers below the implementation's list.
  std::vector<std::string> records{kSheet};
  // The records added after the component form a chain in which each owns the next: 4 under the
  // component, then 5, 6 and 7. Slot 7 is the map definer.
  for (auto& r : placed_component(1)) records.push_back(r);
  records.push_back("|RECORD=44|OwnerIndex=1");
  records.push_back("|RECORD=45|OwnerIndex=4|ModelName=M");
  records.push_back("|RECORD=46|OwnerIndex=5");
  records.push_back("|RECORD=47|OwnerIndex=6|DesintF=1|DesimpCount=1|DesImp0=1");
  const SchDocument doc = sheet_of(records);
  const auto result = import(doc);
  ASSERT_EQ(outcome(result), "ok");
  EXPECT_EQ(result->role[7], SourceItemRole::Hidden);
  EXPECT_EQ(result->attached[7], 0);
  EXPECT_EQ(result->family[7], SourceFamily::None);
  EXPECT_FALSE(result->is_admitted(7));
  // The hidden definer still leaves a trace: the one component context notes that a definer was
  // found below it.
  ASSERT_EQ(result->component_contexts.size(), 1u);
  EXPECT_TRUE(result->component_contexts[0].map_definer);
}

TEST(NativeImport, ATextFrameOfAPlacedComponentIsDrawnWithIt) {
  std::vector<std::string> records{kSheet};
  for (auto& r : placed_component(1)) records.push_back(r);
  records.push_back("|RECORD=28|OwnerIndex=1|OwnerPartId=1|Text=note|Location.X=10|Location.Y=10|Corner.X=20|Corner.Y=20");
  const SchDocument doc = sheet_of(records);
  const auto result = import(doc);
  ASSERT_EQ(outcome(result), "ok");
  // Slots 1 to 3 are the component and its fields, so the text frame is slot 4.
  EXPECT_EQ(result->family[4], SourceFamily::TextFrame);
  ASSERT_TRUE(result->components[1].has_value());
  // Drawn children first, then the designator and the Comment.
  EXPECT_EQ(result->components[1]->children, (std::vector<std::uint64_t>{4, 2, 3}));
  EXPECT_TRUE(result->is_admitted(4));
}

// The sheet has three wires in slots 1 to 3, so the first Additional record is slot 4 and the
// second slot 5. IndexInSheet counts root places from 0.
TEST(NativeImport, RootsMoveToTheirIndexInSheet) {
  const std::string wire = "|RECORD=27|OwnerIndex=0";
  // Gives the root slots in order, each followed by a space, or the failure text when the import
  // is refused.
  const auto order = [&](std::vector<std::string> additional) {
    const SchDocument doc = sheet_of({kSheet, wire, wire, wire}, additional);
    const auto result = import(doc);
    if (!result) return outcome(result);
    std::string out;
    for (const auto s : result->native_root_order) out += std::to_string(s) + " ";
    return out;
  };
  // Before the move the roots are 1 2 3 4. Slot 4 goes to place 1, directly after slot 1, and
  // slots 2 and 3 each move one place back.
  EXPECT_EQ(order({"|RECORD=27|OwnerIndex=0|IndexInSheet=1"}), "1 4 2 3 ");
  // Neither -1 nor 7, which lies past the four roots, moves the record, and neither is an error.
  // It stays last.
  EXPECT_EQ(order({"|RECORD=27|OwnerIndex=0|IndexInSheet=-1"}), "1 2 3 4 ");
  EXPECT_EQ(order({"|RECORD=27|OwnerIndex=0|IndexInSheet=7"}), "1 2 3 4 ");
  // Each of these indexes lies within the roots, but the pair is refused, and the failure names
  // the second Additional record.
  EXPECT_EQ(order({"|RECORD=27|OwnerIndex=0|IndexInSheet=2", "|RECORD=27|OwnerIndex=0|IndexInSheet=1"}),
            "5 unqualified_additional_root_move_topology");
  // A missing IndexInSheet is not read as 0, which would have moved slot 4 to the front; it has a
  // refusal of its own.
  EXPECT_EQ(order({"|RECORD=27|OwnerIndex=0"}), "4 unqualified_additional_root_move_index");
}

TEST(NativeImport, RootOrderRefusesMovesTowardsLaterPlaces) {
  // The root order is called directly with hand-made tables. The two numbers after the owners are
  // the count of FileHeader records and the count of all slots, so 3 and 4 make slot 3 the only
  // Additional record.
  const std::vector<std::uint64_t> roots{1, 2, 3};
  std::vector<OptionalSlot> owners(4, OptionalSlot::of(0));
  owners[0] = OptionalSlot{};
  const std::vector<AdditionalRoot> additional{{"FileHeader", 2}};
  // Slot 3 is the first Additional record, at root position 2: a move to 2 is none, to 3 later.
  EXPECT_EQ(outcome(native_root_order(roots, owners, 3, 4, additional, 1)), "ok");
  const std::vector<AdditionalRoot> early{{"FileHeader", 0}};
  const std::vector<std::uint64_t> moved = native_root_order(roots, owners, 3, 4, early, 1).value();
  // Place 0 puts slot 3 in front, and the others keep their order among themselves.
  EXPECT_EQ(moved, (std::vector<std::uint64_t>{3, 1, 2}));
  // Slot 2 is Additional at root position 1 and asks for position 2, a later place.
  const std::vector<AdditionalRoot> later{{"FileHeader", 2}, {"Additional", std::nullopt}};
  EXPECT_EQ(outcome(native_root_order(roots, owners, 2, 4, later, 2)), "2 unqualified_additional_root_move_topology");
  // Slot 3 is an Additional record, but the reference count given is 0. The two numbers disagree,
  // so the order is refused before the wanted place matters.
  EXPECT_EQ(outcome(native_root_order(roots, owners, 3, 4, additional, 0)),
            "native document warehouse membership differs");
}

TEST(NativeImport, TemplateMembershipRefusesGraphicsTheShownTemplateCannotDraw) {
  const std::string tmpl = "|RECORD=39|OwnerIndex=0";
  const std::string line = "|RECORD=13|OwnerIndex=1|Location.X=1|Location.Y=1|Corner.X=5|Corner.Y=5";
  const std::string polyline = "|RECORD=6|OwnerIndex=1|LocationCount=2|X1=0|Y1=0|X2=5|Y2=5";
  // Slots: 1 is the template, 2 its child. The same Line is refused here and accepted just below,
  // and the only difference is whether the sheet shows its template graphics.
  EXPECT_EQ(outcome(import(sheet_of({kShownSheet, tmpl, line}))), "2 unqualified_fresh_template_graphic_child");
  const SchDocument hidden_doc = sheet_of({kSheet, tmpl, line});
  const auto hidden_template = import(hidden_doc);
  ASSERT_EQ(outcome(hidden_template), "ok");
  // Under a hidden template the Line still counts as a member, but it gets no family and no
  // template entry is built, so nothing of it is drawn.
  EXPECT_EQ(hidden_template->template_member[2], 1);
  EXPECT_EQ(hidden_template->family[2], SourceFamily::None);
  EXPECT_TRUE(hidden_template->templates.empty());
  const SchDocument shown_doc = sheet_of({kShownSheet, tmpl, polyline});
  const auto shown = import(shown_doc);
  ASSERT_EQ(outcome(shown), "ok");
  ASSERT_TRUE(shown->templates[1].has_value());
  // The entry is found at the template's slot, 1, and lists the polyline as its one drawn child.
  EXPECT_EQ(shown->templates[1]->children, (std::vector<std::uint64_t>{2}));
  EXPECT_TRUE(shown->is_admitted(2));
  // This kind is refused directly under a shown template, yet it is drawn when it belongs to a
  // component inside the template, as the test on template components shows.
  EXPECT_EQ(outcome(import(sheet_of({kShownSheet, tmpl, "|RECORD=14|OwnerIndex=1"}))),
            "2 unqualified_fresh_template_graphic_child");
}

// The model of a document through the classification and the source index, before the
// template steps.
SourceDocument classified(const SchDocument& doc) {
  // Repeats the first passes of the import in the same order, since the index takes over the
  // tables that classification fills. A failure in value() throws and so fails the test. The model
  // refers to the document, which the caller must keep.
  SourceDocument model = collect_native_slots(doc).value();
  source_document::NativeBudget budget;
  auto ownership = reserve_slot_tables(model, model.slot_count(), budget).value();
  EXPECT_TRUE(classify_slots(model, ownership).has_value());
  model.index = source_index::build_document_source_index(model.records, model.slot_count(),
                                                          std::move(ownership.effective_owners),
                                                          std::move(ownership.keys), budget)
                    .value();
  return model;
}

TEST(NativeImport, TheTemplateStepDrawsOnlyTheKindsATemplateShows) {
  // Membership refuses a Line under a shown template first; the template step, given such a
  // member, refuses it on its own.
  const SchDocument doc = sheet_of({kShownSheet, "|RECORD=39|OwnerIndex=0", "|RECORD=13|OwnerIndex=1"});
  SourceDocument model = classified(doc);
  // These two tables are normally filled by the membership and root order passes. By hand, the
  // template and its Line are made members and the template the only root, so the template step
  // gets a child that would not have passed membership.
  model.template_member = {0, 1, 1};
  model.native_root_order = {1};
  source_document::NativeBudget budget;
  EXPECT_EQ(outcome(source_template_native::import_templates(model, budget)),
            "2 unqualified_native_template_draw_child");
  // 3 x 32 + 8 = 104. The room for the child was charged before the child was refused, so the
  // total includes it.
  EXPECT_EQ(budget.total(), 3u * 32 + 8);  // the table, and room for the template's one child
  // The recomputed membership tells the stored table differs.
  EXPECT_EQ(outcome(source_template_native::verify_template_membership(model)), "2 unqualified_fresh_template_graphic_child");
  const SchDocument polyline_doc =
      sheet_of({kShownSheet, "|RECORD=39|OwnerIndex=0", "|RECORD=6|OwnerIndex=1|LocationCount=2|X1=0|Y1=0|X2=5|Y2=5"});
  SourceDocument shown = classified(polyline_doc);
  // Slot 2 is wrongly marked as no member. Its polyline is a permitted child, so the check gets as
  // far as comparing the tables and reports the difference; with the flag corrected below, it
  // passes.
  shown.template_member = {0, 1, 0};
  EXPECT_EQ(outcome(source_template_native::verify_template_membership(shown)), "native template membership differs");
  shown.template_member = {0, 1, 1};
  EXPECT_EQ(outcome(source_template_native::verify_template_membership(shown)), "ok");
}

TEST(NativeImport, TemplateComponentsAreSavedOrPlainMembers) {
  const std::string tmpl = "|RECORD=39|OwnerIndex=0";
  const std::string component = "|RECORD=1|OwnerIndex=1|PartCount=2|DisplayModeCount=1|CurrentPartId=1";
  // Slots: 1 is the template, 2 the component, 3 the component's graphic. With no designator and
  // no Comment the component takes the plain form, and its children are the graphic alone.
  const SchDocument plain_doc = sheet_of({kShownSheet, tmpl, component, "|RECORD=14|OwnerIndex=2|OwnerPartId=1"});
  const auto plain = import(plain_doc);
  ASSERT_EQ(outcome(plain), "ok");
  ASSERT_TRUE(plain->components[2].has_value());
  EXPECT_EQ(plain->components[2]->template_member, std::optional<std::uint64_t>(2));
  EXPECT_EQ(plain->components[2]->children, (std::vector<std::uint64_t>{3}));
  // A designator without a Comment is neither form.
  EXPECT_EQ(outcome(import(sheet_of({kShownSheet, tmpl, component, "|RECORD=34|OwnerIndex=2|IsHidden=T"}))),
            "2 unqualified_native_template_constructor_field_roles");
  // A stored child named Net is a bound field the plain form cannot draw.
  EXPECT_EQ(outcome(import(sheet_of({kShownSheet, tmpl, component, "|RECORD=41|OwnerIndex=2|Name=net"}))),
            "2 unqualified_native_template_constructor_bound_field");
}

TEST(NativeImport, MultiPartComponentsScheduleTheirCurrentPart) {
  // Slots: 2 is the designator, 3 the Comment, 4 a line of part 1, 5 a pin of part 0 and 6 a line
  // of part 2.
  std::vector<std::string> records{kSheet, "|RECORD=1|OwnerIndex=0|PartCount=3|DisplayModeCount=1|CurrentPartId=2",
                                   "|RECORD=34|OwnerIndex=1|Name=Designator|OwnerPartId=-1",
                                   "|RECORD=41|OwnerIndex=1|Name=Comment|OwnerPartId=-1",
                                   "|RECORD=13|OwnerIndex=1|OwnerPartId=1",
                                   "|RECORD=2|OwnerIndex=1|OwnerPartId=0|Designator=1",
                                   "|RECORD=13|OwnerIndex=1|OwnerPartId=2"};
  const SchDocument doc = sheet_of(records);
  const auto result = import(doc);
  ASSERT_EQ(outcome(result), "ok");
  EXPECT_EQ(result->components[1]->children, (std::vector<std::uint64_t>{5, 6, 2, 3}));
  // A component that is no checked multi-part one and shows part -1 draws every part; a
  // multi-part one still filters by its current part first.
  records[1] = "|RECORD=1|OwnerIndex=0|PartCount=2|DisplayModeCount=1|CurrentPartId=-1";
  const SchDocument every_part = sheet_of(records);
  const auto all = import(every_part);
  ASSERT_EQ(outcome(all), "ok");
  EXPECT_EQ(all->components[1]->children, (std::vector<std::uint64_t>{4, 5, 6, 2, 3}));
}

TEST(NativeImport, FamiliesAndAdmission) {
  std::vector<std::string> records{kSheet};
  for (auto& r : placed_component(1)) records.push_back(r);
  records.push_back("|RECORD=41|OwnerIndex=0|Name=Revision|Text=2");      // 4: sheet parameter
  records.push_back("|RECORD=13|OwnerIndex=1|OwnerPartId=1");              // 5: line of the component
  records.push_back("|RECORD=2|OwnerIndex=1|OwnerPartId=1|Designator=1");  // 6: pin
  records.push_back("|RECORD=41|OwnerIndex=6|Name=Hidden|IsHidden=T");     // 7: hidden pin parameter
  records.push_back("|RECORD=41|OwnerIndex=1|Name=Value|Text=1|OwnerPartId=1");  // 8: component parameter
  const SchDocument doc = sheet_of(records);
  const auto result = import(doc);
  ASSERT_EQ(outcome(result), "ok");
  EXPECT_EQ(result->family[0], SourceFamily::Sheet);
  EXPECT_EQ(result->family[1], SourceFamily::Component);
  EXPECT_EQ(result->family[2], SourceFamily::Designator);
  EXPECT_EQ(result->family[4], SourceFamily::SheetParameter);
  // Having a family does not mean being drawn: the sheet parameter is classified but not admitted.
  EXPECT_FALSE(result->is_admitted(4));
  EXPECT_EQ(result->family[5], SourceFamily::Line);
  EXPECT_EQ(result->family[6], SourceFamily::Pin);
  // Unlike the pin parameters named PinUniqueID and HiddenNetName, this one keeps its place below
  // the pin. It is therefore admitted, although its record is marked hidden.
  EXPECT_EQ(result->family[7], SourceFamily::PinParameter);
  // Listed by the schedule below its pin.
  EXPECT_TRUE(result->is_admitted(7));
  EXPECT_EQ(result->family[8], SourceFamily::ComponentParameter);
  EXPECT_TRUE(result->is_admitted(8));
  EXPECT_TRUE(result->is_admitted(0));
  // The option decides only about slot 0; the import itself still succeeds without the sheet being
  // drawn.
  const auto without_sheet = import_native_document(doc, NativeImportOptions{.sheet_admission = false});
  EXPECT_FALSE(without_sheet->is_admitted(0));
  SchDocument line_on_wire = sheet_of({kSheet, "|RECORD=27|OwnerIndex=0", "|RECORD=13|OwnerIndex=0"});
  // The Line moves from the sheet to the wire in memory. No family covers a Line owned by a wire,
  // and the import is refused instead of passing over the record.
  line_on_wire.in(Warehouse::FileHeader).owners.set(2, line_on_wire.in(Warehouse::FileHeader).handles[1]);
  EXPECT_EQ(outcome(import(line_on_wire)), "2 unimplemented_source_family");
}

TEST(NativeImport, ACompileMaskRefusesAConstructorComment) {
  // The component has a designator but no Comment record, which is what gives it a constructor
  // comment.
  std::vector<std::string> records{kSheet, "|RECORD=1|OwnerIndex=0|PartCount=2|LibReference=R",
                                   "|RECORD=34|OwnerIndex=1|Name=Designator|Text=R1"};
  const SchDocument plain_doc = sheet_of(records);
  const auto plain = import(plain_doc);
  ASSERT_EQ(outcome(plain), "ok");
  EXPECT_EQ(plain->components[1]->constructor_comment, std::optional<std::uint64_t>(1));
  // The mask is the only change to a sheet that has just been imported. The failure names slot 1,
  // the component, and not the mask.
  records.push_back("|RECORD=211|OwnerIndex=0|Location.X=0|Location.Y=0|Corner.X=100|Corner.Y=100");
  EXPECT_EQ(outcome(import(sheet_of(records))), "1 unqualified_native_constructor_comment_mask_context");
}

// A twin "%UTF8%" key counts wherever the keys hold one: it names the Comment, and one that may
// not stand there leaves every class unverified.
TEST(NativeImport, ConstructorCommentClassesReadTheTwinsTheKeysHold) {
  using Class = source_document::ConstructorCommentClass;
  const std::string component = "|RECORD=1|OwnerIndex=0|PartCount=2|LibReference=R";
  struct Case {
    const char* what;
    std::vector<std::string> parameters;
    Class component_class;
  };
  // Slots: 1 is the component, 2 the designator, and the parameters follow from 3. In the third
  // case the twin name Comment counts over the plain name Value, so the class is the same as for
  // an ordinary Comment. In the last case the twin stands on a second parameter, and the good
  // Comment before it does not save the class.
  const std::vector<Case> cases = {
      {"a plain Comment", {"|RECORD=41|OwnerIndex=1|Name=Comment|Text=10k"}, Class::Plain},
      {"another parameter", {"|RECORD=41|OwnerIndex=1|Name=Value|Text=10k"}, Class::None},
      {"a Comment named by its twin", {"|RECORD=41|OwnerIndex=1|Name=Value|%UTF8%Name=Comment|Text=10k"}, Class::Plain},
      {"a twin IgnoreOnLoad", {"|RECORD=41|OwnerIndex=1|Name=Comment|%UTF8%IgnoreOnLoad=F|Text=10k"},
       Class::Unverified},
      {"a twin owner elsewhere",
       {"|RECORD=41|OwnerIndex=1|Name=Comment|Text=10k", "|RECORD=41|OwnerIndex=1|%UTF8%OwnerIndex=1|Name=V|Text=1"},
       Class::Unverified},
  };
  for (const Case& c : cases) {
    std::vector<std::string> records{kSheet, component, "|RECORD=34|OwnerIndex=1|Name=Designator|Text=R1"};
    records.insert(records.end(), c.parameters.begin(), c.parameters.end());
    const SchDocument doc = sheet_of(records);
    const auto imported = import(doc);
    ASSERT_TRUE(imported.has_value()) << c.what << ": " << outcome(imported);
    source_document::NativeBudget budget;
    const auto classes = constructor_comment_classes(*imported, 0, budget);
    ASSERT_TRUE(classes.has_value()) << c.what;
    // Classes are kept by slot, and slot 1 is the component.
    EXPECT_EQ((*classes)[1], c.component_class) << c.what;
  }
}

TEST(NativeImport, SheetSymbolsFixTheirEntriesAndMeasureTheirFields) {
  // Slots: 1 is the symbol, 2 the left entry, 3 the bottom entry, 4 the sheet name and 5 the file
  // name. The symbol reaches from x 100 to 140 and from y 500 down to 470.
  const std::string symbol = "|RECORD=15|OwnerIndex=0|UniqueID=SYMA|Location.X=100|Location.Y=500|XSize=40|YSize=30";
  const std::string left = "|RECORD=16|OwnerIndex=1|UniqueID=ENTL|Side=0|DistanceFromTop=3|Name=IN";
  const std::string bottom = "|RECORD=16|OwnerIndex=1|UniqueID=ENTB|Side=3|DistanceFromTop=3|Name=OUT";
  const std::string name = "|RECORD=32|OwnerIndex=1|Text=Child|FontID=1|Location.X=100|Location.Y=510";
  const std::string file = "|RECORD=33|OwnerIndex=1|Text=child.SchDoc|FontID=1|Location.X=100|Location.Y=460";
  const SchDocument doc = sheet_of({kSheet, symbol, left, bottom, name, file});
  const auto result = import(doc);
  ASSERT_EQ(outcome(result), "ok");
  // 30 mil below the top on the left edge; 30 mil right of the left edge on the bottom edge.
  EXPECT_EQ(result->entry_anchors[2], (source_document::SheetEntryAnchor{true, 2, 1, 10000000, 47000000, 0, 3000000}));
  // A distance of 3 becomes 3000000, or 30 location units, so x is 100 + 30 = 130 units, stored as
  // 13000000. Here y is the bottom edge, 500 - 30 = 470. The left entry has the same y by
  // coincidence: there the 30 is its distance from the top and not the symbol's height.
  EXPECT_EQ(result->entry_anchors[3], (source_document::SheetEntryAnchor{true, 3, 1, 13000000, 47000000, 3, 3000000}));
  for (const std::uint64_t field : {4u, 5u}) {
    EXPECT_TRUE(result->field_sizes[field].present);
    EXPECT_GT(result->field_sizes[field].width, 0u);
    EXPECT_GT(result->field_sizes[field].height, 0u);
    EXPECT_EQ(result->family[field], SourceFamily::SheetSymbolField);
    EXPECT_TRUE(result->is_admitted(field));
  }
  EXPECT_EQ(result->family[2], SourceFamily::SheetEntry);
  // The file name is left out. A symbol needs both fields for its sizing, and the failure names
  // the symbol.
  EXPECT_EQ(outcome(import(sheet_of({kSheet, symbol, left, name}))), "1 unqualified_native_sheet_sizing_factory_field");
  // A symbol whose scaled location leaves 32 bits places its entries in wrapping arithmetic.
  const std::string far = "|RECORD=15|OwnerIndex=0|UniqueID=SYMA|Location.X=30000|Location.Y=500|XSize=40|YSize=30";
  const std::string far_name = "|RECORD=32|OwnerIndex=1|Text=Child|FontID=1|Location.X=30000|Location.Y=510";
  const std::string far_file = "|RECORD=33|OwnerIndex=1|Text=c.SchDoc|FontID=1|Location.X=30000|Location.Y=460";
  const SchDocument far_doc = sheet_of({kSheet, far, left, far_name, far_file});
  const auto far_result = import(far_doc);
  ASSERT_EQ(outcome(far_result), "ok");
  // 30000 x 100000 = 3000000000 is above the 32-bit limit of 2147483647, so the stored x wraps to
  // 3000000000 - 4294967296 = -1294967296.
  EXPECT_EQ(far_result->entry_anchors[2].x, static_cast<std::int32_t>(3000000000u));
  // The first = ends the field's name and the second belongs to its value, so the text is =Name, a
  // formula. Sizing refuses it at the field's own slot, 2.
  const std::string formula = "|RECORD=32|OwnerIndex=1|Text==Name|FontID=1|Location.X=100|Location.Y=510";
  EXPECT_EQ(outcome(import(sheet_of({kSheet, symbol, formula, file}))),
            "2 unqualified_native_sheet_factory_sizing_font_or_formula");
}

TEST(NativeImport, CustomPowerPortsAreDrawnFromTheirDefinitions) {
  // Record 0 is the definition and record 1 its Line; these numbers count within the definitions
  // and are not slots of the sheet.
  const std::vector<std::string> definitions{
      "|RECORD=129|ObjectDefinitionId=GND1",
      "|RECORD=13|OwnerIndex=0|Location.X=0|Location.Y=0|Corner.X=0|Corner.Y=-10|LineWidth=1|Color=255"};
  // The port writes gnd1 where the definition has GND1, so the match must not depend on case.
  const std::string port = "|RECORD=17|OwnerIndex=0|ObjectDefinitionId=gnd1|Location.X=100|Location.Y=100|Text=GND";
  const SchDocument doc = sheet_of({kSheet, port + "|ShowNetName=T|FontID=1", port + "|ShowNetName=F"}, {}, definitions);
  const auto result = import(doc);
  ASSERT_EQ(outcome(result), "ok");
  // One entry for each slot of the sheet, the Sheet slot included: 1 + 2 ports = 3.
  ASSERT_EQ(result->custom_power.size(), 3u);
  for (const std::uint64_t slot : {1u, 2u}) {
    const auto* imported = std::get_if<source_document::ImportedCustomPower>(&result->custom_power[slot]);
    ASSERT_NE(imported, nullptr) << slot;
    // Both ports list the same record of the definition, while each has a placed copy of its own.
    EXPECT_EQ(imported->definition_children, (std::vector<std::uint64_t>{1}));
    ASSERT_EQ(imported->placed.size(), 1u);
    // The copy stands at the port.
    const auto* line = imported->placed[0].get_if<sch::SchRecordVariant::Line>();
    ASSERT_NE(line, nullptr);
    // The Line starts at x 0 in the definition and the port stands at 100, so the copy starts at
    // 100.
    EXPECT_EQ(line->graphical.location.x.whole, 100);
    // Only the port in slot 1 shows its net name, so only that one gets a frame for it.
    EXPECT_EQ(imported->net_name_frame.has_value(), slot == 1);
  }
  EXPECT_EQ(result->family[1], SourceFamily::PowerPort);
  // No definition, or a shown name without a font, refuses the sheet.
  EXPECT_EQ(outcome(import(sheet_of({kSheet, port}))), "1 unqualified_native_power_missing_definition");
  EXPECT_EQ(outcome(import(sheet_of({kSheet, port + "|ShowNetName=T|FontID=0"}, {}, definitions))),
            "1 unqualified_native_power_factory_font_zero");
  const std::string ordinary = "|RECORD=17|OwnerIndex=0|Location.X=100|Location.Y=100|Text=GND";
  const SchDocument plain = sheet_of({kSheet, ordinary});
  // An ordinary port names no definition. With no custom port on the sheet the table stays empty
  // instead of holding one blank entry per slot.
  EXPECT_TRUE(import(plain)->custom_power.empty());
}

TEST(NativeImport, IdentitiesNameObjectsByOrdinalOrVerifiedUniqueId) {
  const std::string wire = "|RECORD=27|OwnerIndex=0";
  // Slots 1 to 5 are wires without a UniqueID, 6 has one of its own, and 7 and 8 share one.
  const SchDocument doc = sheet_of({kSheet, wire, wire, wire, wire, wire, wire + "|UniqueID=ABCD",
                                    wire + "|UniqueID=DUPE", wire + "|UniqueID=DUPE"});
  const auto result = import(doc);
  ASSERT_EQ(outcome(result), "ok");
  const auto* fifth = result->identity(5);
  ASSERT_NE(fifth, nullptr);
  EXPECT_EQ(fifth->locator, (paint_ir::PaintSourceLocator{paint_ir::SourceOrdinalLocator{
                                std::nullopt, paint_ir::PaintRecordKind::Wire, 5}}));
  // Fixes the beginning of the key, so a change in what goes into the hash shows up here.
  EXPECT_TRUE(fifth->source_key.starts_with("source:sha256:15d7b77e1e11")) << fifth->source_key;
  ASSERT_NE(result->identity(6), nullptr);
  EXPECT_TRUE(std::holds_alternative<paint_ir::PersistedUidLocator>(result->identity(6)->locator));
  // A shared UniqueID names neither wire for certain. Both go without an identity; the import does
  // not fall back to an ordinal for them, and it still succeeds.
  EXPECT_EQ(result->identity(7), nullptr);
  EXPECT_EQ(result->identity(8), nullptr);
  // The sheet shares the group of the objects on it.
  ASSERT_NE(result->identity(0), nullptr);
  // The prefix source:sha256: has 14 characters and a SHA-256 digest in hex has 64, which makes
  // 78.
  EXPECT_EQ(result->identity(0)->source_key.size(), 78u);
}

}  // namespace
}  // namespace norvex::schematic::source_document_import
