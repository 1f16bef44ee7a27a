#pragma once

// Every font one schematic page uses while it is drawn: a small identity per distinct font,
// the document's FontIDs mapped to identities, identities derived for other rotations and
// sizes, and each identity realized once through the font resolver and the face tables (its
// Paint IR font, its frame on the sheet and its text measurements). One registry per page, on
// the drawing thread; everything it learns stays until the page is finished.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/accounting/paint_cost.hpp"
#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/source/source_font/font_identity.hpp"

namespace norvex::sch {
struct FontTable;
}

namespace norvex::text::ttf_metrics {
struct FaceMetrics;
}

namespace norvex::schematic {

// A font's size and rotation on the sheet: in device units of the sheet frame (rotation negated,
// the frame mirrors y) and in mil.
struct FontFrame {
  float size = 0;
  float rotation = 0;
  double size_mil = 0;
  double rotation_degree = 0;
  bool operator==(const FontFrame&) const = default;
};

// A measured text in fine units (1/100,000 of a native unit).
struct TextSize {
  float width = 0;
  float height = 0;
  bool operator==(const TextSize&) const = default;
};

struct FontInfo {
  paint_ir::PaintFont font;  // as realized: rotation 0, no fixed device size
  std::optional<FontFrame> pinned_frame;  // the frame of the first text emitted in the font
};

// A hash over UTF-16 units whose seed each map draws at random, so that no text set chosen in
// advance collides in every run.
struct SeededTextHash {
  std::uint64_t seed = 0;
  std::size_t operator()(const std::u16string& text) const;
};
using MeasurementCache = std::unordered_map<std::u16string, TextSize, SeededTextHash>;

struct NativeFontMetrics {
  std::shared_ptr<const text::ttf_metrics::FaceMetrics> tables;
  // Per continued flag (0 clear, 1 set), and laid out (2): text to its measurement.
  std::array<MeasurementCache, 3> measurements;
  double native_size = 0;  // Size * 100,000 fine units
  double em_ratio = 0;     // the em size over the cell height
  // Per glyph, whether a variation instance's right side bearing is exact; faces without
  // variations have none.
  std::shared_ptr<const std::vector<bool>> bearing_table;
};

class FontRegistry {
 public:
  static constexpr std::size_t kMaxRegisteredIdentities = 1000;
  static constexpr std::size_t kMaxMeasuredUnits = 8192;
  static constexpr std::int64_t kOverflowFontId = -1;

  // The two system identities (rotation 0 and 90), then one identity per document font in
  // FontID order; the frame is the page's. The table must outlive the registry.
  FontRegistry(const sch::FontTable& fonts, const NativeShapeFrame& frame);
  FontRegistry(const sch::FontTable&& fonts, const NativeShapeFrame& frame) = delete;
  // The same with the standard sheet frame.
  static FontRegistry with_native_frame(const sch::FontTable& fonts);
  static FontRegistry with_native_frame(const sch::FontTable&& fonts) = delete;

  // FontIDs outside 1..1000 read as 1. May add an identity for a FontID that names no font.
  FontIdentityId native_font_identity(std::int64_t font_id);
  // The identity of the key: an existing one, a new one while fewer than 1000 are registered,
  // else the one overflow identity.
  FontIdentityId intern_identity(FontIdentityKey key, FontIdentity entry);
  // A document font at its own rotation.
  FontIdentityId intern_document_font(const sch::FontEntry& font);
  // The identity at another rotation (the owner's quarter turns times 90).
  SourceRenderResult<FontIdentityId> normalized_font_identity(std::uint64_t slot, FontIdentityId identity,
                                                              std::int64_t rotation);

  SourceRenderResult<FontIdentityId> realize_font(std::uint64_t slot, FontIdentityId identity);
  SourceRenderResult<FontIdentityId> realize_native_font(std::uint64_t slot, std::int64_t font_id);
  SourceRenderResult<FontIdentityId> realize_normalized_font(std::uint64_t slot, FontIdentityId identity,
                                                             std::int64_t rotation);
  SourceRenderResult<FontIdentityId> realize_default_font(std::uint64_t slot);

  // Whether texts of the identity run vertically (rotation 90 or 270).
  SourceRenderResult<bool> font_is_vertical(FontIdentityId identity) const;

