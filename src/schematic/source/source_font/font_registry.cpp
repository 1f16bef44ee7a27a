/*
 * Gives fonts numbered identities, realizes them into faces with metrics, and measures text with
 * the result. An identity is interned by key, then realize_font turns it into a request, resolves
 * a face, parses its tables and stores FontInfo and metrics under the same number. Measuring,
 * framing and painting refuse an identity that has not been realized. identities_, infos_ and
 * metrics_ are parallel vectors indexed by that number and must grow together. Entries point into
 * the caller's font table, which therefore has to outlive the registry and stay in place.
 */
#include "schematic/source/source_font/font_registry.hpp"

#include <cmath>
#include <limits>

#include "core/checked_reserve.hpp"
#include "core/seeded_hash.hpp"
#include "core/unicode_text.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/process.hpp"
#include "sch/kind_fields/font_table.hpp"
#include "schematic/source/source_font/font_names.hpp"
#include "text/font_resolver/font_resolution.hpp"
#include "text/sfnt/font_file_bytes.hpp"
#include "text/text_metrics/text_extent.hpp"
#include "text/ttf_metrics/face_metrics.hpp"
#include "text/ttf_metrics/opened_face.hpp"
#include "text/ttf_metrics/synthetic_italic.hpp"
#include "text/ttf_metrics/variation_instance.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using Error = SourceRenderError;

Error font_geometry_refusal(std::string_view reason) { return Error{Error::InvalidGeometry{reason}}; }

// The right side bearing of a glyph in ems, which a text measured without continuation leaves
// out after its last non-blank character.
float right_side_bearing(const text::ttf_metrics::FaceMetrics& face, std::uint32_t g) {
  // A glyph without a stored bearing or width gets a nominal bearing of 0.035 em instead of a
  // refusal.
  if (g >= face.left_side_bearings.size() || g >= face.glyph_widths.size()) return 0.035F;
  // The advance list may be shorter than the glyph list, in which case its last value holds for
  // the remaining glyphs. With advance 1000, left bearing 50, width 900 and 1000 units per em, the
  // result is (1000 - 950) / 1000 = 0.05 em.
  const double advance = g < face.advance_widths.size() ? face.advance_widths[g]
                         : face.advance_widths.empty()  ? 0
                                                        : face.advance_widths.back();
  return static_cast<float>((advance - (static_cast<double>(face.left_side_bearings[g]) + face.glyph_widths[g])) /
                            face.units_per_em);
}
// Texts are measured as they are printed: the em of the font (fine units, 10,000 to the mil)
// on the print raster, where every glyph advance is a whole number of dots.
double printed_dots_per_em(const NativeFontMetrics& metrics) {
  // A size of 10 has native_size 1,000,000, which is 100 mil of cell height. With em_ratio 0.9 the
  // em is 90 mil, and that is multiplied by the dots in a mil.
  return metrics.em_ratio * metrics.native_size / 10000 * text::text_metrics::kPrintedDotsPerMil;
}
Error font_refusal(std::uint64_t slot, std::string_view reason) {
  return Error{Error::UnsupportedAppearance{slot, reason}};
}

// Every table of a registry is seeded on its own.
std::uint64_t random_seed() { return platform::random_u64(); }

// A text's units hashed as their bytes under a table's seed.
template <class Char>
std::uint64_t hash_units(std::uint64_t seed, std::basic_string_view<Char> units) {
  return core::hash_bytes(std::string_view(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(Char)),
                          seed);
}

// The font a realization asks for, before resolution.
struct RealizationRequest {
  std::string family;
  std::int64_t size = 0;
  FontStyle style;
  bool unbound = false;
  // A family the sheet's own font table names; one the resolver only stands in for is drawn in
  // that stand-in.
  bool sheet_named = false;
};

