/*
 * Turns a loaded design into the hierarchy records that the rest of the compile reads, one extract
 * step at a time, each writing its product into a shared HierarchyExtraction. The options and the
 * logical hierarchy come first: the logical step also stores the validated limits that later steps
 * read. The physical hierarchy and the sheet inputs build on it, the aggregates on both, and the
 * local nets and component paths on what was made before them. A step returns its first error
 * unchanged and stores its main product only once it is complete.
 */
#include "design/internal/project/project_options.hpp"
#include "design/internal/annotation/annotation_file.hpp"
#include "design/internal/assembly_parts/hierarchy_extraction.hpp"

#include <algorithm>
#include <limits>
#include <new>

#include "core/checked_arithmetic.hpp"
#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/assembly_parts/component_paths.hpp"
#include "design/internal/assembly_parts/interface_sheet_symbols.hpp"
#include "design/internal/assembly_parts/local_compile/local_compile.hpp"
#include "design/internal/assembly_parts/multipart_designators.hpp"
#include "design/internal/sheet_inputs/sheet_inputs.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/inter_sheet_aggregate/inter_sheet_aggregate.hpp"
#include "design/internal/inter_sheet_scalar/inter_sheet_scalar.hpp"
#include "design/internal/local_aggregate/extract/sheet_masks.hpp"
#include "design/internal/local_scalar/compiler_parts/sheet_entry_point.hpp"
#include "design/internal/logical_hierarchy/logical_hierarchy.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/physical_hierarchy/physical_hierarchy.hpp"
#include "design/internal/project/project_parameters.hpp"
#include "design/internal/source/source_fields.hpp"
#include "design/internal/source/source_records.hpp"
#include "design/source_names.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/components/text_item_record.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

// Errors met while reading the sources carry the first name, and limit errors of the logical
// records and counts carry the second.
constexpr std::string_view kExtractPhase = "logical_hierarchy_extract";
constexpr std::string_view kLogical = "logical_hierarchy";

using sch::SchRecordVariant;

// Whether two texts are equal once fully lower-cased, character by character.
bool equal_lowercased(std::string_view a, std::string_view b) {
  naming::LowercaseCharCursor left(a);
  naming::LowercaseCharCursor right(b);
  while (true) {
    const auto l = naming::next_lowercase_char(left);
    const auto r = naming::next_lowercase_char(right);
    // The end of a text reads as an empty optional, so a text that is a prefix of the other
    // differs here, and two that end together pass on to the next line.
    if (l != r) return false;
    if (!l) return true;
  }
}

// Gives no number for a missing text or for "*". An empty text is kept as an empty number, unlike
// the DocumentNumber rules further down, where empty also means none.
std::optional<std::string> numbering_text(std::optional<std::string_view> text) {
  if (!text || *text == "*") return std::nullopt;
  return std::string(*text);
}

