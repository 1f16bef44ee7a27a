#include "design/internal/compilation_entry/compile_entry.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/stage_probe.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/compilation/compilation.hpp"
#include "design/internal/compilation/native/native_context.hpp"
#include "design/internal/compilation/native/native_reserve.hpp"
#include "design/errors.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/prepared_design/graphics_capture.hpp"
#include "design/compilation.hpp"
#include "design/internal/prepared_design/prepared_design.hpp"
#include "design/internal/prepared_design/native_preparation.hpp"
#include "design/internal/prepared_compiled_view/owned_source_records.hpp"
#include "design/internal/prepared_design/prepared_rows.hpp"
#include "core/shared_text.hpp"
#include "design/internal/source/loader.hpp"
#include "design/internal/source/native_loader.hpp"
#include "design/internal/source/source_records.hpp"
#include "design/internal/source_document_export/source_document_export.hpp"
#include "sch/pins/pin.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "platform/memory.hpp"

namespace norvex::design::internal::compilation {

namespace {

namespace fs = std::filesystem;
using compile_errors::NativeCompilationError;
using compile_errors::NativeCompilationResult;
using compile_errors::PreparedDesignError;

std::unexpected<NativeCompilationError> entry_selection_failure(std::string text) {
  return std::unexpected(NativeCompilationError::preparation(PreparedDesignError::selection(std::move(text))));
}
std::unexpected<NativeCompilationError> entry_input_failure(DesignError error) {
  return std::unexpected(NativeCompilationError{NativeCompilationError::Input{std::move(error)}});
}
// The records of one document as the stages read them: every Component record with its
// locator and unique id, and every Pin record the view does not set aside, FileHeader records
// first, each collection in stored order.
SourceViewRecords source_view_records(const source::SourceView& view) {
  SourceViewRecords records;
  records.document = view.document;
  records.ignore = view.source_ignore;
  if (view.document == nullptr) return records;
  source::SourceRecordWalk walk(*view.document);
  while (const auto item = walk.next(false)) {
    if (item->record->variant() == sch::SchRecordVariant::Component) {
      const auto& unique_id = item->record->common().unique_id;
      records.components.push_back({item->handle, unique_id.has_value() ? std::optional<std::string>(unique_id.view())
                                                                         : std::nullopt});
    } else if (const auto* pin = item->record->get_if<sch::SchRecordVariant::Pin>()) {
      if (view.source_ignore != nullptr && view.source_ignore->excludes(item->handle)) continue;
      records.pins.push_back({item->handle, std::string(pin->name.value), pin->electrical.value});
    }
  }
  return records;
}

std::unexpected<NativeCompilationError> entry_limits_failure(project::SchematicContractError error) {
  return std::unexpected(
      NativeCompilationError{NativeCompilationError::Contract{compile_errors::GraphContractError::framing(std::move(error))}});
}

// Room for `count` rows of the context, or the refusal as the compilation's input error.
template <class Rows>
NativeCompilationResult<void> reserve_context_rows(Rows& rows, std::uint64_t count, std::string_view resource) {
  return reserve_native_rows(rows, count, "native_compilation_context", resource);
}

// The id and diagnostics of each row that has diagnostics: a row without any adds nothing to the
// compilation, and most rows have none. Rows given as changeable are the caller's to give up:
// their diagnostics move, and so do their ids when `take_ids` says nothing reads those again.
template <class Rows>
NativeCompilationResult<void> diagnosed_rows(Rows& rows, std::vector<DiagnosedRow>& out, bool take_ids) {
  constexpr bool take = !std::is_const_v<Rows>;
  const auto diagnosed = static_cast<std::uint64_t>(
      std::ranges::count_if(rows, [](const auto& row) { return !row.diagnostics.empty(); }));
  if (auto reserved = reserve_context_rows(out, diagnosed, "diagnosed_rows"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (auto& row : rows) {
    if (row.diagnostics.empty()) continue;
    if constexpr (!take) {
      out.push_back({row.id, row.diagnostics});
    } else if (take_ids) {
      out.push_back({std::move(row.id), std::move(row.diagnostics)});
    } else {
      out.push_back({row.id, std::move(row.diagnostics)});
    }
  }
  return {};
}

// A text of the prepared design: moved when the design is given as changeable (the caller's to
// give up), copied otherwise.
std::string taken(std::string& text) { return std::move(text); }
std::string taken(const std::string& text) { return text; }

// The compiled design's component rows as the compilation states them, the canonical proofs of
// its components and terminals, and every row's diagnostics. A design given as changeable is the
// caller's to give up: its rows move instead of being copied.
template <class Prepared, class Details>
NativeCompilationResult<void> fill_component_and_terminal_proofs(Prepared& prepared, Details& details,
                                                                 NativeCompilationContext& context) {
  constexpr bool take = !std::is_const_v<Prepared>;
  auto& design = prepared.compiled_design;
  if (auto reserved = reserve_context_rows(context.public_components, design.components.size(), "public_components");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (auto& row : design.components) {
    PublicComponentRow component;
    // The diagnosed rows below read the id of a row with diagnostics again.
    component.key = row.diagnostics.empty() ? taken(row.id) : row.id;
    component.physical_document_key = taken(row.physical_document_id);
    component.designator = taken(row.display_designator);
    component.logical_designator = taken(row.logical_designator);
    component.value = taken(row.value);
    component.description = taken(row.description);
    component.library_ref = taken(row.lib_reference);
    component.footprint = taken(row.footprint);
    if constexpr (take) {
      // Handed over as it stands: the row's list is neither walked again here nor later, when
      // the given-up design lets its rows go long after they left the cache.
      component.parameters = std::move(row.parameters);
    } else {
      if (auto reserved = reserve_context_rows(component.parameters, row.parameters.size(),
                                               "public_component_parameters");
          !reserved) {
        return platform::forward_error(reserved);
      }
      for (const auto& parameter : row.parameters) component.parameters.push_back(parameter);
    }
    component.component_kind = taken(row.component_kind);
    component.component_kind_value = row.component_kind_value;
    component.design_item_id = taken(row.design_item_id);
    component.annotation_state = taken(row.annotation_state);
    component.annotation_locked = row.annotation_locked;
    component.declared_pin_count = row.pin_count;
    component.declared_all_pin_count = row.all_pin_count;
    component.declared_subpart_count = row.part_count;
    component.include_in_netlist = row.include_in_netlist;
    component.exclude_from_bom = row.exclude_from_bom;
    context.public_components.push_back(std::move(component));
  }
  auto& identities = details.document_source_identities;
  // In key order, whether taken or copied, so that of two keys of one terminal the later wins.
  if (auto reserved = reserve_context_rows(context.terminal_proofs, identities.terminals.size(), "terminal_proofs");
      !reserved) {
    return platform::forward_error(reserved);
  }
  if constexpr (take) {
    context.component_proofs = std::move(identities.components);
    while (!identities.terminals.empty()) {
      auto node = identities.terminals.extract(identities.terminals.begin());
      context.terminal_proofs.emplace_back(
          std::move(node.mapped()), TerminalProof{std::move(node.key().component_key), std::move(node.key().pin)});
    }
  } else {
    context.component_proofs = identities.components;
    for (const auto& [key, terminal] : identities.terminals) {
      context.terminal_proofs.emplace_back(terminal, TerminalProof{key.component_key, key.pin});
    }
  }
  // The ids of logical and physical documents and of nets are read again after this.
  if (auto rows = diagnosed_rows(design.logical_documents, context.logical_documents_diagnosed, false); !rows) {
    return platform::forward_error(rows);
  }
  if (auto rows = diagnosed_rows(design.physical_documents, context.physical_documents_diagnosed, false); !rows) {
    return platform::forward_error(rows);
  }
  if (auto rows = diagnosed_rows(design.sheet_symbols, context.sheet_symbols_diagnosed, true); !rows) {
    return platform::forward_error(rows);
  }
  if (auto rows = diagnosed_rows(design.components, context.components_diagnosed, true); !rows) {
    return platform::forward_error(rows);
  }
  return diagnosed_rows(design.nets, context.nets_diagnosed, false);
}

// The component bodies and terminal pins the partitions traced to their records, and the bodies
// the compile retained, each under the loaded path of its logical document.
template <class Prepared, class Details>
NativeCompilationResult<void> fill_source_rows(Prepared& prepared, Details& details, NativeCompilationContext& context) {
  // One copy of each loaded path for all the rows under it.
  core::SharedTextTable paths;
  std::map<std::string_view, core::SharedText> document_paths;
  for (const auto& row : prepared.compiled_design.logical_documents) {
    if (!document_paths.contains(row.id)) document_paths.emplace(row.id, paths.share(std::string_view(row.source_path)));
  }
  const auto path_of = [&](std::string_view id) -> const core::SharedText* {
    const auto found = document_paths.find(id);
    return found == document_paths.end() ? nullptr : &found->second;
  };
  auto& partitions = details.terminal_partitions;
  if (auto reserved = reserve_context_rows(context.retained_selectors, partitions.component_sources.size(),
                                           "retained_selectors");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (auto& row : partitions.component_sources) {
    const core::SharedText* path = path_of(row.logical_document_id);
    if (path == nullptr) return entry_selection_failure("retained component document unavailable");
    context.retained_selectors.push_back({std::move(row.component_key), std::move(row.physical_document_id), *path, row.handle});
  }
  if (auto reserved = reserve_context_rows(context.terminal_source_rows, partitions.terminal_members.size(),
                                           "terminal_source_rows");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (auto& row : partitions.terminal_members) {
    const core::SharedText* path = path_of(row.member.logical_document_id);
    if (path == nullptr) return entry_selection_failure("terminal source document unavailable");
    context.terminal_source_rows.push_back(
        {*path, row.pin_handle, std::move(row.member.component_key), std::move(row.member.pin)});
  }
  const assembly_parts::evidence::PreparedSourceEvidence* evidence =
      prepared.graphics_capture->compiler.prepared_source_evidence();
  if (evidence == nullptr) return {};
  std::vector<ComponentBodyEvidence> bodies;
  if (auto reserved = reserve_context_rows(bodies, evidence->prepared_component_bodies.size(),
                                           "component_body_evidence");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const auto& body : evidence->prepared_component_bodies) {
    const core::SharedText* path = path_of(body.prepared_logical_key);
    if (path == nullptr) return entry_selection_failure("retained component body document unavailable");
    // The compile numbers a document's component records from one; the views list them from
    // zero. An unnumbered body (zero) is given no position, so its admission finds no record.
    const std::uint64_t position = body.component_source_ordinal == 0 ? std::numeric_limits<std::uint64_t>::max()
                                                                      : body.component_source_ordinal - 1;
    bodies.push_back({body.prepared_component_key, body.prepared_physical_key, *path, position});
  }
  context.body_evidence = std::move(bodies);
  return {};
}

}  // namespace

NativeCompilationResult<std::string_view> compilation_input_kind(std::string_view file_name) {
  const std::size_t point = file_name.rfind('.');
  // A name whose only point is its first character is a hidden name without an extension.
  if (point != std::string_view::npos && point != 0) {
    const std::string_view extension = file_name.substr(point + 1);
    if (core::ascii_equal_ignore_case(extension, "schdoc")) return std::string_view("schdoc");
    if (core::ascii_equal_ignore_case(extension, "prjpcb")) return std::string_view("prjpcb");
  }
  return entry_selection_failure(std::string(kCompilationInputKind));
}

namespace {

// The context of a prepared design; `owned`, when given, is that same design, which its caller
// drops afterwards, so its largest rows move into the context instead of being copied.
NativeCompilationResult<NativeCompilationContext> build_native_context(const prepared_design::PreparedDesign& prepared,
                                                                       prepared_design::PreparedDesign* owned) {
  NativeCompilationContext context;
  if (!prepared.graphics_capture) return entry_selection_failure("complete compilation requires an owned file-prepared design");
  // A design its preparation did not assemble holds no source details: its context then has none
  // of their rows.
  prepared_design::PreparedSourceDetails no_details;
  const prepared_design::PreparedSourceDetails& details = prepared.source_details ? *prepared.source_details : no_details;
  prepared_design::PreparedSourceDetails* owned_details =
      owned == nullptr ? nullptr : (owned->source_details ? &*owned->source_details : &no_details);
  const source::LoadedDesign* loaded = prepared.graphics_capture->compiler.loaded_design();
  if (loaded == nullptr) return entry_selection_failure("owned compiler loader unavailable");
  context.retained_sources = std::make_shared<const RetainedSources>(RetainedSources{prepared.graphics_capture});
  context.project = loaded->project ? &*loaded->project : nullptr;
  if (owned != nullptr) {
    // Nothing of the context is made from these; a design its caller drops lets them go before
    // the context's rows are filled rather than after.
    platform::release_room(owned->structural_graph);
    platform::release_room(owned->source_trace);
    platform::release_room(owned->component_pairings);
    platform::release_room(owned->document_identities);
  }

  // One view per document in compile order: a logical document's ordinal is its position here.
  const auto views = source::collect_source_views(loaded->compile_order, *loaded);

  // The documents' loaded paths joined with the paths the prepared design registered them under.
  std::vector<prepared_compiled_view::LogicalSourceDocument> documents;
  for (const auto& row : prepared.compiled_design.logical_documents) {
    if (const auto owner = prepared.source_documents.find(row.id); owner != prepared.source_documents.end()) {
      context.document_owners.insert_or_assign(row.source_path, owner->second);
    }
    if (row.ordinal >= 0) {
      documents.push_back({row.id, static_cast<std::size_t>(row.ordinal)});
      context.logical_documents.push_back({row.source_path, static_cast<std::size_t>(row.ordinal)});
    }
  }

  const auto& definitions = prepared.compiled_view.view.definitions;
  if (definitions.empty() || !definitions.front().source ||
      !std::holds_alternative<json_output::DesignSource>(*definitions.front().source)) {
    return entry_selection_failure("prepared Design source view unavailable");
  }
  if (owned != nullptr) {
    context.design_definition = std::move(owned->compiled_view.view.definitions.front());
  } else {
    context.design_definition = definitions.front();
  }
  context.entry_path = std::get<json_output::DesignSource>(*context.design_definition.source).project_path;
  context.entry_folder = core::utf8_lossy(fs::path(context.entry_path).parent_path().native());
  if (context.entry_folder.empty()) return entry_selection_failure("entry folder unavailable");

  // The preparation kept the records of these same documents and views.
  std::vector<prepared_compiled_view::OwnedSourceRecord> selectors;
  if (owned_details != nullptr && owned_details->owned_source_records) {
    selectors = std::move(*owned_details->owned_source_records);
    owned_details->owned_source_records.reset();
  } else if (details.owned_source_records) {
    selectors = *details.owned_source_records;
  } else {
    auto collected = prepared_compiled_view::collect_owned_source_records(documents, views);
    if (!collected) return entry_input_failure(std::move(collected.error()));
    selectors = std::move(*collected);
  }
  if (auto reserved = reserve_context_rows(context.source_selectors, selectors.size(), "source_selectors"); !reserved) {
    return platform::forward_error(reserved);
  }
  // The records of one document share one copy of its loaded path, and its selectors one copy of
  // its owner's: a document's owner is looked up once for the run of its records.
  core::SharedTextTable owner_paths;
  core::SharedText run_loaded_path;
  core::SharedText run_owner_path;
  bool in_run = false;
  for (auto& selector : selectors) {
    if (!in_run || !selector.source_key.document_path.shares_copy_with(run_loaded_path)) {
      const auto owner = context.document_owners.find(selector.source_key.document_path.view());
      if (owner == context.document_owners.end()) return entry_selection_failure("source selector document owner unavailable");
      run_loaded_path = selector.source_key.document_path;
      run_owner_path = owner_paths.share(std::string_view(owner->second));
      in_run = true;
    }
    core::SharedText loaded_path = std::move(selector.source_key.document_path);
    selector.source_key.document_path = run_owner_path;
    context.source_selectors.push_back({std::move(loaded_path), selector.handle, std::move(selector.source_key)});
  }
  // Every selector now stands in the context: the records' list goes before the rows below are
  // filled rather than at the end, so that it does not stand beside them.
  platform::release_room(selectors);
  if (auto filled = owned ? fill_component_and_terminal_proofs(*owned, *owned_details, context)
                              : fill_component_and_terminal_proofs(prepared, details, context); !filled) {
    return platform::forward_error(filled);
  }
  if (auto filled = owned ? fill_source_rows(*owned, *owned_details, context) : fill_source_rows(prepared, details, context); !filled) return platform::forward_error(filled);

  // What the realization of the schematic reads: the documents behind the views, the physical
  // documents and compiled nets of the prepared design with its canonical nets, and the graph,
  // page metadata, realized page contexts and limits the compiler kept.
  if (auto reserved = reserve_context_rows(context.source_views, views.size(), "source_views"); !reserved) {
    return platform::forward_error(reserved);
  }
  // The realization reads each loaded path's pin identity state from the view of its first row.
  // That state is built here, just after its records were listed and while they are in cache
  // (the realization comes after much else is read), and handed on with the view.
  std::vector<bool> read_for_pins(views.size(), false);
  FirstIdIndex first_paths;
  for (const LogicalDocumentRow& row : context.logical_documents) {
    const std::uint64_t hash = FirstIdIndex::hash_of(row.document_path);
    if (first_paths.find(row.document_path, hash)) continue;
    first_paths.insert(row.document_path, first_paths.size(), hash);
    if (row.source_view < read_for_pins.size()) read_for_pins[row.source_view] = true;
  }
  const project::DesignLimits pin_limits = prepared.graphics_capture->compiler.design_limits();
  for (std::size_t v = 0; v < views.size(); ++v) {
    SourceViewRecords& records = context.source_views.emplace_back(source_view_records(views[v]));
    if (read_for_pins[v] && records.document != nullptr) {
      records.pin_state.state = build_pin_graphical_identities(*records.document, records.ignore, pin_limits);
    }
  }
  if (auto reserved = reserve_context_rows(context.physical_documents,
                                           prepared.compiled_design.physical_documents.size(), "physical_documents");
      !reserved) {
    return platform::forward_error(reserved);
  }
  if (owned != nullptr) {
    for (auto& row : owned->compiled_design.physical_documents) {
      context.physical_documents.push_back({std::move(row.id), std::move(row.source_path)});
    }
  } else {
    for (const auto& row : prepared.compiled_design.physical_documents) {
      context.physical_documents.push_back({row.id, row.source_path});
    }
  }
  if (auto reserved = reserve_context_rows(context.compiled_nets, prepared.compiled_design.nets.size(),
                                           "compiled_nets");
      !reserved) {
    return platform::forward_error(reserved);
  }
  if (owned != nullptr) {
    // Nothing above reads these rows again.
    for (auto& net : owned->compiled_design.nets) {
      context.compiled_nets.push_back({std::move(net.id), std::move(net.source_net_ids), std::move(net.link_ids)});
    }
    context.canonical_net_proofs = std::move(owned_details->document_source_identities.nets);
    context.compile_diagnostics = std::move(owned->compiled_design.diagnostics);
    context.annotation_diagnostics = std::move(owned->compiled_design.annotation.diagnostics);
  } else {
    for (const auto& net : prepared.compiled_design.nets) {
      context.compiled_nets.push_back({net.id, net.source_net_ids, net.link_ids});
    }
    context.canonical_net_proofs = details.document_source_identities.nets;
    context.compile_diagnostics = prepared.compiled_design.diagnostics;
    context.annotation_diagnostics = prepared.compiled_design.annotation.diagnostics;
  }
  const assembly_parts::Compiler& compiler = prepared.graphics_capture->compiler;
  context.handed_graph = prepared.handed_graph;
  context.compiled_graph = context.handed_graph ? context.handed_graph.get() : compiler.compiled_schematic_graph();
  context.physical_page_metadata = compiler.physical_page_metadata();
  context.realized_page_contexts = compiler.realized_page_contexts();
  context.design_limits = compiler.design_limits();
  return context;
}

}  // namespace

NativeCompilationResult<NativeCompilationContext> native_compilation_context(const prepared_design::PreparedDesign& prepared) {
  return build_native_context(prepared, nullptr);
}

NativeCompilationResult<ValidatedCompilation> run_native_compilation(const prepared_design::PreparedDesign& prepared,
                                                                     const project::ContractLimits& contract_limits) {
  if (auto checked = project::validate_contract_limits(contract_limits); !checked) return entry_limits_failure(checked.error());
  auto context = core::run_stage("native_compilation_context", [&] { return native_compilation_context(prepared); });
  if (!context) return platform::forward_error(context);
  const core::StageScope stage("native_compilation");
  return compilation::run_native_compilation(*context, contract_limits);
}

namespace {

// What the compile command's steps hand each other, from the file named on the command line to
// its validated compilation.
struct EntryRoad {
  const fs::path& input;
  const project::DesignLimits& design_limits;
  const project::ContractLimits& contract_limits;
  sch::RowBodies pictures;
  sch::schdoc::SharedStorageRows* shared_storage;
  ProvedText text;
  platform::StagedOutputFile* written;
  prepared_design::PageGraph graph;
  fs::path canonical;
  fs::path root;
  std::string_view kind;
  std::optional<source::LoadedDesign> loaded;
  std::optional<assembly_parts::Compiler> compiler;
  std::optional<prepared_design::PreparedDesign> prepared;
  std::optional<NativeCompilationContext> context;
  // The prepared design's admitted view, its first definition handed to the context.
  std::optional<ValidatedCompiledView> prepared_view;
  std::optional<ValidatedCompilation> compilation;
};

using EntryStep = NativeCompilationResult<void> (*)(EntryRoad&);

// The limits checked, then the input's final path, its folder as the project root and its kind.
NativeCompilationResult<void> resolve_entry_input(EntryRoad& road) {
  if (auto checked = project::validate_design_limits(road.design_limits); !checked) {
    return entry_input_failure(std::move(checked.error()));
  }
  if (auto checked = project::validate_contract_limits(road.contract_limits); !checked) {
    return entry_limits_failure(checked.error());
  }
  // The final path is taken from the file system without opening the file, so that a FIFO or
  // a device given as input never blocks the command.
  auto canonical = platform::canonical_path(road.input);
  if (!canonical) {
    return entry_input_failure(
        DesignError{DesignError::Io{"resolve compilation input", core::utf8_lossy(road.input.native()), canonical.error()}});
  }
  const fs::path folder = canonical->parent_path();
  if (folder.empty()) return entry_selection_failure("compilation entry folder unavailable");
  auto root = source::canonicalize_project_root(folder);
  if (!root) return entry_input_failure(std::move(root.error()));
  const fs::path file_name = canonical->filename();
  if (file_name.empty() || !core::is_valid_utf8(file_name.native())) {
    return entry_selection_failure("compilation entry filename is not UTF-8");
  }
  auto kind = compilation_input_kind(file_name.native());
  if (!kind) return platform::forward_error(kind);
  road.canonical = std::move(*canonical);
  road.root = std::move(*root);
  road.kind = *kind;
  return {};
}

// A schematic alone or the whole project, by the input's kind.
NativeCompilationResult<void> load_entry(EntryRoad& road) {
  const fs::path file_name = road.canonical.filename();
  auto loaded = road.kind == "schdoc"
                    ? source::load_native_schematics(road.root, file_name.native(), road.design_limits, road.pictures,
                                                     road.shared_storage)
                    : source::load_native_project_whole(road.root, file_name.native(), road.design_limits, road.pictures,
                                                        road.shared_storage);
  if (!loaded) return entry_input_failure(std::move(loaded.error()));
  road.loaded = std::move(*loaded);
  // A road that draws no page writes no sheet back either: the stored streams, which only a
  // sheet written again reads once its records are parsed, go before the compile rather than
  // standing beside all it builds.
  if (road.pictures == sch::RowBodies::Skipped) {
    for (source::LoadedSchematicSource& sheet : road.loaded->schematic_sources) {
      platform::release_room(sheet.document.stored_streams);
    }
  }
  return {};
}

NativeCompilationResult<void> make_compiler(EntryRoad& road) {
  auto compiler = assembly_parts::Compiler::from_loader(std::move(*road.loaded));
  road.loaded.reset();
  if (!compiler) return entry_input_failure(std::move(compiler.error()));
  road.compiler = std::move(*compiler);
  return {};
}

NativeCompilationResult<void> prepare_entry(EntryRoad& road) {
  auto prepared =
      prepared_design::build_prepared_design_for_native_compilation(std::move(*road.compiler), road.canonical, "design",
                                                                    road.contract_limits, road.graph);
  road.compiler.reset();
  if (!prepared) return std::unexpected(NativeCompilationError::preparation(std::move(prepared.error())));
  road.prepared = std::move(*prepared);
  return {};
}

// The prepared design ends here, so the context takes over its rows.
NativeCompilationResult<void> build_entry_context(EntryRoad& road) {
  auto context = build_native_context(*road.prepared, &*road.prepared);
  if (context) road.prepared_view = std::move(road.prepared->compiled_view);
  road.prepared.reset();
  if (!context) return platform::forward_error(context);
  road.context = std::move(*context);
  return {};
}

NativeCompilationResult<void> realize_entry(EntryRoad& road) {
  auto compilation = compilation::run_native_compilation(*road.context, road.contract_limits,
                                                          road.prepared_view ? &*road.prepared_view : nullptr,
                                                          road.text, road.written);
  road.context.reset();
  road.prepared_view.reset();
  if (!compilation) return platform::forward_error(compilation);
  road.compilation = std::move(*compilation);
  return {};
}

// The compile command's steps in order, each a named stage: the input, its load, the compiler,
// the preparation against its files (the compile and the preparation's own steps,
// `prepared_design/`), the context of the native compilation, and the compilation realized and
// validated (`compilation/native/`).
constexpr std::array<std::pair<std::string_view, EntryStep>, 6> kEntrySteps = {{
    {"entry_input", &resolve_entry_input},
    {"load", &load_entry},
    {"compiler", &make_compiler},
    {"preparation", &prepare_entry},
    {"native_compilation_context", &build_entry_context},
    {"native_compilation", &realize_entry},
}};

}  // namespace

NativeCompilationResult<ValidatedCompilation> compile_entry_file(const fs::path& input,
                                                                 const project::DesignLimits& design_limits,
                                                                 const project::ContractLimits& contract_limits,
                                                                 sch::RowBodies pictures, ProvedText text,
                                                                 platform::StagedOutputFile* written,
                                                                 prepared_design::PageGraph graph,
                                                                 sch::schdoc::SharedStorageRows* shared_storage) {
  EntryRoad road{input, design_limits, contract_limits, pictures, shared_storage, text, written, graph};
  for (const auto& [stage, step] : kEntrySteps) {
    const core::StageScope measured(stage);
    if (auto ran = step(road); !ran) return platform::forward_error(ran);
  }
  return std::move(*road.compilation);
}

compile_errors::SourceExportResult<std::vector<source_document_export::SchematicTextRecord>>
export_compilation_source_document(const ValidatedCompilation& compilation, std::string_view document_path,
                                   const project::ContractLimits& contract_limits) {
  using compile_errors::SourceExportError;
  auto checked = project::validate_contract_limits(contract_limits);
  if (!checked) return std::unexpected(SourceExportError{SourceExportError::Contract{std::move(checked.error())}});
  const project::ContractLimits limits = prepared_design::min_contract_limits(compilation, contract_limits);
  const auto& retained = compilation.retained_sources;
  const source::LoadedDesign* loaded =
      retained && retained->capture ? retained->capture->compiler.loaded_design() : nullptr;
  if (loaded == nullptr) return std::unexpected(SourceExportError{SourceExportError::UnavailableOwnership{}});
  static const std::map<std::string, std::string, std::less<>> kNoPages;
  const source_document_export::RetainedSourceStore store{loaded->schematic_sources, &retained->capture->owned_documents,
                                                          &kNoPages};
  return source_document_export::check_source_document_export_limits(store, document_path, limits);
}

}  // namespace norvex::design::internal::compilation