// Rotation is range-checked at most and never enters the request, so identities that differ in
// rotation alone ask for the same face. The turn is applied later through the frame.
SourceRenderResult<RealizationRequest> realization_request(const FontIdentity& entry) {
  const auto checked = [](std::string_view family, std::int64_t size, FontStyle style, std::int64_t rotation,
                          std::string_view message) -> SourceRenderResult<RealizationRequest> {
    auto spec = make_managed_font(family, size, style, rotation);
    if (!spec) return std::unexpected(font_geometry_refusal(message));
    return RealizationRequest{std::move(spec->family), spec->size, spec->style, false};
  };
  const auto family_of = [](const sch::FontEntry& font) {
    return font.font_name.empty() ? kSystemFontFamily : std::string_view(font.font_name);
  };
  const auto document_font = [&](const sch::FontEntry& font) -> SourceRenderResult<RealizationRequest> {
    // A named font of positive size keeps its family and size as written and skips
    // make_managed_font. Other fonts take the system family or size for what they lack and then
    // have to pass its bounds.
    if (font.size >= 1 && !font.font_name.empty()) {
      return RealizationRequest{font.font_name, font.size, font_style_of(font), false, true};
    }
    auto request = checked(family_of(font), font.size <= 0 ? kSystemFontSize : font.size, font_style_of(font),
                           font.rotation, "invalid normalized font specification");
    if (request) request->sheet_named = !font.font_name.empty();
    return request;
  };
  return std::visit(
      [&](const auto& kind) -> SourceRenderResult<RealizationRequest> {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, FontIdentity::Native> || std::is_same_v<Kind, FontIdentity::Normalized>) {
          return document_font(*kind.font);
        } else if constexpr (std::is_same_v<Kind, FontIdentity::NativeSystem>) {
          return checked(kSystemFontFamily, kSystemFontSize, FontStyle{}, kind.rotation,
                         "invalid native system font specification");
        } else if constexpr (std::is_same_v<Kind, FontIdentity::Derived>) {
          auto request = checked(family_of(*kind.font), kind.size <= 0 ? kSystemFontSize : kind.size,
                                 font_style_of(*kind.font), kind.rotation, "invalid derived font specification");
          if (request) request->sheet_named = !kind.font->font_name.empty();
          return request;
        } else if constexpr (std::is_same_v<Kind, FontIdentity::DerivedNative>) {
          return checked(kSystemFontFamily, kind.size <= 0 ? kSystemFontSize : kind.size, FontStyle{}, kind.rotation,
                         "invalid derived native font specification");
        } else {
          // The unbound flag makes realize_font keep an em ratio of 1 and zero line spacing, and
          // skip the name table.
          return RealizationRequest{std::string(kUnboundFontFamily), kSystemFontSize, FontStyle{}, true};
        }
      },
      entry.kind);
}

bool ascii_lower_equal(std::string_view a, std::string_view b) { return core::ascii_equal_ignore_case(a, b); }

// The file and face name the resolver gives for a request.
struct ResolvedFace {
  std::string family;
  std::string path;
  std::string face_name;
};

// Accepts an exact answer, or a style fallback within the same family whose file can supply the
// style. Other answers are refused, since metrics from an unrelated face would not match the drawn
// text.
SourceRenderResult<ResolvedFace> resolve_face(std::uint64_t slot, const RealizationRequest& request) {
  namespace resolver = text::font_resolver;
  const resolver::FontResolution answer =
      resolver::resolve_font_request_cached(resolver::font_style_request(request.family, request.style.bold,
                                                                         request.style.italic));
  const bool styled = request.style.bold || request.style.italic;
  const bool stand_in = answer.kind == resolver::FontResolutionKind::substituted ||
                        answer.kind == resolver::FontResolutionKind::generic_fallback;
  if (request.sheet_named && stand_in && answer.resolved_family) {
    // The stand-in is resolved as a family of its own, as the text's outlines will be.
    RealizationRequest fallback = request;
    fallback.family = *answer.resolved_family;
    fallback.sheet_named = false;
    return resolve_face(slot, fallback);
  }
  const bool exact = answer.kind == resolver::FontResolutionKind::exact;
  // A style fallback counts only when bold or italic was asked for and the family is the requested
  // one, ASCII case aside. The face must then be opened to learn whether it really provides the
  // style.
  const bool in_file = answer.kind == resolver::FontResolutionKind::style_fallback && answer.resolved_family &&
                       answer.resolved_family->size() == request.family.size() &&
                       ascii_lower_equal(*answer.resolved_family, request.family) && styled;
  if (!exact && !in_file) return std::unexpected(font_refusal(slot, "unqualified_native_font_resolution"));
  ResolvedFace face;
  face.family = answer.resolved_family ? *answer.resolved_family : request.family;
  if (!answer.path) return std::unexpected(font_refusal(slot, "unavailable_font_metrics"));
  face.path = answer.path->string();
  // The path travels on as text, so a file whose path is not valid UTF-8 is treated as having no
  // metrics.
  if (!core::is_valid_utf8(face.path)) return std::unexpected(font_refusal(slot, "unavailable_font_metrics"));
  if (exact) {
    face.face_name = face.family;
    return face;
  }
  auto file = text::sfnt::read_font_file(*answer.path);
  if (!file) return std::unexpected(font_refusal(slot, "unavailable_font_metadata"));
  const std::string_view bytes = **file;
  const auto index = resolver::find_family_face(bytes, face.family);
  auto opened = text::ttf_metrics::OpenedFace::open(bytes, static_cast<std::uint32_t>(index));
  if (!opened) return std::unexpected(font_refusal(slot, "unavailable_font_metadata"));
  const resolver::FontRequest style_request =
      resolver::font_style_request(request.family, request.style.bold, request.style.italic);
  // When the italic has to be synthesized, the upright face supplies the metrics, so the plain
  // family name is used. Underline or strikeout rules this route out and leaves the named instance
  // below as the one way to succeed.
  if (!request.style.underline && !request.style.strikeout &&
      text::ttf_metrics::needs_synthetic_italic(*opened, style_request).needed) {
    face.face_name = face.family;
    return face;
  }
  // The words are added in a fixed order, bold before italic, so Arial with both becomes "Arial
  // Bold Italic". That text must match a named instance of the opened font, or the request is
  // refused.
  std::string styled_name = request.family;
  if (request.style.bold) styled_name += " Bold";
  if (request.style.italic) styled_name += " Italic";
  if (!text::ttf_metrics::find_named_instance(*opened, styled_name)) {
    return std::unexpected(font_refusal(slot, "unqualified_native_font_resolution"));
  }
  face.face_name = std::move(styled_name);
  return face;
}

}  // namespace