// Cuts after the last separator of either kind, so paths written with slashes, backslashes or both
// work. A path without a separator is returned whole, and one that ends in a separator gives an
// empty name. The view points into the given path.
std::string_view file_name_of(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Carries the fractions along with the whole parts, so the strict containment tests below are not
// decided on rounded points.
netlist::ConnectivityPoint point_of(const sch::SchPoint& p) { return {p.x.whole, p.y.whole, p.x.fraction, p.y.fraction}; }

// Whether a mask strictly holds the symbol's location and, when it has entries, the connection
// point of every entry; masks are tried in order.
DesignResult<bool> symbol_masked(const source::SheetSymbolFields& bound, const sch::SheetSymbolRecord& symbol,
                                 const std::vector<local_scalar::CompileMaskRect>& masks) {
  const netlist::ConnectivityPoint location = point_of(symbol.location);
  for (const local_scalar::CompileMaskRect& mask : masks) {
    if (!mask.strictly_contains(location)) continue;
    // Stays true for a symbol without entries, which is then masked by its location alone.
    bool all = true;
    for (const source::OrdinalSourceField& bound_entry : bound.entries) {
      const auto* entry = bound_entry.field.record->get_if<SchRecordVariant::SheetEntry>();
      const local_scalar::compiler_parts::SheetEntryPlacement placement{
          symbol.x_size.value, symbol.x_size_frac.value, symbol.y_size.value, symbol.y_size_frac.value,
          entry->side.value,   entry->distance_from_top.whole, 0, entry->distance_from_top.fraction};
      auto point = local_scalar::compiler_parts::sheet_entry_connection_point(location, placement);
      if (!point) return platform::forward_error(point);
      // One entry outside rules out this mask only, and the next mask is still tried. Masks do not
      // add up: if one holds the location and half the entries and another the other half, the
      // symbol is not masked.
      if (!mask.strictly_contains(*point)) {
        all = false;
        break;
      }
    }
    if (all) return true;
  }
  return false;
}

// Binds the names, file names and entries of a sheet to their symbols, reads the sheet's compile
// masks once, and then makes one extract per bound symbol in the bound order. Any failure drops
// the whole list.
DesignResult<std::vector<logical_hierarchy::SheetSymbolExtract>> gather_sheet_symbols(
    const source::LoadedSchematicSource& source) {
  auto bound = source::bind_sheet_symbol_fields(source.document, source.source_ignore);
  if (!bound) return platform::forward_error(bound);
  const source::SourceExtractionContext context{source.source_identity, &source.document, &source.source_ignore};
  auto masks = local_aggregate::extract_compile_masks(context);
  if (!masks) return platform::forward_error(masks);
  std::vector<logical_hierarchy::SheetSymbolExtract> symbols;
  if (auto r = reserve_items(symbols, bound->size(), kExtractPhase, "logical_sheet_symbols"); !r) {
    return platform::forward_error(r);
  }
  for (const source::SheetSymbolFields& fields : *bound) {
    const auto* symbol = fields.symbol.record->get_if<SchRecordVariant::SheetSymbol>();
    logical_hierarchy::SheetSymbolExtract extract;
    const std::string_view uid = source::sheet_symbol_unique_id(*symbol);
    std::string id;
    // A symbol without a unique id is named after its ordinal, for example sheet_symbol:4, so it
    // still has an id that differs from its neighbours' in the sheet.
    if (uid.empty()) {
      id = "sheet_symbol:";
      append_decimal(id, fields.symbol_ordinal);
    } else {
      id = std::string(uid);
    }
    // The copies report through one shared result, which is read once after the last of them
    // instead of after each.
    FieldCopier copy(kExtractPhase);
    copy(extract.source_object_id, id, "sheet_symbol_source_id");
    copy(extract.source_occurrence_id, id, "sheet_symbol_source_occurrence_id");
    if (fields.sheet_name) {
      copy(extract.designator, fields.sheet_name->record->get_if<SchRecordVariant::SheetName>()->text.value.view(),
           "sheet_symbol_designator");
    }
    // A symbol without a file name keeps the default child file name; it is not dropped here.
    if (fields.sheet_file_name) {
      copy(extract.child_filename, fields.sheet_file_name->record->get_if<SchRecordVariant::FileName>()->text.value.view(),
           "sheet_symbol_child_filename");
    }
    if (!copy.result()) return platform::forward_error(copy.result());
    // The entry count comes first, then the whole parts of the location; the fractions are left
    // out.
    extract.source_position = {fields.entry_count, symbol->location.x.whole, symbol->location.y.whole};
    // A record without an index counts as index 0.
    extract.index_in_sheet = symbol->common.index_in_sheet().value_or(0);
    auto masked = symbol_masked(fields, *symbol, *masks);
    if (!masked) return platform::forward_error(masked);
    extract.compile_masked = *masked;
    symbols.push_back(std::move(extract));
  }
  return symbols;
}

// The project's DocumentNumber: the first parameter of that name (case ignored) decides; an
// empty value or "*" gives none.
DesignResult<std::optional<std::string>> project_document_number(const source::LoadedDesign& design) {
  // No project, no such parameter, and a value that is empty or "*" give the same empty optional,
  // so a caller cannot tell them apart. An error means the parameters could not be read.
  if (!design.project) return std::optional<std::string>();
  auto parameters = project::project_parameter_rows(*design.project);
  if (!parameters) return platform::forward_error(parameters);
  for (const project::ProjectParameter& parameter : *parameters) {
    if (naming::compare_ignore_case(parameter.name, "DocumentNumber") != 0) continue;
    if (parameter.value.empty() || parameter.value == "*") return std::optional<std::string>();
    return std::optional<std::string>(parameter.value);
  }
  return std::optional<std::string>();
}

}  // namespace

