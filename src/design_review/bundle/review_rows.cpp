#include "design_review/bundle/review_rows.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <variant>

#include "core/running_count.hpp"
#include "design/products.hpp"
#include "design_review/bundle/row_memory.hpp"
#include "design_review/notes/notes_builder.hpp"
#include "design_review/review_graphics_error.hpp"
#include "design_review/validation/review_validation.hpp"
#include "platform/forward_error.hpp"
#include "platform/ordered_work.hpp"
#include "prepared_graphics/page_graphics.hpp"

namespace norvex::design_review {

using design::CompilationC0;
using documents::ReviewArtifact;
using documents::ReviewArtifactKind;
namespace pub = publication;

namespace {

ReviewArtifact written_artifact(ReviewArtifactKind kind, const PlannedExport& planned, std::string_view document_path) {
  return ReviewArtifact{kind, planned.definition_ref, std::nullopt, std::nullopt, std::string(document_path),
                        documents::ArtifactWritten{planned.file, std::nullopt, std::nullopt, std::nullopt}};
}

// One row of the plan as the bundle serves it: what is made for it away from the order of the
// rows, and published in row order.
struct RowTask {
  enum class Kind { Copy, Refused, Notes, PcbContext, Page, Source } kind = Kind::Copy;
  const PlannedExport* planned = nullptr;    // notes, PCB context, source export
  const GraphicsRequest* request = nullptr;  // page
  ReviewResult<void> checked;                // a refused row's cause; a page's scope check
};

RowTask row_task(const ReviewOperationPlan& plan, const ReviewArtifact& row, const CompilationC0& snapshot,
                 const inventory::DefinitionIndex& definitions) {
  using Kind = RowTask::Kind;
  const auto refused = [](std::string_view cause) {
    return RowTask{Kind::Refused, nullptr, nullptr, review_failure(std::string(cause))};
  };
  const bool unavailable = std::holds_alternative<documents::ArtifactUnavailable>(row.status);
  if (unavailable && row.kind == ReviewArtifactKind::Notes) {
    if (!row.document_path) return refused("Notes request has no source document");
    const PlannedExport* planned = plan.notes_exports.find(row.definition_ref, *row.document_path);
    if (!planned) return refused("Notes request is not in the operation plan");
    return RowTask{Kind::Notes, planned, nullptr, {}};
  }
  if (unavailable && row.kind == ReviewArtifactKind::PcbRulesAndClasses) {
    if (!row.document_path) return refused("PCB context request has no source document");
    const PlannedExport* planned = plan.pcb_context_exports.find(row.definition_ref, *row.document_path);
    if (!planned) return refused("PCB context is not in the operation plan");
    return RowTask{Kind::PcbContext, planned, nullptr, {}};
  }
  if (const GraphicsRequest* request = plan.graphics_requests.find(row)) {
    return RowTask{Kind::Page, nullptr, request, check_graphics_request_scope(*request, snapshot, definitions)};
  }
  if (unavailable && row.kind == ReviewArtifactKind::SourceDocumentJson && row.document_path) {
    if (const PlannedExport* planned = plan.source_exports.find(row.definition_ref, *row.document_path)) {
      return RowTask{Kind::Source, planned, nullptr, {}};
    }
  }
  return RowTask{};
}

// A text row made away from its turn: its file staged beside its destination, and for a source
// export the receipt of its bytes.
struct StagedText {
  pub::StagedReviewFile file;
  std::optional<graphics::FileReceipt> receipt;
};

// A routing context made away from its turn: its file staged, or the reason its board is
// missing, which the manifest gives in its place.
struct StagedContext {
  std::optional<pub::StagedReviewFile> file;
  std::optional<std::string> missing;
};

// A row made away from its turn: notes, a source export or a routing context staged, or a drawn
// page's files staged. Its bytes are on disk by then: a made row waiting for its turn holds next
// to nothing.
using RowProduct = std::variant<std::monostate, ReviewResult<StagedText>, ReviewResult<StagedContext>,
                                ReviewResult<graphics::StagedGraphics>>;

// The text staged at the planned file. A source export's value is checked, and its receipt
// taken, while its file is flushed; a fault of its value comes before any of its staging.
ReviewResult<StagedText> stage_text(ReviewResult<std::string> text, const PlannedExport& planned,
                                    const ReviewRowsContext& context, bool source) {
  if (!text) return platform::forward_error(text);
  auto file = pub::stage_destination_in_plan(context.root, planned.file, *text, context.destinations);
  // The export has held its text to the strict check under these limits; its value is checked here.
  if (source) {
    if (auto envelope = validation::check_tagged_source_shape(*text); !envelope) return platform::forward_error(envelope);
  }
  if (!file) return platform::forward_error(file);
  std::optional<graphics::FileReceipt> receipt;
  if (source) receipt = graphics::file_receipt_of(*text);
  return StagedText{std::move(*file), std::move(receipt)};
}

// The routing context of the planned board, or the reason the board is missing.
ReviewResult<StagedContext> stage_context(const PlannedExport& planned, std::string_view document_path,
                                          const ReviewRowsContext& context) {
  auto missing = pcb_context::pcb_source_missing_reason(context.boards, document_path);
  if (!missing) return review_failure(std::move(missing.error()));
  if (*missing) return StagedContext{std::nullopt, std::move(*missing)};
  auto text = pcb_context::write_pcb_routing_context(context.boards, planned.document_path, context.limits);
  if (!text) return review_failure(std::move(text.error()));
  auto file = pub::stage_destination_in_plan(context.root, planned.file, *text, context.destinations);
  if (!file) return platform::forward_error(file);
  return StagedContext{std::move(*file), std::nullopt};
}

// What each row's making holds at most, and what the rows in flight may hold together: half
// as much again as compiling the documents behind them holds.
struct RowMemory {
  std::vector<std::uint64_t> estimates;
  std::uint64_t budget = 0;
};

RowMemory row_memory(const NaturalRoot& root, std::span<const RowTask> tasks,
                     const graphics::SheetPictures& decoded) {
  struct Made {
    RowMaking making;
    RootSources sources;
  };
  std::vector<std::optional<Made>> made(tasks.size());
  std::vector<const design::LoadedSchematicSource*> designs;
  RowMemory memory;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const RowTask& task = tasks[i];
    if (task.kind != RowTask::Kind::Notes && task.kind != RowTask::Kind::Source && task.kind != RowTask::Kind::Page) {
      continue;
    }
    const RowMaking making = task.kind == RowTask::Kind::Notes    ? RowMaking::Notes
                             : task.kind == RowTask::Kind::Source ? RowMaking::SourceJson
                                                                  : RowMaking::Page;
    const std::string& definition = task.request ? task.request->definition_ref : task.planned->definition_ref;
    const std::string& document = task.request ? task.request->document_path : task.planned->document_path;
    made[i] = Made{making, natural_root_sources(root, definition, document)};
    const auto& design_sources = made[i]->sources.design_sources;
    if (!design_sources.empty() && std::find(designs.begin(), designs.end(), design_sources.data()) == designs.end()) {
      designs.push_back(design_sources.data());
      memory.budget = core::saturating_add(memory.budget, rows_memory_budget(design_sources));
    }
  }
  memory.estimates.assign(tasks.size(), 0);
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    if (made[i]) memory.estimates[i] = row_memory_estimate(made[i]->making, made[i]->sources, memory.budget, &decoded);
  }
  return memory;
}