std::size_t SeededTextHash::operator()(const std::u16string& text) const {
  return hash_units(seed, std::u16string_view(text));
}

// The leading 0 or 1 keeps unnamed and named keys apart even when their numbers agree. Each style
// flag has its own bit, so bold italic adds 4 + 2 = 6 and no two styles collapse into one value.
std::size_t FontRegistry::KeyHash::operator()(const FontIdentityKey& key) const {
  core::WordHasher hasher(seed);
  if (const auto* unnamed = std::get_if<UnnamedFontKey>(&key)) {
    hasher.add(0);
    hasher.add(static_cast<std::uint64_t>(unnamed->font_id));
    return hasher.finish();
  }
  const auto& named = std::get<NamedFontKey>(key);
  hasher.add(1);
  hasher.add(hash_units(seed, std::string_view(named.family)));
  hasher.add(static_cast<std::uint64_t>(named.size));
  hasher.add(static_cast<std::uint64_t>(named.rotation));
  hasher.add((named.style.underline ? 1U : 0U) | (named.style.italic ? 2U : 0U) | (named.style.bold ? 4U : 0U) |
             (named.style.strikeout ? 8U : 0U));
  return hasher.finish();
}

FontRegistry::FontRegistry(const sch::FontTable& fonts, const NativeShapeFrame& frame)
    : keys_(16, KeyHash{random_seed()}), frame_(frame), fonts_(&fonts) {
  // The unrotated system font must be interned first: it becomes identity 0 and the front of
  // registered_, which realize_default_font relies on. A document font whose key equals a system
  // key then shares that identity.
  intern_identity(system_font_key(kSystemFontSize, 0), FontIdentity{FontIdentity::NativeSystem{0}});
  intern_identity(system_font_key(kSystemFontSize, 90), FontIdentity{FontIdentity::NativeSystem{90}});
  core::reserve_bounded(document_fonts_, fonts.fonts.size());
  // One identity is stored per table entry, in table order and with repeats, because
  // native_font_identity looks entries up by position.
  for (const sch::FontEntry& font : fonts.fonts) document_fonts_.push_back(intern_document_font(font));
}

FontRegistry FontRegistry::with_native_frame(const sch::FontTable& fonts) {
  return FontRegistry(fonts, NativeShapeFrame::standard());
}

// Built on the first call and kept for later ones. It is a registry of its own with separate
// realizations and numbering, so an identity obtained from one must not be used with the other.
FontRegistry& FontRegistry::standard_frame_layout() {
  if (!standard_layout_) standard_layout_ = std::make_unique<FontRegistry>(with_native_frame(*fonts_));
  return *standard_layout_;
}

FontIdentityId FontRegistry::intern_document_font(const sch::FontEntry& font) {
  return intern_identity(font_identity_key(font, font.rotation), FontIdentity{FontIdentity::Native{&font}});
}

