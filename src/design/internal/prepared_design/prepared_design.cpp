#include "design/internal/prepared_design/prepared_design.hpp"
#include "design/internal/prepared_design/prepared_rows.hpp"
#include "design/internal/prepared_design/native_preparation.hpp"

#include "design/internal/prepared_design/component_pairing_rows.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <variant>

#include "core/stage_probe.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/assembly_parts/stage_result.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/internal/compiled_view/view_admission.hpp"
#include "design/json_documents.hpp"
#include "design/internal/prepared_compiled_view/prepared_compiled_view.hpp"
#include "design/internal/prepared_design/document_identities.hpp"
#include "design/internal/prepared_design/graphics_capture.hpp"
#include "design/internal/prepared_design/identified_nets.hpp"
#include "design/internal/prepared_design/source_paths.hpp"
#include "design/internal/prepared_identity/keyed_entry_index.hpp"
#include "design/internal/prepared_identity/terminal_identity_index.hpp"
#include "design/internal/prepared_parent_interface/terminal_partitions.hpp"
#include "design/internal/prepared_source_trace/source_trace_builder.hpp"
#include "design/internal/project/project_parameters.hpp"
#include "design/internal/source/loader.hpp"
#include "design/internal/source/native_loader.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/memory.hpp"
#include "platform/files.hpp"
#include "platform/invariant.hpp"
#include "platform/forward_error.hpp"
#include "design/views.hpp"

namespace norvex::design::internal::prepared_design {

namespace {

namespace fs = std::filesystem;
namespace jo = json_output;
using PathMap = std::map<std::string, std::string, std::less<>>;
using NetIdentityIndex = prepared_identity::KeyedEntryIndex<decltype(prepared_identity::PreparedSourceIdentities::nets)>;

PreparedDesignError message(std::string text) { return PreparedDesignError::selection(std::move(text)); }
PreparedDesignError design_error(DesignError error) { return {PreparedDesignError::Compile{std::move(error)}}; }

std::string path_text(const fs::path& path) { return core::utf8_lossy(path.native()); }

// Every loaded document path of the design to the canonical path of its file.
PreparedDesignResult<PathMap> resolve_sources(const PathMap& source_documents, const fs::path& project_folder) {
  PathMap resolved;
  for (const auto& [id, loaded_path] : source_documents) {
    auto canonical = resolve_schematic_source(loaded_path, project_folder);
    if (!canonical) return platform::forward_error(canonical);
    resolved.insert_or_assign(loaded_path, std::move(canonical->canonical_path));
  }
  return resolved;
}

// Paths the preparation itself recorded: each has its entry by construction.
void rewrite_own_path(std::string& path, const PathMap& resolved) {
  const auto found = resolved.find(path);
  platform::check_invariant(found != resolved.end(), "a traced source path was not resolved");
  path = found->second;
}

class ViewPathRewriter {
 public:
  // Every path it replaces is noted in `change`.
  ViewPathRewriter(const PathMap& resolved, compilation::ViewTextChange& change) : resolved_(resolved), change_(change) {}

  // The winning field of a net's naming names a field row of the graph, so it moves with it:
  // rewriting the rows alone would leave every authored name pointing at no field.
  PreparedDesignResult<void> rewrite(std::vector<jo::DesignNetNaming>& net_naming) {
    for (auto& naming : net_naming) {
      auto* known = std::get_if<jo::KnownNamingOrigin>(&naming.origin);
      if (known != nullptr && known->winning_field && !path(known->winning_field->source_key.document_path)) {
        return failed();
      }
    }
    return {};
  }

  PreparedDesignResult<void> rewrite(jo::CompiledSchematicGraphB0& graph) {
    for (auto& page : graph.pages) {
      if (!path(page.document_path)) return failed();
    }
    for (auto& field : graph.fields) {
      if (!path(field.source_key.document_path)) return failed();
    }
    for (auto& binding : graph.source_bindings) {
      if (!path(binding.source_key.document_path)) return failed();
      for (auto& issue : binding.issues) {
        if (!issue_key(issue)) return failed();
      }
    }
    for (auto& gap : graph.naming_gaps) {
      if (gap.source_key && !path(gap.source_key->document_path)) return failed();
    }
    for (auto& issue : graph.issues) {
      if (!issue_key(issue)) return failed();
    }
    return {};
  }

