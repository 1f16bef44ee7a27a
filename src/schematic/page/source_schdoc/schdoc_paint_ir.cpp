/*
 * Turns a parsed schematic document into a finished paint document. The inputs are checked first,
 * then the page is imported, and a view is assembled that ties together the document, its
 * contacts, the runtime values and the caller's options. That view, a font registry and an image
 * registry are shared by the sheet and item painters, which write in drawing order into one sink.
 * The sink is finished last, with the pictures the registry gathered. Any failing step returns its
 * error at once, so a caller never gets half a page.
 */
#include "schematic/page/source_schdoc/schdoc_paint_ir.hpp"

#include <set>
#include <span>
#include <utility>
#include <variant>

#include "core/unicode_text.hpp"
#include "schematic/source/source_view/page_approximations.hpp"
#include "schematic/source/source_document/native_import_error.hpp"
#include "schematic/page/source_document_import/native_import.hpp"
#include "schematic/source/source_datetime_native/host_datetime.hpp"
#include "schematic/source/source_image/image_resources.hpp"
#include "schematic/source/source_parameter_context/runtime_system_service.hpp"
#include "schematic/contact_painters/source_object_approximation/object_approximation.hpp"
#include "schematic/page/source_schdoc/document_items.hpp"
#include "schematic/document/paint_validation/paint_validation_error.hpp"
#include "schematic/source/source_view/sheet_geometry.hpp"
#include "sch/primitives/sheet_header_record.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using Error = SourceRenderError;

// The callers pass string literals, which last for the whole program, so the reason stays readable
// however long the error is kept.
std::unexpected<Error> page_option_refusal(std::string_view reason) {
  return std::unexpected(Error{Error::InvalidOptions{reason}});
}

// Adds a text to the running total of the prepared context and checks both bounds.
bool prepared_text_fits(std::uint64_t& total, std::string_view text) {
  // The UTF-16 limit applies to each text alone, while the byte limit applies to the sum of all of
  // them.
  if (core::utf16_length(text) > kPreparedContextUnitLimit) return false;
  // Comparing with the room that is left avoids adding first and overflowing. The min keeps the
  // unsigned subtraction from wrapping if the total is already past the limit. With a limit of 100
  // and a total of 90, a text of 10 bytes fits and one of 11 does not.
  if (text.size() > kPreparedContextByteLimit - std::min(total, kPreparedContextByteLimit)) return false;
  total += text.size();
  return total <= kPreparedContextByteLimit;
}

}  // namespace

// Conflicting options are refused first, then a malformed date, then a bad path, and the size
// limits come last, so input with several problems reports the earliest of these. Success means
// the context can be used for this source.
SourceRenderResult<void> check_page_inputs(const sch::schdoc::SchDocument& source, const SchDocPaintOptions& options,
                                           const PreparedDocumentContext& context) {
  // The context arrives as its own argument, so a second one inside the options is refused. A path
  // in the options may stay only if it equals the context's path.
  if (options.prepared_context != nullptr ||
      (options.document_path && *options.document_path != context.document_path)) {
    return page_option_refusal("prepared context conflicts with detached options");
  }
  if (options.current_date && !parse_current_date(*options.current_date)) {
    return page_option_refusal("current_date must use M/D/YYYY format");
  }
  // The path must be present and free of embedded null characters. It is compared with the
  // source's path only when the source has one.
  if (context.document_path.empty() || context.document_path.find('\0') != std::string::npos ||
      (source.source_path && *source.source_path != context.document_path)) {
    return page_option_refusal("prepared document path differs from retained source");
  }
  const auto over = [] { return std::unexpected(Error{Error::Limit{"prepared_context_limit"}}); };
  std::uint64_t total = 0;
  if (context.project) {
    const std::uint64_t count = context.project->project_parameters.size();
    // Each parameter is charged 48 before its texts are counted. Dividing the limit instead of
    // multiplying the count keeps a huge count from overflowing. With a limit of 100, two
    // parameters pass with a charge of 96 and three are refused.
    if (count > kPreparedContextByteLimit / 48) return over();
    total = 48 * count;
  }
  if (!prepared_text_fits(total, context.document_path)) return over();
  if (context.sheet_number && !prepared_text_fits(total, *context.sheet_number)) return over();
  if (context.sheet_total && !prepared_text_fits(total, *context.sheet_total)) return over();
  if (context.project) {
    if (!prepared_text_fits(total, context.project->project_name)) return over();
    for (const auto& [name, value] : context.project->project_parameters) {
      if (!prepared_text_fits(total, name) || !prepared_text_fits(total, value)) return over();
    }
  }
  return {};
}

