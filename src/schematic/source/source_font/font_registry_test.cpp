/*
 * Checks the registry on small hand-built font tables: how FontIDs become identities, what
 * realization records or refuses, how frames and paint fonts follow from it, and how texts are
 * measured. An identity is an index that can exist without metrics; it has to be realized before a
 * frame, a cost or a measurement is asked for, else the call returns a refusal. Refusals are told
 * apart by their reason text. The last test works without a registry and feeds hand-made name
 * table bytes to the localized family lookup.
 */
#include "schematic/source/source_font/font_registry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "schematic/source/source_font/font_names.hpp"
#include "text/font_resolver/font_resolution.hpp"
#include "text/ttf_metrics/face_metrics.hpp"

namespace norvex::schematic {
namespace {

// Callers keep the result in a named variable: the registry holds a pointer to the table, and its
// overloads for temporaries are deleted.
sch::FontTable table_of(std::vector<sch::FontEntry> fonts) {
  sch::FontTable table;
  table.fonts = std::move(fonts);
  return table;
}

// The size is the document's own number: 10 becomes 1000000 fine units once realized. Style flags
// keep their defaults, so a test that wants bold sets it on the returned entry.
sch::FontEntry font(std::string name, std::int64_t size, std::int64_t rotation = 0) {
  sch::FontEntry f;
  f.font_name = std::move(name);
  f.size = size;
  f.rotation = rotation;
  return f;
}

// Two error kinds carry a reason; another kind yields "other", so that a comparison fails with
// readable text instead of an exception. The result is a view, and callers use it while the error
// is still alive.
std::string_view font_refusal_reason(const SourceRenderError& error) {
  if (const auto* a = std::get_if<SourceRenderError::UnsupportedAppearance>(&error.kind)) return a->reason;
  if (const auto* g = std::get_if<SourceRenderError::InvalidGeometry>(&error.kind)) return g->reason;
  return "other";
}

TEST(FontRegistrySeeding, PageWithoutFonts) {
  const sch::FontTable empty = table_of({});
  FontRegistry registry = FontRegistry::with_native_frame(empty);
  // With no document fonts, FontID k reads registered identity k - 1, so 1 and 2 land on the two
  // system identities that the constructor adds.
  EXPECT_EQ(registry.native_font_identity(1), 0U);
  EXPECT_EQ(registry.native_font_identity(2), 1U);
  // Only two identities are registered, so position 3 is empty and a new unbound identity is
  // appended at index 2.
  const FontIdentityId unbound = registry.native_font_identity(3);
  EXPECT_EQ(unbound, 2U);
  EXPECT_EQ(registry.native_font_identity(3), unbound);  // asked again: the same identity
  EXPECT_TRUE(std::holds_alternative<FontIdentity::Unbound>(registry.identity(unbound)->kind));
  EXPECT_EQ(registry.registered_identities().size(), 2U);  // unbound identities are not registered
  // 0 and -7 lie below the range 1..1000 and 1001 just above it; they read as FontID 1, which is
  // the system identity here.
  for (const std::int64_t id : {0, -7, 1001}) EXPECT_EQ(registry.native_font_identity(id), 0U) << id;
  // The system font at rotation 90 is identity 1 already.
  EXPECT_EQ(registry.normalized_font_identity(0, 0, 90), 1U);
  EXPECT_EQ(registry.identity_count(), 3U);
  // An unbound identity exists but has no rotated form, so turning it is refused. Index 99 below
  // is refused for a different reason: no identity has that index.
  const auto refused = registry.normalized_font_identity(4, unbound, 90);
  ASSERT_FALSE(refused);
  EXPECT_EQ(font_refusal_reason(refused.error()), "unqualified_system_font_normalization_context");
  EXPECT_EQ(font_refusal_reason(registry.normalized_font_identity(0, 99, 0).error()), "unregistered native font identity");
}

TEST(FontRegistrySeeding, EqualKeysShareAnIdentity) {
  sch::FontEntry bold = font("Arial", 10);
  bold.bold = true;
  const sch::FontTable fonts = table_of({font("Arial", 10), font("ARIAL", 10), bold, font("times new roman", 10),
                                         font("Arial", 12)});
  // The system identities take 0 and 1, so the first new key gets 2. FontIDs 2 and 4 find existing
  // keys and add nothing, which is why the fifth font gets 4 and not 6.
  FontRegistry registry = FontRegistry::with_native_frame(fonts);
  EXPECT_EQ(registry.native_font_identity(1), 2U);
  EXPECT_EQ(registry.native_font_identity(2), 2U);  // differs only in case
  EXPECT_EQ(registry.native_font_identity(3), 3U);  // a style flag differs
  EXPECT_EQ(registry.native_font_identity(4), 0U);  // the system font's own key
  EXPECT_EQ(registry.native_font_identity(5), 4U);
  // Past the table and the five registered identities: a new unbound identity.
  EXPECT_TRUE(std::holds_alternative<FontIdentity::Unbound>(registry.identity(registry.native_font_identity(6))->kind));
}

TEST(FontRegistrySeeding, FontIdPastTheTableTakesTheRegisteredIdentity) {
  const sch::FontTable fonts = table_of({font("Arial", 8), font("Arial", 9), font("Arial", 11)});
  FontRegistry registry = FontRegistry::with_native_frame(fonts);
  // Sizes 8, 9 and 11 became identities 2, 3 and 4 behind the two system ones. FontID 4 has no
  // table entry, so it takes the fourth registered identity, at position 3.
  EXPECT_EQ(registry.native_font_identity(4), 3U);  // the identity of FontID 2
}

TEST(FontRegistrySeeding, NineHundredNinetyNineFontsReachTheOverflowIdentity) {
  std::vector<sch::FontEntry> list;
  // Distinct names make distinct keys. The two system identities and the first 998 of these fonts
  // fill the limit of 1000, leaving the last font without a place.
  for (int i = 0; i < 999; ++i) list.push_back(font("Family " + std::to_string(i), 10));
  const sch::FontTable fonts = table_of(std::move(list));
  FontRegistry registry = FontRegistry::with_native_frame(fonts);
  for (std::int64_t id = 1; id <= 998; ++id) ASSERT_EQ(registry.native_font_identity(id), id + 1) << id;
  // FontID 998 took index 999, so the overflow identity is appended at 1000. It is not registered
  // itself, which leaves 1000 registered out of 1001 identities.
  const FontIdentityId overflow = registry.native_font_identity(999);
  EXPECT_EQ(overflow, 1000U);
  const auto* entry = std::get_if<FontIdentity::Unbound>(&registry.identity(overflow)->kind);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->font_id, FontRegistry::kOverflowFontId);
  EXPECT_EQ(registry.registered_identities().size(), 1000U);
  // A rotated font is a new key beyond the limit: the overflow identity again.
  EXPECT_EQ(registry.normalized_font_identity(0, 2, 90), overflow);
  EXPECT_EQ(registry.identity_count(), 1001U);
}

// The fixture owns the table, so it outlives the registries that the test bodies build on it.
class FontRegistryRealization : public ::testing::Test {
 protected:
  // Tests name these fonts by position, so the order matters. The first has the system font's own
  // key and therefore shares identity 0. FontID 9 has to stay past both the table and the
  // registered identities, because one test relies on it being unbound.
  sch::FontTable fonts = table_of({font("Times New Roman", 10), font("Arial", 0), font("", 12, 270),
                                   font("Arial", 32767, 180), font("Arial", 10, -90)});
};

TEST_F(FontRegistryRealization, RealizesDocumentFontsOnce) {
  FontRegistry registry = FontRegistry::with_native_frame(fonts);
  const auto times = registry.realize_native_font(3, 1);
  ASSERT_TRUE(times) << times.error().message();
  const FontInfo* info = registry.font_info(*times);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->font.family, "Times New Roman");
  ASSERT_TRUE(info->font.localized_family);
  EXPECT_FALSE(info->font.localized_family->empty());
  EXPECT_EQ(info->font.rotation_degree, 0);
  const NativeFontMetrics* metrics = registry.font_metrics(*times);
  ASSERT_NE(metrics, nullptr);
  EXPECT_EQ(metrics->native_size, 1000000);
  // The descender counts as a positive depth, so the sum is the whole cell height. An em of 1000
  // units in a cell of 1250 would give a ratio of 0.8, and size 10 would then be 80 mil.
  const double cell = metrics->tables->ascender + metrics->tables->descender;
  EXPECT_EQ(metrics->em_ratio, metrics->tables->units_per_em / cell);
  EXPECT_EQ(info->font.size_mil, metrics->em_ratio * 100);
  // Realizing again changes nothing.
  EXPECT_EQ(registry.realize_font(3, *times), *times);
  // The addresses are compared, not the values: the second call has to keep the recorded metrics,
  // not build equal ones, or the cached measurements would be lost.
  EXPECT_EQ(registry.font_metrics(*times), metrics);