FontIdentityId FontRegistry::intern_identity(FontIdentityKey key, FontIdentity entry) {
  // The first entry under a key wins and the new one is dropped. Normalizing a document font to
  // the rotation it already has therefore returns its original identity.
  if (const auto found = keys_.find(key); found != keys_.end()) return found->second;
  if (registered_.size() < kMaxRegisteredIdentities) {
    // The number is taken before the vectors grow and equals the index of the new slot in each of
    // them. An empty info and a null metrics pointer mark the identity as not yet realized.
    const auto id = static_cast<FontIdentityId>(identities_.size());
    identities_.push_back(std::move(entry));
    infos_.emplace_back();
    metrics_.emplace_back();
    registered_.push_back(id);
    keys_.emplace(std::move(key), id);
    return id;
  }
  // Once kMaxRegisteredIdentities are registered, new keys share one unbound identity. It stays
  // out of registered_, so it does not count towards the limit, and the key that was turned away
  // is not stored.
  const FontIdentityKey overflow = UnnamedFontKey{kOverflowFontId};
  if (const auto found = keys_.find(overflow); found != keys_.end()) return found->second;
  const auto id = static_cast<FontIdentityId>(identities_.size());
  identities_.push_back(FontIdentity{FontIdentity::Unbound{kOverflowFontId}});
  infos_.emplace_back();
  metrics_.emplace_back();
  keys_.emplace(overflow, id);
  return id;
}

// Font ids count from 1, and an id outside the permitted range is read as 1. The document table is
// searched first, then the registered identities, and what remains becomes an unbound entry. With
// three document fonts, id 3 gives document_fonts_[2], while id 4 gives registered_[3] if that
// exists.
FontIdentityId FontRegistry::native_font_identity(std::int64_t font_id) {
  if (font_id < 1 || font_id > static_cast<std::int64_t>(kMaxRegisteredIdentities)) font_id = 1;
  const auto position = static_cast<std::size_t>(font_id - 1);
  if (position < document_fonts_.size()) return document_fonts_[position];
  // registered_ also holds normalized identities and grows as they are made, so the answer for an
  // id beyond the document table can depend on what was interned before the call.
  if (position < registered_.size()) return registered_[position];
  const FontIdentityKey key = UnnamedFontKey{font_id};
  if (const auto found = keys_.find(key); found != keys_.end()) return found->second;
  const auto id = static_cast<FontIdentityId>(identities_.size());
  identities_.push_back(FontIdentity{FontIdentity::Unbound{font_id}});
  infos_.emplace_back();
  metrics_.emplace_back();
  keys_.emplace(key, id);
  return id;
}

// The pointer leads into a vector, so it holds only until the next identity is interned. The same
// goes for font_info.
const FontIdentity* FontRegistry::identity(FontIdentityId identity) const {
  return identity < identities_.size() ? &identities_[identity] : nullptr;
}
const FontInfo* FontRegistry::font_info(FontIdentityId identity) const {
  return identity < infos_.size() && infos_[identity] ? &*infos_[identity] : nullptr;
}
// Null means unknown or not realized. The metrics live behind their own pointer, so unlike the two
// above this address survives the growth of the vector.
const NativeFontMetrics* FontRegistry::font_metrics(FontIdentityId identity) const {
  return identity < metrics_.size() ? metrics_[identity].get() : nullptr;
}

SourceRenderResult<FontIdentityId> FontRegistry::normalized_font_identity(std::uint64_t slot, FontIdentityId identity,
                                                                          std::int64_t rotation) {
  if (identity >= identities_.size()) return std::unexpected(font_geometry_refusal("unregistered native font identity"));
  // The entry is copied because intern_identity may grow identities_ while the visit still reads
  // from it; a reference would be left dangling.
  const FontIdentity entry = identities_[identity];
  return std::visit(
      [&](const auto& kind) -> SourceRenderResult<FontIdentityId> {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, FontIdentity::Native> || std::is_same_v<Kind, FontIdentity::Normalized>) {
          return intern_identity(font_identity_key(*kind.font, rotation),
                                 FontIdentity{FontIdentity::Normalized{kind.font, rotation}});
        } else if constexpr (std::is_same_v<Kind, FontIdentity::NativeSystem>) {
          return intern_identity(system_font_key(kSystemFontSize, rotation),
                                 FontIdentity{FontIdentity::NativeSystem{rotation}});
        } else if constexpr (std::is_same_v<Kind, FontIdentity::Derived>) {
          // The key starts from the document font's family and style, then takes the derived size.
          // Without that step a derived font would land on the identity of the font it came from.
          NamedFontKey key = font_identity_key(*kind.font, rotation);
          key.size = kind.size;
          return intern_identity(std::move(key), FontIdentity{FontIdentity::Derived{kind.font, kind.size, rotation}});
        } else if constexpr (std::is_same_v<Kind, FontIdentity::DerivedNative>) {
          return intern_identity(system_font_key(kind.size, rotation),
                                 FontIdentity{FontIdentity::DerivedNative{kind.size, rotation}});
        } else {
          // An unbound identity carries no font and no rotation to build a key from, so it cannot
          // be normalized.
          return std::unexpected(font_refusal(slot, "unqualified_system_font_normalization_context"));
        }
      },
      entry.kind);
}

