/*
 * Turns a project bundle into a LoadedDesign. load_project_source checks the limits and parses the
 * project file, and load_project_from_bundle does the rest: companion files, sources, an index of
 * lower-cased identities, and the resolution of project documents to positions in
 * schematic_sources. Later steps work on those positions, so the source vector must keep its order
 * once the index is built. One LoaderUsage and one LoaderDiagnostics run through the steps. A
 * document that does not resolve becomes a diagnostic and loading goes on, while a failed call
 * returns its error at once.
 */
#include "design/internal/source/loader.hpp"

#include <fmt/format.h>

#include <limits>
#include <unordered_set>

#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"
#include "design/internal/annotation/annotation_file.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/project/project_documents.hpp"
#include "design/internal/source/loader_options.hpp"
#include "design/internal/source/source_bundle.hpp"
#include "design/internal/source/source_fields.hpp"
#include "design/internal/source/source_records.hpp"
#include "design/source_names.hpp"
#include "platform/invariant.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::source {

namespace {

// The folder of an identity: the text before its last "/", or nothing.
std::string_view folder_of(std::string_view identity) {
  // "boards/main/a.PrjPcb" gives "boards/main". The result points into the identity's own
  // characters, so it must not outlive them.
  const std::size_t slash = identity.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : identity.substr(0, slash);
}

// Lower-cases the identity just as the index keys were, so case does not matter in the match. The
// result has two levels: an error when lower-casing fails, and an empty optional when no loaded
// source has the identity. Callers have to test both.
DesignResult<std::optional<std::size_t>> look_up(const SourceIndex& index, std::string_view identity) {
  auto key = lowercase_with_limit(identity, kLoaderPhase, "schematic_source_index", kNoLimit);
  if (!key) return platform::forward_error(key);
  const auto it = index.find(*key);
  return it == index.end() ? std::nullopt : std::optional<std::size_t>(it->second);
}

}  // namespace

std::string companion_file_text(std::string_view project_identity, std::string_view extension) {
  const std::size_t slash = project_identity.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? std::string_view() : project_identity.substr(0, slash);
  std::string_view stem = slash == std::string_view::npos ? project_identity : project_identity.substr(slash + 1);
  // The folder is split off first, so a dot in a folder name is left alone, and only the last dot
  // of the file name counts: "a.b/top.v2.PrjPcb" with "Annotation" gives "a.b/top.v2.Annotation".
  if (const std::size_t dot = stem.rfind('.'); dot != std::string_view::npos) stem = stem.substr(0, dot);
  std::string out;
  if (!folder.empty()) out.append(folder).append("/");
  out.append(stem).append(".").append(extension);
  return out;
}

std::string resolve_project_document(const std::optional<std::string>& project_identity, std::string_view path) {
  return resolve_source_path(project_identity ? folder_of(*project_identity) : std::string_view(), path);
}

DesignResult<std::optional<std::size_t>> resolve_saved_top_level(const project::PrjPcbProject& project,
                                                                 const SourceIndex& index, LoaderDiagnostics& diagnostics,
                                                                 LoaderUsage& usage,
                                                                 const project::SavedStructure& structure) {
  if (!structure.top_level_document) return std::nullopt;
  const std::string& top = *structure.top_level_document;
  // What the diagnostic will name: the saved text when no project document matches it, or the
  // resolved identity when one matches but no source was loaded under it.
  std::string unresolved = top;
  if (const project::ProjectDocument* document = project::find_saved_structure_document(project.documents, top)) {
    const std::string identity = resolve_project_document(
        project.source_identity, document->normalized_path ? *document->normalized_path : document->document_path);
    auto position = look_up(index, identity);
    if (!position) return platform::forward_error(position);
    if (*position) return *position;
    unresolved = identity;
  }
  if (auto ok = diagnostics.push(DiagnosticSeverity::Error, kUnresolvedSavedStructureTopLevel, unresolved, usage); !ok) {
    return platform::forward_error(ok);
  }
  return std::nullopt;
}

std::vector<std::size_t> order_with_saved_structure(const std::vector<std::size_t>& referenced,
                                                    const std::vector<std::size_t>& saved_order) {
  std::vector<std::size_t> order = referenced;
  // Filters only the saved positions; repeats within the referenced list stay. Referenced {2, 0}
  // with saved {0, 3, 3, 1} gives {2, 0, 3, 1}.
  std::unordered_set<std::size_t> taken(referenced.begin(), referenced.end());
  for (std::size_t position : saved_order) {
    if (taken.insert(position).second) order.push_back(position);
  }
  return order;
}