  // Size 0 realizes at 10 while the key keeps 0; an empty name realizes as the system family.
  const auto zero = registry.realize_native_font(0, 2);
  ASSERT_TRUE(zero) << zero.error().message();
  EXPECT_EQ(*registry.native_font_size(*zero), 1000000);
  const auto empty_name = registry.realize_native_font(0, 3);
  ASSERT_TRUE(empty_name) << empty_name.error().message();
  EXPECT_EQ(registry.font_info(*empty_name)->font.family, "Times New Roman");
  const auto largest = registry.realize_native_font(0, 4);
  ASSERT_TRUE(largest) << largest.error().message();
  // 32767 * 100000 does not fit a signed 32-bit integer. A double holds it exactly, so plain
  // equality is enough.
  EXPECT_EQ(*registry.native_font_size(*largest), 3276700000.0);

  // The direction comes from the identity alone: FontID 5 has not been realized at this point. Its
  // -90 is not folded to 270, so it does not count as vertical.
  EXPECT_TRUE(*registry.font_is_vertical(registry.native_font_identity(3)));   // 270
  EXPECT_FALSE(*registry.font_is_vertical(registry.native_font_identity(4)));  // 180
  EXPECT_FALSE(*registry.font_is_vertical(registry.native_font_identity(5)));  // -90
  EXPECT_EQ(font_refusal_reason(registry.font_is_vertical(77).error()), "unregistered native font identity");
}

