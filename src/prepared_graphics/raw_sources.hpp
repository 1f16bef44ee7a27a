#pragma once

// The records of one retained schematic document that a drawing may claim as its sources, and
// the proof that a drawn group's claim names one of them exactly.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/position_slots.hpp"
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

// The raw sources of one page in the sheet's order, each with its key ("source:sha256:...", the
// digest of its locator's canonical text). A page draws a fraction of its sheet's records, so a
// key is made only when it is asked for, and kept: an owner's key as its children's locators
// are written, any other as a drawn group names its source. A source is found by its locator,
// whose texts are hashed rather than digested; a key asked for without the locator it is claimed
// for is looked for among every key, all of them made then. The keys are made as they are asked
// for, so one page's sources are asked from one thread. Nothing walks its index in any order.
class RawSourceMap {
 public:
  using value_type = std::pair<std::string, RawSchematicSource>;
  using const_iterator = std::vector<value_type>::const_iterator;

  RawSourceMap() = default;
  // Sources with the keys they are known by, which are taken as given (no two alike).
  RawSourceMap(std::initializer_list<value_type> sources);

  std::size_t size() const { return entries_.size(); }
  // Every source with its key, the keys not asked for yet made first.
  const_iterator begin() const;
  const_iterator end() const { return entries_.cend(); }

  // The source the key names. `claimed`, the locator the key is claimed for, finds it at once
  // when it is the source's locator and the key is its key; otherwise every key is looked at.
  const_iterator find(std::string_view key, const schematic::paint_ir::PaintSourceLocator* claimed = nullptr) const;
  bool contains(std::string_view key) const { return find(key) != end(); }
  // The source of exactly this locator.
  const_iterator find_locator(const design::OwnedSourceLocator& locator) const;
  // The key of the source of exactly this locator, made now if it was not yet; nothing when no
  // source has it. The text lives as long as the map.
  std::optional<std::string_view> key_of(const schematic::paint_ir::PaintSourceLocator& locator) const;

 private:
  friend SchematicGraphicsResult<RawSourceMap> collect_raw_schematic_sources(const sch::schdoc::SchDocument&,
                                                                             std::string_view,
                                                                             const design::ContractLimits&);

  const std::string& key_at(std::size_t position) const;
  template <class Form>
  std::optional<std::size_t> position_of(const Form& form) const;
  std::optional<std::size_t> position_of_claim(const schematic::paint_ir::PaintSourceLocator& locator) const;
  const_iterator at(std::optional<std::size_t> position) const;
  // Whether the source is entered in the locator index, false when another has its locator;
  // nothing when memory is refused.
  std::optional<bool> index(std::size_t position);

  mutable std::vector<value_type> entries_;
  core::PositionSlots by_locator_;
  mutable core::PositionSlots by_key_;  // filled when a key is first looked for among all
  mutable bool all_keyed_ = false;
};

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
