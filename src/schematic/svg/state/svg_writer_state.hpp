#pragma once

// The state of one SVG document write: the definitions and body texts under one byte limit,
// the open groups, the current transform and its saved matrices, clips, the id sets, the
// resources with their symbols, and the counters and arc length cache every stroke of the
// document shares. Made afresh for each document, so equal inputs give equal output.

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/seeded_hash.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/svg/encoding/svg_encoding.hpp"
#include "schematic/svg/state/svg_render_options.hpp"
#include "text/truetype_text/outline/outline_services.hpp"

namespace norvex::text::ttf_metrics {
struct FaceMetrics;
}

namespace norvex::schematic::svg {

inline constexpr std::uint64_t kSvgOutputCeiling = 134217728;  // 0x8000000
inline constexpr std::size_t kSvgStackLimit = 512;
inline constexpr std::size_t kArcLengthCacheLimit = 4096;

struct SvgGroupEntry {
  std::string_view occurrence_id;  // borrowed from the document
  std::size_t transform_depth = 0;
  std::size_t clip_depth = 0;
  std::uint64_t child_counter = 0;
  const paint_ir::PaintSource* boundary_source = nullptr;  // none for the root and groups under it
  paint_ir::PaintGroupKind role = paint_ir::PaintGroupKind::Root;
  bool wrapper = false;
};

// The key of a measured arc: rx, ry, start and sweep compared bit for bit.
struct ArcLengthKey {
  std::array<std::uint64_t, 4> bits{};
  static ArcLengthKey of(double rx, double ry, double start, double sweep) {
    ArcLengthKey key;
    const double values[4] = {rx, ry, start, sweep};
    std::memcpy(key.bits.data(), values, sizeof values);
    return key;
  }
  bool operator==(const ArcLengthKey&) const = default;
};
struct ArcLengthKeyHash {
  std::size_t operator()(const ArcLengthKey& key) const {
    return static_cast<std::size_t>(core::hash_words(key.bits));
  }
};

struct StrokeCounters {
  std::uint64_t dash_iterations = 0;
  std::uint64_t stroke_pieces = 0;
  std::uint64_t piece_elements = 0;
  std::uint64_t stroke_bytes = 0;
  std::uint64_t arc_pieces = 0;
  std::array<std::uint64_t, 2> dash_repetitions{};  // ordinary, extended budget
};

struct SvgWriterState {
  SvgWriterState(const paint_ir::PaintIrDocument& document, SvgRenderOptions options, std::uint64_t limit)
      : document(document), options(std::move(options)), limit(limit) {}

  const paint_ir::PaintIrDocument& document;
  SvgRenderOptions options;
  std::uint64_t limit;
  double page_scale = 0.096;  // pixels per mil

  std::string defs;
  std::string body;

  std::vector<SvgGroupEntry> groups;
  SvgMatrix transform = kSvgIdentity;
  std::vector<SvgMatrix> transform_stack;
  std::size_t clip_depth = 0;
  std::uint64_t clip_counter = 0;
  std::uint64_t open_source_groups = 0;

  std::uint64_t id_counter = 0;
  std::unordered_set<std::string> reserved_ids;
  std::unordered_set<std::string> written_ids;
  std::unordered_map<std::int64_t, std::string> ordinal_ids;

  std::unordered_map<std::string_view, const paint_ir::PaintResource*> resources;
  std::unordered_map<std::string_view, std::string> symbols;  // resource id to symbol id

  text::truetype_text::outline::OutlineFontCaches font_caches;
  // The face each (family, bold, italic) of a text element is printed in; none when the
  // family does not resolve to a face of its own.
  std::map<std::tuple<std::string, bool, bool>, std::shared_ptr<const text::ttf_metrics::FaceMetrics>> text_faces;

  bool extended_dash_budget = false;
  StrokeCounters counters;
  std::unordered_map<ArcLengthKey, double, ArcLengthKeyHash> arc_lengths;

  // The font-family attribute value last written, escaped, with the family and localized family
  // it was made from: the texts of a page mostly share one.
  struct FamilyValue {
    bool held = false;
    std::string family;
    std::optional<std::string> localized_family;
    std::string value;
  } last_family;

  bool style_needed = false;
  bool line_join_needed = false;

  // The budget left for definitions: the limit less the body.
  std::uint64_t defs_limit() const { return limit - std::min<std::uint64_t>(limit, body.size()); }
  std::uint64_t body_limit() const { return limit - std::min<std::uint64_t>(limit, defs.size()); }
};

// Appends to the definitions, defs and body together within the limit.
SvgRenderResult<void> write_limited(SvgWriterState& state, std::initializer_list<std::string_view> pieces);
SvgRenderResult<void> write_body(SvgWriterState& state, std::initializer_list<std::string_view> pieces);

// "paint-{prefix}-{n}" with the next counter value not yet used by any id of the document.
std::string unique_paint_id(SvgWriterState& state, std::string_view prefix);

}  // namespace norvex::schematic::svg
