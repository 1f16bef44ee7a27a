#include "design_review/bundle/review_bundle.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/unicode_text.hpp"
#include "design_review/bundle/review_readme.hpp"
#include "design_review/bundle/review_rows.hpp"
#include "design_review/graphics/graphics_artifacts.hpp"
#include "design_review/graphics/sheet_pictures.hpp"
#include "design_review/inventory/review_inventory.hpp"
#include "design_review/natural_root.hpp"
#include "design_review/pcb_context/pcb_context.hpp"
#include "design_review/plan/review_plan.hpp"
#include "design_review/validation/review_validation.hpp"
#include "multiboard/project/system_records.hpp"
#include "multiboard/system/preparation.hpp"
#include "schematic/source/source_view/page_approximations.hpp"
#include "platform/invariant.hpp"
#include "platform/forward_error.hpp"
#include "platform/ordered_work.hpp"
#include "platform/placed_files.hpp"
#include "schematic/source/source_image/image_resource_cache.hpp"

namespace norvex::design_review {

using design::CompilationC0;
using design::ContractLimits;
using documents::ArtifactUnavailable;
using documents::ArtifactWritten;
using documents::ReviewArtifact;
using documents::ReviewArtifactKind;
namespace pub = publication;

namespace {

constexpr std::string_view kErrorFindingIssue = "Review incomplete: its compilation carries an error-level finding";
// The threads that decode the sheets' pictures ahead of the pages, beside the compile: two end the
// real project's largest pictures before its compile does.
constexpr std::size_t kPictureDecoders = 2;
// The threads that flush the files the bundle stages: a page's large files and a small file
// staged behind them are flushed side by side.
constexpr std::size_t kFileFlushers = 2;
constexpr std::string_view kNestedSystemIssue = "Nested System declaration inventory is not available through this root preparation.";

std::string drawing_source_state(const multiboard::prjmbd::PrjMbdMember& member) {
  using multiboard::prjmbd::MemberPresence;
  using multiboard::prjmbd::MemberResolution;
  if (member.presence == MemberPresence::missing) return "recorded missing";
  if (member.presence == MemberPresence::undetermined || member.resolution == MemberResolution::ambiguous ||
      member.resolution == MemberResolution::skipped) {
    return "unresolved in the retained preparation";
  }
  return "recorded present";
}

std::optional<std::string> declared_drawing_source(const multiboard::prjmbd::PrjMbdMember& member) {
  if (member.resolved_path && !member.resolved_path->empty()) return *member.resolved_path;
  if (!member.document_path.empty()) return member.document_path;
  if (!member.normalized_path.empty()) return member.normalized_path;
  return std::nullopt;
}

// The System drawing rows of a System root, once per (kind, declared source), and the issues
// that go with them.
ReviewResult<void> add_system_drawing_rows(const NaturalRoot& root, const CompilationC0& compilation,
                                           const inventory::DefinitionIndex& definitions,
                                           inventory::ReviewInventory& inventory, const ContractLimits& limits) {
  auto root_definition = definitions.find(compilation.root_definition_ref);
  if (!root_definition) return platform::forward_error(root_definition);
  if (!(*root_definition)->system) return review_failure("Retained System declarations require a System root");
  std::set<std::pair<ReviewArtifactKind, std::optional<std::string>>> seen;
  for (const auto* member : natural_root_drawing_members(root)) {
    const bool schematic = core::ascii_lower(std::filesystem::path(member->document_path).extension().string()) == ".mbsdoc";
    const ReviewArtifactKind kind = schematic ? ReviewArtifactKind::SystemSchematic : ReviewArtifactKind::SystemAssembly;
    std::optional<std::string> source = declared_drawing_source(*member);
    if (!seen.emplace(kind, source).second) continue;
    if (inventory.rows.size() >= limits.max_array_elements) return review_failure("Review artifact rows exceed max_array_elements");
    inventory.rows.push_back(inventory::unavailable_row(
        kind, compilation.root_definition_ref, std::nullopt, std::nullopt, std::move(source),
        fmt::format("System drawing rendering is not yet supported; the declared source was {}.", drawing_source_state(*member))));
  }
  std::erase(inventory.issues, std::string(inventory::kSystemDrawingIssue));
  const bool nested = std::any_of(compilation.definitions.begin(), compilation.definitions.end(), [&](const auto& d) {
    return d.system && d.id != compilation.root_definition_ref;
  });
  if (nested) inventory.issues.emplace_back(kNestedSystemIssue);
  return {};
}

// A page of each board project the System could not prepare, listed as unavailable with the
// cause (the project itself when its file lists none or cannot be read), and one issue per
// board: the pages are known to be missing, not left out of the inventory. They are added to the
// plan after its graphics requests are made, as nothing can be drawn for them.
ReviewResult<void> add_unprepared_board_rows(const NaturalRoot& root, const CompilationC0& compilation,
                                             inventory::ReviewInventory& inventory, const ContractLimits& limits) {
  std::set<std::string> listed;
  for (const UnpreparedBoardPages& board : natural_root_unprepared_boards(root)) {
    const std::string project = core::utf8_lossy(board.project_path.native());
    const std::string reason = fmt::format("Board project {} could not be prepared: {}", project, board.cause);
    std::vector<std::string> pages = board.documents;
    if (pages.empty()) pages.push_back(project);
    for (std::string& page : pages) {
      if (!listed.insert(page).second) continue;
      if (inventory.rows.size() >= limits.max_array_elements) return review_failure("Review artifact rows exceed max_array_elements");
      inventory.rows.push_back(inventory::unavailable_row(ReviewArtifactKind::SchematicGraphics,
                                                          compilation.root_definition_ref, std::nullopt, std::nullopt,
                                                          std::move(page), reason));
    }
    inventory.issues.push_back(reason + "; its pages are unavailable.");
  }
  return {};
}

struct Counts {
  std::uint64_t notes = 0, pcb_contexts = 0, graphics = 0, unavailable = 0;
};

Counts count_artifacts(const std::vector<ReviewArtifact>& artifacts) {
  Counts counts;
  for (const auto& artifact : artifacts) {
    if (std::holds_alternative<ArtifactUnavailable>(artifact.status)) ++counts.unavailable;
    if (!std::holds_alternative<ArtifactWritten>(artifact.status)) continue;
    if (artifact.kind == ReviewArtifactKind::Notes) ++counts.notes;
    if (artifact.kind == ReviewArtifactKind::PcbRulesAndClasses) ++counts.pcb_contexts;
    if (artifact.kind == ReviewArtifactKind::SchematicGraphics) ++counts.graphics;
  }
  return counts;
}

// Proves every destination before any file is written: portable, distinct once case-folded,
// reached through real folders (the missing ones created), and missing or a regular file.
ReviewResult<void> prove_destinations(const pub::ReviewOutputRoot& root, const pub::ReviewPathSet& destinations) {
  pub::ReviewPathSet folded;
  for (const auto& destination : destinations) {
    if (auto portable = pub::check_review_output_path(destination); !portable) return portable;
    if (!folded.insert(core::ascii_lower(destination)).second) return review_failure("Review destinations alias one another");
    auto folder = root.folder_of(destination, true);
    if (!folder) return platform::forward_error(folder);
    if (auto owned = pub::check_owned_regular_file(*folder, pub::last_segment(destination)); !owned) return owned;
  }
  return {};
}

}  // namespace

ReviewResult<void> remove_earlier_bundle_files(const pub::ReviewOutputRoot& root, const pub::ReviewPathSet& earlier,
                                              const pub::ReviewPathSet& published) {
  // Only the files of the forms a review writes: a manifest names them, but a doctored one must
  // not make the review remove what it never wrote.
  for (const std::string& left : earlier) {
    const bool owned = left == pub::kCompilationFile || left == pub::kReadmeFile;
    if (published.contains(left) || !(owned || is_planned_file_name(left))) continue;
    if (auto removed = pub::remove_earlier_file(root, left); !removed) return removed;
  }
  return {};
}

std::string page_outcome_lines(const std::vector<ReviewArtifact>& artifacts) {
  std::string lines;
  for (const ReviewArtifact& artifact : artifacts) {
    if (artifact.kind != ReviewArtifactKind::SchematicGraphics) continue;
    const std::string sheet = fmt::format("{} ({})", artifact.document_path.value_or(artifact.definition_ref),
                                          artifact.realized_page_ref.value_or(""));
    if (const auto* unavailable = std::get_if<ArtifactUnavailable>(&artifact.status)) {
      lines += fmt::format("Page unavailable: {}: {}\n", sheet, unavailable->reason);
      continue;
    }
    const auto* written = std::get_if<ArtifactWritten>(&artifact.status);
    if (written == nullptr || !written->approximations || written->approximations->empty()) continue;
    const std::uint64_t total = written->approximations->size();
    lines += fmt::format("Page approximated: {}: {} {} drawn approximately\n", sheet, total,
                         total == 1 ? "object" : "objects");
    for (const auto& object : *written->approximations) {
      const std::string name = object.name.value_or(object.kind.value_or("object"));
      lines += fmt::format("  {}: {}\n", name, schematic::approximation_reason_words(object.reason));
    }
  }
  return lines;
}

namespace {

ReviewResult<void> build_bundle_beside_pictures(const std::filesystem::path& input, const pub::ReviewOutputRoot& root,
                                                documents::DesignReviewManifestC1& manifest,
                                                pub::ReviewPathSet& published, const pub::ReviewPathSet& earlier,
                                                const ContractLimits& limits, const ReviewProgress& progress,
                                                ReviewBundleStatistics* statistics, graphics::SheetPictures& pictures,
                                                std::shared_ptr<void>* made_from);

}  // namespace

// The bundle made while, beside it, the pictures of the sheets a Design input names are decoded
// for the pages: a picture's decode is most of a page that shows one, and the compile leaves the
// other processors idle. Two decoders run beside the compile, the largest pictures first, so
// that little is left of them once the rows start, and what is left the rows' bound counts; a
// page waits only for its own pictures, so the pages that show none start as soon as the
// snapshot is out. A System is prepared alone: its boards' pages are drawn from preparations of
// their own.
ReviewResult<void> build_design_review_bundle(const std::filesystem::path& input, const pub::ReviewOutputRoot& root,
                                              documents::DesignReviewManifestC1& manifest,
                                              pub::ReviewPathSet& published, const pub::ReviewPathSet& earlier,
                                              const ContractLimits& limits,
                                              const ReviewProgress& progress, ReviewBundleStatistics* statistics,
                                              std::shared_ptr<void>* made_from) {
  progress.line(fmt::format("Preparing data-first review: {}\n", core::utf8_lossy(input.native())));
  schematic::ImageResourceCache images;
  graphics::SheetPictures pictures(images);
  const std::vector<std::string> sheets = design_input_sheets(input);
  std::optional<ReviewResult<void>> built;
  // The bundle, the decoders, the flushes of the files the bundle stages, and the closing of the
  // files of an earlier bundle that the bundle's publications replace, these last on threads of
  // their own that allocate nothing: the threads that write the files go on while the disk
  // catches up, and each file's rename waits for its own flush. The bundle starts last, so
  // that the pool's threads take the others and the bundle is made on the calling thread, whose
  // heap the run then grows rather than a worker's (a review so peaks lower).
  constexpr std::size_t kBundle = 0;
  const std::size_t decoders = sheets.empty() ? 0 : kPictureDecoders;
  const std::vector<std::uint64_t> estimates(2 + kFileFlushers + decoders, 0);
  const std::size_t closing = estimates.size() - 1;
  const std::size_t flushing = estimates.size() - 1 - kFileFlushers;
  std::vector<std::size_t> starts;
  for (std::size_t i = 1; i < estimates.size(); ++i) starts.push_back(i);
  starts.push_back(kBundle);
  platform::WorkBounds bounds;
  bounds.threads = std::min<std::size_t>(estimates.size(), platform::usable_processors());
  const std::function<void(std::size_t)> make = [&](std::size_t i) {
    if (i == kBundle) {
      // However the bundle ends, no picture starts after it, the files staged after it flush
      // themselves, and the files it replaced are let go of while the rest of the run ends.
      struct StopPictures {
        graphics::SheetPictures& pictures;
        platform::FileFlushes& flushes;
        platform::ReplacedFiles& replaced;
        ~StopPictures() {
          pictures.stop();
          flushes.end();
          replaced.end();
        }
      } stop{pictures, root.file_flushes(), root.replaced_files()};
      built.emplace(build_bundle_beside_pictures(input, root, manifest, published, earlier, limits, progress,
                                                 statistics, pictures, made_from));
    } else if (i == closing) {
      root.replaced_files().close_until_ended();
    } else if (i >= flushing) {
      root.file_flushes().flush_until_ended();
    } else {
      pictures.decode_ahead(sheets);
    }
  };
  // The bundle made, the pictures end with it (its pages have waited for those they show).
  const std::function<bool(std::size_t)> take = [](std::size_t) { return false; };
  platform::run_ordered_work(estimates, bounds, make, take, starts);
  return std::move(*built);
}

namespace {

ReviewResult<void> build_bundle_beside_pictures(const std::filesystem::path& input, const pub::ReviewOutputRoot& root,
                                                documents::DesignReviewManifestC1& manifest,
                                                pub::ReviewPathSet& published, const pub::ReviewPathSet& earlier,
                                                const ContractLimits& limits, const ReviewProgress& progress,
                                                ReviewBundleStatistics* statistics, graphics::SheetPictures& pictures,
                                                std::shared_ptr<void>* made_from) {
  auto prepared = prepare_natural_root(input, limits, progress.preparation, &pictures.shared_storage());
  if (!prepared) return platform::forward_error(prepared);
  NaturalRoot& natural_root = *prepared;
  const bool system_root = std::holds_alternative<SystemRoot>(natural_root);

  // The snapshot: the compilation as "compilation.json" holds it, and its value for the owner
  // check and the self-validation.
  auto root_compilation = review_root_compilation(natural_root, limits);
  if (!root_compilation) return platform::forward_error(root_compilation);
  // A Design's compilation is the root's own and never changes; a System's is realized again
  // under other limits, so the snapshot keeps a copy of it.
  std::optional<CompilationC0> system_snapshot;
  if (system_root) system_snapshot.emplace(**root_compilation);
  const CompilationC0& snapshot = system_snapshot ? *system_snapshot : **root_compilation;
  if (auto valid = design::validate_contract_limits(limits); !valid) {
    return std::unexpected(ReviewError::of(valid.error()));
  }
  // A Design's text is written at the length its validation proved, with room for its newline.
  // Where that length is within the output ceiling with its newline, the text is written as
  // compilation.json is, beside the first pages, rather than before them all: the checks its
  // writing would fail have passed.
  const auto* design_root = std::get_if<DesignRoot>(&natural_root);
  const std::optional<std::uint64_t> proved =
      design_root != nullptr ? design_root->compilation->proved_text : std::nullopt;
  const design::ValidatedCompilation* snapshot_written_later =
      proved && *proved < limits.max_output_bytes ? design_root->compilation.get() : nullptr;
  std::string snapshot_text;
  if (snapshot_written_later == nullptr) {
    auto text = design_root ? design::render_validated_compilation_output(*design_root->compilation, limits, 1)
                            : design::render_compilation_c0_json(snapshot, limits.max_output_bytes, "output_too_large");
    if (!text) return std::unexpected(ReviewError::of(text.error()));
    snapshot_text = std::move(*text);
  }

  const inventory::DefinitionIndex definitions(snapshot);
  auto entry_path = inventory::root_source_entry_path(snapshot, definitions);
  if (!entry_path) return platform::forward_error(entry_path);
  manifest.input = std::move(*entry_path);
  auto inventory = inventory::plan_review_inventory(snapshot, definitions, limits);
  if (!inventory) return platform::forward_error(inventory);
  if (system_root) {
    if (auto added = add_system_drawing_rows(natural_root, snapshot, definitions, *inventory, limits); !added) return added;
  }
  auto planned = make_review_plan(snapshot, definitions, std::move(*inventory), system_root);
  if (!planned) return platform::forward_error(planned);
  if (auto added = add_unprepared_board_rows(natural_root, snapshot, planned->inventory, limits); !added) return added;
  const ReviewOperationPlan& plan = *planned;

  // Writing: every destination proven first, then the boards captured once.
  const pub::ReviewPathSet destinations = review_destinations(plan);
  manifest.issues = plan.inventory.issues;
  // What the compile found (a sheet read in part, or not at all, among it) is an issue of the
  // review and is told as it starts; what a system's boards and its own files hold was told as the
  // system was prepared. A review whose compilation carries an error is never complete.
  design::FindingLines findings = design::compilation_findings(snapshot);
  std::vector<design::FindingLine> finding_lines;
  bool error_found = findings.has_error();
  if (const auto* system = std::get_if<SystemRoot>(&natural_root)) {
    design::FindingLines own = multiboard::system::system_findings(system->system->project,
                                                                           system->system->net_graph);
    error_found = error_found || own.has_error();
    finding_lines = std::move(own).take();
  }
  for (design::FindingLine& finding : std::move(findings).take()) {
    if (!system_root) progress.line(design::console_finding_line(finding) + "\n");
    finding_lines.push_back(std::move(finding));
  }
  for (design::FindingLine& finding : finding_lines) manifest.issues.push_back(std::move(finding.text));
  if (error_found) manifest.issues.emplace_back(kErrorFindingIssue);
  // A board the project lists that is not there is an unavailable routing context of the bundle,
  // which names it; it is told by name too.
  for (const std::string& board : design::missing_board_warnings(snapshot)) {
    progress.line(fmt::format("Warning: {}\n", board));
  }
  if (auto proven = prove_destinations(root, destinations); !proven) return proven;
  std::vector<std::string> board_selectors;
  for (const auto& entry : plan.pcb_context_exports.entries()) board_selectors.push_back(entry.document_path);
  auto boards = pcb_context::load_pcb_context_sources(board_selectors, limits);
  if (!boards) return review_failure(std::move(boards.error()));

  if (snapshot_written_later == nullptr) {
    if (snapshot_text.size() >= limits.max_output_bytes) {
      return review_failure("Review compilation exceeds max_output_bytes including its newline");
    }
    snapshot_text.push_back('\n');
  }

  // compilation.json is written first of all, beside the first pages.
  PublishedRows rows;
  if (auto served = publish_review_rows({natural_root, snapshot, definitions, plan, root, destinations, *boards, limits,
                                         progress, pictures, statistics, &snapshot_text, snapshot_written_later},
                                        manifest, published, rows);
      !served) {
    return served;
  }

  auto root_definition = definitions.find(plan.root_definition_ref);
  if (!root_definition) return platform::forward_error(root_definition);
  const std::string_view root_kind = (*root_definition)->system ? "System" : "Design";
  const Counts counts = count_artifacts(manifest.artifacts);
  const ReadmeCounts readme_counts{root_kind,   snapshot.definitions.size(), plan.source_exports.entries().size(),
                                   counts.notes, counts.pcb_contexts,         counts.graphics,
                                   counts.unavailable};
  auto readme = write_readme(readme_counts, limits.max_output_bytes);
  if (!readme) return platform::forward_error(readme);
  if (auto written = pub::check_owned_file_set(root, pub::kReadmeFile, *readme); !written) return written;
  published.emplace(pub::kReadmeFile);
  manifest.readme = std::string(pub::kReadmeFile);
  manifest.complete = !error_found;

  if (auto valid = validation::validate_review_bundle(
          {manifest, &snapshot, root, published, limits, &plan, rows.receipts, &*boards, &rows.checked_sources});
      !valid) {
    return valid;
  }
  if (auto removed = remove_earlier_bundle_files(root, earlier, published); !removed) return removed;
  auto text = documents::write_review_manifest(manifest, limits.max_output_bytes);
  if (!text) return std::unexpected(ReviewError::from_io(std::move(text.error().io)));
  if (auto written = pub::check_owned_file_set(root, pub::kManifestFile, *text); !written) return written;

  progress.line(fmt::format(
      "Data-first review: {} root; {} definitions; {} source exports; {} notes exports; {} PCB contexts; {} graphics "
      "pages; {} unavailable artifact outcomes.\n",
      root_kind, readme_counts.definitions, readme_counts.source_exports, counts.notes, counts.pcb_contexts,
      counts.graphics, counts.unavailable));
  progress.line(fmt::format(
      "Compilation: {}\nREADME: {}\nManifest: {}\nPartial artifacts: unsupported schematic capabilities, missing PCB "
      "context sources, and System/PCB drawings are recorded as unavailable.\n",
      (root.path() / pub::kCompilationFile).string(), (root.path() / pub::kReadmeFile).string(),
      (root.path() / pub::kManifestFile).string()));
  if (std::string pages = page_outcome_lines(manifest.artifacts); !pages.empty()) progress.line(pages);
  if (error_found) progress.line(fmt::format("{}\n", kErrorFindingIssue));
  // Letting go of the root's sheets and compilation and of the boards takes a few milliseconds
  // of freeing; a caller about to end does without it.
  if (made_from != nullptr) {
    struct MadeFrom {
      NaturalRoot root;
      pcb_context::CapturedPcbSources boards;
    };
    *made_from = std::make_shared<MadeFrom>(MadeFrom{std::move(natural_root), std::move(*boards)});
  }
  return {};
}

}  // namespace

}  // namespace norvex::design_review
