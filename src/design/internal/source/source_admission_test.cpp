#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/source/source_fields.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "design/internal/source/source_records.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::design::internal::source {
namespace {

using sch::schdoc::SchDocument;
using sch::schdoc::Warehouse;
using sch::schdoc::testing::compound_file;
using sch::schdoc::testing::kSheet;
using sch::schdoc::testing::warehouse;

// A document of FileHeader records after the sheet (OwnerIndex counts the sheet as 0) and of
// Additional records.
SchDocument document(const std::vector<std::string>& records, const std::vector<std::string>& additional = {}) {
  std::vector<std::string> file_header{std::string(kSheet)};
  file_header.insert(file_header.end(), records.begin(), records.end());
  std::map<std::string, std::string> streams{{"FileHeader", warehouse(file_header)}};
  if (!additional.empty()) streams["Additional"] = warehouse(additional);
  return sch::schdoc::parse_schdoc_bytes(compound_file(streams)).value();
}

// The physical position of a record of the document.
std::size_t position(const SchDocument& d, const sch::SchRecord* record) {
  const auto& fh = d.in(Warehouse::FileHeader).records;
  if (record >= fh.data() && record < fh.data() + fh.size()) return static_cast<std::size_t>(record - fh.data());
  return fh.size() + static_cast<std::size_t>(record - d.in(Warehouse::Additional).records.data());
}

ObjectHandle handle_at(const SchDocument& d, std::size_t i) { return d.in(Warehouse::FileHeader).handles.at(i); }

// One letter per record in physical order: I ignored, U unattached, . admitted.
std::string admission(const SchDocument& d, const SourceIgnore& ignore) {
  std::string out;
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    for (const ObjectHandle& h : d.in(w).handles) out += ignore.ignored.contains(h) ? 'I' : ignore.unattached.contains(h) ? 'U' : '.';
  }
  return out;
}

const std::vector<std::string> kAdmissionRecords{
    "|RECORD=1|OwnerIndex=0|IgnoreOnLoad=T",                            // 1 an ignored component
    "|RECORD=2|OwnerIndex=1",                                           // 2   its pin
    "|RECORD=44|OwnerIndex=1",                                          // 3   its implementation list
    "|RECORD=45|OwnerIndex=3|ModelType=PCBLIB|IsCurrent=T",             // 4     and what that holds
    "|RECORD=1|OwnerIndex=0|IgnoreOnLoad=t",                            // 5 only "T" ignores
    "|RECORD=2|OwnerIndex=5|IgnoreOnLoad=T",                            // 6   a pin is never ignored by itself
    "|RECORD=41|OwnerIndex=5|Name=Comment|Text=a",                      // 7   an earlier Comment
    "|RECORD=41|OwnerIndex=5|Name=comment|Text=b",                      // 8   the Comment the component keeps
    "|RECORD=41|OwnerIndex=6|Name=Comment|Text=c",                      // 9   a Comment of a pin
    "|RECORD=41|OwnerIndex=6|Name=PinUniqueId|Text=ABC",                // 10  a pin's identity
    "|RECORD=41|OwnerIndex=5|Name=Value|Text=10k",                      // 11  a plain parameter
    "|RECORD=41|OwnerIndex=0|Name=DefaultNet|Text=x",                   // 12  a compiler field of the sheet
    "|RECORD=27|OwnerIndex=0|IgnoreOnLoad=TRUE|LocationCount=2|X1=0|Y1=0|X2=10|Y2=0",  // 13
};

TEST(PrepareSourceIgnore, SetsAsideIgnoredRecordsCompilerFieldsAndAllBelowThem) {
  const SchDocument d = document(kAdmissionRecords);
  const SourceIgnore ignore = prepare_source_ignore(d, {}).value();
  EXPECT_EQ(admission(d, ignore), ".IIII..U.UU.U.");

  const auto owned = collect_pin_owned_parameters(d, ignore).value();
  ASSERT_EQ(owned.size(), 1u);
  EXPECT_EQ(owned[0].pin, handle_at(d, 6));
  EXPECT_EQ(position(d, owned[0].parameter), 10u);

  const auto pins = list_unignored_component_pins(d, ignore);
  ASSERT_EQ(pins.size(), 1u);
  EXPECT_EQ(pins[0].pin_handle, handle_at(d, 6));
}

