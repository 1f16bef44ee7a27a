/*
 * Checks the binary kind stream byte by byte and the registry edits as whole strings. One sample
 * registry holds rows for mechanical layers 1 and 17, which take the two different key schemes,
 * and each test edits its own copy. Error cases compare exact messages, so the wording and the
 * order of the checks are both pinned.
 */
#include "pcb/layers/layer_kind_mapping.hpp"

#include <gtest/gtest.h>

#include "core/bytes.hpp"

namespace norvex::pcb {
namespace {

using namespace std::string_literals;
using KindEntry = MechanicalLayerKindEntry;
using Kind = MechanicalLayerKind;

TEST(LayerKindMapping, StreamBytes) {
  const auto empty = encode_layer_kind_mapping({});
  ASSERT_TRUE(empty);
  // The s suffix keeps the embedded NULs, and the pieces are split so that no digit extends an
  // octal escape. The result is the bare 20-byte header with a count of zero.
  EXPECT_EQ(*empty, "\x08\0\0\0" "1\0.\0" "0\0\0\0" "\0\0\0\0" "\0\0\0\0"s);
  const KindEntry two[] = {{1, Kind::AssemblyTop}, {17, Kind::CourtyardTop}};
  const auto mapped = encode_layer_kind_mapping(two);
  ASSERT_TRUE(mapped);
  ASSERT_EQ(mapped->size(), 36u);
  // The count sits at offset 16 and entries follow from 20, eight bytes each: layer value first,
  // then kind code.
  EXPECT_EQ(core::load_le<std::uint32_t>(mapped->data() + 16), 2u);
  EXPECT_EQ(core::load_le<std::uint32_t>(mapped->data() + 20), 57u);
  EXPECT_EQ(core::load_le<std::uint32_t>(mapped->data() + 24), 1u);
  // Layer 17 is above 16, so its value is 0x4000000 + 17.
  EXPECT_EQ(core::load_le<std::uint32_t>(mapped->data() + 28), 67108881u);
  EXPECT_EQ(core::load_le<std::uint32_t>(mapped->data() + 32), 11u);
  EXPECT_EQ(mechanical_layer_kind_name(Kind::Body3DBottom), "3DBodyBottom");
  EXPECT_EQ(mechanical_layer_kind_name(Kind::WirebondingBottom), "WirebondingBottom");
}

TEST(LayerKindMapping, EntriesAreCheckedLayerFirst) {
  struct Case {
    KindEntry entry;
    const char* message;
  };
  // The second case is wrong in both fields and must report the number, which proves that the
  // layer is checked before the kind.
  for (const Case& c : std::initializer_list<Case>{
           {{0, Kind::Board}, "mechanical layer number must be in range 1..32: 0"},
           {{33, Kind::Unknown}, "mechanical layer number must be in range 1..32: 33"},
           {{5, Kind::Unknown}, "unknown mechanical-layer kinds cannot be authored"},
       }) {
    // A valid entry comes first, so the encoder has already written bytes when it meets the bad
    // one and must still return only the error.
    const KindEntry entries[] = {{1, Kind::Board}, c.entry};
    const auto failed = encode_layer_kind_mapping(entries);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), PcbErrorKind::InvalidValue);
    EXPECT_EQ(failed.error().detail().message, c.message);
    EXPECT_EQ(failed.error().context().operation, "author source-free mechanical-layer kind");
    std::string text = "|LAYER57MECHENABLED=TRUE";
    // The bad entry is passed alone here, because the valid one would fail first on its missing
    // LAYER_V8_ row.
    EXPECT_EQ(author_mechanical_layer_kinds(text, std::span(entries).subspan(1), false, 0).error().detail().message,
              c.message);
  }
}

// XLAYER58MECHKIND is a decoy that must stay untouched. The rows carry different properties, so
// different anchors get used: USEDBYPRIMS in LAYER_V8_3, LAYERID in LAYER_V8_4 and MECHENABLED in
// V9_CACHE_LAYER8.
const std::string kRegistry =
    "|LAYER57MECHENABLED=TRUE|XLAYER58MECHKIND=no"
    "|LAYER_V8_3NAME=Mechanical 1|LAYER_V8_3LAYERID=16908289|LAYER_V8_3USEDBYPRIMS=FALSE"
    "|V9_CACHE_LAYER7_NAME=Mechanical 1|V9_CACHE_LAYER7_LAYERID=16908289"
    "|LAYERV7_2LAYERID=16908305|LAYERV7_2MECHENABLED=TRUE"
    "|LAYER_V8_4LAYERID=16908305|V9_CACHE_LAYER8_LAYERID=16908305|V9_CACHE_LAYER8_MECHENABLED=TRUE"
    "|LAYERSET5FLIPBOARD=FALSE";