 private:
  static std::unexpected<PreparedDesignError> failed() { return std::unexpected(message(std::string(kRegistrationUnavailable))); }

  // The rows of one document share one copy of its path, and they share one copy of the path
  // it becomes: a run of rows of one document looks its path up once.
  bool path(core::SharedText& document_path) {
    if (!last_before_ || !document_path.shares_copy_with(*last_before_)) {
      auto registered = registered_document_path(resolved_, document_path);
      if (!registered) return false;
      last_before_ = document_path;
      last_after_ = renamed_.share(std::move(*registered));
      change_.rename_document_path(document_path, last_after_);
    } else {
      change_.rename_document_path_again();
    }
    document_path = last_after_;
    return true;
  }
  bool issue_key(jo::LocalIssue& issue) {
    if (!issue.source_key) return true;
    auto* schematic = std::get_if<jo::SchematicSourceKey>(&*issue.source_key);
    return schematic == nullptr || path(schematic->document_path);
  }

  const PathMap& resolved_;
  compilation::ViewTextChange& change_;
  core::SharedTextTable renamed_;
  std::optional<core::SharedText> last_before_;
  core::SharedText last_after_;
};

std::optional<std::expected<ProjectMetadata, DesignError>> project_metadata_of(const assembly_parts::Compiler& compiler,
                                                                               const fs::path& project_path) {
  const source::LoadedDesign* loaded = compiler.loaded_design();
  if (loaded == nullptr || !loaded->project) return std::nullopt;
  auto rows = project::project_parameter_rows(*loaded->project);
  if (!rows) return platform::forward_error(rows);
  ProjectMetadata metadata;
  metadata.name = path_text(project_path.filename());
  if (auto reserved = reserve_items(metadata.parameters, rows->size(), "prepared_design",
                                    "project_metadata_parameters");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (auto& row : *rows) metadata.parameters.emplace_back(std::move(row.name), std::move(row.value));
  return metadata;
}

}  // namespace

PreparedDesign::PreparedDesign() = default;
NORVEX_DEFAULT_MOVE_ONLY(PreparedDesign);

PreparedDesignResult<std::string> registered_document_path(const PathMap& registrations, std::string_view document_path) {
  const auto found = registrations.find(document_path);
  if (found == registrations.end()) return std::unexpected(message(std::string(kRegistrationUnavailable)));
  return found->second;
}

namespace {

// A net row cut down to what the native compilation reads of it: its id, source nets, links and
// diagnostics. The row is cut in place: a new list beside the old one would stand, a whole list
// of rows high, at the height the cut is meant to lower. The row is made again where it stands
// with the kept members alone, rather than assigned a fresh row member by member, which moves
// every member twice; so a member the row gains later is let go here too.
//
// The row's lists were made long before, and each text of its items that goes takes its count
// down where its copy sits, which waits for the copy's line before anything after it runs. So the
// copies of the first items' texts are fetched together first, to come in side by side rather
// than one after another. (Their kinds and pages are the few texts every item repeats, and stand
// in cache.)
void keep_members_native_compilation_reads(compiled_design::CompiledNetRow& net) {
  constexpr std::size_t kItemsFetched = 32;
  const std::vector<compiled_design::CompiledNetItem>& items = net.items.list();
  for (std::size_t at = 0; at < std::min(items.size(), kItemsFetched); ++at) {
    const compiled_design::CompiledNetItem& item = items[at];
    for (const core::SharedText* text : {&item.id, &item.name, &item.parent_id, &item.element_id, &item.object_id,
                                         &item.designator, &item.pin, &item.pin_name}) {
      text->prefetch_copy();
    }
  }
  std::string id = std::move(net.id);
  std::vector<std::string> source_net_ids = std::move(net.source_net_ids);
  std::vector<std::string> link_ids = std::move(net.link_ids);
  std::vector<DesignDiagnostic> diagnostics = std::move(net.diagnostics);
  std::destroy_at(&net);
  std::construct_at(&net);
  net.id = std::move(id);
  net.source_net_ids = std::move(source_net_ids);
  net.link_ids = std::move(link_ids);
  net.diagnostics = std::move(diagnostics);
}

// Of each net the native compilation reads only the members above, and no link group; the
// member rows of the nets, each pin in them as terminal, item and id, are the largest part of
// the design and nothing after the compiled view reads them. A net cut already (the view reads
// only the identified nets, so the others were cut before it) is told by its scope, which every
// compiled net has and a cut one has not: it is passed over rather than read and written whole
// again for nothing.
void keep_rows_native_compilation_reads(compiled_design::CompiledDesign& design) {
  for (compiled_design::CompiledNetRow& net : design.nets) {
    if (!net.scope.empty()) keep_members_native_compilation_reads(net);
  }
  platform::release_room(design.link_groups);
}

// The terminals and endpoints of the nets are read by the terminal partitions alone, and so are
// their items' ids: the identities read the documents and sheet symbols, and the steps after them
// the nets' names and links and the kinds, object and element ids, pages, names and removal of
// their items. The compile let the logical local nets' item ids go already
// (run_compile_stages_for_native_compilation).
void keep_rows_the_trace_reads(compiled_design::CompiledDesign& design) {
  compiled_design::drop_terminals_and_endpoints(design.nets, std::nullopt);
  (void)compiled_design::drop_item_ids(
      design.nets, {compiled_net::kPhysicalLocalScope, compiled_net::kCompiledFlatScope, "inter_sheet_link"});
}

// Of the compiled schematic graph the native compilation reads the occurrences of pages,
// hierarchy, components, local nets and terminals and the hierarchy's terminal bindings; the
// unit and page definitions, the unit occurrences and the links into the drawings, one for every
// pin of every page, are read by the writers of the graph alone.
void keep_collections_native_compilation_reads(compiled_graph::CompiledSchematicGraph& graph) {
  platform::release_room(graph.unit_definitions);
  platform::release_room(graph.page_definitions);
  platform::release_room(graph.unit_occurrences);
  platform::release_room(graph.graphical_artifact_links);
}

// The items of the nets, and the pages they stand on, are read last by the view's source
// bindings. A net cut after the trace holds none of them, and is told by its scope (see
// keep_rows_native_compilation_reads) without reading the parts of its row that hold them.
void drop_items_after_the_bindings(compiled_design::CompiledDesign& design) {
  for (compiled_design::CompiledNetRow& net : design.nets) {
    if (net.scope.empty()) continue;
    platform::release_room(net.item_ids);
    platform::release_room(net.items);
    platform::release_room(net.physical_document_ids);
  }
}

// Everything of the prepared design but its copy of the compiled design, which the caller sets.
PreparedDesignResult<PreparedDesign> assemble_prepared_rows(const assembly_parts::Compiler& compiler,
                                                            const compiled_design::CompiledDesign& design,
                                                            PreparedStepProducts products,
                                                            const project::ContractLimits& contract_limits,
                                                            bool keep_source_records,
                                                            compiled_design::CompiledDesign* native_only = nullptr,
                                                            std::optional<prepared_identity::TerminalIdentityIndex>
                                                                terminal_identities = std::nullopt) {
  auto& [views, partitions, identities, source_trace, structural_graph] = products;
  const auto& definitions = structural_graph.graph().definitions;
  platform::check_invariant(definitions.size() == 1, "a prepared structural graph has one definition");
  std::optional<std::vector<prepared_compiled_view::OwnedSourceRecord>> kept_records;
  auto view = core::run_stage("prepared_compiled_view", [&]() -> DesignResult<compilation::CompiledViewC0> {
    // Nothing of a design prepared for its native compilation alone reads the trace's carrier
    // fields and naming gaps after the view's fields (nor its net rows, which it is not given).
    auto records = prepared_compiled_view::collect_design_source_records(design, views);
    if (!records) return platform::forward_error(records);
    compilation::CompiledViewC0 built;
    std::function<void()> fields_made;
    std::function<void()> bindings_made;
    if (native_only != nullptr) {
      fields_made = [&source_trace] {
        platform::release_room(source_trace.carrier_fields);
        platform::release_room(source_trace.naming_gaps);
      };
      bindings_made = [native_only] { drop_items_after_the_bindings(*native_only); };
    }
    if (!platform::try_allocating([&] {
          // The structural graph's index of the same identities, when it was handed on.
          if (!terminal_identities) terminal_identities.emplace(identities);
          built = prepared_compiled_view::build_prepared_compiled_view(
              design, views, *records, source_trace.carrier_fields, identities, *terminal_identities, partitions,
              definitions.front(), source_trace.naming_gaps, fields_made, bindings_made);
        })) {
      return std::unexpected(allocation_failed("prepared_design", "prepared_compiled_view",
                                               design.components.size() + identities.terminals.size()));
    }
    terminal_identities.reset();
    if (keep_source_records) kept_records = std::move(*records);
    if (native_only != nullptr) {
      // The view was the last to read these; letting them go here keeps them out of the
      // admission's peak.
      if (!platform::try_allocating([&] { keep_rows_native_compilation_reads(*native_only); })) {
        return std::unexpected(allocation_failed("prepared_design", "native_compilation_nets", native_only->nets.size()));
      }
    }
    return built;
  });
  if (!view) return std::unexpected(design_error(std::move(view.error())));
  source_trace.naming_gaps.clear();
  // The view's structural graph is this one without its gaps, admitted under the same limits:
  // handed over when nothing else keeps it.
  auto admitted = core::run_stage("compiled_view_admission", [&] {
    return compilation::render_compiled_view_c0_json(
        std::move(*view), native_only != nullptr ? std::move(structural_graph) : structural_graph.clone(), contract_limits);
  });
  if (native_only != nullptr) structural_graph = {};
  if (!admitted) return std::unexpected(PreparedDesignError{PreparedDesignError::Graph{std::move(admitted.error())}});

  const core::StageScope copied("prepared_design_rows");
  auto document_identities = collect_document_identities(design.logical_documents, compiler, views);
  if (!document_identities) return std::unexpected(design_error(std::move(document_identities.error())));

  // Of two rows of one id the later wins; a row whose source is not among the views has none.
  PathMap source_documents;
  for (const auto& row : design.logical_documents) {
    if (row.ordinal < 0 || static_cast<std::uint64_t>(row.ordinal) >= views.size()) continue;
    const std::string* path = views[static_cast<std::size_t>(row.ordinal)].source_identity;
    platform::check_invariant(path != nullptr, "a source view has no identity");
    source_documents.insert_or_assign(row.id, *path);
  }

  PreparedDesign prepared;
  if (!platform::try_allocating([&] { prepared.source_details.emplace(); })) {
    return std::unexpected(design_error(allocation_failed("prepared_design", "source_details", 1)));
  }
  prepared.structural_graph = std::move(structural_graph);
  prepared.source_trace = std::move(source_trace);
  // The native compilation pairs no components.
  if (native_only == nullptr &&
      !platform::try_allocating([&] { prepared.component_pairings = derive_component_pairings(design, partitions); })) {
    return std::unexpected(design_error(allocation_failed("prepared_design", "component_pairings", design.components.size())));
  }
  prepared.source_details->document_source_identities = std::move(identities);
  prepared.source_details->terminal_partitions = std::move(partitions);
  prepared.compiled_view = std::move(*admitted);
  prepared.document_identities = std::move(*document_identities);
  prepared.compile_generation = compiler.compile_generation();
  prepared.source_documents = std::move(source_documents);
  prepared.source_details->owned_source_records = std::move(kept_records);
  return prepared;
}

// What the preparation's steps hand each other, from the compile to the prepared design.
// `hand_over` moves the compiled design from the compiler into the prepared design instead of
// copying it, for a compiler that the file preparation consumes, and keeps the owned source
// records for the native compilation of its file; `project_path` is that file (none: the design
// is not file-prepared).
struct Preparation {
  assembly_parts::Compiler& compiler;
  std::string_view label;
  const project::ContractLimits& contract_limits;
  bool hand_over = false;
  const fs::path* project_path = nullptr;
  // The design is prepared for its native compilation alone, which reads few of its rows.
  bool native_only = false;
  PageGraph page_graph = PageGraph::Captured;
  // The compiled design a hand-over takes from the compiler as soon as it is compiled, so that
  // a preparation for the native compilation alone can cut its rows once their last reader ran.
  std::optional<compiled_design::CompiledDesign> owned;
  std::vector<source::SourceView> views;
  std::optional<prepared_parent_interface::TerminalPartitions> partitions;
  std::optional<prepared_identity::PreparedSourceIdentities> identities;
  // The identities' terminals indexed once, for the structural graph and the compiled view; the
  // index reads the identities' entries, which stay in place when the identities move on.
  std::optional<prepared_identity::TerminalIdentityIndex> terminal_identities;
  // The identities' nets indexed once, for the trace, the cut of the nets after it and the
  // structural graph; it reads the identities' entries in place, as the terminals' index does.
  std::optional<NetIdentityIndex> net_identities;
  std::optional<prepared_source_trace::PreparedSourceTrace> trace;
  // The positions of the nets with an identity, found by the trace of a design whose other nets
  // it cuts (it then looks every net up), for the structural graph, which then reads no other
  // net's row.
  std::optional<std::vector<std::size_t>> identified_nets;
  std::optional<compiled_graph::IndexedStructuralGraph> graph;
  // The compiled schematic graph a road that draws no page takes from the compiler with the
  // design, cut to what its native compilation reads, for the prepared design to hand on.
  std::optional<compiled_graph::CompiledSchematicGraph> handed_graph;
  std::optional<PreparedDesign> prepared;
};

using PreparationStep = PreparedDesignResult<void> (*)(Preparation&);

const compiled_design::CompiledDesign& compiled_design_of(const Preparation& run) {
  return run.owned ? *run.owned : *run.compiler.compiled_design();
}

// The design whose rows a step may cut: one handed over for the native compilation alone.
compiled_design::CompiledDesign* cut_design_of(Preparation& run) {
  return run.native_only && run.owned ? &*run.owned : nullptr;
}

// The compile, once more even when the compiler holds a design, and the source views of its
// documents in compile order.
PreparedDesignResult<void> compile_design(Preparation& run) {
  assembly_parts::Compiler& compiler = run.compiler;
  // A design prepared for its native compilation alone is handed over below, so the compile may
  // cut its rows to what this road reads of them.
  auto compiled = run.native_only && run.hand_over
                      ? compiler.compile_with(true, false, &assembly_parts::run_compile_stages_for_native_compilation)
                      : compiler.compile(true, false);
  if (!compiled) return std::unexpected(design_error(std::move(compiled.error())));
  if (compiler.compiled_design() == nullptr) return std::unexpected(message("compiled design unavailable"));
  if (compiler.loaded_design() == nullptr) return std::unexpected(message("prepared source loader unavailable"));
  if (compiler.prepared_source_evidence() == nullptr) return std::unexpected(message("prepared source evidence unavailable"));
  const source::LoadedDesign& loaded = *compiler.loaded_design();
  run.views = source::collect_source_views(loaded.compile_order, loaded);
  if (run.hand_over) run.owned = run.compiler.release_compiled_design();
  if (run.page_graph == PageGraph::HandedOver) {
    // No step of the preparation reads the graph, so it is cut as soon as it is compiled rather
    // than standing whole through them.
    run.handed_graph = run.compiler.release_compiled_schematic_graph();
    if (run.handed_graph) keep_collections_native_compilation_reads(*run.handed_graph);
  }
  return {};
}

PreparedDesignResult<void> partition_terminals(Preparation& run) {
  auto partitions = prepared_parent_interface::build_terminal_partitions(
      compiled_design_of(run), run.views, *run.compiler.prepared_source_evidence());
  if (!partitions) return std::unexpected(design_error(std::move(partitions.error())));
  run.partitions = std::move(*partitions);
  if (compiled_design::CompiledDesign* cut = cut_design_of(run)) {
    keep_rows_the_trace_reads(*cut);
    // The partitions were the source pins' only reader; the compiler of a design it handed
    // over for the native compilation is not asked for them again.
    run.compiler.release_active_source_pins();
  }
  return {};
}

PreparedDesignResult<void> identify_sources(Preparation& run) {
  auto identities = prepared_identity::build_document_source_identities(
      compiled_design_of(run), run.views, *run.compiler.prepared_source_evidence(), *run.partitions);
  if (!identities) return std::unexpected(design_error(std::move(identities.error())));
  run.identities = std::move(*identities);
  return {};
}

PreparedDesignResult<void> trace_sources(Preparation& run) {
  run.net_identities.emplace(run.identities->nets);
  // After the trace only the structural graph and the view read the nets, and they read the
  // nets that have an identity and no others (the logical and physical local nets and every net
  // outside the terminal partitions have none), so the others keep only what the native
  // compilation reads: each is cut as soon as the trace is done with it.
  std::function<void(std::size_t)> cut_unidentified;
  if (compiled_design::CompiledDesign* cut = cut_design_of(run)) {
    cut_unidentified = [cut](std::size_t net) { keep_members_native_compilation_reads(cut->nets[net]); };
    run.identified_nets.emplace();
  }
  auto trace = prepared_source_trace::build_prepared_source_trace_indexed(
      compiled_design_of(run), run.views, *run.net_identities, cut_unidentified,
      run.identified_nets ? &*run.identified_nets : nullptr);
  if (!trace) return std::unexpected(design_error(std::move(trace.error())));
  run.trace = std::move(*trace);
  return {};
}

PreparedDesignResult<void> admit_structural_graph(Preparation& run) {
  const auto& nets = compiled_design_of(run).nets;
  compiled_graph::StructuralGraphC0 built;
  if (!platform::try_allocating([&] {
        run.terminal_identities.emplace(*run.identities);
        // The trace's net rows are read by no step of the native compilation.
        built = build_prepared_structural_graph(run.label, nets, *run.identities, *run.terminal_identities,
                                                *run.partitions, *run.trace, !run.native_only, &*run.net_identities,
                                                run.identified_nets ? &*run.identified_nets : nullptr);
      })) {
    return std::unexpected(design_error(allocation_failed("prepared_design", "structural_graph", nets.size())));
  }
  run.net_identities.reset();
  run.identified_nets.reset();
  if (run.native_only) {
    // The structural graph was the last to read the nets' partitions and the unavailable
    // components: the view and the native compilation read the partitions' rows alone.
    platform::release_room(run.partitions->partitions);
    platform::release_room(run.partitions->unavailable_components);
  }
  auto graph = compiled_graph::render_structural_graph_c0_json(std::move(built), run.contract_limits);
  if (!graph) return std::unexpected(PreparedDesignError{PreparedDesignError::Graph{std::move(graph.error())}});
  run.graph = std::move(*graph);
  return {};
}

// The compiled view built and admitted, the documents' identities and loaded paths, and the
// compiled design moved or copied in.
PreparedDesignResult<void> assemble_design(Preparation& run) {
  // A design handed over leaves the compiler first, so that a preparation for the native
  // compilation alone can let go of its rows as soon as their last reader has run.
  std::optional<compiled_design::CompiledDesign> owned = std::move(run.owned);
  run.owned.reset();
  const compiled_design::CompiledDesign& design = owned ? *owned : *run.compiler.compiled_design();
  auto prepared = assemble_prepared_rows(run.compiler, design,
                                         {run.views, std::move(*run.partitions), std::move(*run.identities),
                                          std::move(*run.trace), std::move(*run.graph)},
                                         run.contract_limits, run.hand_over,
                                         owned && run.native_only ? &*owned : nullptr, std::move(run.terminal_identities));
  run.terminal_identities.reset();
  if (!prepared) return platform::forward_error(prepared);
  if (owned) {
    prepared->compiled_design = std::move(*owned);
  } else {
    prepared->compiled_design = design;
  }
  run.prepared = std::move(*prepared);
  return {};
}

PreparedDesignResult<PreparedDesign> file_prepare(PreparedDesign design, assembly_parts::Compiler compiler,
                                                  const fs::path& project_path, const project::ContractLimits& contract_limits,
                                                  bool admitted_here);

// The prepared design tied to its files; the compiler moves into its capture.
PreparedDesignResult<void> prepare_files(Preparation& run) {
  std::shared_ptr<const compiled_graph::CompiledSchematicGraph> handed;
  if (run.handed_graph &&
      !platform::try_allocating(
          [&] { handed = std::make_shared<const compiled_graph::CompiledSchematicGraph>(std::move(*run.handed_graph)); })) {
    return std::unexpected(design_error(allocation_failed("prepared_design", "compiled_schematic_graph", 1)));
  }
  run.handed_graph.reset();
  auto prepared = file_prepare(std::move(*run.prepared), std::move(run.compiler), *run.project_path,
                               run.contract_limits, true);
  if (!prepared) return platform::forward_error(prepared);
  run.prepared = std::move(*prepared);
  run.prepared->handed_graph = std::move(handed);
  return {};
}

// The preparation's steps in order, each a named stage. A design that is not tied to its files
// ends before the last.
constexpr std::array<std::pair<std::string_view, PreparationStep>, 7> kPreparationSteps = {{
    {"sequencer", &compile_design},
    {"terminal_partitions", &partition_terminals},
    {"prepared_identity", &identify_sources},
    {"prepared_source_trace", &trace_sources},
    {"structural_graph", &admit_structural_graph},
    {"prepared_design_assembly", &assemble_design},
    {"file_preparation", &prepare_files},
}};

PreparedDesignResult<PreparedDesign> run_preparation(Preparation& run) {
  const std::size_t steps = run.project_path == nullptr ? kPreparationSteps.size() - 1 : kPreparationSteps.size();
  for (const auto& [stage, step] : std::span(kPreparationSteps).first(steps)) {
    const core::StageScope measured(stage);
    if (auto ran = step(run); !ran) return platform::forward_error(ran);
  }
  return std::move(*run.prepared);
}

}  // namespace

PreparedDesignResult<PreparedDesign> assemble_prepared_design(const assembly_parts::Compiler& compiler,
                                                              const compiled_design::CompiledDesign& design,
                                                              PreparedStepProducts products,
                                                              const project::ContractLimits& contract_limits) {
  auto prepared = assemble_prepared_rows(compiler, design, std::move(products), contract_limits, false);
  if (prepared) prepared->compiled_design = design;
  return prepared;
}

PreparedDesignResult<PreparedDesign> compile_prepared_design(assembly_parts::Compiler& compiler, std::string_view label,
                                                             const project::ContractLimits& contract_limits) {
  Preparation run{compiler, label, contract_limits};
  return run_preparation(run);
}

namespace {

// `admitted_here`: the design's compiled view was admitted by this preparation under these
// limits, so its structural graph stands as proved; the rewrite below changes paths in the
// view's design source alone, which that graph does not read.
PreparedDesignResult<PreparedDesign> file_prepare(PreparedDesign design, assembly_parts::Compiler compiler,
                                                  const fs::path& project_path, const project::ContractLimits& contract_limits,
                                                  bool admitted_here) {
  const fs::path project_folder = project_path.parent_path();
  if (project_folder.empty()) return std::unexpected(message("project folder unavailable"));

  auto resolved = resolve_sources(design.source_documents, project_folder);
  if (!resolved) return platform::forward_error(resolved);

  for (auto& field : design.source_trace.carrier_fields) rewrite_own_path(field.document_path, *resolved);
  for (auto& [id, path] : design.source_documents) rewrite_own_path(path, *resolved);

  // A view admitted by this preparation is changed in place and its admission taken over when
  // that proves as much as admitting it again; the design is dropped if the admission fails, so
  // its rows are changed or moved rather than copied.
  compilation::ViewTextChange change(design.compiled_view);
  platform::check_invariant(!design.compiled_view.view.definitions.empty(), "a prepared compiled view has no definition");
  auto& source = design.compiled_view.view.definitions.front().source;
  if (source) {
    if (auto* design_source = std::get_if<jo::DesignSource>(&*source)) {
      std::string entry_path = path_text(project_path);
      change.replace(design_source->project_path, entry_path);
      design_source->project_path = std::move(entry_path);
      ViewPathRewriter rewriter(*resolved, change);
      if (auto rewritten = rewriter.rewrite(design_source->schematic_graph); !rewritten) {
        return platform::forward_error(rewritten);
      }
      if (auto rewritten = rewriter.rewrite(design_source->net_naming); !rewritten) {
        return platform::forward_error(rewritten);
      }
    }
  }
  auto admitted = core::run_stage("file_prepared_view_admission", [&]() -> compile_errors::GraphContractResult<void> {
    if (admitted_here) return compilation::readmit_renamed_document_paths(design.compiled_view, change, contract_limits);
    auto again = compilation::render_compiled_view_c0_json(std::move(design.compiled_view.view), contract_limits);
    if (!again) return platform::forward_error(again);
    design.compiled_view = std::move(*again);
    return {};
  });
  if (!admitted) return std::unexpected(PreparedDesignError{PreparedDesignError::Graph{std::move(admitted.error())}});

  const source::LoadedDesign* loaded = compiler.loaded_design();
  if (loaded == nullptr) return std::unexpected(message("owned source loader unavailable"));

  std::map<std::string, std::set<std::uint64_t>, std::less<>> owned_documents;
  for (const auto& row : design.compiled_design.logical_documents) {
    // The ordinal is the document's place in the compile order; the registration keeps the
    // position of its loaded source.
    if (row.ordinal < 0 || static_cast<std::uint64_t>(row.ordinal) >= loaded->compile_order.size() ||
        loaded->compile_order[static_cast<std::size_t>(row.ordinal)] >= loaded->schematic_sources.size()) {
      return std::unexpected(message("owned source registration unavailable"));
    }
    const auto path = design.source_documents.find(row.id);
    if (path == design.source_documents.end()) return std::unexpected(message("owned source document path unavailable"));
    owned_documents[path->second].insert(
        static_cast<std::uint64_t>(loaded->compile_order[static_cast<std::size_t>(row.ordinal)]));
  }

  auto metadata = project_metadata_of(compiler, project_path);

  std::map<std::string, std::expected<platform::FileTime, platform::IoError>, std::less<>> modified_times;
  for (const auto& [path, handles] : owned_documents) {
    modified_times.emplace(path, platform::file_last_write_time(fs::path(path)));
  }

  CapturedCompiledDocuments documents;
  documents.auto_sheet_numbering = design.compiled_design.options.auto_sheet_numbering;
  if (auto reserved = reserve_items_as<PreparedDesignError::Compile>(documents.logical_document_ids,
                                                                     design.compiled_design.logical_documents.size(),
                                                                     "prepared_design", "captured_logical_documents");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const auto& row : design.compiled_design.logical_documents) documents.logical_document_ids.push_back(row.id);
  if (auto reserved = reserve_items_as<PreparedDesignError::Compile>(documents.physical_documents,
                                                                     design.compiled_design.physical_documents.size(),
                                                                     "prepared_design", "captured_physical_documents");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const auto& row : design.compiled_design.physical_documents) {
    documents.physical_documents.emplace_back(row.id, row.logical_document_id);
  }

  auto canonical_folder = platform::canonical_path(project_folder);

  design.graphics_capture.reset();
  design.graphics_capture = std::make_shared<const PreparedGraphicsCapture>(
      PreparedGraphicsCapture{std::move(compiler), std::move(metadata), std::move(modified_times), std::move(owned_documents),
                              design.source_documents, std::move(documents),
                              canonical_folder ? std::move(*canonical_folder) : fs::path()});
  return design;
}

}  // namespace

PreparedDesignResult<PreparedDesign> file_prepare_design(PreparedDesign design, assembly_parts::Compiler compiler,
                                                         const fs::path& project_path,
                                                         const project::ContractLimits& contract_limits) {
  return file_prepare(std::move(design), std::move(compiler), project_path, contract_limits, false);
}

PreparedDesignResult<PreparedDesign> build_prepared_design(assembly_parts::Compiler compiler, const fs::path& project_path,
                                                           std::string_view label,
                                                           const project::ContractLimits& contract_limits) {
  if (project_path.parent_path().empty()) return std::unexpected(message("project folder unavailable"));
  // The compiler moves into the capture of the last step, which keeps only the few documents'
  // facts of its compiled design that the drawing reads.
  Preparation run{compiler, label, contract_limits, true, &project_path};
  return run_preparation(run);
}

PreparedDesignResult<PreparedDesign> build_prepared_design_for_native_compilation(
    assembly_parts::Compiler compiler, const fs::path& project_path, std::string_view label,
    const project::ContractLimits& contract_limits, PageGraph graph) {
  if (project_path.parent_path().empty()) return std::unexpected(message("project folder unavailable"));
  Preparation run{compiler, label, contract_limits, true, &project_path, true, graph};
  return run_preparation(run);
}

PreparedDesignResult<PreparedDesign> prepare_project_design(const fs::path& project_path, std::string_view label,
                                                            const project::DesignLimits& design_limits,
                                                            const project::ContractLimits& contract_limits,
                                                            sch::RowBodies pictures) {
  auto canonical = platform::canonical_path(project_path);
  if (!canonical) return std::unexpected(message("cannot resolve project: " + canonical.error().display()));
  const fs::path folder = canonical->parent_path();
  if (folder.empty()) return std::unexpected(message("project folder unavailable"));
  auto root = source::canonicalize_project_root(folder);
  if (!root) return std::unexpected(design_error(std::move(root.error())));
  const fs::path file_name = canonical->filename();
  if (file_name.empty() || !core::is_valid_utf8(file_name.native())) {
    return std::unexpected(message("project filename unavailable"));
  }
  auto loaded = source::load_native_project_whole(*root, file_name.native(), design_limits, pictures);
  if (!loaded) return std::unexpected(design_error(std::move(loaded.error())));
  auto compiler = assembly_parts::Compiler::from_loader(std::move(*loaded));
  if (!compiler) return std::unexpected(design_error(std::move(compiler.error())));
  return build_prepared_design(std::move(*compiler), *canonical, label, contract_limits);
}

}  // namespace norvex::design::internal::prepared_design
