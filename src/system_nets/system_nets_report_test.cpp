/*
 * Compares the printed report with its full expected text, so any change to wording, spacing or
 * section order shows up here. The inspections are filled by hand rather than built, which lets
 * each test choose its counts and flags freely. One test covers a partial result with every main
 * section, another the short ending and the nearly empty report. The last two check the rewording
 * of issues and the issue list for the JSON documents.
 */
#include "system_nets/system_nets_report.hpp"

#include <gtest/gtest.h>

namespace norvex::system_nets {
namespace {

// Collects the pieces from a sink that always succeeds. The way the report is cut into writes does
// not matter, as just the joined text is returned.
std::string report_of(const SystemNetInspection& inspection) {
  std::string text;
  auto printed = print_system_nets_report(
      [&](std::string_view piece) -> std::expected<void, platform::IoError> {
        text.append(piece);
        return {};
      },
      inspection);
  EXPECT_TRUE(printed);
  return text;
}

TEST(SystemNetsReport, PrintsEverySectionOfAPartialInspection) {
  SystemNetInspection inspection;
  // Two memberships in the first partition and one in the second give the "3 child-net
  // memberships" of the opening line.
  inspection.partitions = {{{"SDA", "I2C_SDA"}, {{"Main", "I2C_SDA", 3}, {"Sensor", "SDA", 1}}},
                           {{"BUS_EN"}, {{"Main", "BUS_EN", 2}}}};
  inspection.board_instance_count = 2;
  // 3 of 4 pins give "3/4" at the top and "(1 unavailable)" in the summary.
  inspection.exact_binding_count = 3;
  inspection.endpoint_pin_count = 4;
  // The key S\\1\\4 must not appear in the output; the table shows the label, the count and the
  // reworded issue.
  inspection.review_groups[{"S\\1\\4", "Sensor.J2", "component_not_found"}] = 1;
  inspection.coverage_diagnostics["System connectivity is incomplete"] = 1;
  // Columns are as wide as their widest cell: "Sensor.J2" is shorter than its heading, so the
  // heading sets the width, while the issue text of 27 characters widens the last column.
  EXPECT_EQ(report_of(inspection),
            "System nets: 2 partitions; 2 board instances; 3 child-net memberships; 3/4 exact connector bindings\n"
            "\n"
            "System net 1: SDA / I2C_SDA\n"
            "+----------------+--------------+------+\n"
            "| Board instance | Compiled net | Pins |\n"
            "+----------------+--------------+------+\n"
            "| Main           | I2C_SDA      | 3    |\n"
            "| Sensor         | SDA          | 1    |\n"
            "+----------------+--------------+------+\n"
            "\n"
            "System net 2: BUS_EN\n"
            "+----------------+--------------+------+\n"
            "| Board instance | Compiled net | Pins |\n"
            "+----------------+--------------+------+\n"
            "| Main           | BUS_EN       | 2    |\n"
            "+----------------+--------------+------+\n"
            "\n"
            "Connections needing review\n"
            "+-------------------+---------------+-----------------------------+\n"
            "| Board / connector | Affected pins | Issue                       |\n"
            "+-------------------+---------------+-----------------------------+\n"
            "| Sensor.J2         | 1             | Saved connector not matched |\n"
            "+-------------------+---------------+-----------------------------+\n"
            "\n"
            "Coverage diagnostics\n"
            "- System connectivity is incomplete (1)\n"
            "\n"
            "Inspection summary\n"
            "Endpoint pins mapped to child nets: 3 / 4 (1 unavailable)\n"
            "Coverage is partial; the available net tables remain usable.\n"
            "Affected pins are grouped above. A saved connector can fail to match even when the schematic "
            "component exists.\n"
            "A matched pin with unavailable tracing has no admitted canonical net association.\n"
            "Diagnostic counts may repeat per pin; they are not counts of separate electrical faults.\n");
}

TEST(SystemNetsReport, NamesUnnamedAndCleanedNetsAndEndsACompleteInspectionShort) {
  SystemNetInspection inspection;
  // The first partition has neither names nor memberships. The second has names with a tab and a
  // line break, which would split the heading if printed as they are.
  inspection.partitions = {{{}, {}}, {{"A\tB", "C\nD"}, {}}};
  inspection.exact_binding_count = 2;
  inspection.endpoint_pin_count = 2;
  // A count other than zero brings in the extra summary line about intermediary pins.
  inspection.intermediary_pin_count = 1;
  inspection.complete = true;
  // A table without rows keeps its heading and closes at once, which leaves two border lines in a
  // row.
  const std::string empty_table =
      "+----------------+--------------+------+\n| Board instance | Compiled net | Pins |\n"
      "+----------------+--------------+------+\n+----------------+--------------+------+\n";
  // With complete set, the report ends at "No connectivity coverage gaps reported." and omits the
  // remark on repeated counts.
  EXPECT_EQ(report_of(inspection),
            "System nets: 2 partitions; 0 board instances; 0 child-net memberships; 2/2 exact connector bindings\n"
            "\nSystem net 1: (no system alias)\n" +
                empty_table + "\nSystem net 2: A B / C D\n" + empty_table +
                "\nInspection summary\nEndpoint pins mapped to child nets: 2 / 2 (0 unavailable)\n"
                "System intermediary pins: 1\nNo connectivity coverage gaps reported.\n");

  // Partial without review groups: no sentences about grouped pins; no partitions at all.
  SystemNetInspection bare;
  bare.endpoint_pin_count = 1;
  EXPECT_EQ(report_of(bare),
            "System nets: 0 partitions; 0 board instances; 0 child-net memberships; 0/1 exact connector bindings\n"
            "\nInspection summary\nEndpoint pins mapped to child nets: 0 / 1 (1 unavailable)\n"
            "Coverage is partial; the available net tables remain usable.\n"
            "Diagnostic counts may repeat per pin; they are not counts of separate electrical faults.\n");
}

TEST(SystemNetsReport, RewordsOnlyTheTwoKnownIssuesExactly) {
  struct Case {
    const char* issue;
    const char* shown;
  };
  // The second row differs from the first just in its capitals: it misses the exact match, loses
  // its underscores and keeps its letter case. The last row has nothing to replace and comes back
  // unchanged.
  for (const Case& c : std::initializer_list<Case>{
           {"component_not_found", "Saved connector not matched"},
           {"Component_Not_Found", "Component Not Found"},
           {"canonical net membership unavailable", "Pin matched; net tracing unavailable"},
           {"pin_not_found", "pin not found"},
           {"compiled net unavailable", "compiled net unavailable"},
       }) {
    EXPECT_EQ(reword_review_issue(c.issue), c.shown);
  }
}

TEST(InspectionIssues, ListCoverageDiagnosticsBeforeReviewGroups) {
  SystemNetInspection inspection;
  // The review group is added first, yet must be listed second, because the order comes from the
  // formatter and not from the filling.
  inspection.review_groups[{"S\\1\\2", "Main.J1", "compiled net unavailable"}] = 2;
  inspection.coverage_diagnostics["System connectivity is incomplete"] = 3;
  // The endings differ by source: diagnostics count occurrences, and review groups count pins.
  EXPECT_EQ(format_inspection_issues(inspection),
            (std::vector<std::string>{"System connectivity is incomplete (3 occurrences)",
                                      "Main.J1: compiled net unavailable (2 pins)"}));
}

}  // namespace
}  // namespace norvex::system_nets