project::ProjectOptions default_project_options(bool allow_device_sheet_editing) {
  project::ProjectOptions options;
  options.hierarchy_mode = "GLOBAL";
  // Matches the text above: hierarchy_mode_name gives GLOBAL for 3, so the two must be changed
  // together.
  options.hierarchy_mode_value = 3;
  options.effective_hierarchy_mode = "GLOBAL";
  options.allow_port_net_names = false;
  options.allow_sheet_entry_net_names = true;
  options.allow_device_sheet_editing = allow_device_sheet_editing;
  options.channel_room_naming_style = 0;
  options.channel_room_level_separator = "_";
  options.new_indexing_of_sheet_symbols = true;
  options.deferred_options = {"UniqueIdsMappings"};
  return options;
}

// Maps the numeric mode to its name by position, so 2 is HIERARCHICAL and 4 is
// STRICT_HIERARCHICAL. A value of 5 or more gives UNKNOWN instead of reading past the table; a new
// name needs the bound raised with it.
std::string_view hierarchy_mode_name(std::uint64_t mode) {
  static constexpr std::string_view kNames[] = {"AUTOMATIC", "FLAT", "HIERARCHICAL", "GLOBAL", "STRICT_HIERARCHICAL"};
  return mode < 5 ? kNames[mode] : std::string_view("UNKNOWN");
}

// Reads from every sheet what the logical documents need, without charging any string budget yet.
// The project's own document number is looked up once up front, since several sheets may fall back
// to it.
DesignResult<std::vector<LogicalDocumentSource>> gather_logical_document_sources(const source::LoadedDesign& design) {
  auto project_number = project_document_number(design);
  if (!project_number) return platform::forward_error(project_number);
  std::vector<LogicalDocumentSource> sources;
  if (auto r = reserve_items(sources, design.compile_order.size(), kExtractPhase, "logical_documents"); !r) {
    return platform::forward_error(r);
  }
  // The result follows the compile order, not the order of the loaded sources, and the position
  // reached here later becomes the document's ordinal and part of its id.
  for (const std::size_t index : design.compile_order) {
    const source::LoadedSchematicSource& loaded = design.schematic_sources[index];
    LogicalDocumentSource source;
    // The sheet's numbers, found in one walk of its records.
    constexpr std::string_view kNumberNames[] = {"SheetNumber", "DocumentNumber"};
    // The slots line up with the names above: 0 is SheetNumber and 1 is DocumentNumber. A slot
    // stays empty when the sheet lacks the parameter.
    std::optional<std::string_view> numbers[std::size(kNumberNames)];
    logical_hierarchy::find_document_parameter_texts(loaded.document, loaded.source_ignore, kNumberNames, numbers);
    const std::optional<std::string_view> sheet_number = numbers[0];
    if (design.project) {
      const auto& documents = design.project->documents;
      for (std::size_t d = 0; d < documents.size(); ++d) {
        // Project documents without a normalized path cannot match, and the first match decides. A
        // sheet that matches none keeps no project index, so it later has no numbering position
        // and its page is not marked for automatic numbering.
        if (!documents[d].normalized_path || !equal_lowercased(*documents[d].normalized_path, loaded.source_identity)) {
          continue;
        }
        source.project_document_index = d;
        source.device_sheet = documents[d].is_device_sheet;
        break;
      }
    }
    if (source.device_sheet) {
      // The number is kept as written here, "*" included, while the sheet number set further down
      // drops "*".
      source.preserved_device_sheet_number = sheet_number ? std::optional<std::string>(*sheet_number) : std::nullopt;
      if (design.saved_structure && !design.saved_structure->sheet_numbers.empty()) {
        const auto& saved = design.saved_structure->sheet_numbers;
        // Walks backwards so that the last saved entry for this sheet wins, and that entry
        // replaces the number taken from the sheet itself. Without a match the sheet's own number
        // stays.
        for (auto entry = saved.rbegin(); entry != saved.rend(); ++entry) {
          if (!equal_lowercased(entry->first, loaded.source_identity)) continue;
          source.preserved_device_sheet_number = entry->second;
          break;
        }
      }
    }
    auto symbols = gather_sheet_symbols(loaded);
    if (!symbols) return platform::forward_error(symbols);
    source.sheet_symbols = std::move(*symbols);
    FieldCopier copy(kExtractPhase);
    copy(source.source_path, loaded.source_identity, "logical_source_path");
    copy(source.file_name, file_name_of(loaded.source_identity), "logical_file_name");
    if (!copy.result()) return platform::forward_error(copy.result());
    // Records that the parameter exists whatever its value: a sheet whose SheetNumber is "*" has
    // this set to true and yet has no sheet number.
    source.has_sheet_number_parameter = sheet_number.has_value();
    source.sheet_number = numbering_text(sheet_number);
    const std::optional<std::string_view> own_number = numbers[1];
    // The project's number is a fallback only for a sheet that has the parameter. With a project
    // number of D7, a sheet value of A1 stays A1, an empty one or "*" becomes D7, and a sheet
    // without the parameter gets none.
    if (own_number) {
      source.document_number =
          own_number->empty() || *own_number == "*" ? *project_number : std::optional<std::string>(*own_number);
    }
    source.component_count = source::count_unignored_components(loaded.document, loaded.source_ignore);
    sources.push_back(std::move(source));
  }
  return sources;
}