SourceRenderResult<FontIdentityId> FontRegistry::realize_font(std::uint64_t slot, FontIdentityId identity) {
  // Realizing is idempotent: existing metrics end the call at once. They are stored last, so a
  // failed attempt leaves the identity unrealized and a later call tries again.
  if (identity < metrics_.size() && metrics_[identity]) return identity;
  if (identity >= identities_.size()) return std::unexpected(font_geometry_refusal("unregistered native font identity"));
  auto request = realization_request(identities_[identity]);
  if (!request) return platform::forward_error(request);
  auto face = resolve_face(slot, *request);
  if (!face) return platform::forward_error(face);

  auto loaded = text::ttf_metrics::parse_font_tables(face->path, face->face_name);
  if (!loaded) {
    const bool variation = std::holds_alternative<text::ttf_metrics::FontMetricsError::Variation>(loaded.error().kind);
    return std::unexpected(
        font_refusal(slot, variation ? "unqualified_native_font_variation_metrics" : "unavailable_font_metrics"));
  }
  const text::ttf_metrics::FaceMetrics& tables = *loaded->metrics;
  // Descender is added, so it is expected as a positive depth below the baseline. The cell height
  // divides the em further down, which is why zero or negative values are refused here.
  const std::int64_t cell = std::int64_t{tables.ascender} + tables.descender;
  if (cell <= 0 || tables.units_per_em == 0 || tables.line_height <= 0) {
    return std::unexpected(font_refusal(slot, "unsupported_font_metrics"));
  }

  double em_ratio = 1.0;
  double line_space_ratio = 0;
  std::string localized = face->family;
  if (!request->unbound) {
    // The font size names the cell height, and this ratio turns it into the em. With 2048 units
    // per em, ascender 1854 and descender 434, the cell is 2288 and the ratio about 0.895.
    em_ratio = static_cast<double>(tables.units_per_em) / static_cast<double>(cell);
    // The share of the line height that lies outside the cell. A line height of 2355 over a cell
    // of 2288 gives 67 / 2355, about 0.028, with the division done in single precision.
    line_space_ratio = static_cast<double>(static_cast<float>(tables.line_height - cell) /
                                           static_cast<float>(tables.line_height));
    auto name = localized_font_family(slot, face->path, face->family);
    if (!name) return platform::forward_error(name);
    localized = std::move(*name);
  }
  // Sizes are stored in fine units: size 10 becomes 1,000,000, and dividing by 10,000 gives 100
  // mil of cell height.
  const double native_size = static_cast<double>(request->size * 100000);

  if (!infos_[identity]) {
    FontInfo info;
    info.font.family = face->family;
    info.font.localized_family = std::move(localized);
    info.font.size_mil = em_ratio * native_size / 10000;
    // Rotation stays zero here, even for a rotated identity, because paint_font fills it in from
    // the frame.
    info.font.rotation_degree = 0;
    info.font.line_space_ratio = line_space_ratio;
    info.font.bold = request->style.bold;
    info.font.italic = request->style.italic;
    info.font.underline = request->style.underline;
    info.font.strikeout = request->style.strikeout;
    infos_[identity] = std::move(info);
  }
  auto metrics = std::make_unique<NativeFontMetrics>();
  metrics->tables = loaded->metrics;
  // When this table is present, trimmed measuring needs an entry in it for the last non-blank
  // glyph and refuses the text if there is none.
  metrics->bearing_table = loaded->variation_rsb_exact;
  metrics->native_size = native_size;
  metrics->em_ratio = em_ratio;
  // The order matters to measure_cached: printed text, printed text that continues, then laid-out
  // text. The same string can have a different size in each, so they must not share a cache.
  metrics->measurements = {MeasurementCache(0, SeededTextHash{random_seed()}),
                           MeasurementCache(0, SeededTextHash{random_seed()}),
                           MeasurementCache(0, SeededTextHash{random_seed()})};
  metrics_[identity] = std::move(metrics);
  return identity;
}

