/*
 * Pins what the runtime system service answers for each kind of value, and the exact reason it
 * gives when it refuses. A service is built from a set of facts and fixed date sources, asked
 * through the free functions, and its answer folded to one string by text_of, so value, absence
 * and failure compare alike. The tests share no state; each builds its own services.
 */
#include "schematic/source/source_parameter_context/runtime_system_service.hpp"

#include <gtest/gtest.h>

#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::schematic::source_parameter_context {
namespace {

using source_datetime_native::HostDateTimeSources;

// 2024-03-05 09:30:00 UTC, shown in UTC.
HostDateTimeSources fixed_sources() {
  // The `ull` suffix keeps the product in 64 bits, since seconds times 1000000000 gives
  // nanoseconds far beyond 32 bits. The zero offset makes expected texts independent of the time
  // zone of the machine that runs the test.
  return HostDateTimeSources{platform::en_us_regional_settings(), [] { return 1709631000ull * 1000000000; },
                             [](std::int64_t) { return std::optional<std::int32_t>(0); }};
}

RuntimeSystemService service_with(RuntimeSystemFacts facts) {
  return RuntimeSystemService(std::move(facts), fixed_sources());
}

// The value, "absent", or the failure's reason.
std::string text_of(const NativeImportResult<std::optional<std::string_view>>& result) {
  // The failure is tested first because dereferencing a failed result is undefined.
  if (!result) return std::string(result.error().reason());
  // The first `*` opens the result and the second the optional. Copying the view into a string
  // lets the text outlive a service that is only a temporary in the calling expression.
  return *result ? std::string(**result) : "absent";
}

TEST(RuntimeSystemService, DocumentNameIsTheLastPathPart) {
  sch::schdoc::SchDocument retained;
  retained.source_path = "/designs/board/Sheet2.SchDoc";
  struct Case {
    std::optional<std::string> path;
    const char* name;
  };
  // Both separators count. A path that ends in one gives an empty name and does not fall back to
  // the retained source; only the case with no path at all takes Sheet2.SchDoc from there.
  for (const Case& c : {Case{"C:\\designs\\Sheet1.SchDoc", "Sheet1.SchDoc"}, Case{"/work/b/02_Power.SchDoc", "02_Power.SchDoc"},
                        Case{"C:\\designs\\", ""}, Case{"Sheet1.SchDoc", "Sheet1.SchDoc"},
                        Case{std::nullopt, "Sheet2.SchDoc"}}) {
    auto service = service_with({.document_path = c.path, .retained_source = &retained});
    EXPECT_EQ(parameter_document_basename(service), c.name);
    EXPECT_EQ(text_of(runtime_system_value(service, RuntimeValueKind::DocumentName)), c.name);
  }
  // A drive letter without a separator after it is refused, while a bare file name is accepted
  // above. Having neither a path nor a retained source fails with a different reason.
  EXPECT_EQ(parameter_document_basename(service_with({.document_path = "C:Sheet1.SchDoc"})).error().reason(),
            "parameter document basename is unavailable");
  EXPECT_EQ(parameter_document_basename(service_with({})).error().reason(), "parameter document path is unavailable");
}

TEST(RuntimeSystemService, ValuesWithAndWithoutPreparedContext) {
  auto prepared = service_with({.document_path = "C:\\p\\A.SchDoc", .project_name = "Board"});
  EXPECT_EQ(text_of(runtime_system_value(prepared, RuntimeValueKind::CurrentDate)), "3/5/2024");
  EXPECT_EQ(text_of(runtime_system_value(prepared, RuntimeValueKind::CurrentTime)), "9:30:00 AM");
  EXPECT_EQ(text_of(runtime_system_value(prepared, RuntimeValueKind::DocumentFullPathAndName)), "C:\\p\\A.SchDoc");
  EXPECT_EQ(text_of(runtime_system_value(prepared, RuntimeValueKind::ProjectName)), "Board");
  // No project name is no value, not a failure.
  EXPECT_EQ(text_of(runtime_system_value(service_with({.document_path = "A.SchDoc"}), RuntimeValueKind::ProjectName)),
            "absent");
  // These kinds are refused although the context is prepared, as an appearance error on slot 0.
  for (auto kind : {RuntimeValueKind::VersionControlRevNumber, RuntimeValueKind::ApplicationBuildNumber}) {
    const auto refused = runtime_system_value(prepared, kind);
    ASSERT_FALSE(refused.has_value());
    ASSERT_NE(refused.error().appearance(), nullptr);
    EXPECT_EQ(refused.error().appearance()->slot, 0u);
    EXPECT_EQ(refused.error().reason(), "unqualified_prepared_runtime_system_service");
  }
  // The file time is a prepared fact of its own.
  const auto no_time = runtime_system_value(prepared, RuntimeValueKind::ModifiedDate);
  ASSERT_FALSE(no_time.has_value());
  EXPECT_TRUE(std::holds_alternative<NativeImportError::MissingPreparedFact>(no_time.error().kind));
  // The time is split into two 32-bit halves: the cast keeps the low one, the shift by 32 brings
  // down the high one.
  const std::uint64_t file_time = windows_file_time_from_unix_nanoseconds(1709251200ll * 1000000000);  // 2024-03-01
  auto dated = service_with({.document_path = "A.SchDoc",
                             .file_time_known = true,
                             .file_time_low = static_cast<std::uint32_t>(file_time),
                             .file_time_high = static_cast<std::uint32_t>(file_time >> 32)});
  EXPECT_EQ(text_of(runtime_system_value(dated, RuntimeValueKind::ModifiedDate)), "3/1/2024");

  // With no facts even ProjectName fails instead of being absent, and VersionControlRevNumber
  // gives the general reason instead of its own, so missing context takes precedence over the
  // kind.
  auto bare = service_with({});
  for (auto kind : {RuntimeValueKind::CurrentTime, RuntimeValueKind::CurrentDate, RuntimeValueKind::ModifiedDate,
                    RuntimeValueKind::ProjectName, RuntimeValueKind::DocumentFullPathAndName,
                    RuntimeValueKind::VersionControlRevNumber}) {
    EXPECT_EQ(text_of(runtime_system_value(bare, kind)), "parameter runtime system value is unavailable");
  }
}

TEST(RuntimeSystemService, FileTimesCountFrom1601) {
  // Ticks are 100 ns long and round down: 150 ns gives one whole tick, and -1 ns gives the tick
  // before the 1970 value, where truncation toward zero would give that value itself.
  EXPECT_EQ(windows_file_time_from_unix_nanoseconds(0), 116444736000000000u);
  EXPECT_EQ(windows_file_time_from_unix_nanoseconds(150), 116444736000000001u);
  EXPECT_EQ(windows_file_time_from_unix_nanoseconds(-1), 116444735999999999u);
}

}  // namespace
}  // namespace norvex::schematic::source_parameter_context