namespace {

// The page's runtime values from its prepared facts.
source_parameter_context::RuntimeSystemFacts runtime_facts(const PreparedDocumentContext& context,
                                                           const sch::schdoc::SchDocument& source) {
  // The project parameters and the source are stored as addresses, so both must outlive the facts
  // and whatever is built from them.
  source_parameter_context::RuntimeSystemFacts facts;
  facts.document_path = context.document_path;
  if (context.project) {
    facts.project_name = context.project->project_name;
    facts.project_parameters = &context.project->project_parameters;
  }
  facts.sheet_number = context.sheet_number;
  facts.sheet_total = context.sheet_total;
  if (context.modified_time) {
    // The 64-bit time is split into two halves: 0x500000007 gives a low part of 7 and a high part
    // of 5. Without a modified time, the three file time fields keep their defaults.
    const std::uint64_t time = source_parameter_context::windows_file_time_from_unix_nanoseconds(*context.modified_time);
    facts.file_time_known = true;
    facts.file_time_low = static_cast<std::uint32_t>(time);
    facts.file_time_high = static_cast<std::uint32_t>(time >> 32);
  }
  facts.retained_source = &source;
  return facts;
}

// Gathers the ids of the pictures that are drawn, then erases every resource whose id is not among
// them. With resources a and b and two commands drawing b, the set holds b once and a is removed.
// The set holds views into the commands, which stay unchanged meanwhile.
void keep_shown_resources(std::span<const paint_ir::PaintCommand> commands,
                          std::vector<paint_ir::PaintResource>& resources) {
  std::set<std::string_view> shown;
  for (const auto& command : commands) {
    if (const auto* image = std::get_if<paint_ir::DrawImage>(&command.kind)) shown.insert(image->resource_id);
  }
  std::erase_if(resources, [&](const paint_ir::PaintResource& r) { return !shown.contains(r.id); });
}

}  // namespace

