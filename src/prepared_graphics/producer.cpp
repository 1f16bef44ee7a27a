/*
 * Draws one schematic page through a chain of checks and stages; the first failure is returned and
 * no partial product comes out. The public entries differ in where the capture, the instance path
 * and the held compilation come from, and all of them end in `produce_page`. That function settles
 * the limits, matches the page to the capture's own records, loads the document and paints it. The
 * painted commands then feed the JSON, the bindings and the SVG, in that order, because the
 * bindings name the digest of the JSON text. Raw sources, render overrides and the picture cache
 * are lent to callbacks by reference, so they must outlive the stages that call them.
 */
#include "prepared_graphics/producer.hpp"

#include <filesystem>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "core/sha256.hpp"
#include "core/stage_probe.hpp"
#include "design/compile.hpp"
#include "design/drawing.hpp"
#include "design/prepared.hpp"
#include "design/sources.hpp"
#include "platform/forward_error.hpp"
#include "platform/memory.hpp"
#include "prepared_graphics/capture.hpp"
#include "prepared_graphics/instance_path_resolution.hpp"
#include "prepared_graphics/linked_pictures.hpp"
#include "prepared_graphics/paint_json.hpp"
#include "prepared_graphics/raw_sources.hpp"
#include "prepared_graphics/render_overrides.hpp"
#include "schematic/page/source_schdoc/schdoc_paint_ir.hpp"
#include "schematic/page_drawing.hpp"
#include "schematic/source/source_image/image_resource_cache.hpp"
#include "schematic/svg/state/svg_render_options.hpp"
#include "schematic/svg/svg_render.hpp"

