#pragma once

// The designators a page's components are drawn with: for each component body the compiler
// placed on the page, the display designator of its occurrence, keyed by the component's
// UniqueID (its render handle), once the body is proven to be exactly that retained record,
// part, display mode and page.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/seeded_hash.hpp"
#include "design/compilation.hpp"
#include "design/compile.hpp"
#include "prepared_graphics/raw_sources.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::prepared_graphics {

using ComponentRenderOverrides = std::unordered_map<std::string, std::string, core::StringHash, std::equal_to<>>;

// A body that cannot be traced to one retained component (no exact source, a component without
// UniqueID or one whose UniqueID a copy shares) gets no override: it is drawn with its stored
// designator. A body whose source is found but names another record, part, display mode or
// page, two bodies on one record, and the limits end the page.
SchematicGraphicsResult<ComponentRenderOverrides> build_component_render_overrides(
    const design::CompilationDefinition& definition, std::string_view realized_page_ref,
    const sch::schdoc::SchDocument& document, const RawSourceMap& sources,
    const design::CompiledSchematicGraph* graph, std::uint64_t max_components, std::uint64_t max_string_bytes);

}  // namespace norvex::prepared_graphics