// Makes a document record and its lookup keys for each source, in the same order. The ids and
// copied texts are charged to the counts that the caller goes on using, so the total covers the
// later logical steps too.
DesignResult<LogicalDocumentRecords> build_logical_documents(const std::vector<LogicalDocumentSource>& sources,
                                                             logical_hierarchy::LogicalCounts& counts) {
  LogicalDocumentRecords records;
  if (auto r = reserve_items(records.documents, sources.size(), kLogical, "logical_documents"); !r) {
    return platform::forward_error(r);
  }
  if (auto r = reserve_items(records.keys, sources.size(), kLogical, "logical_document_keys"); !r) {
    return platform::forward_error(r);
  }
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const LogicalDocumentSource& source = sources[i];
    // The length is worked out before any text is made. The fixed part is 9 bytes, for "logical:"
    // and the second colon. At position 12 a path of 10 bytes gives 9 + 2 + 10 = 21, and an empty
    // path gives 21 as well, as logical:12:document12.
    const std::uint64_t digits = decimal_length(static_cast<std::uint64_t>(i));
    const std::uint64_t tail = source.source_path.empty() ? 8 + digits : source.source_path.size();
    std::uint64_t length = 0;
    if (core::add_wraps(9 + digits, tail, &length)) return std::unexpected(logical_hierarchy::logical_count_overflow());
    if (length > counts.limits.generated_string_bytes) {
      return std::unexpected(limit_exceeded(kLogical, "logical_document_id", length, counts.limits.generated_string_bytes));
    }
    // Charged after the limit for a single string has passed and before the id is allocated, so a
    // refused id costs no memory.
    if (auto r = counts.generated_string_bytes.add(length); !r) return platform::forward_error(r);
    // Reserves the computed length, so the appends below must add up to exactly that; a change to
    // the id's form has to change the sum above too.
    auto id = reserve_text(length, kLogical, "logical_document_id");
    if (!id) return platform::forward_error(id);
    id->append("logical:");
    append_decimal(*id, static_cast<std::uint64_t>(i));
    id->push_back(':');
    if (source.source_path.empty()) {
      id->append("document");
      append_decimal(*id, static_cast<std::uint64_t>(i));
    } else {
      id->append(source.source_path);
    }
    logical_hierarchy::LogicalDocument document;
    document.logical_document_id = std::move(*id);
    // Charges a text and copies it in one call; the resource name tells in the error which field
    // did not fit.
    const auto account = [&](std::string_view text, std::string_view resource) {
      return copy_charged_text(counts.generated_string_bytes, text, counts.text(resource));
    };
    auto path = account(source.source_path, "logical_source_path");
    if (!path) return platform::forward_error(path);
    document.source_path = std::move(*path);
    auto file = account(source.file_name, "logical_file_name");
    if (!file) return platform::forward_error(file);
    document.file_name = std::move(*file);
    for (const auto& [target, text, resource] :
         {std::tuple{&document.sheet_number, &source.sheet_number, "logical_sheet_number"},
          std::tuple{&document.preserved_device_sheet_number, &source.preserved_device_sheet_number,
                     "logical_preserved_device_sheet_number"},
          std::tuple{&document.document_number, &source.document_number, "logical_document_number"}}) {
      // An absent text is skipped, so it is neither charged nor turned into an empty string.
      if (!*text) continue;
      auto copy = account(**text, resource);
      if (!copy) return platform::forward_error(copy);
      *target = std::move(*copy);
    }
    // Makes room for one id per sheet symbol; the list itself is still empty when this function
    // returns.
    if (auto r = reserve_items(document.document_sheet_symbol_ids, source.sheet_symbols.size(), kLogical,
                               "document_sheet_symbol_ids");
        !r) {
      return platform::forward_error(r);
    }
    document.numbering_position = source.project_document_index;
    document.ordinal = i;
    document.component_source_count = source.component_count;
    document.takes_sheet_number = source.has_sheet_number_parameter;
    document.is_device_sheet = source.device_sheet;
    logical_hierarchy::LogicalDocumentKeys keys;
    // The name keys are bounded by the limit for a single string but are not added to the running
    // total.
    auto name_key = naming::make_name_key(document.file_name, counts.limits.generated_string_bytes, "file_name_key");
    if (!name_key) return platform::forward_error(name_key);
    keys.file_name_key = std::move(*name_key);
    auto stem_key = naming::make_name_key(logical_hierarchy::strip_schematic_extension(document.file_name),
                                          counts.limits.generated_string_bytes, "file_stem_key");
    if (!stem_key) return platform::forward_error(stem_key);
    keys.file_stem_key = std::move(*stem_key);
    // The path key is given the largest possible limit, so its length is in effect bounded by the
    // source path, which has already been charged.
    auto path_key = lowercase_with_limit(document.source_path, kLogical, "source_path_key",
                                         std::numeric_limits<std::uint64_t>::max());
    if (!path_key) return platform::forward_error(path_key);
    keys.source_path_key = std::move(*path_key);
    // Position i in both lists means the same document, and the hierarchy compile receives the two
    // side by side, so they must be filled together.
    records.documents.push_back(std::move(document));
    records.keys.push_back(std::move(keys));
  }
  return records;
}