namespace norvex::prepared_graphics {

namespace {

using design::GraphContractError;
using design::PreparedGraphicsCapture;

// Tags a refused limit record; `produce_page` and `select_root_design_definition` both use it, so
// bad limits look the same from either road.
SchematicGraphicsError framing(design::SchematicContractError error) {
  return SchematicGraphicsError{SchematicGraphicsError::Framing{std::move(error)}};
}

// Tags a failure in the definition graph, such as an instance path that leads nowhere or a missing
// root definition.
SchematicGraphicsError contract(GraphContractError error) {
  return SchematicGraphicsError{SchematicGraphicsError::Contract{std::move(error)}};
}

// `shared`, when given, is `compilation` itself held for as long as any product lives; without
// it the product gets its own narrowed copy.
SchematicGraphicsResult<PreparedSchematicGraphics> produce_page(
    const design::ValidatedCompilation& compilation, std::shared_ptr<const design::ValidatedCompilation> shared,
    std::shared_ptr<const PreparedGraphicsCapture> capture, std::span<const std::string> instance_path,
    std::string_view realized_page_ref, const design::ContractLimits& limits, schematic::ImageResourceCache* images) {
  // The caller's limits are checked before they are used: a value above its default, such as a
  // recursion depth of 129, is refused and not lowered. What passes is then combined with the
  // compilation's own limits, so a request of 3 aliases against a compilation holding the default
  // gives 3. From here on only `effective` counts.
  auto validated = design::validate_contract_limits(limits);
  if (!validated) return std::unexpected(framing(std::move(validated.error())));
  const design::ContractLimits effective = design::min_contract_limits(compilation, *validated);

  if (auto ok = check_graphics_text_limit(realized_page_ref.size(), effective.max_string_bytes); !ok) {
    return platform::forward_error(ok);
  }
  // The depth is checked before the path is walked: with `max_hierarchy_levels` 0 a path of one
  // step fails here as a collection limit, and not later as an unavailable path.
  if (auto ok = check_graphics_relationships_limit(instance_path.size(), effective.max_hierarchy_levels); !ok) {
    return platform::forward_error(ok);
  }
  for (const std::string& step : instance_path) {
    if (auto ok = check_graphics_text_limit(step.size(), effective.max_string_bytes); !ok) {
      return platform::forward_error(ok);
    }
  }

  // Gives an index into `definitions`, not a copy; `definition` and `page` below point into the
  // caller's compilation and stay valid only while it lives.
  const auto position = resolve_definition_along_path(compilation.compilation, instance_path);
  if (!position) return std::unexpected(contract(position.error()));
  const design::CompilationDefinition& definition = compilation.compilation.definitions[*position];
  // System definitions and definitions with a variant selected are refused before their pages are
  // searched.
  if (definition.system || definition.selected_variant) {
    return std::unexpected(graphics_message_error("prepared schematic graphics require a base Design definition"));
  }
  if (!definition.schematic) return std::unexpected(graphics_message_error("prepared schematic realization unavailable"));
  const design::SchematicPage* page = nullptr;
  for (const auto& candidate : definition.schematic->pages) {
    if (candidate.id == realized_page_ref) {
      page = &candidate;
      break;
    }
  }
  if (page == nullptr) {
    return std::unexpected(
        SchematicGraphicsError{SchematicGraphicsError::UnknownPage{std::string(realized_page_ref)}});
  }

  // A caller of `produce_prepared_schematic_graphics` can pass a null capture, which is caught
  // here. The page has been looked up by now, so an unknown page is reported ahead of a missing
  // capture.
  if (!capture) return std::unexpected(SchematicGraphicsError{SchematicGraphicsError::UnavailableOwnership{}});
  const auto& compiler = capture->compiler;
  if (!capture->compiled_documents) return std::unexpected(graphics_message_error("owned compiler generation unavailable"));
  const design::CapturedCompiledDocuments& documents = *capture->compiled_documents;
  // The compiler may have no context list at all; `context` then stays null and ends in the same
  // failure as a page that is not in the list.
  const auto* contexts = compiler.realized_page_contexts();
  const design::RealizedPageContext* context = nullptr;
  if (contexts != nullptr) {
    for (const auto& candidate : *contexts) {
      if (candidate.page_occurrence_ref == realized_page_ref) {
        context = &candidate;
        break;
      }
    }
  }
  if (context == nullptr) return std::unexpected(graphics_message_error("producer-owned realized page context unavailable"));
  // Finding the page reference in both places is not enough: the two must also name the same
  // physical document. A page whose key was changed to "elsewhere" still finds its context by
  // reference, and is refused here.
  if (context->physical_document_id != page->physical_document_key) {
    return std::unexpected(graphics_message_error("realized page contradicts its producer-owned physical context"));
  }
  if (!context->sheet_number) {
    return std::unexpected(graphics_message_error("producer-owned graphical page facts unavailable"));
  }
  const auto& facts = *context->sheet_number;
  // Uses the same error kind as the painter's own refusals, so callers can tell this one apart
  // only by its reason text. It comes before the document is looked up, so nothing is read or
  // painted for such a page.
  if (facts.document_mark) {
    return std::unexpected(SchematicGraphicsError{SchematicGraphicsError::Unsupported{schematic::SourceRenderError{
        schematic::SourceRenderError::UnsupportedAppearance{0, "unqualified_prepared_device_sheet_paint_context"}}}});
  }
  // Each pair maps a physical document to its logical one, and several physical documents may
  // share a logical one. In a hierarchy with Channel placed four times, Leaf twice and Top once,
  // seven physical entries lead to three logical documents.
  const std::pair<std::string, std::string>* physical = nullptr;
  for (const auto& candidate : documents.physical_documents) {
    if (candidate.first == context->physical_document_id) {
      physical = &candidate;
      break;
    }
  }
  if (physical == nullptr) return std::unexpected(graphics_message_error("producer-owned physical document unavailable"));
  const std::string& logical_document_id = physical->second;
  // The mapping alone does not prove ownership; the logical document must also be in the capture's
  // own list.
  bool owned = false;
  for (const auto& logical : documents.logical_document_ids) owned = owned || logical == logical_document_id;
  if (!owned) return std::unexpected(graphics_message_error("physical document has no retained logical owner"));
  if (auto ok = check_graphics_text_limit(page->document_path.size(), effective.max_string_bytes); !ok) {
    return platform::forward_error(ok);
  }

  const design::LoadedDesign* loaded = compiler.loaded_design();
  // Without a loaded design the store gets an empty list of loaded sources, and the lookup still
  // has the capture's owned and source documents. The store keeps pointers into the capture, which
  // this function holds until it returns.
  static const std::vector<design::LoadedSchematicSource> kNoSources;
  const design::RetainedSourceStore store{
      loaded != nullptr ? std::span<const design::LoadedSchematicSource>(loaded->schematic_sources)
                        : std::span<const design::LoadedSchematicSource>(kNoSources),
      &capture->owned_documents, &capture->source_documents};
  const auto document =
      design::source_document_for_page(store, logical_document_id, page->document_path);
  if (!document) {
    return std::unexpected(SchematicGraphicsError{SchematicGraphicsError::Source{std::move(document.error())}});
  }

  auto sources = core::run_stage("raw_sources", [&] {
    return collect_raw_schematic_sources(**document, page->document_path, effective);
  });
  if (!sources) return platform::forward_error(sources);
  // Runs after the raw sources because it takes them as input, and before painting because the
  // painter asks for the overrides through a callback.
  auto overrides = core::run_stage("render_overrides", [&] {
    return build_component_render_overrides(definition, realized_page_ref, **document, *sources,
                                            compiler.compiled_schematic_graph(), effective.max_components,
                                            effective.max_string_bytes);
  });
  if (!overrides) return platform::forward_error(overrides);
  auto prepared = prepared_page_context(capture->project_metadata, capture->modified_times, documents, facts,
                                        page->document_path, effective);
  if (!prepared) return platform::forward_error(prepared);

  // The options carry the page's path and its component render overrides; their five settings
  // keep the values the page road asks for, which are their defaults.
  // The page's pictures are decoded once: the SVG writer trusts the encodings the painter made.
  schematic::ImageResourceCache page_images;
  // After this line `images` is never null, which the SVG callbacks below rely on. A caller's
  // cache carries pictures over to the next page; the local one ends with this page.
  if (images == nullptr) images = &page_images;
  schematic::SchDocPaintOptions options;
  options.document_path = page->document_path;
  options.image_cache = images;
  schematic::PageApproximations approximations;
  // The painter writes into `approximations` and `paint_text_bytes` through these pointers. The
  // first is read when the issues are listed, the second when the JSON is written, so both hold
  // their results only after the paint stage.
  options.approximations = &approximations;
  std::uint64_t paint_text_bytes = 0;
  options.text_bytes = &paint_text_bytes;
  options.linked_images = linked_picture_reader(capture->project_folder, std::filesystem::path(page->document_path));
  // The page's records are drawn under the keys their raw sources have, made once for both.
  options.known_source_keys = [&raw = *sources](const schematic::paint_ir::PaintSourceLocator& locator) {
    return raw.key_of(locator);
  };
  // A handle without an override gives nullopt, which is different from an override with empty
  // text. The view that is returned points into the map, so the map must stay unchanged while the
  // painter runs.
  options.component_render_overrides = [&designators = *overrides](std::string_view handle) -> std::optional<std::string_view> {
    const auto found = designators.find(handle);
    if (found == designators.end()) return std::nullopt;
    return std::string_view(found->second);
  };
  schematic::make_page_command_room();
  auto drawn = core::run_stage("paint", [&] {
    return schematic::build_schdoc_paint_ir(**document, options, *prepared, schematic::default_item_painters());
  });
  // A painter error is turned into this module's error together with the capture's modified times
  // and the page's path.
  if (!drawn) {
    return std::unexpected(painter_failure(std::move(drawn.error()), capture->modified_times, page->document_path));
  }
  // The number of commands is bounded before any JSON is written or any binding is built from
  // them.
  if (auto ok = check_graphics_relationships_limit(drawn->commands.size(), effective.max_array_elements); !ok) {
    return platform::forward_error(ok);
  }
  auto paint_json = core::run_stage("paint_json", [&] { return render_schematic_paint_ir_json(*drawn, effective, paint_text_bytes); });
  if (!paint_json) return platform::forward_error(paint_json);

  // The instance path is copied because the span belongs to the caller, while the scope goes on
  // into the bindings. The last member, `page_member`, stays empty and is then left out of the
  // JSON.
  design::PaintBindingScope scope{std::vector<std::string>(instance_path.begin(), instance_path.end()), page->document_path,
                              page->physical_document_key, std::nullopt};
  // The drawing's text is hashed once: the bindings name this digest and their check holds them to it.
  const std::string paint_sha256 = core::sha256_hex(*paint_json);
  // Each drawn group's source is proved once, for its binding, and its check takes that proof.
  PaintSourceProofs proofs(*sources);
  auto bindings = core::run_stage("paint_bindings", [&] {
    return build_paint_bindings(drawn->commands, paint_sha256, scope, *sources, effective.max_graphical_links,
                                effective.max_string_bytes, &proofs);
  });
  if (!bindings) return platform::forward_error(bindings);
  // A page drawn from a sheet that was read in part says so beside its drawing.
  for (const std::string& finding : (**document).reading_findings) {
    // Issues are added before the bindings are checked and written. One added later would stand in
    // the product's `paint_bindings` but be missing from its JSON.
    bindings->issues.push_back(design::QueryIssue{std::nullopt, std::nullopt, scope.page_ref, finding});
  }
  // So does each object it draws approximately: the object (its source key names its kind) and
  // why.
  for (const schematic::ApproximatedObject& object : approximations.objects()) {
    // An object without a source is still reported, only with no occurrence. If a source is given
    // but cannot be resolved, the whole page fails.
    std::optional<design::SourceOccurrence> occurrence;
    if (object.source) {
      auto retained = resolve_paint_source(*sources, *object.source, &proofs);
      if (!retained) return platform::forward_error(retained);
      occurrence = design::SourceOccurrence{scope.instance_path, (*retained)->source_key};
    }
    bindings->issues.push_back(design::QueryIssue{std::move(occurrence), std::nullopt, scope.page_ref, object.reason});
  }
  // Checks the finished bindings, issues included, against the same commands and digest they were
  // built from. The result is kept as the product's `source_bindings`: a sheet with three markers
  // gives four entries, one for each marker and one for the sheet record.
  auto checked = core::run_stage("bindings_check", [&] {
    return check_paint_bindings(drawn->commands, paint_sha256, *bindings, scope, *sources, effective.max_graphical_links,
                                &proofs);
  });
  if (!checked) return platform::forward_error(checked);
  // Written only after the check has passed, so bindings that fail it never reach the JSON.
  auto bindings_json =
      core::run_stage("bindings_json", [&] { return render_paint_bindings_c0_json(*bindings, effective); });
  if (!bindings_json) return platform::forward_error(bindings_json);
  // The SVG is drawn from the commands alone: what the drawing and its bindings were made from
  // is let go first, so that a page drawn beside others holds less at its largest.
  platform::release_room(*sources);
  platform::release_room(*overrides);
  platform::release_room(*prepared);
  // From here on the raw sources, overrides and page context must not be read. The callbacks in
  // `options` still refer to the first two, so painting again with these options would need them
  // rebuilt.
  auto svg = core::run_stage("svg", [&] {
    auto svg_options = schematic::svg::SvgRenderOptions::prepared_graphics();
    // The drawing is the sink's own, proved as it was built and not changed since.
    svg_options.built_by_sink = true;
    svg_options.known_encoding = [images](std::string_view id, std::string_view encoded_sha256) {
      return images->encoded_from(id, encoded_sha256);
    };
    // The signs are tested first because the casts are to unsigned: a width of -1 would become
    // 18446744073709551615. With `&&` the casts are reached only when all three numbers are zero
    // or more; otherwise the answer is false.
    svg_options.made_resource = [images](const schematic::paint_ir::PaintResource& r) {
      return r.encoded_bytes >= 0 && r.width_px >= 0 && r.height_px >= 0 &&
             images->made_here(r.id, r.encoded_sha256, r.data_base64, static_cast<std::uint64_t>(r.encoded_bytes),
                               static_cast<std::uint64_t>(r.width_px), static_cast<std::uint64_t>(r.height_px));
    };
    return schematic::svg::render_paint_ir_svg(*drawn, std::move(svg_options), effective.max_output_bytes);
  });
  if (!svg) return std::unexpected(SchematicGraphicsError{SchematicGraphicsError::Svg{std::move(svg.error())}});
  // Must come after the SVG stage, the last reader of the commands. Nothing below touches `drawn`.
  schematic::give_back_page_commands(*drawn);

  // Without a shared compilation the product holds its own copy of the whole of it: then the
  // one cost of a page that grows with the design rather than with the page.
  if (!shared) {
    // The copy is left until every stage that can fail has passed, so a refused page does not pay
    // for it.
    shared = core::run_stage("compilation_copy", [&] {
      return std::make_shared<const design::ValidatedCompilation>(
          design::clone_validated_compilation(compilation, effective));
    });
  }
  // The capture and the compilation are moved in last, and the references taken from them above
  // are not used again. The page reference is copied from the caller's view, so the product does
  // not depend on the caller's string.
  return PreparedSchematicGraphics{std::move(*paint_json),
                                   std::move(*bindings_json),
                                   std::move(*svg),
                                   std::move(*bindings),
                                   design::NarrowedCompilation(std::move(shared), effective),
                                   std::string(realized_page_ref),
                                   std::move(capture),
                                   std::move(*checked),
                                   effective,
                                   std::vector<schematic::ApproximatedObject>(approximations.objects().begin(),
                                                                              approximations.objects().end())};
}

// Takes the capture from the compilation itself and passes an empty instance path, which selects
// the root definition. Ownership is tested before `produce_page` looks at the limits, so a
// compilation without a capture reports that even when the limits are invalid too.
SchematicGraphicsResult<PreparedSchematicGraphics> produce_root_page(
    const design::ValidatedCompilation& compilation, std::shared_ptr<const design::ValidatedCompilation> shared,
    std::string_view realized_page_ref, const design::ContractLimits& limits, schematic::ImageResourceCache* images) {
  const auto& retained = compilation.retained_sources;
  if (!retained || !retained->capture) {
    return std::unexpected(SchematicGraphicsError{SchematicGraphicsError::UnavailableOwnership{}});
  }
  return produce_page(compilation, std::move(shared), retained->capture, {}, realized_page_ref, limits, images);
}

}  // namespace

// Passes neither a shared compilation nor a picture cache, so the product holds its own copy and
// the pictures are decoded for this page alone.
SchematicGraphicsResult<PreparedSchematicGraphics> produce_prepared_schematic_graphics(
    const design::ValidatedCompilation& compilation, std::shared_ptr<const PreparedGraphicsCapture> capture,
    std::span<const std::string> instance_path, std::string_view realized_page_ref, const design::ContractLimits& limits) {
  return produce_page(compilation, nullptr, std::move(capture), instance_path, realized_page_ref, limits, nullptr);
}

SchematicGraphicsResult<PreparedSchematicGraphics> produce_root_design_graphics(
    const design::ValidatedCompilation& compilation, std::string_view realized_page_ref,
    const design::ContractLimits& limits) {
  return produce_root_page(compilation, nullptr, realized_page_ref, limits, nullptr);
}

SchematicGraphicsResult<PreparedSchematicGraphics> produce_root_design_graphics(
    std::shared_ptr<const design::ValidatedCompilation> compilation, std::string_view realized_page_ref,
    const design::ContractLimits& limits, schematic::ImageResourceCache* images) {
  // Tested before the pointer is followed; a null compilation gives the same error as one without
  // a capture.
  if (!compilation) return std::unexpected(SchematicGraphicsError{SchematicGraphicsError::UnavailableOwnership{}});
  // The reference is taken before the pointer is moved. Arguments of one call are evaluated in no
  // fixed order, so `*compilation` written beside the move could follow a pointer already emptied.
  // The object stays alive through the pointer that is passed on.
  const design::ValidatedCompilation& held = *compilation;
  return produce_root_page(held, std::move(compilation), realized_page_ref, limits, images);
}

SchematicGraphicsResult<PreparedSchematicGraphics> select_root_design_definition(
    const design::PreparedDesign& board, const design::ValidatedCompilation& system,
    std::span<const std::string> instance_path, std::string_view realized_page_ref,
    const design::ContractLimits& limits) {
  // Limits and capture are checked before the native compilation, which is the costly step and
  // runs under these limits.
  auto validated = design::validate_contract_limits(limits);
  if (!validated) return std::unexpected(framing(std::move(validated.error())));
  if (!board.graphics_capture) {
    return std::unexpected(SchematicGraphicsError{SchematicGraphicsError::UnavailableOwnership{}});
  }
  auto native = design::run_native_compilation(board, *validated);
  if (!native) {
    return std::unexpected(SchematicGraphicsError{SchematicGraphicsError::Preparation{std::move(native.error())}});
  }
  // `child` is an index into the system's definitions, while `root` below points into the new
  // native compilation. The two are compared by value, not by identity.
  const auto child = resolve_definition_along_path(system.compilation, instance_path);
  if (!child) return std::unexpected(contract(child.error()));
  const design::CompilationDefinition* root = nullptr;
  for (const auto& definition : native->compilation.definitions) {
    if (definition.id == native->compilation.root_definition_ref) {
      root = &definition;
      break;
    }
  }
  if (root == nullptr) return std::unexpected(contract(GraphContractError::relationship("root definition unavailable")));
  // A single instance that refers to another definition makes the root composite, and it is then
  // refused even if it equals the system's child. Instances without such a reference are allowed.
  bool leaf = true;
  for (const auto& instance : root->instances) leaf = leaf && !instance.definition_ref;
  // The whole definition is compared, not just its id: one extra terminal on the system's side is
  // enough for a refusal.
  if (!leaf || *root != system.compilation.definitions[*child]) {
    return std::unexpected(graphics_message_error("selected root Design differs from the exact owned child definition"));
  }
  // The smallest of three limits wins for each value: the caller's, the system's and the native
  // compilation's. A caller's 200 output bytes against larger values in both compilations gives
  // 200.
  const design::ContractLimits effective =
      design::min_contract_limits(*native, design::min_contract_limits(system, *validated));
  // The page is looked up in the system's compilation but drawn from the board's capture; the
  // comparison above is what allows the two to be combined. An unknown page reference is therefore
  // reported only here, after the compile.
  return produce_prepared_schematic_graphics(system, board.graphics_capture, instance_path, realized_page_ref, effective);
}

}  // namespace norvex::prepared_graphics
