#pragma once

// The executor of one board project's refactor before anything is written: the edits a
// request asks for are proved in memory to do exactly what was decided. Each edited field is
// the one current authored contributor the request names, every net it names is decided, the
// edits change nothing but their own fields, a save and reopen of each edited sheet reads back
// the same authored facts, and a recompile of the predicted bytes keeps every partition as the
// decisions predict and reads the new values back. The plan holds all that staging needs.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "design/declarations.hpp"
#include "design/sources.hpp"
#include "refactor/field_map_plan.hpp"
#include "refactor/net_partitions.hpp"
#include "refactor/refactor_error.hpp"
#include "refactor/source/admitted_project.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::refactor {

inline constexpr std::string_view kBatchNotLoadedSchematic = "Document edit batch must select a loaded project schematic";
inline constexpr std::string_view kDuplicateBatch = "Duplicate document edit batch";
inline constexpr std::string_view kNoSelectedEdits = "Refactor has no selected authored edits";
inline constexpr std::string_view kNotOneContributor = "Field edit does not match one current compiled authored contributor";
inline constexpr std::string_view kUnselectedImpacts = "Field edit has unselected reverse net impacts";
inline constexpr std::string_view kObjectCountChanged = "Authored object count changed during rename";
inline constexpr std::string_view kUnrelatedFactsChanged = "Unrelated authored facts changed during rename";
inline constexpr std::string_view kReopenChanged = "Authored facts changed during save/reopen prediction";

// The field maps of a document's records, first record list first; compared by their
// (key, value) pairs in order.
using AuthoredFacts = std::vector<sch::RawFields>;
bool same_authored_facts(const AuthoredFacts& a, const AuthoredFacts& b);
std::expected<AuthoredFacts, RefactorError> collect_authored_facts(const sch::schdoc::SchDocument& document);

// A record's fields as a reader takes them: each "%UTF8%" twin folded into its plain field, then
// the twins and the empty placeholder fields the file keeps after them dropped. An edit sets the
// plain value only, and the writer adds the twin a non-ASCII value needs, so a saved and
// reopened record is compared with its edited form in this form.
sch::RawFields fields_as_read(const sch::RawFields& fields);
bool same_facts_as_read(const AuthoredFacts& a, const AuthoredFacts& b);

// Steps of the prediction that compare a document's facts before and after its edits: as many
// facts, and on each only the edited property and its UTF-8 twin may differ, and only on the
// object whose UniqueID the first edit of that UID names.
std::expected<void, RefactorError> check_edits_confined(const AuthoredFacts& before, const AuthoredFacts& after,
                                                        const std::vector<FieldEdit>& edits);

using DocumentEdits = std::map<std::filesystem::path, std::vector<FieldEdit>, PathComponentLess>;

struct DesignEditPlan {
  AdmittedProject admitted_project;
  DocumentEdits document_edits;  // relative document path to its edits, in batch order
  NetPartitionMap predicted_partitions;
  std::map<std::filesystem::path, AuthoredFacts, PathComponentLess> predicted_facts;
  AdmittedFiles edited_documents;  // each edited sheet's predicted bytes
  // The warning lines of what the compile of the project as read found, beside the losses of its
  // sources that the admission tells.
  std::vector<design::FindingLine> compile_findings;
};

std::expected<DesignEditPlan, RefactorError> plan_design_edits(const ProjectEditRequest& request);
// The same on the request's project admitted already and, when given, the compile of those
// admitted bytes (released, as the plan's own, once the checks on it end).
std::expected<DesignEditPlan, RefactorError> plan_admitted_design_edits(
    const ProjectEditRequest& request, AdmittedProject admitted,
    std::optional<design::PreparedDesign> current);

std::uint64_t count_selected_field_edits(const DesignEditPlan& plan);

}  // namespace norvex::refactor