namespace {

// The steps after the logical hierarchy read the options it was built under.
DesignResult<const project::ProjectOptions*> resolved_options(const HierarchyExtraction& extraction) {
  // Reached when the options have not been resolved yet; the steps that need them then fail with
  // an invariant error instead of reading an empty optional.
  if (!extraction.options) return std::unexpected(compiler_assembly_invariant("assembly project options are absent"));
  // Points into the extraction, so it holds only as long as the options there are not replaced.
  return &*extraction.options;
}

}  // namespace

// Settles the project options and the annotation state. It reads nothing that the other steps
// make, and it has to run before the physical hierarchy, the local nets and the component paths,
// which ask for the options.
DesignResult<void> resolve_compile_options(const ExtractionSource& source, HierarchyExtraction& extraction) {
  const source::LoadedDesign& design = source.design;
  if (design.project) {
    // The mode goes in by name, so a numeric mode outside the known ones arrives as UNKNOWN.
    auto options = project::resolve_project_options(*design.project, hierarchy_mode_name(design.effective_hierarchy_mode),
                                                    source.allow_device_sheet_editing);
    if (!options) return platform::forward_error(options);
    extraction.options = std::move(*options);
  } else {
    extraction.options = default_project_options(source.allow_device_sheet_editing);
  }
  if (design.annotation_state) {
    auto state = annotation::annotation_state_from_file(*design.annotation_state);
    if (!state) return platform::forward_error(state);
    extraction.annotation_state = std::move(*state);
  } else {
    annotation::AnnotationState absent;
    // Without an annotation file the extraction still gets a state, marked as absent, in place of
    // whatever it held.
    absent.status = "absent";
    extraction.annotation_state = std::move(absent);
  }
  return {};
}

