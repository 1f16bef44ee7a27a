/*
 * Exercises the page context and the sorting of painter failures with hand-built captures, without
 * reading a design from disk. Small builders supply the documents and the project, and the tests
 * then vary one fact or one limit at a time. Limits are probed at the exact boundary and one below
 * it, and refusals are compared by their full message where the wording tells which check fired.
 */
#include "prepared_graphics/capture.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace norvex::prepared_graphics {
namespace {

using design::internal::compiled_graph::projection::RealizedPageSheetNumber;
using schematic::SourceRenderError;

constexpr std::string_view kContextPath = "/p/A.SchDoc";

// The ids are filler, since the context uses just their count: 12 documents give the sheet total
// "12".
design::internal::prepared_design::CapturedCompiledDocuments design_of(std::size_t logical_documents, bool auto_numbering) {
  design::internal::prepared_design::CapturedCompiledDocuments documents;
  for (std::size_t i = 0; i < logical_documents; ++i) documents.logical_document_ids.push_back("L" + std::to_string(i));
  documents.auto_sheet_numbering = auto_numbering;
  return documents;
}

// The result is an engaged capture holding a successful read, as opposed to std::nullopt (nothing
// captured) or a stored error.
CapturedProject project_of(std::string name, std::vector<std::pair<std::string, std::string>> parameters) {
  return std::expected<design::internal::prepared_design::ProjectMetadata, design::DesignError>(
      design::internal::prepared_design::ProjectMetadata{std::move(name), std::move(parameters)});
}

// The total depends on the page mark alone and the number on the numbering option together with
// the page's text, so neither may switch the other off. The rows flip one input at a time from the
// first row, where both are present.
TEST(PreparedPageContext, SheetFactsFollowTheContextAndTheOptions) {
  const CapturedWriteTimes no_times;
  struct Case {
    const char* name;
    bool page_mark;
    bool auto_numbering;
    std::optional<std::string> number;
    std::optional<std::string> expected_total;
    std::optional<std::string> expected_number;
  };
  const Case cases[] = {
      {"asks for the total", true, true, "3", "12", "3"},
      {"does not ask", false, true, "3", std::nullopt, "3"},
      {"numbering off", true, false, "3", "12", std::nullopt},
      {"facts without text", true, true, std::nullopt, "12", std::nullopt},
  };
  for (const Case& c : cases) {
    // With no project captured and no write times, those two facts must come out absent rather
    // than as an error.
    const auto context = prepared_page_context(std::nullopt, no_times, design_of(12, c.auto_numbering),
                                               RealizedPageSheetNumber{c.number, c.page_mark, false}, kContextPath, {});
    ASSERT_TRUE(context) << c.name;
    EXPECT_EQ(context->sheet_total, c.expected_total) << c.name;
    EXPECT_EQ(context->sheet_number, c.expected_number) << c.name;
    EXPECT_EQ(context->document_path, kContextPath);
    EXPECT_FALSE(context->project.has_value());
    EXPECT_FALSE(context->modified_time.has_value());
  }
}

TEST(PreparedPageContext, TheWriteTimeIsAWindowsFileTime) {
  CapturedWriteTimes times;
  // The odd 150 nanoseconds show the rounding: file times count in steps of 100 nanoseconds, so
  // they add one whole step and the remaining 50 are dropped, which is the final "+ 1" in the
  // expected value.
  times.emplace(std::string(kContextPath), platform::FileTime(std::chrono::seconds(1709631000)) + std::chrono::nanoseconds(150));
  // The second document has an entry whose read failed. Its context must still succeed, just
  // without a time.
  times.emplace("/p/B.SchDoc", std::unexpected(platform::IoError::from_errno(EACCES)));
  const auto a = prepared_page_context(std::nullopt, times, design_of(1, false), {}, kContextPath, {});
  ASSERT_TRUE(a);
  EXPECT_EQ(a->modified_time, std::optional<std::int64_t>(1709631000LL * 10000000 + 116444736000000000LL + 1));
  const auto b = prepared_page_context(std::nullopt, times, design_of(1, false), {}, "/p/B.SchDoc", {});
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->modified_time.has_value());
}

