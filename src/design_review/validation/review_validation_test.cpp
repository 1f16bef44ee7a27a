/*
 * Runs the bundle validation on manifests built in memory, against a real output folder inside a
 * temporary directory. The fixture builds a one-definition compilation, derives the inventory and
 * plan from it, and hands these with the output root and the published paths to the validator. Its
 * tests alter copies of a base manifest and compare the exact error text, so they pin which rule
 * fires first as well as the refusal. The envelope tests need no fixture: they give texts straight
 * to the tagged source checks and take the strict JSON parser as the reference for the verdict and
 * the message.
 */
#include "design_review/validation/review_validation.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/json.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/budgets.hpp"
#include "design_review/review_test_support.hpp"

namespace norvex::design_review::validation {
namespace {

namespace fs = std::filesystem;
using design::internal::project::ContractLimits;
using documents::ArtifactUnavailable;
using documents::ArtifactWritten;
using documents::DesignReviewManifestC1;
using documents::ReviewArtifact;
using documents::ReviewArtifactKind;

// Holds what one validation needs. A test that reports a written file has to put its path in
// published_ and its bytes under out/ itself; a test that reports none needs neither.
class ReviewValidation : public ::testing::Test {
 protected:
  // The steps depend on each other: the inventory comes from the compilation and its index, and
  // the plan takes over the inventory. A failed ASSERT here keeps GoogleTest from running the test
  // body, so the tests can dereference root_ and plan_ without a check.
  void SetUp() override {
    auto prepared = publication::ReviewOutputRoot::prepare(dir_.path() / "out");
    ASSERT_TRUE(prepared.has_value());
    root_.emplace(std::move(*prepared));
    const inventory::DefinitionIndex index(compilation_);
    auto inventory = inventory::plan_review_inventory(compilation_, index, {});
    ASSERT_TRUE(inventory.has_value());
    // The inventory is moved into the plan, so the tests read the expected rows from
    // plan_->inventory and not from a copy of their own.
    auto plan = make_review_plan(compilation_, index, std::move(*inventory), false);
    ASSERT_TRUE(plan.has_value());
    plan_.emplace(std::move(*plan));
    manifest_.input = "/p/Top.PrjPcb";
  }

  // Validates against the fixture's compilation and plan, leaving the captured boards and the
  // checked sources null. The inputs hold references, which is enough because they are used up
  // within this one call.
  ReviewResult<void> validate(const DesignReviewManifestC1& manifest, std::span<const graphics::GraphicsReceipt> receipts = {},
                              const ContractLimits& limits = {}) {
    return validate_review_bundle({manifest, &compilation_, *root_, published_, limits, &*plan_, receipts});
  }

  // The receipt of a page left unavailable by the renderer.
  graphics::GraphicsReceipt unavailable_receipt(std::size_t request) const {
    // The artifact repeats the scope fields of the planned request, so the receipt matches its
    // request and a test can put receipt.artifact straight into a manifest as the outcome that
    // belongs to it.
    const GraphicsRequest& r = plan_->graphics_requests.entries()[request];
    return {r, std::nullopt,
            ReviewArtifact{ReviewArtifactKind::SchematicGraphics, r.definition_ref, r.instance_path, r.realized_page_ref,
                           r.document_path, ArtifactUnavailable{"schematic source render error: x"}}};
  }