TEST(PrepareSourceIgnore, CompilerFieldNamesMatchInAnyCaseAndOnlyWhole) {
  using enum ParameterNameClass;
  struct Case {
    std::string_view name;
    bool plain;
    ParameterNameClass kind;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"Comment", false, Comment},
           {"COMMENT", false, Comment},
           {"pinuniqueid", false, PinUniqueId},
           {"NET", false, Net},
           {"net", false, Net},
           {"HiddenNetName", false, HiddenNetName},
           {"defaultNET", false, DefaultNet},
           {"PINSELECTIONMEMORY", false, PinSelectionMemory},
           {"description", false, Description},
           {"Nets", true, Plain},
           {"Ne", true, Plain},
           {"Comment ", true, Plain},
           {"", true, Plain},
           {"Value", true, Plain},
           {"Comm\u00E9nt", true, Plain},
           {"\u00C9Net", true, Plain},
           {"\uFF2Eet", true, Plain},  // a full-width N is no ASCII letter
       }) {
    EXPECT_EQ(is_plain_parameter_name(c.name), c.plain) << c.name;
    EXPECT_EQ(classify_parameter_name(c.name), c.kind) << c.name;
  }
}

// The classes of the names told as the sets were prepared answer for the records they were told
// of only: another document given with the same sets, or a record changed since, has its names
// read again, and the binding follows what the names say now.
TEST(PrepareSourceIgnore, KeptNameClassesAnswerOnlyForTheRecordsAsTheyWereRead) {
  using enum ParameterNameClass;
  std::vector<std::string> records{
      "|RECORD=1|OwnerIndex=0",                          // 1
      "|RECORD=41|OwnerIndex=1|Name=Value|Text=10k",     // 2
      "|RECORD=41|OwnerIndex=1|Name=comment|Text=c",     // 3
      "|RECORD=2|OwnerIndex=1",                          // 4
      "|RECORD=41|OwnerIndex=4|Name=HIDDENNETNAME|Text=h",  // 5
  };
  const std::vector<std::string> additional{"|RECORD=41|Name=DefaultNet|Text=x", "|RECORD=41|Name=Net|Text=y",
                                            "|RECORD=41|Name=Rating|Text=z"};
  SchDocument d = document(records, additional);
  const SourceIgnore ignore = prepare_source_ignore(d, {}).value();
  ASSERT_NE(ignore.parameter_names, nullptr);
  const auto classes = [](const SchDocument& doc, const SourceIgnore& sets) {
    const ParameterNames names(doc, sets);
    std::vector<ParameterNameClass> out;
    for_each_physical_record(doc, [&](const sch::SchRecord& record, const ObjectHandle&, const auto&,
                                      const WarehouseSlot& slot) { out.push_back(names.of(record, slot)); });
    return out;
  };
  const std::vector<ParameterNameClass> as_read{Plain, Plain, Plain, Comment, Plain, HiddenNetName, DefaultNet, Net, Plain};
  EXPECT_EQ(classes(d, ignore), as_read);
  EXPECT_EQ(classes(d, SourceIgnore{}), as_read);
  EXPECT_EQ(classes(d.clone(), ignore), as_read);

  records[1] = "|RECORD=41|OwnerIndex=1|Name=Net|Text=10k";
  std::vector<ParameterNameClass> renamed = as_read;
  renamed[2] = Net;
  EXPECT_EQ(classes(document(records, additional), ignore), renamed);

  const auto parameters = [&] {
    const std::vector<ComponentFields> bound = bind_component_fields(d, ignore).value();
    std::vector<std::size_t> out;
    for (const SourceField& p : bound.at(0).parameters) out.push_back(position(d, p.record));
    return out;
  };
  EXPECT_EQ(parameters(), (std::vector<std::size_t>{2, 3}));
  d.in(Warehouse::FileHeader).records[2].get_if<sch::SchRecordVariant::Parameter>()->name.value = "Comment";
  renamed[2] = Comment;
  EXPECT_EQ(classes(d, ignore), renamed);
  // Of two Comments a component keeps the last.
  EXPECT_EQ(parameters(), (std::vector<std::size_t>{3}));
}

