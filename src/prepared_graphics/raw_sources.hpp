#pragma once

// The records of one retained schematic document that a drawing may claim as its sources, and
// the proof that a drawn group's claim names one of them exactly.

#include <map>
#include <string>
#include <string_view>

#include "core/seeded_hash.hpp"
#include "design/budgets.hpp"
#include "design/drawing.hpp"
#include "design/json_documents.hpp"
#include "prepared_graphics/graphics_failures.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"

namespace norvex::prepared_graphics {

// Record handles hashed with the process seed.
struct SeededHandleHash {
  std::size_t operator()(const sch::schdoc::ObjectHandle& h) const { return core::WordHash{}({h.document_id, h.serial}); }
};

struct RawSchematicSource {
  design::SchematicSourceKey source_key;
  sch::schdoc::ObjectHandle handle;
  bool operator==(const RawSchematicSource&) const = default;
};

// Source key text ("source:sha256:...") to its raw source, in byte order of the keys.
using RawSourceMap = std::map<std::string, RawSchematicSource, std::less<>>;

// Every record of the document (FileHeader, then Additional) that an exact, persisted locator
// names: by its stored UniqueID when that is unique among its siblings of its kind, else, when it
// was read without one, by its position among its siblings. A child of an unlocated owner, a
// record the program made, a UniqueID changed since reading or repeated, and object definitions
// are simply left out; a missing owner, an owner cycle and every limit end the collection. The
// limits are taken as already validated.
SchematicGraphicsResult<RawSourceMap> collect_raw_schematic_sources(const sch::schdoc::SchDocument& document,
                                                                    std::string_view document_path,
                                                                    const design::ContractLimits& limits);

// The raw source a drawn group's source names: found by its key, its locator read back as one of
// the two persisted forms and equal to the retained one, its kind and UniqueID agreeing.
SchematicGraphicsResult<const RawSchematicSource*> resolve_paint_source(const RawSourceMap& sources,
                                                                        const schematic::paint_ir::PaintSource& source);

}  // namespace norvex::prepared_graphics