TEST(PreparedPageContext, ProjectMetadataIsHeldToTheLimits) {
  const CapturedWriteTimes times;
  // Reduces a call to "ok" or its error text, so that the limit cases below read as one line each.
  const auto message = [&](const CapturedProject& project, const design::internal::project::ContractLimits& limits) {
    auto context = prepared_page_context(project, times, design_of(1, false), {}, kContextPath, limits);
    return context ? std::string("ok") : context.error().message();
  };
  const CapturedProject failed =
      std::expected<design::internal::prepared_design::ProjectMetadata, design::DesignError>(std::unexpected(design::DesignError{design::DesignError::Io{
          "read project parameters", "/p/B.PrjPcb", platform::IoError::simple(platform::IoErrorKind::Other, "gone")}}));
  // The text of the underlying I/O error must survive the wrapping in the library's own error.
  EXPECT_NE(message(failed, {}).find("gone"), std::string::npos);
  auto failure = prepared_page_context(failed, times, design_of(1, false), {}, kContextPath, {});
  ASSERT_FALSE(failure);
  EXPECT_TRUE(std::holds_alternative<SchematicGraphicsError::ProjectMetadata>(failure.error().kind));

  const CapturedProject project = project_of("Board.PrjPcb", {{"Rev", "2"}, {"Title", "Main"}});
  // The bytes of the name, then of both keys and values: 25 in all. A limit of 25 passes and 24
  // fails, but not before the second pair, as the first brings the total to 16.
  const std::uint64_t total = 12 + 3 + 1 + 5 + 4;
  design::internal::project::ContractLimits limits;
  limits.max_total_string_bytes = total;
  EXPECT_EQ(message(project, limits), "ok");
  limits.max_total_string_bytes = total - 1;
  EXPECT_EQ(message(project, limits), "string_limit at /graphics/project: prepared project parameters exceed limit");
  limits = {};
  // Two pairs against a limit of one. The number of pairs is checked before any text is measured.
  limits.max_parameter_pairs = 1;
  EXPECT_EQ(message(project, limits), "collection_limit at /graphics: graphics relationships exceed limit");
  limits = {};
  limits.max_string_bytes = 11;  // the project's name is the longest text
  EXPECT_EQ(message(project, limits), "string_limit at /graphics: graphics text exceeds limit");
  // Without parameters the total is not compared.
  limits = {};
  limits.max_total_string_bytes = 1;
  EXPECT_EQ(message(project_of("Board.PrjPcb", {}), limits), "ok");

  const auto context = prepared_page_context(project, times, design_of(1, false), {}, kContextPath, {});
  ASSERT_TRUE(context && context->project);
  EXPECT_EQ(context->project->project_name, "Board.PrjPcb");
  EXPECT_EQ(context->project->project_parameters.size(), 2u);
}

// Three paths cover the possible states of a write time: failed for the first, read for the
// second, no entry for the third. Just the first may turn a missing fact into the stored failure.
TEST(PainterFailure, IsToldApartByWhereItArose) {
  CapturedWriteTimes times;
  times.emplace(std::string(kContextPath), std::unexpected(platform::IoError::simple(platform::IoErrorKind::Other, "no time")));
  times.emplace("/p/B.SchDoc", platform::FileTime{});
  const SourceRenderError missing{SourceRenderError::MissingPreparedFact{}};
  const auto stored = painter_failure(missing, times, kContextPath);
  EXPECT_EQ(stored.message(), "captured schematic metadata unavailable for /p/A.SchDoc: no time");
  EXPECT_TRUE(std::holds_alternative<SchematicGraphicsError::Paint>(painter_failure(missing, times, "/p/B.SchDoc").kind));
  EXPECT_TRUE(std::holds_alternative<SchematicGraphicsError::Paint>(painter_failure(missing, times, "/p/C.SchDoc").kind));
  const SourceRenderError unsupported{SourceRenderError::UnsupportedAppearance{4, "unimplemented_source_family"}};
  // This path has a failed write time too, yet the error stays unsupported, because the stored
  // failure is looked up for a missing fact alone. The limit error below shows the same for a
  // paint failure.
  EXPECT_TRUE(std::holds_alternative<SchematicGraphicsError::Unsupported>(painter_failure(unsupported, times, kContextPath).kind));
  const SourceRenderError limit{SourceRenderError::Limit{"prepared_context_limit"}};
  EXPECT_TRUE(std::holds_alternative<SchematicGraphicsError::Paint>(painter_failure(limit, times, kContextPath).kind));
}

}  // namespace
}  // namespace norvex::prepared_graphics