// A pin's own parameter tells the field it gives by its name in any case; a name that only
// begins as one, or a parameter of a component, gives none.
TEST(PrepareSourceIgnore, PinOwnedParametersTellTheFieldTheyGive) {
  const SchDocument d = document({
      "|RECORD=1|OwnerIndex=0",                                  // 1
      "|RECORD=2|OwnerIndex=1",                                  // 2
      "|RECORD=41|OwnerIndex=2|Name=defaultnet|Text=a",          // 3
      "|RECORD=41|OwnerIndex=2|Name=HIDDENNETNAME|Text=b",       // 4
      "|RECORD=41|OwnerIndex=2|Name=PinSelectionMemory|Text=c",  // 5
      "|RECORD=41|OwnerIndex=2|Name=pinUniqueID|Text=d",         // 6
      "|RECORD=41|OwnerIndex=2|Name=PinUniqueIds|Text=e",        // 7
      "|RECORD=41|OwnerIndex=1|Name=PinUniqueId|Text=f",         // 8
  });
  const SourceIgnore ignore = prepare_source_ignore(d, {}).value();
  const auto owned = collect_pin_owned_parameters(d, ignore).value();
  const std::vector<std::pair<std::size_t, PinOwnedField>> expected{{3, PinOwnedField::DefaultNet},
                                                                    {4, PinOwnedField::HiddenNetName},
                                                                    {5, PinOwnedField::PinSelectionMemory},
                                                                    {6, PinOwnedField::PinUniqueId}};
  std::vector<std::pair<std::size_t, PinOwnedField>> found;
  for (const PinOwnedParameter& p : owned) {
    EXPECT_EQ(p.pin, handle_at(d, 2));
    found.emplace_back(position(d, p.parameter), p.field);
  }
  EXPECT_EQ(found, expected);
}

TEST(PrepareSourceIgnore, RefusesOwnersThatDoNotPrecedeTheirRecords) {
  const std::string broken =
      "InvalidSourceBundle { field: \"source_owners\", reason: \"normalized source ownership must preserve preceding "
      "physical warehouse slots\" }";
  for (const sch::schdoc::OwnerRef& owner :
       {sch::schdoc::OwnerRef{Warehouse::FileHeader, 2}, sch::schdoc::OwnerRef{Warehouse::FileHeader, 9},
        sch::schdoc::OwnerRef{Warehouse::ObjectDefinitions, 0}, sch::schdoc::OwnerRef{Warehouse::Additional, 0}}) {
    SchDocument d = document({"|RECORD=1|OwnerIndex=0", "|RECORD=2|OwnerIndex=1"});
    d.in(Warehouse::FileHeader).owner_refs[2] = owner;
    EXPECT_EQ(prepare_source_ignore(d, {}).error().structured(), broken) << sch::schdoc::warehouse_stream_name(owner.warehouse) << owner.index;
  }
  SchDocument missing_slot = document({"|RECORD=1|OwnerIndex=0"});
  missing_slot.in(Warehouse::FileHeader).owner_refs.pop_back();
  EXPECT_EQ(prepare_source_ignore(missing_slot, {}).error().structured(), broken);

  const SchDocument empty = document({});
  project::DesignLimits one;
  one.total_source_records = 1;
  EXPECT_TRUE(prepare_source_ignore(empty, one).has_value());
  one.total_source_records = 0;
  EXPECT_EQ(prepare_source_ignore(empty, one).error().structured(),
            "LimitExceeded { phase: \"source_ignore_preparation\", resource: \"total_source_records\", actual: 1, limit: 0, "
            "source_identity: None }");
}

