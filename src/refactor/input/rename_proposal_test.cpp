/*
 * Pins down how a rename proposal is parsed, checked and joined to the review it names, down to
 * the exact text of each refusal. Small helpers assemble the proposal JSON by plain concatenation,
 * and tables of rows then go through parsing alone, through parsing plus the decision checks, or
 * through the file readers. Rows that hold two faults at once fix the order of the checks: net
 * decisions come before field decisions, and both come before the review path is resolved. The
 * last test runs the whole chain on generated files and spoils them one after another.
 */
#include "refactor/input/rename_proposal.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "design/internal/compiled_view/view_admission.hpp"
#include "design/internal/compiled_view/view_document/view_test_support.hpp"
#include "refactor/input/review_test_support.hpp"

namespace norvex::refactor {
namespace {

namespace fs = std::filesystem;
using norvex::testing::ScopedTempDir;
using norvex::testing::write_test_file;

// Exactly 64 lowercase hex digits, the one digest shape that the owner checks below accept.
const std::string kHash64 = std::string(64, 'a');

// The locator is pasted in as raw JSON, so it must already be a complete array, while the
// definition gets its quotes here. Nothing is escaped: a quote or backslash in an argument would
// change the document.
std::string field_decision(const std::string& definition, const std::string& locator) {
  return "{\"key\":[\"" + definition + "\",[\"schematic\",\"a.SchDoc\"," + locator + "],\"Name\"],\"action\":\"retain\",\"new_value\":null}";
}
// The owner is raw JSON too: pass null without quotes, or a source key that carries its own
// quotes. The number is pasted as text, so values outside the accepted range can be written.
std::string ordinal(const std::string& owner, const std::string& number) {
  return "[\"source_ordinal\"," + owner + ",\"port\"," + number + "]";
}
std::string uid(const std::string& owner) { return "[\"persisted_uid\"," + owner + ",\"port\",\"U1\"]"; }
// The path is a raw JSON array such as [] or ["M1"]; only the net reference is quoted here.
std::string net_decision(const std::string& path, const std::string& net) {
  return "{\"target\":{\"instance_path\":" + path + ",\"net_ref\":\"" + net + "\"},\"new_name\":null}";
}
// Both arguments are the inside of a JSON array: an empty string gives [], and several decisions
// need a comma between them from the caller.
std::string proposal(const std::string& nets, const std::string& fields) {
  return "{\"schema\":\"norvex_skelder.rename_proposal.a0\",\"review_file\":\"r.json\",\"net_decisions\":[" + nets +
         "],\"field_decisions\":[" + fields + "]}";
}

// The eighth row has an empty net reference together with a bad field, and the net message must
// win. The ninth has an empty definition and a bad owner, and the definition is reported first.
TEST(RenameProposal, DecisionIdentitiesAreCheckedNetsFirst) {
  const std::string owner = "\"source:sha256:" + kHash64 + "\"";
  struct Case {
    std::string nets;
    std::string fields;
    std::string failure;  // empty: accepted
  };
  // The ordinal limit is 2^53 - 1: 9007199254740991 passes and one more is refused, as is -1. The
  // digest rows miss by one step each: 63 or 65 digits, an uppercase A, the letter g, or sha1 in
  // place of sha256.
  for (const Case& c : std::vector<Case>{
           {"", "", ""},
           {net_decision("[]", "N1"), field_decision("D", ordinal("null", "9007199254740991")), ""},
           {net_decision("[\"M1\"]", "N1"), field_decision("D", uid(owner)) + "," + field_decision("D", ordinal(owner, "0")), ""},
           {"", field_decision("D", ordinal("null", "9007199254740992")), "Source ordinal outside JSON-safe bounds"},
           {"", field_decision("D", ordinal("null", "-1")), "Source ordinal outside JSON-safe bounds"},
           {net_decision("[\"\"]", "N1"), "", "Net occurrence identities must be nonempty"},
           {net_decision("[\"M1\"]", ""), "", "Net occurrence identities must be nonempty"},
           {net_decision("[]", ""), field_decision("", uid("\"x\"")), "Net occurrence identities must be nonempty"},
           {"", field_decision("", uid("\"x\"")), "Field definition identity must be nonempty"},
           {"", field_decision("D", uid("\"source:sha256:" + std::string(63, 'a') + "A\"")), "Invalid owner source key"},
           {"", field_decision("D", uid("\"source:sha256:" + std::string(63, 'a') + "\"")), "Invalid owner source key"},
           {"", field_decision("D", uid("\"source:sha256:" + std::string(65, 'a') + "\"")), "Invalid owner source key"},
           {"", field_decision("D", ordinal("\"source:sha1:" + kHash64 + "\"", "1")), "Invalid owner source key"},
           {"", field_decision("D", ordinal("\"source:sha256:" + std::string(63, 'a') + "g\"", "1")), "Invalid owner source key"},
       }) {
    // Parsing has to succeed even for the rows that are refused later, which shows that ordinal
    // ranges, empty names and owner keys are judged by the second step and not by the parser.
    const auto parsed = parse_rename_proposal(proposal(c.nets, c.fields));
    ASSERT_TRUE(parsed.has_value()) << c.nets << c.fields << ": " << parsed.error().message();
    const auto checked = check_proposal_decisions(*parsed);
    if (c.failure.empty()) {
      // The streamed text is evaluated only when the expectation fails, so error() is not called
      // on a result that holds a value.
      EXPECT_TRUE(checked.has_value()) << c.nets << c.fields << ": " << checked.error().message();
    } else {
      ASSERT_FALSE(checked.has_value()) << c.nets << c.fields;
      EXPECT_EQ(checked.error().message(), c.failure) << c.nets << c.fields;
    }
  }
}

// Columns count from 1 and are part of the expected text. The schema value closes at column 45, an
// empty review_file closes at 62, and the colon after the unknown key stands at 114. Changing the
// length of any row's JSON therefore moves its expected column.
TEST(RenameProposal, TheDocumentIsReadStrictly) {
  struct Case {
    std::string json;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {R"({"schema":"norvex_skelder.rename_proposal.a0","review_file":"r","net_decisions":[],"field_decisions":[],"comment":1})",
            "unknown field `comment`, expected one of `schema`, `review_file`, `net_decisions`, `field_decisions` at line 1 "
            "column 114"},
           {R"({"schema":"norvex_skelder.rename_proposal.a1","review_file":"r","net_decisions":[],"field_decisions":[]})",
            "unknown variant `norvex_skelder.rename_proposal.a1`, expected `norvex_skelder.rename_proposal.a0` at line 1 "
            "column 45"},
           {R"({"schema":"norvex_skelder.rename_proposal.a0","review_file":"","net_decisions":[],"field_decisions":[]})",
            "string must be nonempty at line 1 column 62"},
           {R"({"schema":"norvex_skelder.rename_proposal.a0","review_file":"r","net_decisions":[]})",
            "missing field `field_decisions` at line 1 column 83"},
           {R"(["norvex_skelder.rename_proposal.a0","r",[]])",
            "invalid length 3, expected struct RenameProposalA0 with 4 elements at line 1 column 44"},
       }) {
    const auto parsed = parse_rename_proposal(c.json);
    ASSERT_FALSE(parsed.has_value()) << c.json;
    EXPECT_EQ(parsed.error().message(), c.message) << c.json;
  }
  // A record may also be written as an array of its fields in declared order: schema, review file,
  // net decisions, field decisions. All four are needed; the three-element row above is refused.
  const auto array_form = parse_rename_proposal(R"(["norvex_skelder.rename_proposal.a0","r",[],[]])");
  ASSERT_TRUE(array_form.has_value()) << array_form.error().message();
  EXPECT_EQ(array_form->review_file, "r");
}

TEST(RenameProposal, TheReviewIsResolvedOnlyAfterEveryCheck) {
  ScopedTempDir dir;
  // The proposal sits one folder below the review, so a companion path resolved against the wrong
  // folder would not find it.
  const fs::path file = dir.path() / "p" / "proposal.json";
  write_test_file(dir.path() / "review.json", "{}");
  struct Case {
    std::string json;
    std::string failure;
  };
  // The text stops right after the review_file key, so each row adds only a value and the closing
  // brace.
  const std::string head = R"({"schema":"norvex_skelder.rename_proposal.a0","net_decisions":[],"field_decisions":[],"review_file":)";
  // The last row pairs an empty net reference with an absolute review path. Getting the net
  // message proves that the decisions are checked before the path is looked at.
  for (const Case& c : std::vector<Case>{
           {head + R"("/abs/review.json"})", "JSON companion paths must be document-relative"},
           {head + R"("C:review.json"})", "JSON companion paths must be document-relative"},
           {head + R"("missing.json"})", (dir.path() / "p" / "missing.json").string() + ": No such file or directory (os error 2)"},
           {R"({"schema":"norvex_skelder.rename_proposal.a0","review_file":"/abs","net_decisions":[)" +
                net_decision("[]", "") + R"(],"field_decisions":[]})",
            "Net occurrence identities must be nonempty"},
       }) {
    write_test_file(file, c.json);
    const auto read = read_rename_proposal_decisions(file, {});
    ASSERT_FALSE(read.has_value()) << c.json;
    EXPECT_EQ(read.error().message(), c.failure) << c.json;
  }
  // In JSON the doubled backslash stands for one, so the name read is ..\review.json. It resolves
  // to the parent folder, yet the decisions keep the text as it was written.
  write_test_file(file, head + R"("..\\review.json"})");
  const auto read = read_rename_proposal_decisions(file, {});
  ASSERT_TRUE(read.has_value()) << read.error().message();
  EXPECT_EQ(read->review_path, fs::canonical(dir.path()) / "review.json");
  EXPECT_EQ(read->decisions.review_file, "..\\review.json");
}

// The whole proposal: decisions and review together, the review's own refusal passed on as it
// stands, and a proposal that fails its own checks never reaching the review.
TEST(RenameProposal, AProposalComesBackWithItsProvedReview) {
  namespace jo = design::internal::json_output;
  auto view = design::internal::compilation::check_compiled_view_c0(design::internal::compilation::testing::small_view(), {});
  ASSERT_TRUE(view.has_value()) << view.error().message();
  const std::vector<jo::NetOccurrence> nets = {{{}, "N1"}};
  // Inside this namespace testing:: means norvex::refactor::testing, not the GoogleTest namespace.
  auto review = testing::generate_review(*view, nets);
  ASSERT_TRUE(review.has_value()) << review.error().message();
  ScopedTempDir dir;
  const auto files = testing::write_review_files(dir.path(), *review, testing::rename_every_net(*review, "_A"),
                                                 testing::rename_every_field(*review, "_B"));
  const auto read = read_rename_proposal(files.proposal, {});
  ASSERT_TRUE(read.has_value()) << read.error().message();
  EXPECT_EQ(read->review_file, "review.json");
  EXPECT_EQ(read->review.explanations, review->explanations);
  ASSERT_EQ(read->net_decisions.size(), 1u);
  EXPECT_EQ(read->net_decisions[0].new_name, "VCC_A");
  ASSERT_EQ(read->field_decisions.size(), 1u);
  EXPECT_EQ(read->field_decisions[0].new_value, "VCC_B");

  // One added space in a reason is enough: the explanations stay true, but the stored observations
  // no longer equal those the facts give. The proposal on disk is left as it was, so the refusal
  // comes from the review.
  review->observations.back().reason += " ";
  write_test_file(files.review, review->review_text("view.json"));
  const auto refused = read_rename_proposal(files.proposal, {});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Review observations disagree with admitted facts");

  // This proposal names r.json, which was never written, and the review on disk is still the
  // altered one. The net message can only come back if neither was reached.
  write_test_file(files.proposal, proposal(net_decision("[\"\"]", "N1"), ""));
  const auto bad_decision = read_rename_proposal(files.proposal, {});
  ASSERT_FALSE(bad_decision.has_value());
  EXPECT_EQ(bad_decision.error().message(), "Net occurrence identities must be nonempty");
}

}  // namespace
}  // namespace norvex::refactor
