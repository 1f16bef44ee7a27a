#pragma once

// The records of one retained schematic document that a drawing may claim as its sources, and
// the proof that a drawn group's claim names one of them exactly.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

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

// Source key text ("source:sha256:...") to its raw source. Nothing walks it in any order: it is
// only asked for keys, which share their first fourteen bytes, so a tree would compare those at
// every step.
using RawSourceMap = std::unordered_map<std::string, RawSchematicSource, core::StringHash, std::equal_to<>>;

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

// The paint sources of one drawing already proved against one page's raw sources, each known by
// the object that holds it in the drawing's commands: the bindings are built from the groups and
// then checked against the same groups, and neither the drawing nor the raw sources change in
// between, so a source proved once is not proved again. Only proofs that held are kept.
class PaintSourceProofs {
 public:
  explicit PaintSourceProofs(const RawSourceMap& sources) : sources_(sources) {}
  PaintSourceProofs(const PaintSourceProofs&) = delete;
  PaintSourceProofs& operator=(const PaintSourceProofs&) = delete;

  // `resolve_paint_source` of the page's raw sources, once per paint source.
  SchematicGraphicsResult<const RawSchematicSource*> resolve(const schematic::paint_ir::PaintSource& source);
  bool proves_against(const RawSourceMap& sources) const { return &sources == &sources_; }

 private:
  const RawSourceMap& sources_;
  std::unordered_map<const schematic::paint_ir::PaintSource*, const RawSchematicSource*> proved_;
};

// Through the proofs where they are of these raw sources, else afresh.
SchematicGraphicsResult<const RawSchematicSource*> resolve_paint_source(const RawSourceMap& sources,
                                                                        const schematic::paint_ir::PaintSource& source,
                                                                        PaintSourceProofs* proofs);

}  // namespace norvex::prepared_graphics