TEST(SourceRecordWalks, KindOrdinalsCountWhatWasSetAside) {
  const std::string wire = "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=0|Y1=0|X2=10|Y2=0";
  SchDocument d = document({wire, wire, "|RECORD=17|OwnerIndex=0|IsCrossSheetConnector=T|Text=A",
                            "|RECORD=17|OwnerIndex=0|Text=GND", wire},
                           {wire});
  SourceIgnore ignore;
  ignore.ignored.insert(handle_at(d, 1));
  ignore.unattached.insert(handle_at(d, 2));

  SourceRecordWalk walk(d);
  std::uint64_t ordinal = 0;
  const auto first = next_unignored_wire(walk, ignore, ordinal);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->ordinal, 2u);
  EXPECT_EQ(position(d, first->record), 5u);
  const auto second = next_unignored_wire(walk, ignore, ordinal);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->ordinal, 3u);
  EXPECT_EQ(position(d, second->record), 6u);
  EXPECT_FALSE(next_unignored_wire(walk, ignore, ordinal));
  EXPECT_FALSE(next_unignored_wire(walk, ignore, ordinal));

  SourceRecordWalk ports(d);
  std::uint64_t power = 0;
  EXPECT_EQ(position(d, next_unignored_power_port(ports, ignore, power)->record), 4u);
  EXPECT_EQ(count_unignored_cross_sheet_connectors(d, ignore), 1u);
  EXPECT_EQ(count_unignored_ports(d, ignore), 0u);
  // Several kinds counted in one walk, in the order asked.
  EXPECT_EQ(count_unignored_of_kinds(d, ignore,
                                     std::array{sch::SchRecordVariant::Wire, sch::SchRecordVariant::Port,
                                                sch::SchRecordVariant::CrossSheetConnector, sch::SchRecordVariant::PowerPort}),
            (std::array<std::uint64_t, 4>{2, 0, 1, 1}));

  // The record walk passes over the given set only, and counts every record it walks.
  SourceRecordWalk records(d);
  std::uint64_t record_ordinal = 0;
  EXPECT_EQ(next_unignored_source_record(records, ignore.ignored, record_ordinal)->ordinal, 0u);
  const auto unattached = next_unignored_source_record(records, ignore.ignored, record_ordinal);
  EXPECT_EQ(unattached->ordinal, 2u);
  EXPECT_EQ(unattached->handle, handle_at(d, 2));

  // A warehouse is walked only as far as it has handles.
  d.in(Warehouse::FileHeader).handles.resize(2);
  EXPECT_EQ(count_unignored_of_kind(d, SourceIgnore{}, sch::SchRecordVariant::Wire), 2u);
  EXPECT_EQ(count_unignored_of_kinds(d, SourceIgnore{}, std::array{sch::SchRecordVariant::Wire}),
            (std::array<std::uint64_t, 1>{2}));
}

TEST(SourceFields, ComponentsTakeTheirAdmittedFields) {
  const SchDocument d = document({
      "|RECORD=1|OwnerIndex=0|UniqueID=CMPAAAAA",                        // 1
      "|RECORD=2|OwnerIndex=1|UniqueID=PINAAAAA|Designator=1",           // 2
      "|RECORD=2|OwnerIndex=1|Designator=2",                             // 3
      "|RECORD=41|OwnerIndex=3|Name=PinUniqueId|Text=ABC",               // 4
      "|RECORD=34|OwnerIndex=1|Name=Designator|Text=R1",                 // 5
      "|RECORD=34|OwnerIndex=1|Name=Designator|Text=R2",                 // 6
      "|RECORD=44|OwnerIndex=1",                                         // 7
      "|RECORD=45|OwnerIndex=7|ModelType=SIM|IsCurrent=T",               // 8
      "|RECORD=45|OwnerIndex=7|ModelType=PCBLIB",                        // 9
      "|RECORD=45|OwnerIndex=7|ModelType=PCBLIB|IsCurrent=T",            // 10
      "|RECORD=45|OwnerIndex=7|ModelType=PcbLib|IsCurrent=T",            // 11
      "|RECORD=48|OwnerIndex=10",                                        // 12
      "|RECORD=41|OwnerIndex=12|Name=Footprint|Text=x",                  // 13
      "|RECORD=48|OwnerIndex=1",                                         // 14
      "|RECORD=41|OwnerIndex=14|Name=Value|Text=10k",                    // 15
      "|RECORD=41|OwnerIndex=1|Name=Comment|Text=c",                     // 16
      "|RECORD=41|OwnerIndex=1|Name=PinUniqueId|Text=z",                 // 17
  });
  const SourceIgnore ignore = prepare_source_ignore(d, {}).value();
  const auto components = bind_component_fields(d, ignore).value();
  ASSERT_EQ(components.size(), 1u);
  const ComponentFields& c = components[0];
  std::vector<std::size_t> pins, parameters;
  for (const auto& p : c.pins) pins.push_back(position(d, p.record));
  for (const auto& p : c.parameters) parameters.push_back(position(d, p.record));
  EXPECT_EQ(pins, (std::vector<std::size_t>{2, 3}));
  EXPECT_EQ(parameters, (std::vector<std::size_t>{15, 16}));
  EXPECT_EQ(position(d, c.designator->record), 6u);
  EXPECT_EQ(position(d, c.implementation->record), 10u);

  // Every extractor of the document reads the one binding its sets keep, with the same fields.
  const SharedComponentFields first = shared_component_fields(d, ignore).value();
  EXPECT_EQ(shared_component_fields(d, ignore).value(), first);
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ(position(d, (*first)[0].parameters[1].record), 16u);

  const PinIdentityState identities = build_pin_identity_state(d, ignore, components).value();
  ASSERT_EQ(identities.size(), 2u);
  ASSERT_NE(identities.find(handle_at(d, 2)), identities.end());
  EXPECT_EQ(identities.find(handle_at(d, 2))->second, "PINAAAAA");
  ASSERT_NE(identities.find(handle_at(d, 3)), identities.end());
  EXPECT_EQ(identities.find(handle_at(d, 3))->second, "ABC");
  EXPECT_EQ(identities.find(handle_at(d, 6)), identities.end());

  EXPECT_EQ(resolve_field_owner(d, d.in(Warehouse::FileHeader).records[13], d.in(Warehouse::FileHeader).owner_refs[13]),
            (WarehouseSlot{Warehouse::FileHeader, 10}));
  EXPECT_EQ(resolve_field_owner(d, d.in(Warehouse::FileHeader).records[17], d.in(Warehouse::FileHeader).owner_refs[17]),
            std::nullopt);
}