// A FontID bound to no font of the page realizes in the fallback family. Like every family it
// must be served exactly: where the resolver has that family it realizes at the system size
// with the cell taken as the em and no extra line space; where it would only be substituted
// (as on this build machine, whose sans faces stand in for it), the realization is refused
// rather than drawn in a face of other metrics.
TEST_F(FontRegistryRealization, AnUnboundFontIdRealizesOnlyInItsOwnFace) {
  namespace resolver = text::font_resolver;
  FontRegistry registry = FontRegistry::with_native_frame(fonts);
  const FontIdentityId unbound = registry.native_font_identity(9);
  ASSERT_TRUE(std::holds_alternative<FontIdentity::Unbound>(registry.identity(unbound)->kind));
  // The right outcome depends on the fonts installed on the machine, so the test asks the resolver
  // itself and picks the branch by its answer.
  const auto answer = resolver::resolve_font_request_cached(resolver::font_style_request(kUnboundFontFamily, false, false));
  const auto realized = registry.realize_font(4, unbound);
  std::cout << "[ unbound font ] resolver answer: " << resolver::font_resolution_kind_text(answer.kind) << "\n";
  if (answer.kind != resolver::FontResolutionKind::exact) {
    ASSERT_FALSE(realized);
    EXPECT_EQ(font_refusal_reason(realized.error()), "unqualified_native_font_resolution");
    return;
  }
  ASSERT_TRUE(realized) << realized.error().message();
  const FontInfo* info = registry.font_info(*realized);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->font.line_space_ratio, 0);
  EXPECT_EQ(info->font.localized_family, info->font.family);
  const NativeFontMetrics* metrics = registry.font_metrics(*realized);
  ASSERT_NE(metrics, nullptr);
  // With the cell taken as the em the ratio is exactly 1, whatever ascender and descender the face
  // has.
  EXPECT_EQ(metrics->em_ratio, 1.0);
  EXPECT_EQ(metrics->native_size, 1000000);
}