SourceRenderResult<FontIdentityId> FontRegistry::realize_native_font(std::uint64_t slot, std::int64_t font_id) {
  return realize_font(slot, native_font_identity(font_id));
}

SourceRenderResult<FontIdentityId> FontRegistry::realize_normalized_font(std::uint64_t slot, FontIdentityId identity,
                                                                         std::int64_t rotation) {
  auto normalized = normalized_font_identity(slot, identity, rotation);
  if (!normalized) return normalized;
  return realize_font(slot, *normalized);
}

SourceRenderResult<FontIdentityId> FontRegistry::realize_default_font(std::uint64_t slot) {
  return realize_font(slot, registered_.front());
}

SourceRenderResult<bool> FontRegistry::font_is_vertical(FontIdentityId identity) const {
  if (identity >= identities_.size()) return std::unexpected(font_geometry_refusal("unregistered native font identity"));
  // Exactly 90 and 270 count as vertical. The value is not reduced to one turn, so -90 or 450
  // gives false.
  const auto vertical = [](std::int64_t rotation) { return rotation == 90 || rotation == 270; };
  return std::visit(
      [&](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, FontIdentity::Native>) {
          return vertical(kind.font->rotation);
        } else if constexpr (std::is_same_v<Kind, FontIdentity::Unbound>) {
          return false;
        } else {
          return vertical(kind.rotation);
        }
      },
      identities_[identity].kind);
}

SourceRenderResult<double> FontRegistry::native_font_size(FontIdentityId identity) const {
  const NativeFontMetrics* metrics = font_metrics(identity);
  if (metrics == nullptr) return std::unexpected(font_geometry_refusal("unregistered native font metrics"));
  return metrics->native_size;
}

SourceRenderResult<FontFrame> FontRegistry::font_frame(FontIdentityId identity, std::uint64_t slot,
                                                       double angle) const {
  const NativeFontMetrics* metrics = font_metrics(identity);
  if (metrics == nullptr) return std::unexpected(font_geometry_refusal("unregistered native font metrics"));
  // The negated rotation in the result presumes a frame whose y axis is flipped, so other frames
  // are refused.
  if (!frame_.flip_y) return std::unexpected(font_refusal(slot, "unsupported_native_font_frame"));
  if (!std::isfinite(angle)) return std::unexpected(font_geometry_refusal("native font angle is nonfinite"));
  const double a = frame_.xx;
  const double units_per_mil = frame_.divisor;
  if (!std::isfinite(metrics->native_size) || !std::isfinite(metrics->em_ratio) || !std::isfinite(a) ||
      !std::isfinite(units_per_mil) || !(units_per_mil > 0)) {
    return std::unexpected(font_geometry_refusal("nonfinite font frame"));
  }
  float size = static_cast<float>(metrics->native_size * metrics->em_ratio * a);
  // A zero size, from a zero scale for instance, is replaced by 10 frame units; a negative one is
  // refused below.
  if (size == 0) size = 10;
  const float single_angle = static_cast<float>(angle);
  // The inputs were finite as doubles, but the narrowed values are checked again because single
  // precision has a smaller range.
  if (!std::isfinite(size) || !std::isfinite(single_angle) || size <= 0) {
    return std::unexpected(font_refusal(slot, "unrepresentable_font_transform"));
  }
  // With native_size 1,000,000, em_ratio 0.9, scale 1 and divisor 10,000, the size is 900,000
  // units or 90 mil. The angle is negated for the frame but keeps its sign in degrees.
  return FontFrame{size, -single_angle, static_cast<double>(size) / units_per_mil, static_cast<double>(single_angle)};
}

SourceRenderResult<paint_ir::PaintFont> FontRegistry::paint_font(FontIdentityId identity,
                                                                 const FontFrame& frame) const {
  if (!std::isfinite(frame.size) || !std::isfinite(frame.rotation) || !std::isfinite(frame.size_mil) ||
      !std::isfinite(frame.rotation_degree)) {
    return std::unexpected(font_geometry_refusal("nonfinite font realization"));
  }
  const FontInfo* info = font_info(identity);
  if (info == nullptr) return std::unexpected(font_geometry_refusal("unregistered original FontInfo"));
  paint_ir::PaintFont font = info->font;
  font.size_mil = frame.size_mil;
  font.rotation_degree = frame.rotation_degree;
  if (const auto& pinned = info->pinned_frame) {
    // Frames within 0.001 in both size and rotation count as the same, and the pinned values are
    // then used so that tiny differences do not reach the output. Any other frame loses its extra
    // line spacing.
    const bool same = std::fabs(pinned->size - frame.size) < 0.001F && std::fabs(pinned->rotation - frame.rotation) < 0.001F;
    if (same) {
      font.size_mil = pinned->size_mil;
      font.rotation_degree = pinned->rotation_degree;
    } else {
      font.line_space_ratio = 0;
    }
  }
  return font;
}

