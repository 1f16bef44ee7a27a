#pragma once

// Whether a prepared System's source is wholly accounted for, so that a refactor may touch it:
// every object the compiled System view names comes from the one declared system document,
// every native pin is bound exactly to one board terminal (a module pin) or explicitly to
// nothing (a pin of a cable or harness), every pin-pair link is backed by its physical
// connection and two present pins on one exact System net, and no issue is left that the
// preparation does not explain. It changes nothing. The inspect command runs it too and reports
// a failure as one issue of its report.
// Takes: a PreparedSystem (its PrjMbd is opened afresh). Gives: nothing, or the first refusal.

#include <expected>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/json_documents.hpp"
#include "multiboard/diagnostics/diagnostics.hpp"
#include "multiboard/mbsdoc/mbsdoc_document.hpp"
#include "refactor/refactor_error.hpp"

namespace norvex::multiboard::project {
struct PreparedSystem;
}  // namespace norvex::multiboard::project

namespace norvex::refactor::system {

inline constexpr std::string_view kMissingTypedSystemDocument = "Missing typed System document";
inline constexpr std::string_view kMissingDeclaredDocumentPath = "Missing declared System document path";
inline constexpr std::string_view kKeyOutsideDeclaredDocument = "System source key does not select its declared document";
inline constexpr std::string_view kIncompleteChildBindings = "System refactoring requires complete exact current child bindings";
inline constexpr std::string_view kIncompletePhysicalInventory = "Incomplete retained System physical source inventory";
inline constexpr std::string_view kMissingRetainedLink = "Missing retained native System link";
inline constexpr std::string_view kMissingConnectionOwner = "Missing retained physical connection owner";
inline constexpr std::string_view kIncompleteLinkOwnership = "Incomplete kind-qualified System physical link ownership";
inline constexpr std::string_view kLinkWithoutNet = "Physical System link has no exact canonical net";
inline constexpr std::string_view kLinkNeedsTwoPresentPins = "Physical System link requires two retained Present pins";
inline constexpr std::string_view kLinkPinUnavailable = "Physical System link pin is unavailable";
inline constexpr std::string_view kLinkEndpointChanged = "Physical System link endpoint or canonical membership changed";
inline constexpr std::string_view kMissingNativeTerminal = "Missing native System terminal";
inline constexpr std::string_view kMissingSystemPin = "Missing kind-qualified System pin";
inline constexpr std::string_view kInvalidIntermediary = "Physical intermediary has an invalid child/System binding";
inline constexpr std::string_view kIncompleteStructuralCoverage = "System refactoring requires complete structural/source coverage";
inline constexpr std::string_view kIncompleteSourceRelationships =
    "System refactoring requires complete admitted System source relationships";

std::expected<void, RefactorError> admit_system_source_inventory(const multiboard::project::PreparedSystem& system);

// The link half of the inventory, over the root's System source and the reopened document.
std::expected<void, RefactorError> check_retained_physical_links(const multiboard::project::PreparedSystem& system,
                                                                const design::SystemSource& source,
                                                                const multiboard::mbsdoc::MbsDocument& document);

// The distinct document paths of every row's source key.
std::set<std::string, std::less<>> collect_source_document_paths(const design::SystemSource& source);

// "{code}: {message}" of each diagnostic the inventory tolerates (ids shared across kinds, a
// child net renamed since the system document stored it).
std::set<std::string, std::less<>> collect_tolerated_issue_texts(std::span<const multiboard::MultiboardDiagnostic> diagnostics);

// The distinct leading names of one System net's rows, sorted.
std::set<std::string, std::less<>> collect_row_name_set(std::span<const std::string> leading_names);

}  // namespace norvex::refactor::system
