/*
 * Turns field-map rows into one edit plan per project, in passes that build on each other. Allowed
 * projects are first compiled and indexed by field selector and net id; the rows are then checked
 * in order against those indexes and fill two decision tables, one for net names and one for field
 * values. Only after the last row are the field decisions spread over the admitted projects,
 * assembled into plans and compared with the renames, so a late row can supply a decision an
 * earlier edit needs. The first failure ends the work, and the sources are checked for change
 * last, once the plans exist.
 */
#include "refactor/csv_input/field_map_resolution.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <tuple>

#include "core/unicode_text.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "platform/io_error_at.hpp"

namespace norvex::refactor {

namespace fs = std::filesystem;

namespace {

// The tests compare whole messages, so a change of wording here has to be made there too.
constexpr std::string_view kNoAllowedProject = "CSV requires an allowed source project";
constexpr std::string_view kReadOnlyRow = "Read-only CSV row cannot be edited";
constexpr std::string_view kRowNeedsProject = "CSV object/net row requires an authoritative project path";
constexpr std::string_view kProjectOutsideAllowed = "CSV project is outside the allowed project set";
constexpr std::string_view kRowNeedsNetId = "CSV authored row requires a canonical net_id";
constexpr std::string_view kUnknownNetId = "CSV net_id is not a current project net";
constexpr std::string_view kStaleNetName = "CSV resolved net name is stale";
constexpr std::string_view kConflictingNetDecisions = "Conflicting CSV project/net name decisions";
constexpr std::string_view kNamelessNetReadOnly = "Nameless CSV net remains read-only";
constexpr std::string_view kSourceFileNotRelative = "CSV source_file must be relative to its project";
constexpr std::string_view kNoCurrentField = "CSV selector does not match a current authored field";
constexpr std::string_view kNotOneCurrentField = "CSV selector/old value does not match one current authored field";
constexpr std::string_view kFieldOffNet = "CSV authored field does not contribute to its selected net";
constexpr std::string_view kConflictingFieldDecisions = "Conflicting CSV physical field decisions";
// This text and the next two come from the passes after the last row, where a failure belongs to
// the combined decisions, so they carry no record prefix.
constexpr std::string_view kSharedFieldConflict = "Shared CSV field has ambiguous or conflicting current source facts";
constexpr std::string_view kReverseImpactUndecided =
    "CSV physical edit has a reverse project/net impact without an explicit decision";
constexpr std::string_view kRenameNeedsEdit = "CSV new_netname requires an explicit authored rename in that project";

std::unexpected<RefactorError> rejected(std::string_view text) { return std::unexpected(RefactorError::rejected(text)); }

// Rows may write either separator: "board\board.PrjPcb" and "board/board.PrjPcb" become the same
// text.
std::string with_slashes(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// An empty new value or net name means "keep", so a row cannot ask for a field to be emptied. A
// new value equal to the old one still counts as asking here; it is dropped only when the edits
// are spread.
bool asks_for_edit(const FieldMapRow& row) { return !row.new_value.empty() || !row.new_netname.empty(); }

// Looks at the object columns alone. The project, net id and new values are left out, so callers
// test those themselves.
bool is_object_less(const FieldMapRow& row) {
  return row.source_file.empty() && row.object_kind.empty() && row.field.empty() && row.object_uid.empty() &&
         row.owner_uid.empty() && row.old_value.empty();
}

// The document of a selector: the project folder joined with the resolved reference, without
// "." or ".." parts, so that projects sharing a document name it alike.
fs::path selector_document(const fs::path& project_folder, const fs::path& resolved) {
  // The normalisation works on the text and does not ask the file system: "/p/other" joined with
  // "../board/a.SchDoc" gives "/p/board/a.SchDoc", the same key the project in "/p/board" gets for
  // "a.SchDoc".
  return (project_folder / resolved).lexically_normal();
}

// What the rows' paths resolved to, so that many rows naming one project or one document ask
// the file system once: project texts to canonical paths, (project folder, source file) to the
// resolved reference.
struct PathCache {
  std::map<std::string, platform::IoResult<fs::path>, std::less<>> projects;
  // The folder is part of the key because one source text names different documents in different
  // projects.
  std::map<std::pair<fs::path, std::string>, std::expected<fs::path, RefactorError>> sources;
};

// Declared ahead because check_row_net calls it, while its body follows further down beside
// check_field_row.
std::expected<void, RefactorError> check_field_row_cached(const FieldMapRow& row, const AdmittedFieldMapProject& project,
                                                          PhysicalFieldDecisions& decisions,
                                                          const FieldMapProjectServices& services, PathCache& cache);

// The checks of one row after its project is known; the row's decision is entered on success.
std::expected<void, RefactorError> check_row_net(const FieldMapRow& row, const fs::path& project_path,
                                                 const AdmittedFieldMapProject& project, NetNameDecisionTable& net_decisions,
                                                 PhysicalFieldDecisions& field_decisions,
                                                 const FieldMapProjectServices& services, PathCache& cache) {
  // A row that names a project and nothing else decides nothing and passes; any object column
  // without a net id is refused.
  if (row.net_id.empty()) {
    if (is_object_less(row)) return {};
    return rejected(kRowNeedsNetId);
  }
  const auto net = project.nets.find(row.net_id);
  if (net == project.nets.end()) return rejected(kUnknownNetId);
  // A nameless net compares as the empty text, so its row must leave the resolved name empty;
  // writing the id "N3" as the name of net N3 is refused as stale.
  const std::string_view current = net->second ? std::string_view(*net->second) : std::string_view();
  if (current != row.resolved_name) return rejected(kStaleNetName);
  if (net->second) {
    // Without a new name the row decides to keep the current one, and that is a real entry: a row
    // for N2 named GND gives {N2, GND, GND}, which later satisfies the check that an edit's nets
    // are all decided.
    NetNameDecision decision{row.net_id, *net->second, row.new_netname.empty() ? *net->second : row.new_netname};
    // The first decision for a net stays in the table. A later row may repeat it exactly but not
    // differ from it.
    const auto [at, inserted] = net_decisions.try_emplace({project_path, row.net_id}, decision);
    if (!inserted && at->second != decision) {
      // The usual cause is a board that several modules share: its rows come once per module,
      // and one module's rows were filled in while another's were not.
      return rejected(fmt::format("{}: net {} ({}) of {} is decided {} by an earlier row and {} by this one; the rows of "
                                  "a board that several modules share must decide each of its nets alike",
                                  kConflictingNetDecisions, row.net_id, decision.current_name, project_path.string(),
                                  at->second.decided_name, decision.decided_name));
    }
  } else if (asks_for_edit(row)) {
    // A nameless net never gets a table entry. An edit of a field that also reaches such a net is
    // therefore refused when the edits are spread, even if the row itself names another net.
    return rejected(kNamelessNetReadOnly);
  }
  // A row without an object ends with its net decision. It cannot carry an edit, since
  // plan_admitted_field_map_rows refuses that before calling here.
  if (row.object_uid.empty()) return {};
  return check_field_row_cached(row, project, field_decisions, services, cache);
}

// The tables the rows fill, then the plans they give.
struct Planning {
  NetNameDecisionTable net_decisions;
  // Keyed by document and object, not by project, so rows that reach one shared field through two
  // projects meet in one entry and must agree.
  PhysicalFieldDecisions field_decisions;
  // project path -> document path -> edits
  std::map<fs::path, std::map<fs::path, std::vector<FieldEdit>, PathComponentLess>, PathComponentLess> edits;
};

// Must run after the last row, because the net decision that covers an edit may come from any row.
// Walking the table in selector order fixes which failure is reported.
std::expected<void, RefactorError> spread_physical_edits(const AdmittedFieldMapProjects& projects, Planning& planning) {
  for (const auto& [selector, values] : planning.field_decisions) {
    const auto& [old_value, new_value] = values;
    // A kept value, such as VCC to VCC, makes no edit and asks for no net decisions.
    if (old_value == new_value) continue;
    for (const auto& [project_path, project] : projects) {
      const auto found = project.fields.find(selector);
      if (found == project.fields.end()) continue;
      // The row was checked against its own project only. Here every admitted project holding the
      // field must have exactly one fact with the same old value: if one holds VCC and another
      // VCX, the edit is refused.
      if (found->second.size() != 1 || found->second.front().raw_value != old_value) return rejected(kSharedFieldConflict);
      // Net ids belong to a project: one field may feed N1 in one project and M1 in another, so
      // each is looked up under that project's path. A decision to keep the name is enough.
      for (const auto& context : found->second.front().contexts) {
        if (!planning.net_decisions.contains({project_path, context.net_ref})) return rejected(kReverseImpactUndecided);
      }
      // The same edit is listed under each project that holds the field, with the shared document
      // path.
      planning.edits[project_path][selector.document_path].push_back(
          FieldEdit{selector.object_kind, selector.object_uid, selector.owner_uid, selector.field, old_value, new_value});
    }
  }
  return {};
}

// The edits decide which projects get a plan; one with only net decisions gets none. The edit
// lists are moved out, but the project keys stay in the map, and the caller's rename check still
// reads them.
std::vector<FieldMapProjectPlan> assemble_plans(Planning& planning) {
  std::vector<FieldMapProjectPlan> plans;
  for (auto& [project_path, documents] : planning.edits) {
    FieldMapProjectPlan& plan = plans.emplace_back();
    plan.project_path = project_path;
    // Starts at the beginning for each project, since the previous walk has run to the end of the
    // table.
    auto at = planning.net_decisions.cbegin();
    while (auto decision = next_project_net_decision(at, planning.net_decisions.cend(), project_path)) {
      plan.net_name_decisions.push_back(std::move(*decision));
    }
    for (auto& [document_path, edits] : documents) {
      // The edits arrive ordered by kind first and leave ordered by uid first: net_label L1 before
      // port A1 becomes A1 before L1. The four texts differ between any two edits of one document,
      // so no ties are left to the unstable sort.
      std::sort(edits.begin(), edits.end(), [](const FieldEdit& a, const FieldEdit& b) {
        return std::tie(a.object_uid, a.owner_uid, a.field, a.object_kind) <
               std::tie(b.object_uid, b.owner_uid, b.field, b.object_kind);
      });
      plan.document_edits.push_back(DocumentFieldEdits{document_path, std::move(edits)});
    }
  }
  return plans;
}

}  // namespace

bool FieldSelector::operator<(const FieldSelector& other) const {
  // Documents count as the same when their native texts match, so paths must be normalised before
  // they enter a selector, as selector_document does.
  if (document_path.native() != other.document_path.native()) return PathComponentLess()(document_path, other.document_path);
  return std::tie(object_kind, object_uid, owner_uid, field) <
         std::tie(other.object_kind, other.object_uid, other.owner_uid, other.field);
}

bool ProjectNetLess::operator()(const std::pair<fs::path, std::string>& a, const std::pair<fs::path, std::string>& b) const {
  if (a.first.native() != b.first.native()) return PathComponentLess()(a.first, b.first);
  // Ids compare as text, so N10 comes before N2, and a plan lists its net decisions in that order.
  return a.second < b.second;
}

std::expected<void, RefactorError> incomplete_coverage_error(std::span<const std::string> gaps,
                                                             std::span<const std::string> source_losses) {
  // Losses without gaps pass: they explain a refusal but do not cause one.
  if (gaps.empty()) return {};
  std::string text = "Incomplete refactor source/identity coverage: ";
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    if (i > 0) text += "; ";
    text += gaps[i];
  }
  return rejected(with_source_losses(text, source_losses));
}

std::string with_source_losses(std::string_view message, std::span<const std::string> source_losses) {
  std::string text(message);
  if (source_losses.empty()) return text;
  text += " (what the sources lost: ";
  for (std::size_t i = 0; i < source_losses.size(); ++i) {
    if (i > 0) text += "; ";
    text += source_losses[i];
  }
  return text + ")";
}

std::optional<NetNameDecision> next_project_net_decision(NetNameDecisionTable::const_iterator& at,
                                                         NetNameDecisionTable::const_iterator end, const fs::path& project) {
  while (at != end && at->first.first.native() != project.native()) ++at;
  if (at == end) return std::nullopt;
  // Steps past the entry so that the next call cannot return it again. The result is a copy, which
  // the caller may move from while the table stays whole for later checks.
  return (at++)->second;
}

std::expected<AdmittedFieldMapProject, RefactorError> admit_field_map_project(CompiledFieldMapProject compiled,
                                                                              const FieldMapProjectServices& services) {
  // Checked before anything is indexed, because rows judged against an incomplete index would be
  // judged on absent facts.
  if (auto covered = incomplete_coverage_error(compiled.coverage_gaps, compiled.source_losses); !covered) return platform::forward_error(covered);
  AdmittedFieldMapProject project;
  project.project_folder = std::move(compiled.project_folder);
  for (CurrentProjectNet& net : compiled.nets) project.nets.insert_or_assign(std::move(net.net_id), std::move(net.name));
  // A document is resolved once however many of its fields the compile reports.
  std::map<std::string, fs::path, std::less<>> documents;
  for (AuthoredFieldFact& fact : compiled.fields) {
    auto document = documents.find(fact.document_path);
    if (document == documents.end()) {
      auto resolved = services.resolve_project_source_path(project.project_folder, fact.document_path);
      // One unresolvable document refuses the whole project, even when no row names it.
      if (!resolved) return platform::forward_error(resolved);
      document = documents.emplace(fact.document_path, selector_document(project.project_folder, *resolved)).first;
    }
    // The texts are copied because the next line moves the whole fact into the index.
    FieldSelector selector{document->second, fact.record_kind, fact.unique_id, fact.owner_unique_id, fact.field};
    // Repeated facts are collected, not replaced. An ambiguous selector does not refuse the
    // project here; it is refused when a row names it.
    project.fields[std::move(selector)].push_back(std::move(fact));
  }
  return project;
}

std::expected<void, RefactorError> check_field_row(const FieldMapRow& row, const AdmittedFieldMapProject& project,
                                                   PhysicalFieldDecisions& decisions,
                                                   const FieldMapProjectServices& services) {
  // The cache lives for this one call, so each call resolves its source file anew.
  PathCache cache;
  return check_field_row_cached(row, project, decisions, services, cache);
}

namespace {

std::expected<void, RefactorError> check_field_row_cached(const FieldMapRow& row, const AdmittedFieldMapProject& project,
                                                          PhysicalFieldDecisions& decisions,
                                                          const FieldMapProjectServices& services, PathCache& cache) {
  std::string source_file = with_slashes(row.source_file);
  // The test is on the text, so "c:a.SchDoc" is refused on every platform, though it is not an
  // absolute path; "\a.SchDoc" is caught because its slash was turned first. A leading ".." passes
  // here and is left to the resolver.
  if (source_file.empty() || source_file.starts_with('/') ||
      (source_file.size() >= 2 && core::is_ascii_letter(source_file[0]) && source_file[1] == ':')) {
    return rejected(kSourceFileNotRelative);
  }
  // Enters a placeholder error that is replaced at once when the key is new. The source text is
  // moved into the key, so it is read back from there and not from source_file.
  auto [cached, fresh] = cache.sources.try_emplace({project.project_folder, std::move(source_file)},
                                                   std::unexpected(RefactorError::rejected("")));
  if (fresh) cached->second = services.resolve_project_source_path(project.project_folder, cached->first.second);
  const auto& resolved = cached->second;
  if (!resolved) return platform::forward_error(resolved);
  FieldSelector selector{selector_document(project.project_folder, *resolved), row.object_kind, row.object_uid, row.owner_uid, row.field};
  const auto found = project.fields.find(selector);
  if (found == project.fields.end()) return rejected(kNoCurrentField);
  // The old value must equal the raw value exactly, and a selector with two facts fails whatever
  // the old value says.
  if (found->second.size() != 1 || found->second.front().raw_value != row.old_value) return rejected(kNotOneCurrentField);
  const auto& contexts = found->second.front().contexts;
  // A field may feed several nets. The row needs to name just one of them; the others are checked
  // when the edits are spread.
  if (std::none_of(contexts.begin(), contexts.end(), [&](const auto& c) { return c.net_ref == row.net_id; })) {
    return rejected(kFieldOffNet);
  }
  // An empty new value decides to keep the old one, so a row giving (VCC, VCC_A) and another for
  // the same field giving (VCC, VCC) conflict.
  std::pair<std::string, std::string> decision{row.old_value, row.new_value.empty() ? row.old_value : row.new_value};
  const auto [at, inserted] = decisions.try_emplace(std::move(selector), decision);
  if (!inserted && at->second != decision) return rejected(kConflictingFieldDecisions);
  return {};
}

}  // namespace

std::expected<std::vector<FieldMapProjectPlan>, RefactorError> plan_admitted_field_map_rows(
    const fs::path& field_map_path, std::span<const FieldMapRow> rows, const AdmittedFieldMapProjects& projects,
    std::string_view source_label, std::uint64_t first_record_number, const FieldMapProjectServices& services) {
  // Refused even when there are no rows.
  if (projects.empty()) return rejected(kNoAllowedProject);
  Planning planning;
  PathCache cache;
  const fs::path folder = field_map_path.parent_path();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FieldMapRow& row = rows[i];
    // Skipped rows are counted too, so the number matches the input: with a first record of 2, the
    // row at index 1 is record 3.
    const auto row_error = [&](const RefactorError& error) {
      return rejected(std::string(source_label) + " record " + std::to_string(first_record_number + i) + ": " +
                      error.located_message());
    };
    // Comes before the project checks, so a row that fails both is reported as read-only. A new
    // net name counts as an edit, so a rename must stand on a row that names an object.
    if (asks_for_edit(row) && row.object_uid.empty()) return row_error(RefactorError::rejected(kReadOnlyRow));
    if (row.project.empty()) {
      if (is_object_less(row) && row.net_id.empty()) continue;
      return row_error(RefactorError::rejected(kRowNeedsProject));
    }
    // Keyed by the text as written. Two spellings of one project take two entries but reach the
    // same canonical path, and that path identifies the project from here on.
    auto [cached, fresh] = cache.projects.try_emplace(row.project, fs::path());
    if (fresh) cached->second = platform::canonical_path(folder / with_slashes(row.project));
    const auto& project_path = cached->second;
    if (!project_path) {
      return row_error(RefactorError::from_io_error(platform::io_error_at(folder / with_slashes(row.project), project_path.error())));
    }
    // The project map must be keyed by canonical paths, as resolve_field_map_rows builds it, or an
    // allowed project would not be found.
    const auto project = projects.find(*project_path);
    if (project == projects.end()) return row_error(RefactorError::rejected(kProjectOutsideAllowed));
    if (auto checked = check_row_net(row, *project_path, project->second, planning.net_decisions,
                                     planning.field_decisions, services, cache);
        !checked) {
      return row_error(checked.error());
    }
  }
  if (auto spread = spread_physical_edits(projects, planning); !spread) return platform::forward_error(spread);
  std::vector<FieldMapProjectPlan> plans = assemble_plans(planning);
  // Compares by project, not by net. A row that renames N1 from VCC to VCC_A but keeps its field's
  // value is refused if nothing else in that project is edited.
  for (const auto& [key, decision] : planning.net_decisions) {
    if (decision.decided_name != decision.current_name && !planning.edits.contains(key.first)) {
      return rejected(kRenameNeedsEdit);
    }
  }
  return plans;
}