// Builds the logical hierarchy in one chain: gather the sources, check the counts, make the
// documents, link the symbols, check for cycles, choose the top document and find what lies off
// the main path. Each link reads the product of the one before, so the order is fixed.
DesignResult<void> extract_logical_hierarchy(const ExtractionSource& source, HierarchyExtraction& extraction) {
  const source::LoadedDesign& design = source.design;
  const std::uint64_t mode = design.effective_hierarchy_mode;
  auto sources = gather_logical_document_sources(design);
  if (!sources) return platform::forward_error(sources);
  std::optional<std::string> saved_top_level;
  // Modes 2 and 4 are HIERARCHICAL and STRICT_HIERARCHICAL; in other modes the saved choice is not
  // used. An index past the loaded sources is treated as no choice, not as an error.
  if ((mode == 2 || mode == 4) && design.top_level_document &&
      *design.top_level_document < design.schematic_sources.size()) {
    auto copy = try_copy_string(design.schematic_sources[*design.top_level_document].source_identity, kExtractPhase,
                                "saved_top_level_identity");
    if (!copy) return platform::forward_error(copy);
    saved_top_level = std::move(*copy);
  }
  auto limits = project::validate_design_limits(design.limits);
  if (!limits) return platform::forward_error(limits);
  // The validated limits are stored for the steps that follow, which take them from the extraction
  // and not from the design.
  extraction.limits = *limits;
  if (sources->size() > limits->schematic_documents) {
    return std::unexpected(limit_exceeded(kLogical, "schematic_documents", sources->size(), limits->schematic_documents));
  }
  std::uint64_t symbol_total = 0;
  for (const LogicalDocumentSource& source : *sources) {
    // A sum that wrapped round would come out small and slip under the ceiling below, so the
    // overflow is an error of its own.
    if (core::add_wraps(symbol_total, source.sheet_symbols.size(), &symbol_total)) {
      return std::unexpected(logical_hierarchy::logical_count_overflow());
    }
  }
  if (symbol_total > limits->sheet_symbols) {
    return std::unexpected(limit_exceeded(kLogical, "sheet_symbols", symbol_total, limits->sheet_symbols));
  }

  // One set of counts serves the whole chain, so the string charges of the calls below add up
  // against a single total.
  logical_hierarchy::LogicalCounts counts(*limits);
  auto records = build_logical_documents(*sources, counts);
  if (!records) return platform::forward_error(records);
  logical_hierarchy::LogicalHierarchy& hierarchy = extraction.logical_hierarchy;
  // Moved into place before the symbols are linked, because the calls below work on the documents
  // where they will stay.
  hierarchy.documents = std::move(records->documents);
  std::vector<std::vector<logical_hierarchy::SheetSymbolExtract>> extracts;
  if (auto r = reserve_items(extracts, sources->size(), kLogical, "logical_sheet_symbols"); !r) {
    return platform::forward_error(r);
  }
  // Takes the symbols out of the gathered sources, which are not to be read for them again. Item i
  // still belongs to document i.
  for (LogicalDocumentSource& source : *sources) extracts.push_back(std::move(source.sheet_symbols));
  auto table = logical_hierarchy::compile_logical_hierarchy(extracts, hierarchy.documents, records->keys, counts);
  if (!table) return platform::forward_error(table);
  auto graph =
      logical_hierarchy::check_sheet_symbol_cycles(hierarchy.documents, *table, extraction.diagnostics, counts);
  if (!graph) return platform::forward_error(graph);
  // The parent counts from the cycle check help to pick the candidates, the child counts to choose
  // among them, and the edges with their ranges to walk from the chosen top.
  auto candidates = logical_hierarchy::collect_top_level_candidates(saved_top_level, hierarchy.documents,
                                                                   graph->hierarchy_parent_counts, counts);
  if (!candidates) return platform::forward_error(candidates);
  auto top = logical_hierarchy::choose_top_level_document(hierarchy.documents, *candidates,
                                                          graph->hierarchy_child_counts, counts);
  if (!top) return platform::forward_error(top);
  auto off_path = logical_hierarchy::find_main_path_documents(*top, hierarchy.documents, graph->hierarchy_edges,
                                                              graph->hierarchy_edge_ranges, counts);
  if (!off_path) return platform::forward_error(off_path);
  hierarchy.no_main_path_document_ids = std::move(*off_path);
  // There may be no top document; the top id is then left untouched and the step still succeeds.
  if (*top) {
    auto id = logical_hierarchy::top_level_document_id(counts, hierarchy.documents, **top);
    if (!id) return platform::forward_error(id);
    hierarchy.top_level_document_id = std::move(*id);
  }
  auto edges = logical_hierarchy::build_managed_hierarchy_edges(graph->hierarchy_edges.size());
  if (!edges) return platform::forward_error(edges);
  hierarchy.managed_edges = std::move(*edges);
  // Room for every edge is reserved, so the copies do not allocate.
  hierarchy.managed_edges.insert(hierarchy.managed_edges.end(), graph->hierarchy_edges.begin(),
                                 graph->hierarchy_edges.end());
  hierarchy.sheet_symbols = std::move(table->logical_sheet_symbols);
  // Read at the end, once the charges of the whole chain have been made.
  hierarchy.generated_string_bytes = counts.generated_string_bytes.used;
  return {};
}