// A family the sheet names but this machine lacks is drawn in the face the resolver stands in
// for it, resolved as a family of its own (so its outlines come from the same face); the unbound
// fallback family above keeps its stricter rule.
TEST(FontRegistryStandIns, ASheetFontTheMachineLacksRealizesInItsStandIn) {
  namespace resolver = text::font_resolver;
  sch::FontEntry bold = font("Nonesuch Sans", 10);
  bold.bold = true;
  const sch::FontTable fonts = table_of({font("Nonesuch Sans", 10), bold, font("Nonesuch Serif", 0)});
  for (const std::int64_t id : {1, 2, 3}) {
    SCOPED_TRACE(id);
    const sch::FontEntry& entry = fonts.fonts[static_cast<std::size_t>(id - 1)];
    const auto answer = resolver::resolve_font_request_cached(resolver::font_style_request(entry.font_name, entry.bold, false));
    ASSERT_NE(answer.kind, resolver::FontResolutionKind::exact);
    FontRegistry registry = FontRegistry::with_native_frame(fonts);
    const auto realized = registry.realize_native_font(7, id);
    // A substitute without a resolved family name is as useless as a missing font, since there is
    // no family to realize. The loop goes on because the answer can differ for the next name or
    // style.
    if (answer.kind == resolver::FontResolutionKind::missing || !answer.resolved_family) {
      ASSERT_FALSE(realized);
      EXPECT_EQ(font_refusal_reason(realized.error()), "unqualified_native_font_resolution");
      continue;
    }
    ASSERT_TRUE(realized) << realized.error().message();
    const FontInfo* info = registry.font_info(*realized);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->font.family, *answer.resolved_family);
    EXPECT_EQ(info->font.bold, entry.bold);
    // The same face as when the sheet names the stand-in itself.
    sch::FontEntry named = entry;
    // Only the name is replaced; size and style stay those of the sheet's entry, so a difference
    // in the metrics could come only from the face chosen.
    named.font_name = *answer.resolved_family;
    const sch::FontTable direct_fonts = table_of({named});
    FontRegistry direct = FontRegistry::with_native_frame(direct_fonts);
    const auto same = direct.realize_native_font(7, 1);
    ASSERT_TRUE(same) << same.error().message();
    EXPECT_EQ(registry.font_metrics(*realized)->em_ratio, direct.font_metrics(*same)->em_ratio);
    EXPECT_EQ(registry.font_metrics(*realized)->native_size, direct.font_metrics(*same)->native_size);
  }
}

// Interning accepts a key and an entry without checking their values; the range is checked when
// the identity is realized. 40000 lies above 32767, which the fixture's fourth font still
// realizes.
TEST_F(FontRegistryRealization, DerivedSizesAreChecked) {
  FontRegistry registry = FontRegistry::with_native_frame(fonts);
  // The key and the entry are passed separately, and the caller keeps them in step: both carry
  // 40000. The entry also points at the document font inside the table's vector, which must not be
  // resized while the identity is in use.
  NamedFontKey key = font_identity_key(fonts.fonts[0], 0);
  key.size = 40000;
  const FontIdentityId derived =
      registry.intern_identity(key, FontIdentity{FontIdentity::Derived{&fonts.fonts[0], 40000, 0}});
  const auto refused = registry.realize_font(5, derived);
  ASSERT_FALSE(refused);
  EXPECT_EQ(font_refusal_reason(refused.error()), "invalid derived font specification");
  EXPECT_EQ(registry.font_metrics(derived), nullptr);  // a failed realization records nothing
  // A system entry stores one value, the second part of its key, so 40000 goes there while the
  // first part stays 10. The derived native entry below stores both parts, and there the first is
  // out of range.
  const FontIdentityId system = registry.intern_identity(
      system_font_key(10, 40000), FontIdentity{FontIdentity::NativeSystem{40000}});
  EXPECT_EQ(font_refusal_reason(registry.realize_font(5, system).error()), "invalid native system font specification");
  const FontIdentityId derived_native = registry.intern_identity(
      system_font_key(40000, 5), FontIdentity{FontIdentity::DerivedNative{40000, 5}});
  EXPECT_EQ(font_refusal_reason(registry.realize_font(5, derived_native).error()), "invalid derived native font specification");
  // Index 500 was never handed out, so the refusal concerns the identity and not its
  // specification.
  EXPECT_EQ(font_refusal_reason(registry.realize_font(5, 500).error()), "unregistered native font identity");
}

