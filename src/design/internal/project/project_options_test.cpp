/*
 * Checks how project text becomes options and parameter rows. The option tests go through resolve,
 * which parses a text and resolves it with fixed caller arguments, and they cover defaults,
 * integer reading, repeated Design sections and recorded sources. The parameter test calls
 * project_parameter_rows directly and compares its rows as one string.
 */
#include "design/internal/project/project_options.hpp"

#include <gtest/gtest.h>

#include "design/internal/project/project_test_support.hpp"
#include "design/internal/project/project_parameters.hpp"

namespace norvex::design::internal::project {
namespace {

// The effective mode "GLOBAL" differs from the modes the tests expect in hierarchy_mode, so a
// mix-up of the two would show.
ProjectOptions resolve(std::string_view text) { return resolve_project_options(parse_test_project(text), "GLOBAL", true).value(); }

TEST(ProjectOptions, WithoutADesignSectionEveryOptionHasItsDefault) {
  // The section name is lower case and does not match "Design", so neither entry may take effect:
  // the mode stays 0 and port net names stay off.
  const ProjectOptions o = resolve("[design]\nHierarchyMode=2\nAllowPortNetNames=1\n");
  EXPECT_EQ(o.hierarchy_mode, "AUTOMATIC");
  EXPECT_EQ(o.hierarchy_mode_value, 0);
  // These two switches default to true, unlike the group checked below them.
  EXPECT_TRUE(o.allow_sheet_entry_net_names);
  EXPECT_TRUE(o.new_indexing_of_sheet_symbols);
  EXPECT_FALSE(o.allow_port_net_names || o.netlist_single_pin_nets || o.append_sheet_number_to_local_nets ||
               o.power_port_names_take_priority || o.name_nets_hierarchically || o.auto_sheet_numbering ||
               o.reorder_documents_on_compile || o.push_eco_to_annotation_file);
  EXPECT_EQ(o.channel_designator_format, "");
  EXPECT_EQ(o.channel_room_naming_style, 0);
  EXPECT_EQ(o.channel_room_level_separator, "_");
  EXPECT_EQ(o.deferred_options, std::vector<std::string>{"UniqueIdsMappings"});
  // The two options that no project key sets have sources of their own; the rest must report
  // "default", as no Design section was found.
  for (const auto& [name, source] : o.option_sources) {
    if (name == "allow_device_sheet_editing") {
      EXPECT_EQ(source, "compile_argument");
    } else if (name == "effective_hierarchy_mode") {
      EXPECT_EQ(source, "derived");
    } else {
      EXPECT_EQ(source, "default") << name;
    }
  }
}

TEST(ProjectOptions, ValuesReadByTheIntegerRule) {
  // Each case lists the full expected outcome of one Design section, so a key that disturbed
  // another option would fail too.
  struct Case {
    std::string design;
    std::string mode;
    std::int32_t value;
    bool port_names;
    bool entry_names;
    std::string separator;
  };
  // The cases separate unreadable from merely unexpected values. A mode of 7 is kept as 7 and
  // named UNKNOWN, while x becomes 0 and AUTOMATIC. For a switch that defaults to true, 2 turns it
  // off but abc leaves it on. The text "true" is no integer, so port names stay off, while " 1" is
  // read as 1 despite the blank. The last three cases show that an empty separator is passed over.
  for (const Case& c : std::initializer_list<Case>{
           {"HierarchyMode=2", "HIERARCHICAL", 2, false, true, "_"},
           {"HierarchyMode=7", "UNKNOWN", 7, false, true, "_"},
           {"HierarchyMode=-1", "UNKNOWN", -1, false, true, "_"},
           {"HierarchyMode=x", "AUTOMATIC", 0, false, true, "_"},
           {"AllowSheetEntryNetNames=0", "AUTOMATIC", 0, false, false, "_"},
           {"AllowSheetEntryNetNames=2", "AUTOMATIC", 0, false, false, "_"},
           {"AllowSheetEntryNetNames=abc", "AUTOMATIC", 0, false, true, "_"},
           {"AllowPortNetNames=true", "AUTOMATIC", 0, false, true, "_"},
           {"AllowPortNetNames= 1", "AUTOMATIC", 0, true, true, "_"},
           {"ChannelRoomLevelSeperator=.\nChannelRoomLevelSeparator=-", "AUTOMATIC", 0, false, true, "."},
           {"ChannelRoomLevelSeperator=\nChannelRoomLevelSeparator=-", "AUTOMATIC", 0, false, true, "-"},
           {"ChannelRoomLevelSeparator=", "AUTOMATIC", 0, false, true, "_"},
       }) {
    const ProjectOptions o = resolve("[Design]\n" + c.design + "\n");
    EXPECT_EQ(o.hierarchy_mode, c.mode) << c.design;
    EXPECT_EQ(o.hierarchy_mode_value, c.value) << c.design;
    EXPECT_EQ(o.allow_port_net_names, c.port_names) << c.design;
    EXPECT_EQ(o.allow_sheet_entry_net_names, c.entry_names) << c.design;
    EXPECT_EQ(o.channel_room_level_separator, c.separator) << c.design;
  }
  // The value falls back to 0, yet the source is "project", because the key is present.
  const ProjectOptions unreadable = resolve("[Design]\nHierarchyMode=x\n");
  EXPECT_EQ(unreadable.option_sources.at("hierarchy_mode"), "project");
}

TEST(ProjectOptions, TheFirstDesignSectionWithAKeyDecides) {
  // HierarchyMode=x in the first section hides the readable 2 in the second. AutoSheetNumbering
  // and ChannelRoomNamingStyle are missing from the first section, so the search goes on and finds
  // them in the second.
  const ProjectOptions o = resolve(
      "[Design]\nChannelDesignatorFormatString=$Component_$RoomName\nHierarchyMode=x\n"
      "[Design]\nHierarchyMode=2\nAutoSheetNumbering=1\nChannelRoomNamingStyle=3\n");
  EXPECT_EQ(o.hierarchy_mode_value, 0);
  EXPECT_TRUE(o.auto_sheet_numbering);
  EXPECT_EQ(o.channel_room_naming_style, 3);
  EXPECT_EQ(o.channel_designator_format, "$Component_$RoomName");
  EXPECT_EQ(o.option_sources.at("auto_sheet_numbering"), "project");
  // Neither spelling of the separator key occurs in the text.
  EXPECT_EQ(o.option_sources.at("channel_room_level_separator"), "default");
}

TEST(ProjectParameters, OneRowPerNameWhereItFirstOccursWithTheLastValue) {
  struct Case {
    std::string text;
    std::string rows;  // "section:name=value;" per row
  };
  // Names differ by case (Rev and REV give two rows), the keys Name and Value must match in case,
  // the first of two Name entries counts, and an empty name is still a name. In the last case A
  // takes row 0 and B row 1; the third section then rewrites row 0, so A stays ahead of B but
  // shows Parameter3 and 3.
  for (const Case& c : std::initializer_list<Case>{
           {"[Design]\nName=x\nValue=y\n", ""},
           {"[Parameter1]\nName=Rev\nValue=A\n[Parameter2]\nName=Rev\nValue=B\n", "Parameter2:Rev=B;"},
           {"[Parameter1]\nName=Rev\nValue=A\n[Parameter2]\nName=REV\nValue=B\n", "Parameter1:Rev=A;Parameter2:REV=B;"},
           {"[Parameter1]\nName=Rev\n[ParameterSet]\nname=X\nvalue=Y\n", ""},
           {"[Parameters]\nName=A\nName=B\nValue=1\n", "Parameters:A=1;"},
           {"[parameter1]\nName=A\nValue=1\n[Param]\nName=B\nValue=2\n", ""},
           {"[Parameter]\nName=\nValue=1\n[Parameter9]\nName=\nValue=2\n", "Parameter9:=2;"},
           {"[Parameter1]\nName=A\nValue=1\n[Parameter2]\nName=B\nValue=2\n[Parameter3]\nName=A\nValue=3\n",
            "Parameter3:A=3;Parameter2:B=2;"},
       }) {
    // Joining the rows into one string checks their order and number together with their contents.
    std::string rows;
    const std::vector<ProjectParameter> parameters = project_parameter_rows(parse_test_project(c.text)).value();
    for (const ProjectParameter& row : parameters) {
      rows += row.section + ":" + row.name + "=" + row.value + ";";
    }
    EXPECT_EQ(rows, c.rows) << c.text;
  }
}

}  // namespace
}  // namespace norvex::design::internal::project
