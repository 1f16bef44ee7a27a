/*
 * Turns a rename proposal file into decisions with checked identities, then attaches the proved
 * review it was made on. One reader stops after the decisions and the resolved review path; the
 * other builds on it and goes on to open the review. That order means a malformed proposal is
 * refused before its review is read. The identity checks look only at the form of the values,
 * without a view to compare them with.
 */
#include "refactor/input/rename_proposal.hpp"

#include "core/json_read/described_rows.hpp"
#include "core/json_rows/row_fields.hpp"
#include "platform/forward_error.hpp"
#include "refactor/input/parse_document.hpp"
#include "refactor/input/strict_json_file.hpp"
#include "review_documents/review_words.hpp"

namespace norvex::refactor {

constexpr auto describe(core::json_rows::RowOf<RenameProposalDecisions>) {
  using R = RenameProposalDecisions;
  using namespace core::json_rows;
  return row_fields("RenameProposalA0", constant("schema", review_documents::kRenameProposalA0Schema),
                    checked("review_file", &R::review_file, review_documents::refuse_empty_text),
                    field("net_decisions", &R::net_decisions), field("field_decisions", &R::field_decisions));
}

}  // namespace norvex::refactor

namespace norvex::refactor {

namespace {

// The largest integer a JSON reader keeping numbers as doubles holds exactly: 2^53 - 1.
constexpr std::int64_t kLargestJsonSafeInteger = 9007199254740991;

}  // namespace

// The prefix has 14 characters, so a key is exactly 78 long. The size is tested first, so the loop
// sees exactly 64 characters. Uppercase digits are refused, which leaves one spelling for each
// digest.
bool is_owner_source_key(std::string_view text) {
  constexpr std::string_view kPrefix = "source:sha256:";
  if (text.size() != kPrefix.size() + 64 || !text.starts_with(kPrefix)) return false;
  for (const char c : text.substr(kPrefix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::expected<RenameProposalDecisions, RefactorError> parse_rename_proposal(std::string_view bytes) {
  return parse_document<RenameProposalDecisions>(bytes);
}

std::expected<void, RefactorError> check_proposal_decisions(const RenameProposalDecisions& decisions) {
  for (const review_documents::NetDecision& d : decisions.net_decisions) {
    bool nonempty = !d.target.net_ref.empty();
    // An empty path passes, since it names a net in the root: {} with N1 is accepted, while {"S1",
    // ""} with N1 is refused for its empty part.
    for (const std::string& part : d.target.instance_path) nonempty = nonempty && !part.empty();
    if (!nonempty) return refusal("Net occurrence identities must be nonempty");
  }
  for (const review_documents::FieldDecision& d : decisions.field_decisions) {
    if (d.key.definition_ref.empty()) return refusal("Field definition identity must be nonempty");
    const auto& locator = d.key.source_key.locator;
    if (const auto* ordinal = std::get_if<design::SourceOrdinalLocator>(&locator)) {
      // Negative ordinals are outside the unsigned range the format allows, so they fail here too.
      if (ordinal->source_ordinal < 0 || ordinal->source_ordinal > kLargestJsonSafeInteger) {
        return refusal("Source ordinal outside JSON-safe bounds");
      }
    }
    // Applies to each kind of locator, including ordinals that passed above. An alternative
    // without this member would not compile. The spelled-out reference return type avoids copying
    // the string.
    const auto& owner = std::visit([](const auto& l) -> const std::optional<std::string>& { return l.owner_source_key; },
                                   locator);
    // An absent owner is accepted; one that is present must have the full form, so an empty string
    // is refused.
    if (owner && !is_owner_source_key(*owner)) return refusal("Invalid owner source key");
  }
  return {};
}

std::expected<ReadRenameProposal, RefactorError> read_rename_proposal_decisions(
    const std::filesystem::path& path, const design::ContractLimits& limits) {
  auto bytes = read_strict_json_file(path, limits);
  if (!bytes) return platform::forward_error(bytes);
  auto decisions = parse_rename_proposal(*bytes);
  if (!decisions) return platform::forward_error(decisions);
  if (auto checked = check_proposal_decisions(*decisions); !checked) return platform::forward_error(checked);
  // Resolved against the proposal's own path, and only after the decisions pass, so a bad decision
  // is reported ahead of a bad path.
  auto review = resolve_companion_path(path, decisions->review_file);
  if (!review) return platform::forward_error(review);
  return ReadRenameProposal{std::move(*decisions), std::move(*review)};
}

std::expected<CheckedRenameProposal, RefactorError> read_rename_proposal(const std::filesystem::path& path,
                                                                         const design::ContractLimits& limits) {
  auto proposal = read_rename_proposal_decisions(path, limits);
  if (!proposal) return platform::forward_error(proposal);
  // Takes the resolved path, not the text as written, because the review in turn resolves its view
  // file against the path given here.
  auto review = read_naming_review(proposal->review_path, limits);
  if (!review) return platform::forward_error(review);
  RenameProposalDecisions& d = proposal->decisions;
  return CheckedRenameProposal{std::move(*review), std::move(d.review_file), std::move(d.net_decisions),
                               std::move(d.field_decisions)};
}

}  // namespace norvex::refactor