// The page drawn once the pictures of its document being decoded ahead are in: a page that shows
// none starts at once.
graphics::PreparedPage drawn_page(NaturalRoot& root, const GraphicsRequest& request, const design::ContractLimits& limits,
                                  graphics::SheetPictures& pictures) {
  if (std::holds_alternative<DesignRoot>(root)) {
    const RootSources sources = natural_root_sources(root, request.definition_ref, request.document_path);
    if (sources.document != nullptr) pictures.await_pictures(*sources.document);
  }
  return prepare_page_graphics(root, request.instance_path, request.realized_page_ref, limits, &pictures.cache());
}

}  // namespace

ReviewResult<void> publish_review_rows(const ReviewRowsContext& context, documents::DesignReviewManifestC1& manifest,
                                       pub::ReviewPathSet& published, PublishedRows& served) {
  NaturalRoot& natural_root = context.natural_root;
  const CompilationC0& snapshot = context.snapshot;
  const inventory::DefinitionIndex& definitions = context.definitions;
  const ReviewOperationPlan& plan = context.plan;
  const pub::ReviewOutputRoot& root = context.root;
  const pub::ReviewPathSet& destinations = context.destinations;
  const design::ContractLimits& limits = context.limits;
  const ReviewProgress& progress = context.progress;
  ReviewBundleStatistics* statistics = context.statistics;
  std::vector<graphics::GraphicsReceipt>& receipts = served.receipts;
  std::map<std::string, graphics::FileReceipt, std::less<>>& checked_sources = served.checked_sources;

  // The root does not change once realized: its compilation is held against the snapshot once,
  // before the first page is drawn, and the outcome kept for every page.
  const std::vector<ReviewArtifact>& rows = plan.inventory.rows;
  std::vector<RowTask> tasks;
  tasks.reserve(rows.size());
  for (const ReviewArtifact& row : rows) tasks.push_back(row_task(plan, row, snapshot, definitions));
  std::optional<ReviewResult<void>> owner_outcome;
  if (std::any_of(tasks.begin(), tasks.end(),
                  [](const RowTask& t) { return t.kind == RowTask::Kind::Page && t.checked; })) {
    const auto started = std::chrono::steady_clock::now();
    auto now = review_root_compilation(natural_root, limits);
    // A snapshot that is the owner's compilation itself (a Design's) is equal to it.
    if (!now) {
      owner_outcome = platform::forward_error(now);
    } else if (*now != &snapshot && !(**now == snapshot)) {
      owner_outcome = review_failure("Graphics owner differs from the published root compilation snapshot");
    } else {
      owner_outcome = ReviewResult<void>{};
    }
    if (statistics) {
      ++statistics->owner_checks;
      statistics->owner_check_time += std::chrono::steady_clock::now() - started;
    }
  }

  // Each row is made away from the order of the rows, the pages side by side, and published in
  // row order, so that what is published and the first failure are those of the rows made one
  // by one.
  std::vector<RowProduct> products(rows.size());
  const auto make = [&](std::size_t i) {
    const RowTask& task = tasks[i];
    if (task.kind == RowTask::Kind::Notes) {
      auto records =
          export_notes_text_records(natural_root, task.planned->definition_ref, task.planned->document_path, limits);
      ReviewResult<std::string> text = records ? notes::write_notes_document(*records, *rows[i].document_path, limits)
                                                : ReviewResult<std::string>(platform::forward_error(records));
      products[i] = stage_text(std::move(text), *task.planned, context, false);
    } else if (task.kind == RowTask::Kind::PcbContext) {
      products[i] = stage_context(*task.planned, *rows[i].document_path, context);
    } else if (task.kind == RowTask::Kind::Page) {
      const GraphicsRequest& request = *task.request;
      graphics::PreparedPage page =
          !task.checked     ? graphics::PreparedPage(std::unexpected(ReviewGraphicsError::context(task.checked.error())))
          : !*owner_outcome ? graphics::PreparedPage(std::unexpected(ReviewGraphicsError::context(owner_outcome->error())))
                            : drawn_page(natural_root, request, limits, context.pictures);
      products[i] = graphics::stage_graphics_artifacts(std::move(page), request, root, destinations, limits);
    } else if (task.kind == RowTask::Kind::Source) {
      auto text =
          export_root_source_document(natural_root, task.planned->definition_ref, task.planned->document_path, limits);
      products[i] = stage_text(std::move(text), *task.planned, context, true);
    }
  };
  const auto publish = [&](std::size_t i) -> ReviewResult<void> {
    const ReviewArtifact& row = rows[i];
    const RowTask& task = tasks[i];
    switch (task.kind) {
      case RowTask::Kind::Refused: return task.checked;
      case RowTask::Kind::Notes: {
        auto& staged = std::get<ReviewResult<StagedText>>(products[i]);
        if (!staged) return platform::forward_error(staged);
        if (auto placed = staged->file.place(); !placed) return placed;
        published.insert(task.planned->file);
        manifest.artifacts.push_back(
            written_artifact(ReviewArtifactKind::Notes, *task.planned, task.planned->document_path));
        return {};
      }
      case RowTask::Kind::PcbContext: {
        const PlannedExport* planned_context = task.planned;
        auto& staged = std::get<ReviewResult<StagedContext>>(products[i]);
        if (!staged) return platform::forward_error(staged);
        if (staged->missing) {
          manifest.artifacts.push_back(inventory::unavailable_row(ReviewArtifactKind::PcbRulesAndClasses,
                                                                  planned_context->definition_ref, std::nullopt,
                                                                  std::nullopt, *row.document_path,
                                                                  std::move(*staged->missing)));
          return {};
        }
        if (auto placed = staged->file->place(); !placed) return placed;
        published.insert(planned_context->file);
        manifest.artifacts.push_back(
            written_artifact(ReviewArtifactKind::PcbRulesAndClasses, *planned_context, *row.document_path));
        return {};
      }
      case RowTask::Kind::Page: {
        const GraphicsRequest* request = task.request;
        progress.line(
            fmt::format("Preparing schematic graphics: {} ({})\n", request->document_path, request->realized_page_ref));
        auto& staged = std::get<ReviewResult<graphics::StagedGraphics>>(products[i]);
        if (!staged) return platform::forward_error(staged);
        auto receipt = graphics::place_graphics_artifacts(std::move(*staged), *request, published);
        if (!receipt) return platform::forward_error(receipt);
        manifest.artifacts.push_back(receipt->artifact);
        receipts.push_back(std::move(*receipt));
        return {};
      }
      case RowTask::Kind::Source: {
        const PlannedExport* planned_source = task.planned;
        auto& staged = std::get<ReviewResult<StagedText>>(products[i]);
        if (!staged) return platform::forward_error(staged);
        if (auto placed = staged->file.place(); !placed) return placed;
        published.insert(planned_source->file);
        checked_sources.insert_or_assign(planned_source->file, std::move(*staged->receipt));
        manifest.artifacts.push_back(
            written_artifact(ReviewArtifactKind::SourceDocumentJson, *planned_source, planned_source->document_path));
        return {};
      }
      case RowTask::Kind::Copy: break;
    }
    manifest.artifacts.push_back(row);
    return {};
  };
  ReviewResult<void> outcome;
  const auto take = [&](std::size_t i) {
    outcome = publish(i);
    // A published row's product is let go at once: the rows in flight hold the rest.
    products[i] = std::monostate{};
    return outcome.has_value();
  };
  const RowMemory memory = row_memory(natural_root, tasks, context.pictures);
  // The work's items: the snapshot's file first, then the rows, then the pictures still decoded
  // ahead of the pages, which are held to the rows' bound with them: that item, started before
  // them all, waits on one of the pool's threads for the decoding to end and counts meanwhile for
  // the largest picture it has left. (Given a thread of its own, the pool goes on with one more
  // thread of rows once the pictures end, which holds more than the bound allows for.)
  constexpr std::size_t snapshot_file = 0;
  const auto row_of = [](std::size_t item) { return item - 1; };
  const std::size_t ahead = tasks.size() + 1;
  std::vector<std::uint64_t> estimates{0};
  estimates.insert(estimates.end(), memory.estimates.begin(), memory.estimates.end());
  estimates.push_back(context.pictures.largest_left_ahead());
  // The rows start the longest to make first, judged by what they hold, pages, source exports
  // and notes alike, and the small rows fill in beside them: the rows end together instead of
  // behind the last large page, and the large source exports, whose turns come before every
  // page's, are not all left to the calling thread as their turns come. A routing context, which
  // the estimates do not judge, starts before them all: its board is parsed whole, which takes as
  // long as a middling page. The snapshot's file comes last in this order: its turn to be taken
  // comes first, so the calling thread writes it at once while the pool's threads begin the
  // largest rows.
  const auto routing = [&](std::size_t item) { return tasks[row_of(item)].kind == RowTask::Kind::PcbContext; };
  std::vector<std::size_t> starts;
  starts.reserve(estimates.size());
  starts.push_back(ahead);
  for (std::size_t item = 1; item < ahead; ++item) starts.push_back(item);
  std::stable_sort(starts.begin() + 1, starts.end(), [&](std::size_t a, std::size_t b) {
    if (routing(a) != routing(b)) return routing(a);
    return estimates[a] > estimates[b];
  });
  starts.push_back(snapshot_file);
  ReviewResult<void> snapshot_written;
  // A made row holds next to nothing until its turn: its files are staged on disk.
  const std::function<std::uint64_t(std::size_t)> making = [&](std::size_t item) -> std::uint64_t {
    if (item == snapshot_file) {
      if (context.snapshot_text != nullptr) {
        if (context.snapshot_written_later != nullptr) {
          auto text = design::render_validated_compilation_output(*context.snapshot_written_later, limits, 1);
          if (text) {
            text->push_back('\n');
            *context.snapshot_text = std::move(*text);
          } else {
            snapshot_written = std::unexpected(ReviewError::of(text.error()));
          }
        }
        if (snapshot_written) {
          snapshot_written = pub::check_owned_file_set(root, pub::kCompilationFile, *context.snapshot_text);
        }
        // Written, the text is let go while the pages are drawn.
        std::string().swap(*context.snapshot_text);
      }
    } else if (item == ahead) {
      context.pictures.await_ahead();
    } else {
      make(row_of(item));
    }
    return 0;
  };
  const auto take_snapshot = [&] {
    if (context.snapshot_text == nullptr) return true;
    outcome = std::move(snapshot_written);
    if (!outcome) return false;
    published.emplace(pub::kCompilationFile);
    manifest.compilation = std::string(pub::kCompilationFile);
    return true;
  };
  // A failed row starts no more pictures either.
  const std::function<bool(std::size_t)> taking = [&](std::size_t item) {
    if (item == ahead || (item == snapshot_file ? take_snapshot() : take(row_of(item)))) return true;
    context.pictures.stop();
    return false;
  };
  // Each made row holds its staged files open until its turn (a page three): the rows made
  // ahead of their turn stay few enough for the files a process may hold open.
  platform::WorkBounds bounds = platform::bounded_work(estimates, memory.budget);
  bounds.items = 64;
  // A page waiting for room lets the small rows behind it start: a thread then makes notes and
  // source exports rather than waiting while the largest pages are drawn.
  bounds.pass_over = true;
  // A page's texts are written whole into the room made for them.
  bounds.items_written_whole = true;
  platform::run_ordered_work(estimates, bounds, making, taking, starts);
  return outcome;
}

}  // namespace norvex::design_review