TEST_F(FontRegistryRealization, FramesAndPaintFonts) {
  FontRegistry registry = FontRegistry::with_native_frame(fonts);
  const FontIdentityId times = *registry.realize_native_font(0, 1);
  const double em = registry.font_metrics(times)->em_ratio;
  const NativeShapeFrame& frame = registry.sheet_frame();
  const FontFrame upright = *registry.font_frame(times, 0, 0);
  EXPECT_EQ(upright.size, static_cast<float>(1000000 * em * frame.xx));
  // The device size is rounded to float first and the mil size is divided from that rounded value.
  // Dividing the unrounded product could differ in the last bits and fail the exact comparison.
  EXPECT_EQ(upright.size_mil, static_cast<double>(upright.size) / frame.divisor);
  // The device rotation stays at -90 and is not folded to 270, while the degree field keeps the
  // angle as asked.
  const FontFrame turned = *registry.font_frame(times, 0, 90);
  EXPECT_EQ(turned.rotation, -90.0F);
  EXPECT_EQ(turned.rotation_degree, 90.0);
  EXPECT_EQ(font_refusal_reason(registry.font_frame(times, 0, NAN).error()), "native font angle is nonfinite");
  // 1e39 is finite as a double but above the largest float, about 3.4e38, so it passes the
  // finiteness check and fails when the frame is narrowed to float.
  EXPECT_EQ(font_refusal_reason(registry.font_frame(times, 0, 1e39).error()), "unrepresentable_font_transform");
  // Identity 1 is the system font at rotation 90. The constructor registers it, but nothing here
  // realizes it, so it has no metrics.
  EXPECT_EQ(font_refusal_reason(registry.font_frame(1, 0, 0).error()), "unregistered native font metrics");

  // The first emitted frame pins; a nearly equal later frame takes the pinned mil values.
  const auto first = registry.pinned_paint_font(times, upright);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size_mil, upright.size_mil);
  EXPECT_EQ(first->line_space_ratio, registry.font_info(times)->font.line_space_ratio);
  // The size moves by only 0.0005 and the mil value is set to a plainly wrong 1, so a correct
  // answer can only have come from the pinned frame.
  FontFrame near = upright;
  near.size += 0.0005F;
  near.size_mil = 1;
  const auto pinned = registry.paint_font(times, near);
  EXPECT_EQ(pinned->size_mil, upright.size_mil);
  FontFrame other = upright;
  // 700 is too far from the pinned size to take its values: the font keeps its own 109 mil and
  // comes back with a line space ratio of 0 instead of the realized one.
  other.size = 700;
  other.size_mil = 109;
  const auto own = registry.paint_font(times, other);
  EXPECT_EQ(own->size_mil, 109);
  EXPECT_EQ(own->line_space_ratio, 0);
  // A frame that does not take the pinned values hands its own mil value to the paint font, so an
  // infinite one has to be refused at this point.
  other.size_mil = INFINITY;
  EXPECT_EQ(font_refusal_reason(registry.paint_font(times, other).error()), "nonfinite font realization");
  EXPECT_EQ(*registry.paint_font_cost(times), *font_cost(registry.font_info(times)->font));
  EXPECT_EQ(font_refusal_reason(registry.paint_font_cost(1).error()), "unregistered original FontInfo");

  NativeShapeFrame flat = NativeShapeFrame::standard();
  flat.xx = 0;
  // With an x scale of 0 the usual product would make the size 0. The frame gives 10 device units
  // instead, and the mil size follows from that through the divisor.
  FontRegistry unscaled(fonts, flat);
  const FontIdentityId id = *unscaled.realize_native_font(0, 1);
  const FontFrame ten = *unscaled.font_frame(id, 0, 0);
  EXPECT_EQ(ten.size, 10.0F);
  EXPECT_EQ(ten.size_mil, 10 / flat.divisor);
  NativeShapeFrame upright_frame = NativeShapeFrame::standard();
  upright_frame.flip_y = false;
  // Device rotations are negated because the frame mirrors y, so an unmirrored frame is not
  // supported. Realization does not depend on this and succeeds; only the request for a frame is
  // refused.
  FontRegistry unmirrored(fonts, upright_frame);
  const FontIdentityId id2 = *unmirrored.realize_native_font(0, 1);
  EXPECT_EQ(font_refusal_reason(unmirrored.font_frame(id2, 6, 0).error()), "unsupported_native_font_frame");
}