// Needs the options, the logical hierarchy and the limits from the earlier steps.
DesignResult<void> extract_physical_hierarchy(const ExtractionSource& source, HierarchyExtraction& extraction) {
  auto options = resolved_options(extraction);
  if (!options) return platform::forward_error(options);
  const source::LoadedDesign& design = source.design;
  // Null when the design has no annotation file. The numbers come from the loaded file itself, not
  // from the annotation state kept in the extraction.
  const auto* sheet_numbers = design.annotation_state ? &design.annotation_state->sheet_numbers : nullptr;
  auto physical = physical_hierarchy::build_physical_hierarchy(extraction.logical_hierarchy, **options, sheet_numbers,
                                                               extraction.limits);
  if (!physical) return platform::forward_error(physical);
  extraction.physical_hierarchy = std::move(*physical);
  return {};
}

// Reads the sheets again for their own contents, with the logical hierarchy and the stored limits
// as a guide, so the logical step must come first. The aggregates, the net scope, the local nets
// and the component paths read the result.
DesignResult<void> extract_sheet_inputs(const ExtractionSource& source, HierarchyExtraction& extraction) {
  auto local_sources = sources::extract_local_sources(source.design, extraction.logical_hierarchy, extraction.limits);
  if (!local_sources) return platform::forward_error(local_sources);
  extraction.sheet_inputs = std::move(*local_sources);
  return {};
}

// Works from the sheet inputs alone and ignores the source. Both the single string limit and the
// total go in, and of the result only the designators are kept.
DesignResult<void> extract_multipart_designators(const ExtractionSource&, HierarchyExtraction& extraction) {
  const project::DesignLimits& limits = extraction.limits;
  auto multipart = assign_multipart_designators(extraction.sheet_inputs, limits.generated_string_bytes,
                                                limits.total_generated_string_bytes);
  if (!multipart) return platform::forward_error(multipart);
  extraction.multipart_designators = std::move(multipart->designators);
  return {};
}