std::expected<std::vector<FieldMapProjectPlan>, RefactorError> resolve_field_map_rows(
    const fs::path& field_map_path, std::span<const FieldMapRow> rows, std::span<const fs::path> allowed_project_paths,
    std::string_view source_label, std::uint64_t first_record_number, FieldMapProjectServices& services) {
  AdmittedFieldMapProjects projects;
  for (const fs::path& allowed : allowed_project_paths) {
    auto canonical = platform::canonical_path(allowed);
    if (!canonical) return std::unexpected(RefactorError::from_io_error(platform::io_error_at(allowed, canonical.error())));
    // Two spellings of one allowed project are compiled once.
    if (projects.contains(*canonical)) continue;
    auto compiled = services.admit_and_compile(*canonical);
    if (!compiled) return platform::forward_error(compiled);
    // What the project's compile does not cover refuses that project, by its file.
    auto admitted = admit_field_map_project(std::move(*compiled), services);
    if (!admitted) return std::unexpected(std::move(admitted.error()).about(*canonical));
    projects.emplace(std::move(*canonical), std::move(*admitted));
  }
  auto plans = plan_admitted_field_map_rows(field_map_path, rows, projects, source_label, first_record_number, services);
  if (!plans) return plans;
  // Covers projects without a plan as well, because their nets and fields also decided whether the
  // edits were allowed. It comes last so that a change made during planning is noticed.
  for (const auto& [project_path, project] : projects) {
    if (auto unchanged = services.check_sources_unchanged(project_path); !unchanged) {
      return platform::forward_error(unchanged);
    }
  }
  return plans;
}

}  // namespace norvex::refactor