TEST_F(FontRegistryRealization, MeasuresTexts) {
  FontRegistry registry = FontRegistry::with_native_frame(fonts);
  const FontIdentityId times = *registry.realize_native_font(0, 1);
  const TextSize empty = *registry.measure_text(0, times, u"", false);
  EXPECT_EQ(empty, (TextSize{0, 0}));
  // Array index 0 holds texts measured with the continued flag clear. Even a text that measures 0
  // by 0 gets an entry.
  EXPECT_EQ(registry.font_metrics(times)->measurements[0].count(u""), 1U);
  // Clear continuation drops the last letter's right side bearing.
  const TextSize open = *registry.measure_text(0, times, u"AW", true);
  const TextSize closed = *registry.measure_text(0, times, u"AW", false);
  // The strict comparison needs a last glyph with a positive right side bearing; with a bearing of
  // 0 both widths would be equal. The height does not depend on the flag.
  EXPECT_LT(closed.width, open.width);
  EXPECT_EQ(open.height, closed.height);
  // Only spaces: no bearing correction either way.
  EXPECT_EQ(registry.measure_text(0, times, u"   ", false)->width, registry.measure_text(0, times, u"   ", true)->width);
  // A long text is measured, and cached, as its first 8192 units.
  const std::u16string long_text(10000, u'x');
  const TextSize whole = *registry.measure_text(0, times, long_text, true);
  EXPECT_EQ(whole, *registry.measure_text(0, times, long_text.substr(0, 8192), true));
  // The cache key is the text after the cut, so long texts that differ only behind unit 8192 share
  // one entry.
  EXPECT_EQ(registry.font_metrics(times)->measurements[1].count(long_text.substr(0, 8192)), 1U);
  EXPECT_EQ(font_refusal_reason(registry.measure_text(0, 1, u"A", true).error()), "unregistered native font metrics");
}

TEST_F(FontRegistryRealization, PrefixWalkEqualsMeasuringEachPrefix) {
  FontRegistry registry = FontRegistry::with_native_frame(fonts);
  const FontIdentityId times = *registry.realize_native_font(0, 1);
  const FontIdentityId arial = *registry.realize_native_font(0, 5);
  for (const FontIdentityId id : {times, arial}) {
    // The texts mix pairs that fonts often kern (AV, WA, To), repeated spaces, a tab, line breaks
    // and a character outside the basic plane, where one more unit may change more than its own
    // advance.
    for (const std::u16string& text : {std::u16string(u"RESET_N"), std::u16string(u"AVATAR WAVE  To\tTy"),
                                      std::u16string(u"VA\nT\u00e9\u00df \r\U0001F600x ")}) {
      const auto prefixes = registry.measure_text_prefixes(id, text);
      ASSERT_TRUE(prefixes);
      ASSERT_EQ(prefixes->size(), text.size());
      for (std::size_t k = 0; k < text.size(); ++k) {
        // Prefixes are cut by UTF-16 unit, so one of them ends between the two surrogates of the
        // emoji, and both ways have to treat the lone half alike. The floats are compared without
        // tolerance, so the walk has to round just as a single measurement does.
        const TextSize alone = *registry.measure_text(0, id, std::u16string_view(text).substr(0, k + 1), true);
        EXPECT_EQ((*prefixes)[k], alone) << "prefix " << k + 1;
      }
    }
  }
  const std::u16string long_text(9000, u'W');
  // 9000 units yield 8192 entries. The last one equals the measurement of the whole text because
  // measure_text cuts at the same unit.
  const auto capped = registry.measure_text_prefixes(times, long_text);
  ASSERT_EQ(capped->size(), 8192U);
  EXPECT_EQ(capped->back(), *registry.measure_text(0, times, long_text, true));
}