DesignResult<std::uint32_t> derive_hierarchy_mode(const std::vector<project::ProjectSection>& sections,
                                                  const std::vector<std::size_t>& referenced,
                                                  const std::vector<LoadedSchematicSource>& sources) {
  for (const project::ProjectSection& section : sections) {
    if (section.name != "Design") continue;
    const project::ProjectEntry* entry = section.find("HierarchyMode");
    // A "Design" section without the key does not end the search, so a later one may still supply
    // it.
    if (!entry) continue;
    const auto value = project::parse_ini_int(entry->value);
    // A value no mode has is kept as given; the stages that need a known mode refuse it.
    if (value && *value != 0) return static_cast<std::uint32_t>(*value);
    // The first section that has the key decides. With a value of 0 or one that does not parse,
    // the mode is derived from the documents below and later sections are not asked.
    break;
  }
  bool sheet_entries = false;
  bool ports = false;
  // Runs through the referenced documents even after the answer is settled, so a failure to bind
  // the sheet symbols of a later one is still returned. The positions are used unchecked and must
  // lie within the sources.
  for (std::size_t position : referenced) {
    const LoadedSchematicSource& source = sources[position];
    auto symbols = bind_sheet_symbol_fields(source.document, source.source_ignore);
    if (!symbols) return platform::forward_error(symbols);
    for (const SheetSymbolFields& symbol : *symbols) sheet_entries = sheet_entries || !symbol.entries.empty();
    ports = ports || count_unignored_ports(source.document, source.source_ignore) > 0;
  }
  // Sheet entries win over ports: one document with an entry and another with a port give 2.
  return sheet_entries ? 2 : ports ? 1 : 3;
}

DesignResult<LoadedDesign> load_project_source(DesignSourceBundle bundle, const project::DesignLimits& limits) {
  auto valid = project::validate_design_limits(limits);
  if (!valid) return platform::forward_error(valid);
  if (!bundle.project_identity || !bundle.project_bytes) {
    return std::unexpected(DesignError{
        DesignError::InvalidSourceBundle{"project_source", "project loading requires project identity and bytes"}});
  }
  auto project = project::parse_project_file(*bundle.project_bytes, *bundle.project_identity, limits);
  if (!project) return platform::forward_error(project);
  // The bundle is given away only here, because the parse above still reads its identity and
  // bytes.
  return load_project_from_bundle(std::move(bundle), std::move(*project), limits);
}

namespace {

// One warning of the code for the file, naming what it is about in a list.
template <typename Names>
DesignResult<void> warn_naming(std::string_view code, std::string_view identity, const Names& names,
                               LoaderDiagnostics& diagnostics, LoaderUsage& usage) {
  // With nothing to name no diagnostic is raised, so callers need not test their lists first.
  if (names.empty()) return {};
  std::string detail;
  for (const auto& name : names) detail.append(detail.empty() ? "" : ", ").append(name);
  // The detail ends open because push appends the identity right after it: keys A and B in
  // x.PrjPcb read "project file gives a key twice: A, B, in x.PrjPcb".
  detail += ", in ";
  return diagnostics.push(DiagnosticSeverity::Warning, code, identity, usage, detail);
}

}  // namespace

DesignResult<void> report_repeated_keys(std::string_view identity, const std::vector<std::string>& keys,
                                        LoaderDiagnostics& diagnostics, LoaderUsage& usage) {
  return warn_naming(kRepeatedProjectKey, identity, keys, diagnostics, usage);
}

DesignResult<void> report_unusable_documents(const project::PrjPcbProject& project, const UnusableDocuments& unusable,
                                             LoaderDiagnostics& diagnostics, LoaderUsage& usage) {
  // One diagnostic of each kind for the project, naming its documents and the project itself:
  // what the user opens to mend them is the project file.
  const std::string identity = project.source_identity.value_or(std::string());
  // Each kind has to go out in a single call. LoaderDiagnostics drops a second entry with the same
  // code and identity, so names pushed one by one would be lost after the first.
  const auto report = [&](std::string_view code, const auto& names) {
    return warn_naming(code, identity, names, diagnostics, usage);
  };
  if (auto ok = report(kPathlessProjectDocument, project.pathless_document_sections); !ok) return ok;
  std::vector<std::string> repeated;
  core::reserve_bounded(repeated, project.repeated_keys.size());
  for (const auto& [section, key] : project.repeated_keys) repeated.push_back(fmt::format("{} of [{}]", key, section));
  if (auto ok = report_repeated_keys(identity, repeated, diagnostics, usage); !ok) return ok;
  if (auto ok = report(kFolderProjectDocument, unusable.folders); !ok) return ok;
  return report(kMissingProjectBoard, unusable.missing_boards);
}