SourceRenderResult<paint_ir::PaintFont> FontRegistry::pinned_paint_font(FontIdentityId identity,
                                                                        const FontFrame& frame) {
  // This call comes first because it proves that the identity has a FontInfo, which makes the
  // index below valid. The first frame to succeed is pinned; later ones are compared with it and
  // never replace it.
  auto font = paint_font(identity, frame);
  if (!font) return font;
  std::optional<FontInfo>& info = infos_[identity];
  if (!info->pinned_frame) info->pinned_frame = frame;
  return font;
}

SourceRenderResult<PaintCost> FontRegistry::paint_font_cost(FontIdentityId identity) const {
  const FontInfo* info = font_info(identity);
  if (info == nullptr) return std::unexpected(font_geometry_refusal("unregistered original FontInfo"));
  return font_cost(info->font);
}

SourceRenderResult<TextSize> FontRegistry::measure_text(std::uint64_t slot, FontIdentityId identity,
                                                        std::u16string_view text, bool continued) {
  return measure_cached(slot, identity, text, continued, true);
}

SourceRenderResult<TextSize> FontRegistry::measure_laid_out_text(std::uint64_t slot, FontIdentityId identity,
                                                                 std::u16string_view text) {
  // Laid-out text passes a printed scale of 0 to the extent measurement instead of the dots per
  // em, and it is never treated as continued.
  return measure_cached(slot, identity, text, false, false);
}

SourceRenderResult<TextSize> FontRegistry::measure_cached(std::uint64_t slot, FontIdentityId identity,
                                                          std::u16string_view text, bool continued, bool printed) {
  NativeFontMetrics* metrics = identity < metrics_.size() ? metrics_[identity].get() : nullptr;
  if (metrics == nullptr) return std::unexpected(font_geometry_refusal("unregistered native font metrics"));
  // Text is cut to kMaxMeasuredUnits before both lookup and measurement, so strings that agree up
  // to there share one entry and one size. Refusals are not cached.
  const std::u16string key(text.substr(0, std::min(text.size(), kMaxMeasuredUnits)));
  MeasurementCache& cache = metrics->measurements[!printed ? 2 : (continued ? 1 : 0)];
  if (const auto found = cache.find(key); found != cache.end()) return found->second;
  auto measured = measure_uncached(slot, *metrics, key, continued, printed);
  if (!measured) return measured;
  cache.emplace(key, *measured);
  return measured;
}

SourceRenderResult<TextSize> FontRegistry::measure_uncached(std::uint64_t slot, const NativeFontMetrics& metrics,
                                                            std::u16string_view text, bool continued,
                                                            bool printed) const {
  const text::ttf_metrics::FaceMetrics& face = *metrics.tables;
  std::optional<std::uint32_t> last_glyph;
  if (!continued) {
    // Only the plain space counts as blank. Empty or all-blank text has no last glyph, so nothing
    // is taken off its width.
    const std::size_t last = text.find_last_not_of(u' ');
    if (last != std::u16string_view::npos) {
      last_glyph = face.character_map.find(text[last]);
      if (last_glyph && metrics.bearing_table &&
          (*last_glyph >= metrics.bearing_table->size() || !(*metrics.bearing_table)[*last_glyph])) {
        return std::unexpected(font_refusal(slot, "unqualified_native_font_variation_rsb"));
      }
    }
  }
  if (text.empty()) return TextSize{0, 0};
  if (!std::isfinite(metrics.native_size) || !std::isfinite(metrics.em_ratio) || !(metrics.em_ratio > 0)) {
    return std::unexpected(font_geometry_refusal("invalid original font metrics"));
  }
  // Text is measured at a cell height of 100 and scaled afterwards. With em_ratio 0.9 the em is
  // 90; for native_size 1,000,000 the scale s is 10,000, so a width of 250 becomes 2,500,000 fine
  // units, or 250 mil.
  const float m = static_cast<float>(metrics.em_ratio * 100);
  const text::text_metrics::TextExtent extent =
      text::text_metrics::measure_text_extent(text, m, face, printed ? printed_dots_per_em(metrics) : 0);
  float w = static_cast<float>(extent.width);
  // A bearing of 0.05 em at an em of 90 takes off 4.5. It belongs to the last non-blank glyph and
  // comes off even when spaces follow it.
  if (last_glyph) w = w - right_side_bearing(face, *last_glyph) * m;
  const float s = static_cast<float>(metrics.native_size) / 100;
  const TextSize size{w * s, static_cast<float>(extent.height) * s};
  if (!std::isfinite(size.width) || !std::isfinite(size.height)) {
    return std::unexpected(font_refusal(slot, "nonfinite_text_measurement"));
  }
  return size;
}