// What a component's records say of it is read once, as it is bound.
TEST(SourceFields, AComponentsAuthoredFactsAreReadAsItIsBound) {
  constexpr std::string_view kComponent = "|RECORD=1|OwnerIndex=0|ComponentDescription=Resistor|DesignItemId=RES";
  struct Expected {
    std::string_view designator, footprint, value, comment, effective_description, body_description;
  };
  struct Case {
    const char* name;
    std::string component;
    std::vector<std::string> fields;
    Expected facts;
  };
  const std::vector<Case> cases{
      {"no fields", std::string(kComponent), {}, {"", "", "", "RES", "Resistor", "Resistor"}},
      {"no description of its own", "|RECORD=1|OwnerIndex=0|DesignItemId=RES", {}, {"", "", "", "RES", "RES", ""}},
      {"the last designator and value, the first current PcbLib implementation",
       std::string(kComponent),
       {"|RECORD=34|OwnerIndex=1|Name=Designator|Text=R1", "|RECORD=34|OwnerIndex=1|Name=Designator|Text=R2",
        "|RECORD=41|OwnerIndex=1|Name=Value|Text=10k", "|RECORD=41|OwnerIndex=1|Name=value|Text=22k",
        "|RECORD=41|OwnerIndex=1|Name=Comment|Text==Value", "|RECORD=44|OwnerIndex=1",
        "|RECORD=45|OwnerIndex=7|ModelName=SIMX|ModelType=SIM|IsCurrent=T",
        "|RECORD=45|OwnerIndex=7|ModelName=0402|ModelType=PCBLIB",
        "|RECORD=45|OwnerIndex=7|ModelName=0603|ModelType=PcbLib|IsCurrent=T",
        "|RECORD=45|OwnerIndex=7|ModelName=0805|ModelType=PCBLIB|IsCurrent=T"},
       {"R2", "0603", "22k", "=Value", "Resistor", "Resistor"}},
      {"an implementation right below the component",
       std::string(kComponent),
       {"|RECORD=45|OwnerIndex=1|ModelName=SOT23|ModelType=PCBLIB|IsCurrent=T"},
       {"", "SOT23", "", "RES", "Resistor", "Resistor"}},
      // "Description" names a compiler field: no such parameter is bound to a component.
      {"a description parameter", std::string(kComponent), {"|RECORD=41|OwnerIndex=1|Name=Description|Text=own"},
       {"", "", "", "RES", "Resistor", "Resistor"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> records{c.component};
    records.insert(records.end(), c.fields.begin(), c.fields.end());
    const SchDocument d = document(records);
    const SourceIgnore ignore = prepare_source_ignore(d, {}).value();
    const auto components = bind_component_fields(d, ignore).value();
    ASSERT_EQ(components.size(), 1u) << c.name;
    const AuthoredComponentFacts& facts = components[0].facts;
    EXPECT_EQ(facts.designator, c.facts.designator) << c.name;
    EXPECT_EQ(facts.footprint, c.facts.footprint) << c.name;
    EXPECT_EQ(facts.value, c.facts.value) << c.name;
    EXPECT_EQ(facts.comment, c.facts.comment) << c.name;
    EXPECT_EQ(facts.effective_description, c.facts.effective_description) << c.name;
    EXPECT_EQ(facts.body_description, c.facts.body_description) << c.name;
  }
}

// The two descriptions by their rules, over "Description" parameters handed to the reader as if
// bound: the effective description takes the last of the names, ignoring case, and falls back to
// the DesignItemId when empty; the body's takes the first name in byte order (its later copy) and
// keeps an empty text.
TEST(SourceFields, TheEffectiveAndTheBodyDescriptionsTakeTheirOwnParameter) {
  struct Case {
    const char* name;
    std::vector<std::string> parameters;
    std::string_view effective_description, body_description;
  };
  const std::vector<Case> cases{
      {"several cases",
       {"|RECORD=41|OwnerIndex=1|Name=Description|Text=first", "|RECORD=41|OwnerIndex=1|Name=DESCRIPTION|Text=upper",
        "|RECORD=41|OwnerIndex=1|Name=DESCRIPTION|Text=upper again", "|RECORD=41|OwnerIndex=1|Name=description|Text=last"},
       "last",
       "upper again"},
      {"an empty one", {"|RECORD=41|OwnerIndex=1|Name=Description|Text="}, "RES", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> records{"|RECORD=1|OwnerIndex=0|ComponentDescription=Resistor|DesignItemId=RES"};
    records.insert(records.end(), c.parameters.begin(), c.parameters.end());
    const SchDocument d = document(records);
    ComponentFields fields;
    fields.component = SourceField{handle_at(d, 1), &d.in(Warehouse::FileHeader).records[1]};
    for (std::size_t i = 2; i < records.size() + 1; ++i) {
      fields.parameters.push_back(SourceField{handle_at(d, i), &d.in(Warehouse::FileHeader).records[i]});
    }
    const AuthoredComponentFacts facts = read_authored_facts(fields);
    EXPECT_EQ(facts.effective_description, c.effective_description) << c.name;
    EXPECT_EQ(facts.body_description, c.body_description) << c.name;
  }
}

// The binding kept with a document's prepared sets serves every stage that asks, and only for
// that document: a copy of it (same id, records elsewhere) or another document given with the same
// sets is bound afresh, so that no stage reads records of a document it was not given.
TEST(SourceFields, EveryStageReadsTheOneBindingOfItsDocument) {
  const std::vector<std::string> records{
      "|RECORD=1|OwnerIndex=0|UniqueID=CMPAAAAA",  // 1
      "|RECORD=2|OwnerIndex=1|UniqueID=PINAAAAA",  // 2
      "|RECORD=2|OwnerIndex=1|UniqueID=PINBBBBB",  // 3
  };
  const SchDocument d = document(records);
  const SourceIgnore ignore = prepare_source_ignore(d, {}).value();
  const auto record_at = [](const SchDocument& doc, std::size_t i) { return &doc.in(Warehouse::FileHeader).records.at(i); };

  const SharedComponentFields first = shared_component_fields(d, ignore).value();
  EXPECT_EQ(shared_component_fields(d, ignore).value(), first);
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ((*first)[0].pins.at(1).record, record_at(d, 3));

  const SchDocument copy = d.clone();
  const SharedComponentFields of_copy = shared_component_fields(copy, ignore).value();
  ASSERT_EQ(of_copy->size(), 1u);
  EXPECT_EQ((*of_copy)[0].pins.at(1).record, record_at(copy, 3));
  const SchDocument other = document({records[0], records[1]});
  const SharedComponentFields of_other = shared_component_fields(other, ignore).value();
  ASSERT_EQ(of_other->size(), 1u);
  EXPECT_EQ((*of_other)[0].pins.size(), 1u);
  EXPECT_EQ((*of_other)[0].component.record, record_at(other, 1));
  EXPECT_EQ((*shared_component_fields(d, ignore).value())[0].pins.at(1).record, record_at(d, 3));

  // Sets that were not prepared for a document keep nothing: each call binds on its own.
  const SourceIgnore none;
  const SharedComponentFields unkept = shared_component_fields(d, none).value();
  EXPECT_NE(shared_component_fields(d, none).value(), unkept);
  EXPECT_EQ((*unkept)[0].pins.at(1).record, record_at(d, 3));
}

// The parameters that describe pins are listed once for a document's prepared sets, beside its
// binding, and serve every stage that asks; a copy of the document gets a list of its own records.
TEST(SourceFields, PinOwnedParametersAreListedOnceForTheirDocument) {
  const SchDocument d = document(kAdmissionRecords);
  const SourceIgnore ignore = prepare_source_ignore(d, {}).value();
  const SharedPinOwnedParameters first = shared_pin_owned_parameters(d, ignore).value();
  const SharedComponentFields bound = shared_component_fields(d, ignore).value();
  EXPECT_EQ(shared_pin_owned_parameters(d, ignore).value(), first);
  EXPECT_EQ(shared_component_fields(d, ignore).value(), bound);
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ((*first)[0].pin, handle_at(d, 6));
  EXPECT_EQ(position(d, (*first)[0].parameter), 10u);

  const SchDocument copy = d.clone();
  const SharedPinOwnedParameters of_copy = shared_pin_owned_parameters(copy, ignore).value();
  ASSERT_EQ(of_copy->size(), 1u);
  EXPECT_EQ(position(copy, (*of_copy)[0].parameter), 10u);
  const SharedPinOwnedParameters again = shared_pin_owned_parameters(d, ignore).value();
  ASSERT_EQ(again->size(), 1u);
  EXPECT_EQ(position(d, (*again)[0].parameter), 10u);
}

// A pin's identity is found by its handle whatever order the components hand their pins out in:
// here the second component's pin comes first in the document.
TEST(SourceFields, PinIdentitiesAreFoundByHandleInAnyOrder) {
  const SchDocument d = document({
      "|RECORD=1|OwnerIndex=0|UniqueID=CMPAAAAA",          // 1
      "|RECORD=1|OwnerIndex=0|UniqueID=CMPBBBBB",          // 2
      "|RECORD=2|OwnerIndex=2|UniqueID=PINBBBBB",          // 3 the second component's pin
      "|RECORD=2|OwnerIndex=1|UniqueID=PINAAAAA",          // 4 the first component's pins
      "|RECORD=2|OwnerIndex=1",                            // 5
      "|RECORD=41|OwnerIndex=4|Name=PinUniqueId|Text=OWN",  // 6
  });
  const SourceIgnore ignore = prepare_source_ignore(d, {}).value();
  const auto components = bind_component_fields(d, ignore).value();
  const PinIdentityState identities = build_pin_identity_state(d, ignore, components).value();
  EXPECT_EQ(identities.size(), 3u);
  struct Case {
    std::size_t record;
    const char* identity;
  };
  for (const Case& c : std::initializer_list<Case>{{3, "PINBBBBB"}, {4, "OWN"}, {5, ""}}) {
    const auto found = identities.find(handle_at(d, c.record));
    ASSERT_NE(found, identities.end()) << c.record;
    EXPECT_EQ(found->second, c.identity) << c.record;
  }
  EXPECT_EQ(identities.find(handle_at(d, 1)), identities.end());
}

// The admitted pins counted or listed from the binding the sets keep are the pins the document's
// component views list, ignored components' pins left out, in the same order.
TEST(SourceFields, AdmittedPinsReadFromTheKeptBindingAreTheListedOnes) {
  const SchDocument d = document({
      "|RECORD=1|OwnerIndex=0|UniqueID=CMPAAAAA",                  // 1
      "|RECORD=2|OwnerIndex=1|UniqueID=PINAAAAA",                  // 2
      "|RECORD=1|OwnerIndex=0|UniqueID=CMPBBBBB|IgnoreOnLoad=T",   // 3 an ignored component
      "|RECORD=2|OwnerIndex=3|UniqueID=PINBBBBB",                  // 4   its pin
      "|RECORD=1|OwnerIndex=0|UniqueID=CMPCCCCC",                  // 5
      "|RECORD=2|OwnerIndex=5|UniqueID=PINCCCCC",                  // 6
      "|RECORD=2|OwnerIndex=1|UniqueID=PINDDDDD",                  // 7 the first component's second pin
  });
  const SourceIgnore prepared = prepare_source_ignore(d, {}).value();
  // The same sets without the binding cache: each call binds the document itself.
  const SourceIgnore uncached = [&] {
    SourceIgnore copy = prepared;
    copy.bindings = nullptr;
    return copy;
  }();
  for (const SourceIgnore* ignore : {&prepared, &uncached}) {
    std::vector<const sch::SchRecord*> listed;
    for (const auto& pair : list_unignored_component_pins(d, *ignore)) listed.push_back(pair.pin);
    ASSERT_EQ(listed.size(), 3u);
    // Before any stage binds the document, and after.
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(count_unignored_component_pins(d, *ignore), listed.size()) << pass;
      EXPECT_EQ(unignored_component_pin_records(d, *ignore), listed) << pass;
      ASSERT_TRUE(shared_component_fields(d, *ignore).has_value());
    }
  }
}

TEST(SourceFields, SheetSymbolsAndHarnessConnectorsCountEveryChild) {
  const SchDocument d = document({
      "|RECORD=15|OwnerIndex=0",                                 // 1 symbol 0
      "|RECORD=16|OwnerIndex=1|IgnoreOnLoad=T|Name=A",           // 2   an ignored entry, ordinal 0
      "|RECORD=16|OwnerIndex=1|Name=B",                          // 3   ordinal 1
      "|RECORD=33|OwnerIndex=1|Text=a.SchDoc",                   // 4
      "|RECORD=33|OwnerIndex=1|Text=b.SchDoc",                   // 5   the later file name
      "|RECORD=32|OwnerIndex=1|Text=Power",                      // 6
      "|RECORD=15|OwnerIndex=0|IgnoreOnLoad=T",                  // 7 symbol 1, ignored
      "|RECORD=16|OwnerIndex=7|Name=C",                          // 8
      "|RECORD=15|OwnerIndex=0",                                 // 9 symbol 2
      "|RECORD=215|OwnerIndex=0",                                // 10 a harness connector
      "|RECORD=216|OwnerIndex=10|Name=E1",                       // 11
      "|RECORD=217|OwnerIndex=10|Text=T",                        // 12
  });
  const SourceIgnore ignore = prepare_source_ignore(d, {}).value();
  const auto symbols = bind_sheet_symbol_fields(d, ignore).value();
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(symbols[0].symbol_ordinal, 0u);
  ASSERT_EQ(symbols[0].entries.size(), 1u);
  EXPECT_EQ(position(d, symbols[0].entries[0].field.record), 3u);
  EXPECT_EQ(symbols[0].entries[0].ordinal, 1u);
  EXPECT_EQ(symbols[0].entry_count, 2u);
  EXPECT_EQ(position(d, symbols[0].sheet_file_name->record), 5u);
  EXPECT_EQ(position(d, symbols[0].sheet_name->record), 6u);
  EXPECT_EQ(symbols[1].symbol_ordinal, 2u);
  EXPECT_TRUE(symbols[1].entries.empty());

  const auto connectors = bind_harness_connector_fields(d, ignore).value();
  ASSERT_EQ(connectors.size(), 1u);
  EXPECT_EQ(connectors[0].entry_count, 1u);
  EXPECT_EQ(position(d, connectors[0].harness_type->record), 12u);

  EXPECT_TRUE(bind_sheet_symbol_fields(document({}), SourceIgnore{}).value().empty());
  EXPECT_TRUE(bind_component_fields(document({}), SourceIgnore{}).value().empty());
}

}  // namespace
}  // namespace norvex::design::internal::source