  // Declared first and so destroyed last: the folder outlives the root opened inside it.
  norvex::testing::ScopedTempDir dir_;
  std::optional<publication::ReviewOutputRoot> root_;
  // Rows: the source and notes rows of Top.SchDoc, then three pages.
  design::internal::compilation::CompilationC0 compilation_ = testing::compilation(
      {testing::definition("top", {{"t1", "Top.SchDoc"}, {"t2", "Top.SchDoc"}, {"t3", "Top.SchDoc"}})});
  // Declared after compilation_, from which it is made, so it is also destroyed before it.
  std::optional<ReviewOperationPlan> plan_;
  // Empty until a test inserts a path, so a manifest that names a file is refused by default.
  publication::ReviewPathSet published_;
  // Only the input is set. The tests change copies, or pass it on as it is.
  DesignReviewManifestC1 manifest_;
};

// A null compilation selects the check of a review that has not started: the bare manifest passes,
// and each copy below differs from it in a single field.
TEST_F(ReviewValidation, TheInitialManifest) {
  EXPECT_TRUE(validate_review_bundle({manifest_, nullptr, *root_, published_, {}}).has_value());
  auto complete = manifest_;
  complete.complete = true;
  EXPECT_EQ(validate_review_bundle({complete, nullptr, *root_, published_, {}}).error().text,
            "Complete review requires compilation and README");
  // A space and a tab count as empty, so a test for a zero-length string would not be enough.
  auto blank = manifest_;
  blank.input = "  \t";
  EXPECT_EQ(validate_review_bundle({blank, nullptr, *root_, published_, {}}).error().text,
            "Review input and issue text must be nonempty");
  // The name is a plain portable one, and it is refused because published_ is empty.
  auto unpublished = manifest_;
  unpublished.compilation = "compilation.json";
  EXPECT_EQ(validate_review_bundle({unpublished, nullptr, *root_, published_, {}}).error().text,
            "Review file was not published by this operation");
}

// Artifacts must follow the order of the planned rows but may stop early. The first two rows pass;
// the same two swapped fail, although both belong to the plan.
TEST_F(ReviewValidation, AnIncompleteReviewIsAnOrderedPrefixOfItsRequests) {
  auto prefix = manifest_;
  prefix.artifacts.assign(plan_->inventory.rows.begin(), plan_->inventory.rows.begin() + 2);
  EXPECT_TRUE(validate(prefix).has_value());
  std::swap(prefix.artifacts[0], prefix.artifacts[1]);
  EXPECT_EQ(validate(prefix).error().text, "Incomplete review inventory must be an ordered prefix of its requests");

  auto duplicate = manifest_;
  duplicate.artifacts = {plan_->inventory.rows[0], plan_->inventory.rows[0]};
  // The second entry gets another status, which shows that a duplicate is judged by scope alone.
  // Its file was never published either, so the message also shows that the duplicate is found
  // before the file is looked at.
  duplicate.artifacts[1].status = ArtifactWritten{"source_documents/d0000-s0000.schdoc.json", {}, {}};
  EXPECT_EQ(validate(duplicate).error().text, "Duplicate review artifact scope");

  auto stranger = manifest_;
  stranger.artifacts = {plan_->inventory.rows[0]};
  stranger.artifacts[0].kind = ReviewArtifactKind::Notes;
  // The compilation's pages all lie in Top.SchDoc, so this path names nothing in it.
  stranger.artifacts[0].document_path = "Other.SchDoc";
  EXPECT_EQ(validate(stranger).error().text, "Review artifact has invalid kind or scope");
}

// Receipts and graphics artifacts must pair up one to one, in order. With two pages in the
// manifest, three receipts are too many, one is too few and two fit.
TEST_F(ReviewValidation, ReceiptsMustBeTheActualGraphicsPrefix) {
  const std::vector<graphics::GraphicsReceipt> receipts{unavailable_receipt(0), unavailable_receipt(1),
                                                        unavailable_receipt(2)};
  auto two_pages = manifest_;
  two_pages.artifacts = {plan_->inventory.rows[0], plan_->inventory.rows[1], receipts[0].artifact, receipts[1].artifact};
  EXPECT_EQ(validate(two_pages, receipts).error().text, "Graphics receipts are not the actual completed artifact prefix");
  EXPECT_TRUE(validate(two_pages, std::span(receipts).first(2)).has_value());

  // Index 3 is the second page, after the source row, the notes row and the first page. One added
  // space in the reason is enough to differ from the receipt, so the outcome is compared exactly.
  auto other_reason = two_pages;
  std::get<ArtifactUnavailable>(other_reason.artifacts[3].status).reason += " ";
  EXPECT_EQ(validate(other_reason, std::span(receipts).first(2)).error().text,
            "Graphics outcome differs from its actual current-operation receipt");
  EXPECT_EQ(validate(two_pages, std::span(receipts).first(1)).error().text,
            "Graphics outcome has no current-operation receipt");
}

TEST_F(ReviewValidation, AWrittenSourceIsReadBackUpToTheReadLimit) {
  const std::string file = "source_documents/d0000-s0000.schdoc.json";
  const std::string envelope = R"({"schema":"norvex_tembly.schdoc.interop.a0","document":{"Header":{},"Objects":[]}})";
  ContractLimits limits;
  // A small limit lets a short file padded with spaces reach the boundary.
  limits.max_input_bytes = 2048;
  auto manifest = manifest_;
  manifest.artifacts = {plan_->inventory.rows[0]};
  manifest.artifacts[0].status = ArtifactWritten{file, {}, {}};
  // An output file stream does not create missing folders, so the parent has to exist before the
  // first write.
  fs::create_directories(dir_.path() / "out" / "source_documents");
  published_.insert(file);
  // The limit is inclusive: 2048 bytes pass and 2049 are refused. The padding is trailing
  // whitespace, which JSON allows, so only the length can cause the refusal.
  for (std::size_t size : {std::size_t{2048}, std::size_t{2049}}) {
    // The unnamed stream is closed at the end of this statement, so the bytes are on disk before
    // validate reads them. Opening it again truncates the file, so each write replaces the last.
    std::ofstream(dir_.path() / "out" / file, std::ios::binary) << envelope << std::string(size - envelope.size(), ' ');
    auto checked = validate(manifest, {}, limits);
    if (size == 2048) {
      EXPECT_TRUE(checked.has_value()) << checked.error().text;
    } else {
      EXPECT_EQ(checked.error().text, "Source artifact exceeds the caller JSON byte limit");
    }
  }
  // Well under the limit this time, so the content is reached and the number in Objects is
  // refused.
  std::ofstream(dir_.path() / "out" / file, std::ios::binary) << R"({"schema":"norvex_tembly.schdoc.interop.a0","document":{"Header":{},"Objects":[1]}})";
  EXPECT_EQ(validate(manifest, {}, limits).error().text, "Tagged source Objects entries must be objects");
}

TEST_F(ReviewValidation, ASourceReceiptExcusesOnlyTheBytesItNames) {
  const std::string file = "source_documents/d0000-s0000.schdoc.json";
  const std::string envelope = R"({"schema":"norvex_tembly.schdoc.interop.a0","document":{"Header":{},"Objects":[{}]}})";
  // Same length as the envelope, so that only the digest tells them apart.
  const std::string broken = R"({"schema":"norvex_tembly.schdoc.interop.a0","document":{"Header":{},"Objects":[10]}})";
  ASSERT_EQ(broken.size(), envelope.size());
  auto manifest = manifest_;
  manifest.artifacts = {plan_->inventory.rows[0]};
  manifest.artifacts[0].status = ArtifactWritten{file, {}, {}};
  fs::create_directories(dir_.path() / "out" / "source_documents");
  published_.insert(file);
  // The receipt is taken from the good envelope and stays the same while the file on disk changes
  // below.
  const std::map<std::string, graphics::FileReceipt, std::less<>> checked{{file, graphics::file_receipt_of(envelope)}};
  // Captures by reference and reads the file anew on each call, so it judges whatever was written
  // last.
  const auto validated = [&] {
    return validate_review_bundle({manifest, &compilation_, *root_, published_, {}, &*plan_, {}, nullptr, &checked});
  };
  std::ofstream(dir_.path() / "out" / file, std::ios::binary) << envelope;
  EXPECT_TRUE(validated().has_value());
  // The path still has a receipt, but the bytes no longer match it, so they are checked in full
  // and the number 10 in Objects is found.
  std::ofstream(dir_.path() / "out" / file, std::ios::binary) << broken;
  EXPECT_EQ(validated().error().text, "Tagged source Objects entries must be objects");
  // The bytes it names, grown past the read limit, are refused for their length.
  ContractLimits limits;
  limits.max_input_bytes = 2048;
  std::ofstream(dir_.path() / "out" / file, std::ios::binary) << envelope << std::string(2049 - envelope.size(), ' ');
  EXPECT_EQ(validate_review_bundle({manifest, &compilation_, *root_, published_, limits, &*plan_, {}, nullptr, &checked})
                .error()
                .text,
            "Source artifact exceeds the caller JSON byte limit");
}

// The messages also fix the order of the checks. A missing Objects is reported as not being an
// array, before the exact set of members is considered, while a Header that is a number only fails
// the later check of both members.
TEST(TaggedSourceEnvelope, RefusesEveryOtherShape) {
  const std::pair<const char*, const char*> cases[] = {
      {R"([])", "Tagged source envelope must be an object"},
      {R"({"schema":"norvex_tembly.schdoc.interop.a1","document":{}})",
       "Tagged source envelope must contain only its exact schema and document"},
      {R"({"schema":"norvex_tembly.schdoc.interop.a0","document":{},"x":1})",
       "Tagged source envelope must contain only its exact schema and document"},
      {R"({"schema":"norvex_tembly.schdoc.interop.a0","document":[]})", "Tagged source document must be an object"},
      {R"({"schema":"norvex_tembly.schdoc.interop.a0","document":{"Header":{},"Rows":[]}})",
       "Tagged source Objects must be an array"},
      {R"({"schema":"norvex_tembly.schdoc.interop.a0","document":{"Header":1,"Objects":[]}})",
       "Tagged source document must contain exactly Header and Objects"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(check_tagged_source_envelope(text, {}).error().text, message) << text;
  // The members of the document may come in either order, and an empty object is a valid entry.
  EXPECT_TRUE(check_tagged_source_envelope(R"({"schema":"norvex_tembly.schdoc.interop.a0","document":{"Objects":[{}],"Header":{}}})", {})
                  .has_value());
}

// A text the strict check passes gets the verdict of the full reading of its value, whatever in it
// that reading alone would refuse or decode: escaped names and code points, numbers past a
// double's range, nesting near the reading's limit, pretty-printed or compact.
TEST(TaggedSourceEnvelope, JudgesAStrictTextAsItsFullReadingDoes) {
  // Leaves the Objects array open, so a case is head, then the entries, then tail, which closes
  // the array, the document and the envelope.
  const std::string head = R"({"schema":"norvex_tembly.schdoc.interop.a0","document":{"Header":{"A":"b"},"Objects":[)";
  const std::string tail = "]}}";
  // Inside an entry these 120 arrays sit below four open levels (envelope, document, Objects,
  // entry), 124 in total. The case with 124 arrays reaches 128, the depth at which the last test
  // expects the parser to refuse.
  const std::string deep = std::string(120, '[') + std::string(120, ']');
  // A null message means the text is accepted, provided the parser reads it. Where the parser
  // refuses, the loop below ignores this column and expects the parser's own message.
  const std::pair<std::string, const char*> cases[] = {
      {head + R"({"K":"x\"y\\z\n","N":-1.5,"T":true,"F":false,"Z":null,"U":")" "\xce\xa9 \xe2\x82\xac" R"("},{})" + tail, nullptr},
      {"{\n  \"document\": {\n    \"Objects\": [\n      {}\n    ],\n    \"Header\": {}\n  },\n"
       "  \"schema\": \"norvex_tembly.schdoc.interop.a0\"\n}\n",
       nullptr},
      {head + R"({},7)" + tail, "Tagged source Objects entries must be objects"},
      {head + R"({},"x")" + tail, "Tagged source Objects entries must be objects"},
      {R"({"sch\u0065ma":"norvex_tembly.schdoc.interop.a0","document":{"Header":{},"Objects":[]}})", nullptr},
      {R"({"schema":"norvex_tembly.schdoc.interop.a\u0030","document":{"Header":{},"Objects":[]}})", nullptr},
      {R"({"schema":"norvex_tembly.schdoc.interop.a0","document":{"Header":{},"Obj\u0065cts":[1]}})",
       "Tagged source Objects entries must be objects"},
      {head + R"({"N":1e400})" + tail, nullptr},
      {head + R"({"N":0.)" + std::string(308, '0') + "1}" + tail, nullptr},
      {head + R"({"N":2.5E3,"S":"\ud83d\ude00"})" + tail, nullptr},
      {head + R"({"S":"caf\u00e9"},1)" + tail, "Tagged source Objects entries must be objects"},
      {head + "{\"D\":" + deep + "}" + tail, nullptr},
      {head + "{\"D\":" + std::string(124, '[') + std::string(124, ']') + "}" + tail, nullptr},
      // Brackets and quotation marks inside strings, escaped ones, runs of backslashes, strings
      // and numbers across every 64-byte boundary, and what follows an object in the same stretch.
      {head + R"({"K":"}]{[","L":"\\\"}\\"},{"M":"\\"},"}")" + tail, "Tagged source Objects entries must be objects"},
      {head + R"({"K":"]\"}"},[{"x":1}])" + tail, "Tagged source Objects entries must be objects"},
      {head + R"({"N":12,"E":"1e5","F":1.25e2})" + tail, nullptr},
      {head + R"({"S":"a\u0041"},{"T":true,"F":false})" + tail, nullptr},
      {head + R"({"S":"a\\u0041"},{"T":true,"F":false},"x")" + tail, "Tagged source Objects entries must be objects"},
      {head + "{\"N\":7." + std::string(70, '7') + "},\"x\"" + tail, "Tagged source Objects entries must be objects"},
      {head + "{\"N\":-0." + std::string(300, '1') + "}" + tail, nullptr},
  };
  // The same objects shifted across the 64-byte stretches the scan reads.
  std::vector<std::pair<std::string, const char*>> shifted(std::begin(cases), std::end(cases));
  // Pads of 1 to 65 move the quotation marks, backslashes and brackets through more than one whole
  // 64-byte stretch.
  for (std::size_t pad = 1; pad < 66; ++pad) {
    const std::string spaces(pad, ' ');
    // The run of backslashes is always even, for instance 4 for a pad of 3, so the quotation mark
    // after it closes the string. The second object ends its string with an escaped quotation mark
    // and a bracket, neither of which may be taken for structure.
    shifted.emplace_back(head + spaces + R"({"A":")" + std::string(pad, '\\') + std::string(pad % 2, '\\') +
                             R"(","B":[[{}],"]"]},)" + spaces + "{\"C\":\"" + std::string(pad, 'x') + "\\\"]\"}" + tail,
                         nullptr);
    // The last entry is the string "}", which must be refused as a non-object and not read as the
    // end of one.
    shifted.emplace_back(head + spaces + R"({"A":")" + std::string(pad, 'y') + R"(\"}"},)" + spaces + "\"}\"" + tail,
                         "Tagged source Objects entries must be objects");
  }
  for (const auto& [text, message] : shifted) {
    // The shape check requires a text that has passed the strict check, so each case proves that
    // first.
    ASSERT_TRUE(design::internal::project::validate_strict_json(text, {}).has_value()) << text;
    const auto parsed = core::parse_json_strict(text);
    const auto verdict = check_tagged_source_shape(text);
    if (!parsed) {
      // Asserted before error() is read, since a result that succeeded has no error to give.
      ASSERT_FALSE(verdict.has_value()) << text;
      EXPECT_EQ(verdict.error().text, parsed.error().message()) << text;
    } else if (message == nullptr) {
      EXPECT_TRUE(verdict.has_value()) << text << ": " << verdict.error().text;
    } else {
      ASSERT_FALSE(verdict.has_value()) << text;
      EXPECT_EQ(verdict.error().text, message) << text;
    }
  }
}

// The strict check allows one more open level than the reading of the value does: such a text is
// refused by the reading, at its place, before its wrong schema is looked at.
TEST(TaggedSourceEnvelope, RefusesTooDeepAValueBeforeItsShape) {
  // The envelope object and 127 arrays make 128 open levels. The schema is wrong as well, so
  // getting the parser's message shows that depth is judged first.
  const std::string text = R"({"schema":"other","document":)" + std::string(127, '[') + std::string(127, ']') + "}";
  ASSERT_TRUE(design::internal::project::validate_strict_json(text, {}).has_value());
  const auto parsed = core::parse_json_strict(text);
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(check_tagged_source_envelope(text, {}).error().text, parsed.error().message());
  EXPECT_EQ(check_tagged_source_shape(text).error().text, parsed.error().message());
  // A leading UTF-8 byte order mark, given to the shape check directly, must also be refused with
  // the parser's message.
  EXPECT_EQ(check_tagged_source_shape("\xEF\xBB\xBF{}").error().text, core::parse_json_strict("\xEF\xBB\xBF{}").error().message());
}

}  // namespace
}  // namespace norvex::design_review::validation