DesignResult<void> extract_document_aggregates(const ExtractionSource&, HierarchyExtraction& extraction) {
  auto model = build_aggregate_builder_input(extraction.logical_hierarchy, extraction.physical_hierarchy.rows,
                                             extraction.sheet_inputs, extraction.limits);
  if (!model) return platform::forward_error(model);
  for (const auto& binding : model->harness_repeat_bindings) {
    // The bindings are copied out while the model is still in hand, since it is moved away after
    // the loop. They are appended, not replaced, so a second run on the same extraction would list
    // them twice.
    if (auto r = push_item(extraction.harness_repeat_bindings,
                           rows::HarnessRepeatBinding{binding.parent_occurrence_id, binding.entry_occurrence_id,
                                                      binding.repeat_values},
                           "compiler_assembly", "harness_repeat_bindings");
        !r) {
      return platform::forward_error(r);
    }
  }
  extraction.aggregate_model = std::move(*model);
  return {};
}

// Needs the logical and physical hierarchies and the sheet inputs. The interface symbols collected
// here serve this one call and are not kept, and the mode goes in as its number, straight from the
// design.
DesignResult<void> extract_effective_net_scope(const ExtractionSource& source, HierarchyExtraction& extraction) {
  auto interfaces = collect_interface_sheet_symbols(extraction.logical_hierarchy, extraction.sheet_inputs);
  if (!interfaces) return platform::forward_error(interfaces);
  auto scope = inter_sheet_scalar::validation::resolve_effective_net_scope(
      extraction.physical_hierarchy.rows, *interfaces, source.design.effective_hierarchy_mode, extraction.limits);
  if (!scope) return platform::forward_error(scope);
  extraction.net_scope = std::move(*scope);
  return {};
}

DesignResult<void> extract_local_nets(const ExtractionSource&, HierarchyExtraction& extraction) {
  auto options = resolved_options(extraction);
  if (!options) return platform::forward_error(options);
  // The model is optional and is set by the aggregates step; without this test a wrong order of
  // steps would dereference an empty optional below.
  if (!extraction.aggregate_model) {
    return std::unexpected(compiler_assembly_invariant("inter-sheet aggregate model is absent"));
  }
  auto local = local_compile::compile_local_nets({extraction.logical_hierarchy, extraction.sheet_inputs,
                                                  extraction.multipart_designators, **options, extraction.limits,
                                                  &*extraction.aggregate_model, /*keep_document_nets=*/false});
  if (!local) return platform::forward_error(local);
  extraction.local_compile = std::move(*local);
  return {};
}

// Puts together the two hierarchies, the sheet inputs, the multipart designators and the naming
// format from the options, so it has to follow the steps that make them.
DesignResult<void> extract_component_paths(const ExtractionSource& source, HierarchyExtraction& extraction) {
  auto options = resolved_options(extraction);
  if (!options) return platform::forward_error(options);
  const source::LoadedDesign& design = source.design;
  // Stays empty without a project, so the call below gets a null pointer; a project that has no
  // parameters gives a pointer to an empty list instead.
  std::optional<ComponentParameters> project_parameters;
  if (design.project) {
    auto rows = project::project_parameter_rows(*design.project);
    if (!rows) return platform::forward_error(rows);
    project_parameters.emplace();
    // Keeps the order of the rows and any repeated names; the rows are local to this block, so
    // their texts can be moved.
    for (project::ProjectParameter& row : *rows) project_parameters->emplace_back(std::move(row.name), std::move(row.value));
  }
  auto paths = resolve_component_paths({extraction.logical_hierarchy, extraction.physical_hierarchy,
                                        extraction.sheet_inputs, extraction.multipart_designators,
                                        (*options)->channel_designator_format,
                                        project_parameters ? &*project_parameters : nullptr,
                                        design.annotation_state ? &*design.annotation_state : nullptr,
                                        extraction.limits, source.release_spent});
  if (!paths) return platform::forward_error(paths);
  extraction.component_paths = std::move(*paths);
  return {};
}

}  // namespace norvex::design::internal::assembly_parts