// A name table of (platform, encoding, language, name ID, UTF-16BE or Roman text) records.
std::string name_table(const std::vector<std::tuple<int, int, int, int, std::string>>& records) {
  // Records and text bytes grow side by side and are joined at the end, because each record stores
  // an offset into the text storage.
  std::string head, storage;
  // Numbers in a name table are big-endian, so the high byte is written first.
  const auto u16 = [](std::string& out, int v) {
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
  };
  u16(head, 0);
  u16(head, static_cast<int>(records.size()));
  // The storage begins after the 6 header bytes and 12 bytes per record: two records put it at
  // offset 30.
  u16(head, static_cast<int>(6 + 12 * records.size()));
  for (const auto& [platform, encoding, language, id, text] : records) {
    std::string bytes;
    for (const char c : text) {
      // Windows records hold UTF-16BE, so each character gets a zero high byte and "Serif" takes
      // 10 bytes. This works for ASCII text only; other platforms get one byte per character.
      if (platform == 3) bytes += '\0';
      bytes += c;
    }
    u16(head, platform);
    u16(head, encoding);
    u16(head, language);
    u16(head, id);
    u16(head, static_cast<int>(bytes.size()));
    // The offset is the storage size before this text is appended, so this line has to come before
    // the append.
    u16(head, static_cast<int>(storage.size()));
    storage += bytes;
  }
  return head + storage;
}

// In the name table, ID 1 is the family and ID 16 the typographic family. Platform 3 is Windows
// and 1 is Macintosh; language 0x0409 is US English and 0x0407 German.
TEST(LocalizedFontFamily, NameTableSearchOrder) {
  // Without a typographic family, the first Windows English family loses its style word.
  EXPECT_EQ(localized_name_from_table(name_table({{3, 1, 0x0409, 1, "Serif Bold"}, {3, 1, 0x0409, 1, "Other"}})),
            "Serif");
  // The typographic family wins and keeps its words; the Macintosh record comes last.
  EXPECT_EQ(localized_name_from_table(name_table({{1, 0, 0, 16, "Mac Sans"}, {3, 1, 0x0409, 1, "Win Sans Bold"},
                                                  {3, 1, 0x0409, 16, "Typo Sans Bold"}})),
            "Typo Sans Bold");
  // The German Windows record is passed over, so the Macintosh one is used. Its outer spaces and
  // the style word are removed: "  Roman Italic " becomes "Roman".
  EXPECT_EQ(localized_name_from_table(name_table({{3, 1, 0x0407, 1, "German"}, {1, 0, 0, 1, "  Roman Italic "}})),
            "Roman");
  // A record of platform 5 ends the scan before the record behind it.
  EXPECT_EQ(localized_name_from_table(name_table({{5, 0, 0, 1, "x"}, {3, 1, 0x0409, 1, "Late"}})), std::nullopt);
  // A name made only of spaces counts as no name at all, not as an empty family.
  EXPECT_EQ(localized_name_from_table(name_table({{3, 1, 0x0409, 1, "   "}})), std::nullopt);
}

}  // namespace
}  // namespace norvex::schematic