  SourceRenderResult<double> native_font_size(FontIdentityId identity) const;
  SourceRenderResult<FontFrame> font_frame(FontIdentityId identity, std::uint64_t slot, double angle) const;
  SourceRenderResult<paint_ir::PaintFont> paint_font(FontIdentityId identity, const FontFrame& frame) const;
  // paint_font; the first frame asked for becomes the font's pinned frame.
  SourceRenderResult<paint_ir::PaintFont> pinned_paint_font(FontIdentityId identity, const FontFrame& frame);
  SourceRenderResult<PaintCost> paint_font_cost(FontIdentityId identity) const;

  // The size of a text (its first 8192 UTF-16 units). `continued` says more text follows, so
  // the last glyph keeps its right side bearing. Cached per font, flag and text.
  SourceRenderResult<TextSize> measure_text(std::uint64_t slot, FontIdentityId identity, std::u16string_view text,
                                            bool continued);
  // measure_text of every prefix with more text following, in one pass: entry k equals
  // measure_text of the first k + 1 units with `continued` set, for the first 8192 units (a
  // longer prefix measures as entry 8191). An entry that is not finite is a prefix that
  // measure_text refuses as "nonfinite_text_measurement". Nothing is cached.
  SourceRenderResult<std::vector<TextSize>> measure_text_prefixes(FontIdentityId identity,
                                                                  std::u16string_view text) const;
  // The same without continuation: entry k equals measure_text of the first k + 1 units with
  // `continued` clear, bit for bit, for the first 8192 units. The refusals are measure_text's,
  // at the first prefix it would refuse.
  SourceRenderResult<std::vector<TextSize>> measure_text_prefixes_trimmed(std::uint64_t slot, FontIdentityId identity,
                                                                          std::u16string_view text) const;
  // measure_text without continuation, and its trimmed prefixes, as the suite lays a note or a
  // text frame out before it prints it: at the face's own advances, not rounded to the print's
  // dots, so the lines break where the layout breaks them (and, on a later release's print, each
  // line is set as wide as that).
  SourceRenderResult<TextSize> measure_laid_out_text(std::uint64_t slot, FontIdentityId identity,
                                                     std::u16string_view text);
  SourceRenderResult<std::vector<TextSize>> measure_laid_out_prefixes(std::uint64_t slot, FontIdentityId identity,
                                                                      std::u16string_view text) const;

  std::size_t identity_count() const { return identities_.size(); }
  const std::vector<FontIdentityId>& registered_identities() const { return registered_; }
  const FontIdentity* identity(FontIdentityId identity) const;
  const FontInfo* font_info(FontIdentityId identity) const;
  const NativeFontMetrics* font_metrics(FontIdentityId identity) const;
  const NativeShapeFrame& sheet_frame() const { return frame_; }
  // The font table the registry was built from.
  const sch::FontTable& font_table() const { return *fonts_; }
  // A registry of the same table in the standard sheet frame, built on first use and kept as
  // long as this one, for texts laid out in that frame apart from this registry's identities.
  FontRegistry& standard_frame_layout();

 private:
  struct KeyHash {
    std::uint64_t seed = 0;
    std::size_t operator()(const FontIdentityKey& key) const;
  };

  SourceRenderResult<std::vector<TextSize>> walk_prefixes(std::uint64_t slot, FontIdentityId identity,
                                                          std::u16string_view text, bool trimmed,
                                                          bool printed) const;
  SourceRenderResult<TextSize> measure_uncached(std::uint64_t slot, const NativeFontMetrics& metrics,
                                                std::u16string_view text, bool continued, bool printed) const;
  SourceRenderResult<TextSize> measure_cached(std::uint64_t slot, FontIdentityId identity, std::u16string_view text,
                                              bool continued, bool printed);

  std::vector<FontIdentityId> registered_;
  std::vector<FontIdentity> identities_;
  std::vector<FontIdentityId> document_fonts_;  // FontID k at k - 1
  std::unordered_map<FontIdentityKey, FontIdentityId, KeyHash> keys_;
  NativeShapeFrame frame_;
  std::vector<std::optional<FontInfo>> infos_;
  std::vector<std::unique_ptr<NativeFontMetrics>> metrics_;
  const sch::FontTable* fonts_ = nullptr;
  std::unique_ptr<FontRegistry> standard_layout_;
};

}  // namespace norvex::schematic