TEST(LayerKindMapping, KindsAreWrittenIntoEveryRegistryRow) {
  std::string text = kRegistry;
  const KindEntry entries[] = {{1, Kind::Board}, {17, Kind::Body3DTop}};
  ASSERT_TRUE(author_mechanical_layer_kinds(text, entries, true, 9));
  EXPECT_EQ(text,
            "|LAYER57MECHENABLED=TRUE|LAYER57MECHKIND=Board|XLAYER58MECHKIND=no"
            "|LAYER_V8_3NAME=Mechanical 1|LAYER_V8_3LAYERID=16908289|LAYER_V8_3USEDBYPRIMS=FALSE"
            "|LAYER_V8_3MECHKIND=Board"
            "|V9_CACHE_LAYER7_NAME=Mechanical 1|V9_CACHE_LAYER7_LAYERID=16908289|V9_CACHE_LAYER7_MECHKIND=Board"
            "|LAYERV7_2LAYERID=16908305|LAYERV7_2MECHENABLED=TRUE|LAYERV7_2MECHKIND=3DBodyTop"
            "|LAYER_V8_4LAYERID=16908305|LAYER_V8_4MECHKIND=3DBodyTop"
            "|V9_CACHE_LAYER8_LAYERID=16908305|V9_CACHE_LAYER8_MECHENABLED=TRUE|V9_CACHE_LAYER8_MECHKIND=3DBodyTop"
            "|LAYERSET5FLIPBOARD=FALSE|ROUTETOOLPATHLAYER=MECHANICAL9");
  // A second authoring replaces the values in place.
  const KindEntry again[] = {{1, Kind::Sheet}};
  // With the route tool path switched off, its layer number 0 is not checked.
  ASSERT_TRUE(author_mechanical_layer_kinds(text, again, false, 0));
  EXPECT_NE(text.find("|LAYER57MECHKIND=Sheet|XLAYER58"), std::string::npos);
  EXPECT_NE(text.find("|LAYER_V8_3MECHKIND=Sheet|"), std::string::npos);
  // Layer 1 was the only one given Board, so no trace of it may remain once its three rows are
  // replaced.
  EXPECT_EQ(text.find("=Board"), std::string::npos);
}

TEST(LayerKindMapping, MissingRowsAndAnchorsAreErrors) {
  std::string text = "|LAYER57MECHENABLED=TRUE";
  const KindEntry first[] = {{1, Kind::Board}};
  EXPECT_EQ(author_mechanical_layer_kinds(text, first, false, 0).error().detail().message,
            "mechanical layer registry row not found for saved layer id 16908289");
  // The LAYER57 edit precedes the failed LAYER_V8_ lookup and stays in the text.
  EXPECT_EQ(text, "|LAYER57MECHENABLED=TRUE|LAYER57MECHKIND=Board");
  std::string no_v7 = kRegistry;
  // Layer 18 has no row in the registry, so the LAYERV7_ search fails before anything is written.
  const KindEntry seventeen[] = {{18, Kind::Board}};
  EXPECT_EQ(author_mechanical_layer_kinds(no_v7, seventeen, false, 0).error().detail().message,
            "mechanical layer registry row not found for saved layer id 16908306");
  // LAYERIDX must not pass for LAYERID, and with no other property present the new key follows
  // LAYERID itself.
  std::string no_anchor = "|LAYER_V8_1LAYERIDX=1|LAYER_V8_2LAYERID=16908290";
  EXPECT_TRUE(set_indexed_mechanical_kind(no_anchor, "LAYER_V8_", "", 2, "Board"));
  EXPECT_EQ(no_anchor, "|LAYER_V8_1LAYERIDX=1|LAYER_V8_2LAYERID=16908290|LAYER_V8_2MECHKIND=Board");
  std::string legacy = "|LAYER58MECHENABLED=TRUE";
  EXPECT_EQ(set_registry_property(legacy, "LAYER57MECHKIND", "Board", "LAYER57MECHENABLED").error().detail().message,
            "mechanical layer insertion anchor LAYER57MECHENABLED not found");
  // The identity matches but no digits follow the prefix, and an empty group is reported like one
  // that is too large.
  EXPECT_EQ(find_registry_row("|LAYER_V8_LAYERID=16908290", "LAYER_V8_", "", 16908290).error().detail().message,
            "indexed layer group does not fit u32");
}

TEST(LayerKindMapping, RegistryValuesStartAtKeyBoundaries) {
  // The NUL ends B's value at offset 7. The D in "XD" at 14 is rejected for the X before it, so
  // the match is the D at 18 with its value at 20.
  const std::string text = "A=1\rB=2\0|C=3|XD=4|D=5"s;
  EXPECT_EQ(find_registry_value(text, "A"), (std::pair<std::size_t, std::size_t>{2, 3}));
  EXPECT_EQ(find_registry_value(text, "B"), (std::pair<std::size_t, std::size_t>{6, 7}));
  EXPECT_EQ(find_registry_value(text, "D"), (std::pair<std::size_t, std::size_t>{20, 21}));
  EXPECT_FALSE(find_registry_value(text, "E"));
  EXPECT_FALSE(find_registry_value("A=", "A=1"));
  std::string edited = "K=old|L=1";
  ASSERT_TRUE(splice_registry_text(edited, 2, 5, "new value"));
  EXPECT_EQ(edited, "K=new value|L=1");
  // An end beyond the text is refused.
  EXPECT_FALSE(splice_registry_text(edited, 3, 100, ""));
}

}  // namespace
}  // namespace norvex::pcb