DesignResult<LoadedDesign> load_project_from_bundle(DesignSourceBundle bundle, project::PrjPcbProject project,
                                                    const project::DesignLimits& limits) {
  // One counter for the whole load. Its total is copied into the design at the end, after the last
  // step that adds to it.
  LoaderUsage usage{limits.total_generated_string_bytes, 0};
  LoaderDiagnostics diagnostics;
  LoadedDesign design;
  design.limits = limits;

  if (bundle.saved_structure_bytes) {
    auto structure = project::parse_saved_structure(*bundle.saved_structure_bytes, limits);
    if (!structure) return platform::forward_error(structure);
    // The companion's name is built from the project identity, so without one its repeated keys go
    // unreported, though its content is still used. The report comes before the move below, which
    // empties the structure.
    if (bundle.project_identity) {
      const std::string identity = companion_file_text(*bundle.project_identity, "PrjPcbStructure");
      if (auto ok = report_repeated_keys(identity, structure->repeated_keys, diagnostics, usage); !ok) {
        return platform::forward_error(ok);
      }
    }
    design.saved_structure = std::move(*structure);
  }
  if (bundle.annotation_bytes) {
    std::optional<std::string> identity;
    if (bundle.project_identity) {
      identity = companion_file_text(*bundle.project_identity, "Annotation");
      usage.add(identity->size());
    }
    auto annotation = annotation::load_annotation_file(*bundle.annotation_bytes, identity, limits);
    if (!annotation) return platform::forward_error(annotation);
    // As with the saved structure, repeated keys are reported only under a name and before the
    // annotation is moved into the design.
    if (identity) {
      if (auto ok = report_repeated_keys(*identity, annotation->repeated_keys, diagnostics, usage); !ok) {
        return platform::forward_error(ok);
      }
    }
    design.annotation_state = std::move(*annotation);
  }

  auto parsed = parse_bundle_sources(bundle, &diagnostics, &usage, limits);
  if (!parsed) return platform::forward_error(parsed);
  // From here on a source is known by its position in this vector; the index, the document lists
  // and the compile order all store such positions.
  design.schematic_sources = std::move(parsed->sources);
  design.source_counts = parsed->counts;

  SourceIndex index;
  if (auto room = reserve_items(index, design.schematic_sources.size(), kLoaderPhase, "schematic_source_index");
      !room) {
    return platform::forward_error(room);
  }
  for (std::size_t i = 0; i < design.schematic_sources.size(); ++i) {
    auto key = lowercase_with_limit(design.schematic_sources[i].source_identity, kLoaderPhase, "schematic_source_index", kNoLimit);
    if (!key) return platform::forward_error(key);
    // emplace keeps the first entry, so when two identities differ only in case, both resolve to
    // the earlier source.
    index.emplace(std::move(*key), i);
  }

  const std::vector<const project::ProjectDocument*> schdocs = project::project_schdoc_documents(project);
  if (auto room = reserve_items(design.referenced_documents, schdocs.size(), kLoaderPhase, "schematic_document_set");
      !room) {
    return platform::forward_error(room);
  }
  // Positions are kept in project order and repeats are not filtered here. The path is read
  // without a test, so this relies on project_schdoc_documents returning documents that have a
  // normalized path.
  for (const project::ProjectDocument* document : schdocs) {
    const std::string identity = resolve_project_document(project.source_identity, *document->normalized_path);
    auto position = look_up(index, identity);
    if (!position) return platform::forward_error(position);
    if (*position) {
      design.referenced_documents.push_back(**position);
    } else if (auto ok = diagnostics.push(DiagnosticSeverity::Error, kUnresolvedProjectSchematic, identity, usage); !ok) {
      return platform::forward_error(ok);
    }
  }
  if (auto ok = report_unusable_documents(project, {bundle.folder_documents, {}}, diagnostics, usage); !ok) {
    return platform::forward_error(ok);
  }

  if (design.saved_structure) {
    // Tracks the positions already placed, so a document the saved structure names twice appears
    // once, where it was first named.
    std::unordered_set<std::size_t> saved;
    for (const std::string& saved_identity : design.saved_structure->schematic_documents) {
      std::string unresolved = saved_identity;
      if (const project::ProjectDocument* document =
              project::find_saved_structure_document(project.documents, saved_identity)) {
        const std::string identity = resolve_project_document(project.source_identity, *document->normalized_path);
        auto position = look_up(index, identity);
        if (!position) return platform::forward_error(position);
        if (*position) {
          if (saved.insert(**position).second) design.saved_structure_order.push_back(**position);
          // Skips the diagnostic for a resolved document, including a repeat that added no
          // position.
          continue;
        }
        unresolved = identity;
      }
      if (auto ok = diagnostics.push(DiagnosticSeverity::Error, kUnresolvedSavedStructureSchematic, unresolved, usage);
          !ok) {
        return platform::forward_error(ok);
      }
    }
  }

  // Needs the complete referenced list. Only project documents count as references here, so a
  // source that just the saved structure names still gets the warning.
  if (auto ok = warn_unreferenced_sources(design.referenced_documents, design.schematic_sources, diagnostics, usage); !ok) {
    return platform::forward_error(ok);
  }
  if (auto ok = report_shared_document_ids(design.referenced_documents, design.schematic_sources, diagnostics, usage);
      !ok) {
    return platform::forward_error(ok);
  }
  // The mode has to be known before the compile order, which depends on it.
  auto mode = derive_hierarchy_mode(project.sections, design.referenced_documents, design.schematic_sources);
  if (!mode) return platform::forward_error(mode);
  design.effective_hierarchy_mode = *mode;
  // Only modes 2 and 4 take in documents that just the saved structure names. Referenced {0, 2}
  // and saved order {2, 1} give {0, 2, 1} in mode 2, but {0, 2} in mode 1.
  design.compile_order = *mode == 2 || *mode == 4
                             ? order_with_saved_structure(design.referenced_documents, design.saved_structure_order)
                             : design.referenced_documents;
  if (design.saved_structure) {
    auto top = resolve_saved_top_level(project, index, diagnostics, usage, *design.saved_structure);
    if (!top) return platform::forward_error(top);
    // May still be empty: the structure can name no top-level document, or one that does not
    // resolve, and neither stops the load.
    design.top_level_document = *top;
  }
  // Needs the final compile order, since a parameter on a later sheet replaces one of the same
  // name from an earlier sheet.
  auto options = build_loader_options(project, design.compile_order, design.schematic_sources, usage);
  if (!options) return platform::forward_error(options);
  design.raw_options = std::move(*options);

  // Gives up the collected entries, so every step that can push a diagnostic must come before
  // this.
  LoaderDiagnostics::Finished finished = std::move(diagnostics).finish();
  design.diagnostics = std::move(finished.diagnostics);
  design.diagnostic_bytes = finished.diagnostic_bytes;
  design.referenced_document_copy = design.referenced_documents;
  // Moved last, because the mode, the top-level lookup and the options above read from the
  // project.
  design.project = std::move(project);
  design.generated_string_bytes = usage.used;
  return design;
}

void extend_source_views(std::vector<SourceView>& views, const std::vector<std::size_t>& positions,
                         const LoadedDesign& design) {
  // Counts the views already held as well, since the new ones are appended after them.
  core::reserve_bounded(views, views.size() + positions.size());
  for (std::size_t position : positions) {
    platform::check_invariant(position < design.schematic_sources.size(), "a source position names a loaded source");
    const LoadedSchematicSource& source = design.schematic_sources[position];
    // The view borrows three addresses inside the loaded source. The design must outlive the
    // views, and its source vector must not grow or be reordered while they are in use.
    views.push_back(SourceView{&source.source_identity, &source.document, &source.source_ignore});
  }
}

std::vector<SourceView> collect_source_views(const std::vector<std::size_t>& positions, const LoadedDesign& design) {
  std::vector<SourceView> views;
  core::reserve_bounded(views, positions.size());
  extend_source_views(views, positions, design);
  return views;
}

}  // namespace norvex::design::internal::source
