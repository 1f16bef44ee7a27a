/*
 * Checks the wording, rounding and limits of interface diagnostics. One test writes points as
 * text, one builds a message exactly at its limit and one byte over it, and one records
 * diagnostics until three different ceilings have refused one. Errors are compared as whole
 * structured texts, so a changed phase, resource name or number fails a test too.
 */
#include "design/internal/inter_sheet_scalar/validation/interface_diagnostics.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace norvex::design::internal::inter_sheet_scalar::validation {
namespace {

// The cases below show the units: a whole step is 10 mil and holds 100000 fraction steps, so
// spot(1, 0, 50000) is 10 + 5 = 15 mil.
InterfacePoint spot(std::int64_t x, std::int64_t y, std::int64_t x_frac = 0, std::int64_t y_frac = 0) {
  return {x, y, x_frac, y_frac};
}

TEST(InterfaceLocation, WritesMilsOrMillimetresRoundedHalfAwayFromZero) {
  struct Case {
    InterfacePoint point;
    bool metric;
    const char* text;
  };
  // Fractions of 5 and 4 lie on either side of the rounding step: 0.0005 mil goes up to 0.001,
  // while -0.0004 falls to zero and loses its sign. In millimetres, 10 mil is 0.254 and becomes
  // 0.25.
  for (const Case& c : std::initializer_list<Case>{
           {spot(100, 254), false, "1000mil,2540mil"},
           {spot(1, 0, 50000), false, "15mil,0mil"},
           {spot(0, 0, 1, 5), false, "0mil,0.001mil"},
           {spot(-1, 0, 0, -4), false, "-10mil,0mil"},
           {spot(0, 0, -5), false, "-0.001mil,0mil"},
           {spot(1, 0, 25000), false, "12.5mil,0mil"},
           {spot(100, 1), true, "25.4mm,0.25mm"},
           {spot(2, 10), true, "0.51mm,2.54mm"},
           {spot(-2, 0), true, "-0.51mm,0mm"},
       }) {
    EXPECT_EQ(format_diagnostic_location(c.point, c.metric), c.text) << c.text;
  }
}

TEST(InterfaceDiagnostic, MessageIsItsPartsAndItsLengthIsBoundedFirst) {
  auto made = make_interface_diagnostic("port_not_linked_to_sheet_symbol", "Port ", "DATA",
                                        " not matched to Sheet Entry at ", "1000mil,2540mil", std::string("p1"), 64);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->message, "Port DATA not matched to Sheet Entry at 1000mil,2540mil");
  EXPECT_EQ(made->code, "port_not_linked_to_sheet_symbol");
  EXPECT_EQ(made->source_id, "p1");
  EXPECT_EQ(made->severity, DiagnosticSeverity::Error);
  const std::string message = "Port DATA not matched to Sheet Entry at 1000mil,2540mil";
  // The limit is inclusive. The parts have 5, 4, 31 and 15 bytes, 55 together, which pass at 55
  // and fail at 54.
  EXPECT_TRUE(make_interface_diagnostic("c", "Port ", "DATA", " not matched to Sheet Entry at ", "1000mil,2540mil",
                                        std::nullopt, message.size())
                  .has_value());
  EXPECT_EQ(make_interface_diagnostic("c", "Port ", "DATA", " not matched to Sheet Entry at ", "1000mil,2540mil",
                                      std::nullopt, message.size() - 1)
                .error()
                .structured(),
            "LimitExceeded { phase: \"inter_sheet_interface_validation\", resource: \"generated_string_bytes\", "
            "actual: 55, limit: 54, source_identity: None }");
}

TEST(InterfaceDiagnostic, RecordingKeepsNothingWhenACeilingIsPassed) {
  // Counts 11 bytes: 4 for the code, 7 for the message and none for the identity.
  const DesignDiagnostic diagnostic{DiagnosticSeverity::Error, "code", "message", std::string("")};
  {
    DiagnosticCollector collector;
    // The error gives the number that would have been reached, so the first diagnostic reports 1
    // against 0.
    collector.limits.diagnostics = 0;
    RunningCount budget = generated_bytes_budget(100);
    EXPECT_EQ(record_diagnostic(collector, diagnostic, budget).error().structured(),
              "LimitExceeded { phase: \"diagnostics\", resource: \"diagnostics\", actual: 1, limit: 0, "
              "source_identity: None }");
  }
  DiagnosticCollector collector;
  collector.limits.diagnostic_bytes = 22;
  RunningCount budget = generated_bytes_budget(100);
  ASSERT_TRUE(record_diagnostic(collector, diagnostic, budget).has_value());
  // The empty source identity is kept and counts nothing.
  EXPECT_EQ(collector.diagnostic_bytes, 11u);
  EXPECT_EQ(budget.used, 11u);
  EXPECT_EQ(collector.diagnostics.back().source_id, "");
  // Another 1 + 10 = 11 bytes fill the ceiling of 22 exactly, so the next attempt reports 33.
  ASSERT_TRUE(record_diagnostic(collector, {DiagnosticSeverity::Error, "c", "ten bytes.", std::nullopt}, budget));
  EXPECT_EQ(record_diagnostic(collector, diagnostic, budget).error().structured(),
            "LimitExceeded { phase: \"diagnostics\", resource: \"diagnostic_bytes\", actual: 33, limit: 22, "
            "source_identity: None }");
  // With the collector's ceiling raised out of the way, the shared budget is what refuses: 22 + 11
  // = 33 is above 30.
  budget.rule.limit = 30;
  collector.limits.diagnostic_bytes = 100;
  EXPECT_EQ(record_diagnostic(collector, diagnostic, budget).error().structured(),
            "LimitExceeded { phase: \"diagnostics\", resource: \"total_generated_string_bytes\", actual: 33, "
            "limit: 30, source_identity: None }");
  // The refused attempts left no trace: two diagnostics and 22 bytes in both totals.
  EXPECT_EQ(collector.diagnostics.size(), 2u);
  EXPECT_EQ(collector.diagnostic_bytes, 22u);
  EXPECT_EQ(budget.used, 22u);
}

}  // namespace
}  // namespace norvex::design::internal::inter_sheet_scalar::validation