SourceRenderResult<paint_ir::PaintIrDocument> build_schdoc_paint_ir(
    const sch::schdoc::SchDocument& source, const SchDocPaintOptions& options, const PreparedDocumentContext& context,
    const NativeItemPainters& painters, const std::function<CalendarDate()>& today,
    const source_datetime_native::HostDateTimeSources* host) {
  using paint_ir::PaintGroupKind;
  using paint_ir::PaintPass;
  if (auto checked = check_page_inputs(source, options, context); !checked) return platform::forward_error(checked);
  // The runtime facts point into this local copy, which lives until the page is finished.
  const PreparedDocumentContext prepared = context;

  source_document_import::NativeImportOptions import_options;
  if (options.import_limits) import_options.detail_limits = std::pair{options.import_limits->first, options.import_limits->second};
  import_options.sheet_admission = options.paint_sheet;
  import_options.parameter_flag = options.import_flags[0];
  import_options.model_flag = options.import_flags[1];
  import_options.approximations = options.approximations;
  import_options.known_source_keys = options.known_source_keys;
  auto imported = source_document_import::import_native_page(source, import_options);
  if (!imported) return platform::forward_error(imported);
  const SourceDocument& document = imported->document;

  const SourceViewTables tables = source_view_tables(document);
  SourceView view = document_view(document, &source, tables, NativeShapeFrame::standard());
  view.contacts = &imported->contacts;
  // The import's runtime service knows no prepared facts; the page's take its place.
  imported->service = source_parameter_context::RuntimeSystemService(
      runtime_facts(prepared, source), host != nullptr ? *host : source_datetime_native::HostDateTimeSources::standard());
  view.runtime_service = &imported->service;
  if (options.component_render_overrides) view.placed_designators = &options.component_render_overrides;
  view.approximations = options.approximations;
  if (options.linked_images) view.linked_images = &options.linked_images;
  // The painters need at least a root slot, and the admission table must have one entry for each
  // slot, or an index would refer to the wrong object.
  if (document.slot_count() == 0 || tables.table_a.size() != document.slot_count()) {
    return std::unexpected(Error{Error::InvalidSource{"view admission length or root differs"}});
  }
  auto sheet = root_sheet_record(view);
  if (!sheet) return platform::forward_error(sheet);
  auto geometry = sheet_zone_counts(**sheet);
  if (!geometry) return platform::forward_error(geometry);

  paint_ir::PaintIrDocument header;
  // Sheet coordinates are divided by 10000 to give mils, so 115000000 becomes 11500. The floating
  // divisor keeps fractions, so 5000 becomes 0.5.
  header.viewport_mil = paint_ir::NumberList{geometry->outer.x0 / 10000.0, geometry->outer.y0 / 10000.0,
                                             geometry->outer.x1 / 10000.0, geometry->outer.y1 / 10000.0};
  auto sink = PaintSink::set_header(std::move(header));
  if (!sink) return platform::forward_error(sink);

  FontRegistry fonts(source.fonts, view.frame);
  const std::int64_t system_font = (*sheet)->system_font.value;
  // A system font reference must be positive; zero and negative values are refused on slot 0, the
  // root.
  if (system_font <= 0) {
    return std::unexpected(Error{Error::UnsupportedAppearance{0, "unqualified_document_system_font_reference"}});
  }
  // Only success matters here, as the value is not used. A system font that cannot be normalized
  // stops the page before any group is opened.
  if (auto normalized = fonts.normalized_font_identity(0, fonts.native_font_identity(system_font), 90); !normalized) {
    return platform::forward_error(normalized);
  }
  ImageResourceRegistry registry(options.image_cache);
  ImageResourceRegistry* images = &registry;

  if (auto r = sink->begin_group(PaintGroupKind::Root, PaintPass::Ordinary, std::nullopt); !r) return platform::forward_error(r);
  if (auto r = sink->begin_group(PaintGroupKind::Document, PaintPass::Ordinary, std::nullopt); !r) return platform::forward_error(r);
  if (options.paint_sheet) {
    // The background goes in before the root's source group is opened, so it lies beneath the
    // sheet and outside that group.
    if (auto r = workspace_background(view, geometry->width, geometry->height, *sink); !r) return platform::forward_error(r);
    if (auto r = open_root_source_group(view, *sink); !r) return platform::forward_error(r);
    SchDocPaintOptions sheet_options = options;
    sheet_options.prepared_context = nullptr;
    // The path comes from the prepared context, so the sheet painter has it even when the caller
    // left it out of the options.
    sheet_options.document_path = prepared.document_path;
    if (auto r = paint_sheet(&source, sheet_options, *geometry, view, fonts, *sink, painters, today); !r) {
      return platform::forward_error(r);
    }
  }
  if (auto r = paint_document_items(view, fonts, images, *sink, document, painters, &prepared); !r) {
    return platform::forward_error(r);
  }
  if (options.paint_sheet) {
    // This closes the group opened by open_root_source_group, which exists only when the sheet is
    // painted. The two ends after it close the document group and then the root group.
    if (auto r = sink->end_group(); !r) return platform::forward_error(r);
  }
  if (auto r = sink->end_group(); !r) return platform::forward_error(r);
  if (auto r = sink->end_group(); !r) return platform::forward_error(r);
  // Drained only now because the painters add pictures to the registry while they draw.
  std::vector<paint_ir::PaintResource> resources = registry.drain_resources();
  // A picture of an object whose drawing was taken back may have been registered before it was
  // refused; the page keeps only the pictures it shows.
  if (options.approximations != nullptr && !options.approximations->empty()) {
    // This reads the sink's commands, so it has to run before finish_document is called on the
    // moved sink.
    keep_shown_resources(sink->commands(), resources);
    options.approximations->attach_sources(tables.source_links);
    options.approximations->attach_names([&](std::uint64_t slot) { return approximated_object_name(document, slot, view); });
  }
  auto finished = std::move(*sink).finish_document(std::move(resources));
  if (finished && options.text_bytes != nullptr) *options.text_bytes = sink->totals().canonical_bytes;
  return finished;
}

void give_back_page_commands(paint_ir::PaintIrDocument& document) {
  // The exchange leaves the document with an empty command list while its other members stay as
  // they were, so anything that still needs the commands must read them first.
  PaintSink::give_back_commands(std::exchange(document.commands, {}));
}

// The room is sized by the command limit of paint validation, so the two stay in step if that
// limit changes.
void make_page_command_room() { PaintSink::make_command_room(paint_validation::kCommandLimit); }

}  // namespace norvex::schematic