SourceRenderResult<std::vector<TextSize>> FontRegistry::measure_text_prefixes(FontIdentityId identity,
                                                                              std::u16string_view text) const {
  // Slot 0 is harmless here, since walk_prefixes reads the slot only in refusals of the trimmed
  // variants.
  return walk_prefixes(0, identity, text, false, true);
}

SourceRenderResult<std::vector<TextSize>> FontRegistry::measure_text_prefixes_trimmed(std::uint64_t slot,
                                                                                      FontIdentityId identity,
                                                                                      std::u16string_view text) const {
  return walk_prefixes(slot, identity, text, true, true);
}

SourceRenderResult<std::vector<TextSize>> FontRegistry::measure_laid_out_prefixes(std::uint64_t slot,
                                                                                  FontIdentityId identity,
                                                                                  std::u16string_view text) const {
  return walk_prefixes(slot, identity, text, true, false);
}

// Entry k is the size of the first k + 1 units, so empty text gives an empty list and text beyond
// kMaxMeasuredUnits gives no more entries than that limit. The arithmetic follows measure_uncached
// step by step; change both together or a prefix and the same text measured alone may differ.
SourceRenderResult<std::vector<TextSize>> FontRegistry::walk_prefixes(std::uint64_t slot, FontIdentityId identity,
                                                                      std::u16string_view text, bool trimmed,
                                                                      bool printed) const {
  const NativeFontMetrics* metrics = font_metrics(identity);
  if (metrics == nullptr) return std::unexpected(font_geometry_refusal("unregistered native font metrics"));
  std::vector<TextSize> out;
  if (text.empty()) return out;
  if (!std::isfinite(metrics->native_size) || !std::isfinite(metrics->em_ratio) || !(metrics->em_ratio > 0)) {
    return std::unexpected(font_geometry_refusal("invalid original font metrics"));
  }
  const text::ttf_metrics::FaceMetrics& face = *metrics->tables;
  const std::u16string_view measured = text.substr(0, std::min(text.size(), kMaxMeasuredUnits));
  const float m = static_cast<float>(metrics->em_ratio * 100);
  const float s = static_cast<float>(metrics->native_size) / 100;
  const std::vector<text::text_metrics::TextExtent> extents =
      text::text_metrics::measure_prefix_extents(measured, m, face, printed ? printed_dots_per_em(*metrics) : 0);
  // Reserving up front turns a failed allocation into a limit error and spares the loop below any
  // regrowth.
  if (!platform::try_reserve(out, extents.size())) {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
  }
  // Kept across iterations so that a prefix ending in a blank still drops the bearing of the glyph
  // before it. For "A B" the second prefix, "A ", uses the bearing of A.
  std::optional<std::uint32_t> last_glyph;
  for (std::size_t k = 0; k < extents.size(); ++k) {
    float w = static_cast<float>(extents[k].width);
    if (trimmed) {
      // As measure_text without continuation: the last non-blank glyph's bearing is left out.
      if (measured[k] != u' ') {
        last_glyph = face.character_map.find(measured[k]);
        if (last_glyph && metrics->bearing_table &&
            (*last_glyph >= metrics->bearing_table->size() || !(*metrics->bearing_table)[*last_glyph])) {
          return std::unexpected(font_refusal(slot, "unqualified_native_font_variation_rsb"));
        }
      }
      if (last_glyph) w = w - right_side_bearing(face, *last_glyph) * m;
    }
    const TextSize size{w * s, static_cast<float>(extents[k].height) * s};
    if (trimmed && (!std::isfinite(size.width) || !std::isfinite(size.height))) {
      return std::unexpected(font_refusal(slot, "nonfinite_text_measurement"));
    }
    out.push_back(size);
  }
  return out;
}

}  // namespace norvex::schematic
