#include "sch/typed_record/written_back_fields.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

#include "core/byte_words.hpp"
#include "core/record_encoding.hpp"
#include "core/stable_hash.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "sch/record/record_common.hpp"
#include "sch/fields/written_back_form.hpp"

namespace norvex::sch {

namespace {

using WrittenBackVariant = SchRecordVariant;

// A key's text held in its table rather than pointed to: a table of addresses is fixed up by the
// loader, a page written at every start of the program, and the tables below were seven pages.
template <std::size_t Capacity>
struct WrittenBackKeyText {
  char bytes[Capacity] = {};
  std::uint8_t length = 0;

  constexpr WrittenBackKeyText() = default;
  // Only made when compiling: a key longer than the room fails the build.
  constexpr WrittenBackKeyText(std::string_view text) : length(static_cast<std::uint8_t>(text.size())) {
    if (text.size() > Capacity) throw "a written-back key longer than its room";
    std::copy(text.begin(), text.end(), bytes);
  }
  template <std::size_t N>
  constexpr WrittenBackKeyText(const char (&text)[N]) : WrittenBackKeyText(std::string_view(text, N - 1)) {}
  constexpr operator std::string_view() const { return {bytes, length}; }
  constexpr const char* data() const { return bytes; }
  constexpr std::size_t size() const { return length; }
};

// One key a kind's writer leaves as stored when its value has the form. An indexed key is its
// stem followed by a number from `first_index` without leading zeros and its suffix (X1, Y12,
// X3_Frac).
struct WrittenBackKey {
  WrittenBackKeyText<39> key;
  WrittenBackForm form;
  std::int64_t low = 0;
  std::int64_t high = 0;
  bool indexed = false;
  std::uint8_t first_index = 1;
  // A parameter's name, by its field or its twin: see is_probe_name.
  bool parameter_name = false;
  WrittenBackKeyText<7> suffix = {};
  // Only this spelling of the key, not any other a map would match.
  bool exact = false;
  // The key in capitals, as sheets of older writers store every key; the key itself for one
  // allowed only as it is spelled. Filled in by written_back_key_index.
  WrittenBackKeyText<39> capitals = {};
};

constexpr std::int64_t kWrittenBackI32Max = std::numeric_limits<std::int32_t>::max();

constexpr WrittenBackKey written_back_integer_key(std::string_view key, std::int64_t low, std::int64_t high) {
  return {key, WrittenBackForm::Integer, low, high};
}
constexpr WrittenBackKey written_back_text_key(std::string_view key) { return {key, WrittenBackForm::Text}; }
constexpr WrittenBackKey written_back_twin_key(std::string_view key) { return {key, WrittenBackForm::Twin}; }
constexpr WrittenBackKey written_back_true_key(std::string_view key) { return {key, WrittenBackForm::True}; }
constexpr WrittenBackKey written_back_flag_key(std::string_view key) { return {key, WrittenBackForm::Flag}; }
constexpr WrittenBackKey written_back_coordinate_key(std::string_view key) {
  return written_back_integer_key(key, -32768, 32767);
}
// A coordinate's fraction in hundred-thousandths, which the readers keep beside its whole part as
// stored.
constexpr WrittenBackKey written_back_fraction_key(std::string_view key) {
  return written_back_integer_key(key, -99999, 99999);
}
constexpr WrittenBackKey written_back_colour_key(std::string_view key) {
  return written_back_integer_key(key, 0, 16777215);
}
// The whole part and the fraction of a path's vertex coordinate (X1, X1_Frac).
constexpr WrittenBackKey written_back_vertex_key(std::string_view stem) {
  return {stem, WrittenBackForm::Integer, -32768, 32767, true};
}
constexpr WrittenBackKey written_back_vertex_fraction_key(std::string_view stem) {
  return {stem, WrittenBackForm::Integer, -99999, 99999, true, 1, false, "_Frac"};
}

// What every kind below shares: the common part, with an IndexInSheet of -2 (which the common
// writer drops) left out, the identifier, and the keys that empty fields are read under. Every
// kind's table begins with these, so that a common key has the same place in each.
constexpr std::array kWrittenBackCommonKeys{
    WrittenBackKey{"RECORD", WrittenBackForm::RecordNumber},
    written_back_integer_key("OwnerIndex", -1, kWrittenBackI32Max),
    written_back_integer_key("IndexInSheet", -1, kWrittenBackI32Max),
    written_back_integer_key("OwnerPartId", -1, 32767),
    written_back_integer_key("OwnerPartDisplayMode", 0, 255),
    WrittenBackKey{"UniqueID", WrittenBackForm::Identifier},
    // The keys the map gives empty fields are its own, never spelled otherwise.
    WrittenBackKey{core::kPlaceholderKey, WrittenBackForm::Empty, 0, 0, true, 0, false, {}, true},
    written_back_true_key("IsNotAccesible"),
};
constexpr std::size_t kWrittenBackOwnerIndexKey = 1;
static_assert(std::string_view(kWrittenBackCommonKeys[kWrittenBackOwnerIndexKey].key) == "OwnerIndex");

// The common keys followed by a kind's, in one table searched once per field.
template <std::size_t... Sizes>
constexpr auto written_back_keys(const std::array<WrittenBackKey, Sizes>&... kinds) {
  std::array<WrittenBackKey, kWrittenBackCommonKeys.size() + (Sizes + ...)> all{};
  std::size_t at = 0;
  for (const WrittenBackKey& key : kWrittenBackCommonKeys) all[at++] = key;
  ((std::copy(kinds.begin(), kinds.end(), all.begin() + static_cast<std::ptrdiff_t>(at)), at += Sizes), ...);
  return all;
}

constexpr std::array kWrittenBackComponentKeys{
    written_back_coordinate_key("Location.X"),
    written_back_coordinate_key("Location.Y"),
    written_back_fraction_key("Location.X_Frac"),
    written_back_fraction_key("Location.Y_Frac"),
    written_back_colour_key("Color"),
    written_back_colour_key("AreaColor"),
    written_back_text_key("LibReference"),
    written_back_text_key("DesignItemId"),
    written_back_text_key("ComponentDescription"),
    written_back_integer_key("PartCount", 0, 32767),
    written_back_integer_key("DisplayModeCount", 0, 255),
    // Under every spelling: a record object shows the current part last when it is spelled otherwise.
    written_back_integer_key("CurrentPartId", 0, 32767),
    written_back_integer_key("DisplayMode", 0, 255),
    written_back_integer_key("Orientation", 0, 3),
    written_back_true_key("IsMirrored"),
    written_back_true_key("ShowHiddenFields"),
    written_back_true_key("ShowHiddenPins"),
    written_back_true_key("DisplayFieldNames"),
    written_back_true_key("PinsMoveable"),
    written_back_true_key("OverideColors"),
    written_back_twin_key("%UTF8%LibReference"),
    written_back_twin_key("%UTF8%DesignItemId"),
    written_back_twin_key("%UTF8%ComponentDescription"),
    // Where the component came from, left as stored by its writer unless edited.
    written_back_text_key("LibraryPath"),
    WrittenBackKey{"SourceLibraryName", WrittenBackForm::LibraryName},
    written_back_text_key("DatabaseTableName"),
    written_back_text_key("TargetFileName"),
    written_back_text_key("SheetPartFileName"),
    written_back_text_key("VaultGUID"),
    written_back_text_key("ItemGUID"),
    written_back_text_key("RevisionGUID"),
    written_back_text_key("SymbolVaultGUID"),
    written_back_text_key("SymbolItemGUID"),
    written_back_text_key("SymbolRevisionGUID"),
    written_back_text_key("GenericComponentTemplateGUID"),
    written_back_integer_key("AllPinCount", -32768, 32767),
    written_back_colour_key("PinColor"),
    written_back_flag_key("PartIDLocked"),
    written_back_flag_key("DesignatorLocked"),
    written_back_flag_key("NotUseLibraryName"),
    written_back_flag_key("NotUseDBTableName"),
    written_back_flag_key("HasOnlyCurrentPartInfo"),
    // The component's kind in the fields of each writer's generation, within the ranges that
    // read as one of its kinds whatever the others hold; written back as stored unless edited.
    written_back_integer_key("ComponentKind", 0, 6),
    written_back_integer_key("ComponentKindVersion2", 0, 6),
    written_back_integer_key("ComponentKindVersion3", 0, 255),
};

constexpr std::array kWrittenBackPinKeys{
    written_back_coordinate_key("Location.X"),
    written_back_coordinate_key("Location.Y"),
    written_back_fraction_key("Location.X_Frac"),
    written_back_fraction_key("Location.Y_Frac"),
    written_back_integer_key("PinLength", 0, 32767),
    written_back_fraction_key("PinLength_Frac"),
    written_back_text_key("Name"),
    written_back_text_key("Designator"),
    written_back_text_key("Description"),
    // The pin writer leaves an unedited swap part as stored, whatever bytes and pipe escapes it holds.
    WrittenBackKey{"SwapIDPart", WrittenBackForm::Stored},
    written_back_integer_key("Electrical", 0, 7),
    written_back_integer_key("FormalType", 0, 8),
    written_back_integer_key("PinConglomerate", 0, 127),
    written_back_text_key("SwapIdPin"),
    WrittenBackKey{"PinPropagationDelay", WrittenBackForm::Decimal},
    written_back_twin_key("%UTF8%Name"),
    written_back_twin_key("%UTF8%Designator"),
    written_back_twin_key("%UTF8%Description"),
    WrittenBackKey{"%UTF8%SwapIDPart", WrittenBackForm::Stored},
    // The symbols drawn at a pin's edges and their line, within the ranges the pin reader takes.
    written_back_integer_key("SymBol_Inner", 0, 36),
    written_back_integer_key("SymBol_Outer", 0, 36),
    written_back_integer_key("SymBol_InnerEdge", 0, 36),
    written_back_integer_key("SymBol_OuterEdge", 0, 36),
    written_back_integer_key("SymBol_LineWidth", 0, 3),
    // How the pin's name and designator are placed and the font each is shown in, when no margin
    // or colour of their own is stored beside: such a placement is written back as stored unless
    // edited.
    written_back_integer_key("PinName_PositionConglomerate", 0, 255),
    written_back_integer_key("PinDesignator_PositionConglomerate", 0, 255),
    written_back_integer_key("Name_CustomFontID", -32768, 32767),
    written_back_integer_key("Designator_CustomFontID", -32768, 32767),
};

// Line; a Rectangle's keys are a Line's and the Rectangle-only keys that follow.
constexpr std::array kWrittenBackLineKeys{
    written_back_coordinate_key("Location.X"),
    written_back_coordinate_key("Location.Y"),
    written_back_fraction_key("Location.X_Frac"),
    written_back_fraction_key("Location.Y_Frac"),
    written_back_coordinate_key("Corner.X"),
    written_back_coordinate_key("Corner.Y"),
    written_back_fraction_key("Corner.X_Frac"),
    written_back_fraction_key("Corner.Y_Frac"),
    written_back_colour_key("Color"),
    written_back_colour_key("AreaColor"),
    written_back_integer_key("LineWidth", 0, 3),
};
constexpr std::array kWrittenBackRectangleOnlyKeys{
    written_back_true_key("IsSolid"),
    written_back_true_key("Transparent"),
};

constexpr std::array kWrittenBackLabelKeys{
    written_back_coordinate_key("Location.X"),
    written_back_coordinate_key("Location.Y"),
    written_back_fraction_key("Location.X_Frac"),
    written_back_fraction_key("Location.Y_Frac"),
    written_back_colour_key("Color"),
    written_back_colour_key("AreaColor"),
    written_back_integer_key("FontID", 1, 32767),
    written_back_text_key("Text"),
    written_back_integer_key("Orientation", 0, 3),
    written_back_integer_key("Justification", 0, 8),
    written_back_true_key("IsMirrored"),
    written_back_twin_key("%UTF8%Text"),
};

// A Wire's, a Bus's and a Polyline's: a path and its line (a polyline's writer fixes its area
// colour, so that no stored one is kept).
constexpr std::array kWrittenBackWireKeys{
    written_back_colour_key("Color"),
    written_back_integer_key("LineWidth", 0, 3),
    written_back_integer_key("LocationCount", 0, 32767),
    written_back_vertex_key("X"),
    written_back_vertex_key("Y"),
    written_back_vertex_fraction_key("X"),
    written_back_vertex_fraction_key("Y"),
};


constexpr std::array kWrittenBackNetLabelKeys{
    written_back_coordinate_key("Location.X"),
    written_back_coordinate_key("Location.Y"),
    written_back_fraction_key("Location.X_Frac"),
    written_back_fraction_key("Location.Y_Frac"),
    written_back_colour_key("Color"),
    written_back_integer_key("FontID", 1, 32767),
    written_back_text_key("Text"),
    written_back_integer_key("Orientation", 0, 3),
    written_back_integer_key("Justification", 0, 8),
    written_back_twin_key("%UTF8%Text"),
};

constexpr std::array kWrittenBackPowerPortKeys{
    written_back_coordinate_key("Location.X"),
    written_back_coordinate_key("Location.Y"),
    written_back_fraction_key("Location.X_Frac"),
    written_back_fraction_key("Location.Y_Frac"),
    written_back_colour_key("Color"),
    written_back_colour_key("AreaColor"),
    written_back_text_key("Text"),
    written_back_integer_key("FontID", 1, 32767),
    written_back_integer_key("Orientation", 0, 3),
    written_back_integer_key("Style", 0, 10),
    written_back_flag_key("ShowNetName"),
    written_back_twin_key("%UTF8%Text"),
    // Which object definition the port stands for; its writer drops a twin, so none is kept.
    written_back_text_key("ObjectDefinitionId"),
};

constexpr std::array kWrittenBackJunctionKeys{
    written_back_coordinate_key("Location.X"),  written_back_coordinate_key("Location.Y"),
    written_back_fraction_key("Location.X_Frac"), written_back_fraction_key("Location.Y_Frac"),
    written_back_colour_key("Color"),           written_back_colour_key("AreaColor"),
    written_back_integer_key("Size", 0, 32767), written_back_true_key("Locked"),
};

// Where a record is placed: the first keys of an ellipse's, an arc's and a no-ERC marker's.
constexpr std::array kWrittenBackLocationKeys{
    written_back_coordinate_key("Location.X"),
    written_back_coordinate_key("Location.Y"),
    written_back_fraction_key("Location.X_Frac"),
    written_back_fraction_key("Location.Y_Frac"),
};

// An ellipse's and an arc's radius after their centre, then each one's own keys. An ellipse's
// writer drops an owner index of 0, so only its other owners are kept as stored (see
// kWrittenBackEllipse).
constexpr std::array kWrittenBackRadiusKeys{
    written_back_coordinate_key("Radius"),
    written_back_fraction_key("Radius_Frac"),
};
constexpr std::array kWrittenBackEllipseOnlyKeys{
    written_back_coordinate_key("SecondaryRadius"),
    written_back_fraction_key("SecondaryRadius_Frac"),
    written_back_integer_key("LineWidth", 0, 3),
    written_back_colour_key("Color"),
    written_back_colour_key("AreaColor"),
    written_back_true_key("IsSolid"),
    written_back_true_key("Transparent"),
};
constexpr std::array kWrittenBackArcOnlyKeys{
    written_back_integer_key("LineWidth", 0, 3),
    WrittenBackKey{"StartAngle", WrittenBackForm::Decimal},
    WrittenBackKey{"EndAngle", WrittenBackForm::Decimal},
    written_back_colour_key("Color"),
};

// A no-ERC marker's: what it suppresses, which its writer leaves as stored unless edited.
constexpr std::array kWrittenBackNoErcOnlyKeys{
    written_back_colour_key("Color"),
    written_back_colour_key("AreaColor"),
    written_back_integer_key("Orientation", 0, 3),
    written_back_text_key("Symbol"),
    written_back_flag_key("IsActive"),
    written_back_flag_key("SuppressAll"),
    written_back_text_key("ErrorKindSetToSuppress"),
    written_back_text_key("ConnectionPairsToSuppress"),
};

// Designator and Parameter; the Parameter-only keys follow.
constexpr std::array kWrittenBackParameterKeys{
    written_back_coordinate_key("Location.X"),
    written_back_coordinate_key("Location.Y"),
    written_back_fraction_key("Location.X_Frac"),
    written_back_fraction_key("Location.Y_Frac"),
    written_back_colour_key("Color"),
    written_back_integer_key("FontID", 1, 32767),
    written_back_text_key("Text"),
    WrittenBackKey{"Name", WrittenBackForm::Text, 0, 0, false, 1, true},
    written_back_integer_key("Orientation", 0, 3),
    written_back_integer_key("ReadOnlyState", 0, 3),
    written_back_true_key("IsHidden"),
    written_back_true_key("IsMirrored"),
    written_back_twin_key("%UTF8%Text"),
    WrittenBackKey{"%UTF8%Name", WrittenBackForm::Twin, 0, 0, false, 1, true},
};
constexpr std::array kWrittenBackParameterOnlyKeys{
    written_back_true_key("ShowName"),
    written_back_text_key("Description"),
    written_back_true_key("NotAutoPosition"),
    written_back_twin_key("%UTF8%Description"),
    // Negated flags, which their writer drops when false.
    written_back_true_key("NotAllowLibrarySynchronize"),
    written_back_true_key("NotAllowDatabaseSynchronize"),
};

// A component's model: its texts, the data files it counts (ModelDatafile0, ...) and its flags,
// within what implementation_fields_kept allows beyond. The three flags of a model taken from the
// component's library are written together, so they are left to the writer.
constexpr WrittenBackKey written_back_datafile_key(std::string_view stem) {
  return {stem, WrittenBackForm::Text, 0, 0, true, 0};
}
constexpr std::array kWrittenBackImplementationKeys{
    written_back_text_key("Description"),
    written_back_text_key("ModelName"),
    written_back_text_key("ModelType"),
    written_back_integer_key("DatafileCount", 0, 32767),
    written_back_datafile_key("ModelDatafile"),
    written_back_datafile_key("ModelDatafileEntity"),
    written_back_datafile_key("ModelDatafileKind"),
    written_back_text_key("ModelVaultGUID"),
    written_back_text_key("ModelItemGUID"),
    written_back_text_key("ModelRevisionGUID"),
    written_back_true_key("IsCurrent"),
    written_back_true_key("IntegratedModel"),
    written_back_true_key("DatabaseModel"),
};

bool is_written_back_index(std::string_view digits, std::uint8_t first) {
  return !digits.empty() && digits.size() <= 5 && is_written_back_integer(digits, first, 65535);
}

// Whether a stored key spells the allowed key or its stem: as the map compares keys, without
// regard to ASCII case, but for a twin's marker, which only its exact bytes make, and a key
// allowed only as it is spelled. Sheets of older writers store every key in capitals.
bool spells_written_back_key(const WrittenBackKey& allowed, std::string_view stored, std::string_view key) {
  if (core::same_bytes(stored.data(), key.data(), key.size())) return true;
  if (allowed.exact) return false;
  if (key.starts_with(core::kUtf8Prefix) && !stored.starts_with(core::kUtf8Prefix)) return false;
  return core::ascii_equal_ignore_case(stored, key);
}

bool matches_written_back_key(const WrittenBackKey& allowed, std::string_view key) {
  if (allowed.indexed) {
    const std::size_t around = allowed.key.size() + allowed.suffix.size();
    return key.size() > around && spells_written_back_key(allowed, key.substr(0, allowed.key.size()), allowed.key) &&
           spells_written_back_key(allowed, key.substr(key.size() - allowed.suffix.size()), allowed.suffix) &&
           is_written_back_index(key.substr(allowed.key.size(), key.size() - around), allowed.first_index);
  }
  return key.size() == allowed.key.size() && spells_written_back_key(allowed, key, allowed.key);
}

// The keys of a kind in a table of slots, each plain key in the slot its hash picks and no two in
// one (the multiplier is chosen when compiling so that none collide), so that a field is compared
// with at most one plain key. Indexed keys, of any length past their stem, are tried with a field
// only when the key of its slot is not it.
constexpr int kWrittenBackSlotBits = 8;
constexpr std::size_t kWrittenBackSlots = std::size_t{1} << kWrittenBackSlotBits;

// The bytes are taken with the bit that tells an ASCII letter's cases apart set, so that every
// spelling of a key picks its slot.
constexpr std::size_t written_back_slot(std::size_t size, char first, char middle, char after_middle, char last,
                                        char sixth_last, std::uint64_t multiplier) {
  const std::uint64_t word = (size & 0xFF) | (std::uint64_t{static_cast<std::uint8_t>(first)} << 8) |
                             (std::uint64_t{static_cast<std::uint8_t>(middle)} << 16) |
                             (std::uint64_t{static_cast<std::uint8_t>(last)} << 24) |
                             (std::uint64_t{static_cast<std::uint8_t>(sixth_last)} << 32) |
                             (std::uint64_t{static_cast<std::uint8_t>(after_middle)} << 40) | 0x202020202000ull;
  return static_cast<std::size_t>((word * multiplier) >> (64 - kWrittenBackSlotBits));
}

// The byte sixth from the end tells apart the fractions of a point's two parts (Location.X_Frac,
// Location.Y_Frac), which agree in their size, first, middle and last bytes; the byte after the
// middle the symbols of a pin's two sides (SymBol_Inner, SymBol_Outer), which agree in those too.
constexpr std::size_t written_back_slot(std::string_view key, std::uint64_t multiplier) {
  const std::size_t middle = key.size() / 2;
  return written_back_slot(key.size(), key.front(), key[middle], key[middle + 1 < key.size() ? middle + 1 : middle],
                           key.back(), key[key.size() >= 6 ? key.size() - 6 : 0], multiplier);
}

template <std::size_t N>
struct WrittenBackKeyIndex {
  static_assert(N < 255, "a key's number must fit a slot");
  std::array<WrittenBackKey, N> keys{};
  // The number of the key in each slot, plus one; 0 for an empty slot.
  std::array<std::uint8_t, kWrittenBackSlots> slots{};
  std::uint64_t multiplier = 0;
  std::array<std::uint8_t, N> indexed{};
  std::size_t indexed_count = 0;
};

template <std::size_t N>
constexpr WrittenBackKeyIndex<N> written_back_key_index(const std::array<WrittenBackKey, N>& keys) {
  WrittenBackKeyIndex<N> index;
  index.keys = keys;
  for (std::size_t i = 0; i < N; ++i) {
    if (keys[i].indexed) index.indexed[index.indexed_count++] = static_cast<std::uint8_t>(i);
    WrittenBackKeyText<39>& capitals = index.keys[i].capitals;
    capitals = keys[i].key;
    if (keys[i].exact) continue;
    for (std::size_t c = 0; c < capitals.length; ++c) {
      if (capitals.bytes[c] >= 'a' && capitals.bytes[c] <= 'z') capitals.bytes[c] = static_cast<char>(capitals.bytes[c] - 'a' + 'A');
    }
  }
  // Steps of a large odd number change the top bits of every product, which pick the slot.
  for (std::uint64_t multiplier = core::kGoldenRatio;; multiplier += 0x5851F42D4C957F2Eull) {
    std::array<std::uint8_t, kWrittenBackSlots> slots{};
    bool collided = false;
    for (std::size_t i = 0; i < N && !collided; ++i) {
      if (keys[i].indexed) continue;
      std::uint8_t& slot = slots[written_back_slot(keys[i].key, multiplier)];
      collided = slot != 0;
      slot = static_cast<std::uint8_t>(i + 1);
    }
    if (!collided) {
      index.slots = slots;
      index.multiplier = multiplier;
      return index;
    }
  }
}

// A kind's index seen without its size.
struct WrittenBackKeys {
  std::span<const WrittenBackKey> keys;
  std::span<const std::uint8_t, kWrittenBackSlots> slots;
  std::uint64_t multiplier;
  std::span<const std::uint8_t> indexed;
};

template <std::size_t N>
constexpr WrittenBackKeys written_back_keys_of(const WrittenBackKeyIndex<N>& index) {
  return {index.keys, index.slots, index.multiplier, std::span(index.indexed.data(), index.indexed_count)};
}

// The allowed key the field's key (not empty) is, or null. No key is both a plain key and an
// indexed one, so the order in which they are tried does not change the answer.
[[gnu::always_inline]] inline const WrittenBackKey* find_written_back_key(const WrittenBackKeys& kind,
                                                                          std::string_view key) {
  const std::uint8_t slot = kind.slots[written_back_slot(key, kind.multiplier)];
  if (slot != 0) {
    const WrittenBackKey& plain = kind.keys[slot - 1u];
    if (matches_written_back_key(plain, key)) return &plain;
  }
  for (const std::uint8_t i : kind.indexed) {
    if (matches_written_back_key(kind.keys[i], key)) return &kind.keys[i];
  }
  return nullptr;
}

// The key each of the first fields of a kind's last record checked was, so that a record laid
// out as the one before it (as most records of a document are) finds its keys without a search.
// Only a hint: a field that is not its guess is looked up. Each thread keeps its own.
struct WrittenBackGuess {
  static constexpr std::size_t kFields = 32;
  std::array<const WrittenBackKey*, kFields> at{};
};

// Whether every kept field is one of the allowed keys with its form; with `parameter`, whether
// also no name is that of a probe (only a Parameter's names refuse a probe's). With a reading, the form of each field and the owner index
// are left there on the way. With `values_passed`, for fields that passed this check before and
// have not changed since, only their keys are looked up (for the reading): their values are
// known to have their forms.
template <bool values_passed = false>
bool fields_written_back(const RawFields& kept, std::uint8_t number, const WrittenBackKeys& keys, bool parameter,
                         WrittenBackGuess& guess, std::vector<WrittenBackForm>* forms, std::int32_t* owner_index) {
  // Fields that are not what the stored bytes decode to (merged duplicates, twins folded) are
  // left to the writer.
  if (!kept.matches_source()) return false;
  const WrittenBackKey* const owner_key = &keys.keys[kWrittenBackOwnerIndexKey];
  const FieldRange fields = kept.fields();
  WrittenBackForm* form = nullptr;
  if (forms != nullptr) {
    forms->resize(fields.size());
    form = forms->data();
    *owner_index = 0;
  }
  std::size_t i = 0;
  for (const auto& [key, value] : fields) {
    if (key.empty()) return false;
    const WrittenBackKey* allowed = i < WrittenBackGuess::kFields ? guess.at[i] : nullptr;
    // A key is one allowed key at most, so a guess that matches is the key the search finds.
    // Most guesses are a plain key spelled as stored, or in capitals, which their bytes alone
    // confirm.
    const bool spelled_as_guessed =
        allowed != nullptr && !allowed->indexed && key.size() == allowed->key.size() &&
        (core::same_bytes(key.data(), allowed->key.data(), key.size()) ||
         core::same_bytes(key.data(), allowed->capitals.data(), key.size()));
    if (!spelled_as_guessed && (allowed == nullptr || !matches_written_back_key(*allowed, key))) {
      allowed = find_written_back_key(keys, key);
      if (i < WrittenBackGuess::kFields) guess.at[i] = allowed;
    }
    if (allowed == nullptr) return false;
    if (form != nullptr) {
      form[i] = allowed->form;
      // The owner's number is kept as the check reads it, within the range of its key.
      if (allowed == owner_key) {
        std::int64_t owner = 0;
        if (!is_written_back_integer(value, allowed->low, allowed->high, owner)) return false;
        *owner_index = static_cast<std::int32_t>(owner);
        ++i;
        continue;
      }
    }
    ++i;
    if constexpr (values_passed) continue;
    if (!has_written_back_form(allowed->form, allowed->low, allowed->high, value, number)) return false;
    // A parameter's name refuses a probe's under every spelling of its key.
    if (parameter && allowed->parameter_name && is_probe_name(value)) return false;
  }
  return true;
}

// Whether a model's fields, whose keys and forms are its kind's, are also written back as they are
// once the record is written anew: texts of ASCII alone (its writer gives any other a twin), a
// model type without blanks at either end (written trimmed), and the entity of every data file
// they count named (its reader gives a data file without one the model's name, which its writer
// then writes). Data files past the count are neither read nor written.
bool implementation_fields_kept(const RawFields& kept) {
  constexpr std::string_view kEntity = "ModelDatafileEntity";
  std::int64_t count = 0;
  if (const auto text = kept.get("DatafileCount")) count = parse_trimmed_i64(*text).value_or(0);
  std::int64_t named = 0;
  for (const auto& [key, value] : kept.fields()) {
    if (!core::is_ascii_text(value)) return false;
    if (core::ascii_equal_ignore_case(key, "ModelType") && !is_written_back_identifier(value)) return false;
    if (key.size() <= kEntity.size() || !core::ascii_equal_ignore_case(key.substr(0, kEntity.size()), kEntity)) continue;
    std::int64_t index = 0;
    if (is_written_back_integer(key.substr(kEntity.size()), 0, 65535, index) && index < count) ++named;
  }
  return named == count;
}

// The kinds whose plain records are known to be written back as they are, with their keys.
constexpr auto kWrittenBackComponent = written_back_key_index(written_back_keys(kWrittenBackComponentKeys));
constexpr auto kWrittenBackPin = written_back_key_index(written_back_keys(kWrittenBackPinKeys));
constexpr auto kWrittenBackRectangle =
    written_back_key_index(written_back_keys(kWrittenBackLineKeys, kWrittenBackRectangleOnlyKeys));
constexpr auto kWrittenBackLine = written_back_key_index(written_back_keys(kWrittenBackLineKeys));
constexpr auto kWrittenBackLabel = written_back_key_index(written_back_keys(kWrittenBackLabelKeys));
constexpr auto kWrittenBackWire = written_back_key_index(written_back_keys(kWrittenBackWireKeys));
constexpr auto kWrittenBackNetLabel = written_back_key_index(written_back_keys(kWrittenBackNetLabelKeys));
constexpr auto kWrittenBackPowerPort = written_back_key_index(written_back_keys(kWrittenBackPowerPortKeys));
constexpr auto kWrittenBackJunction = written_back_key_index(written_back_keys(kWrittenBackJunctionKeys));
constexpr auto kWrittenBackEllipse = written_back_key_index([] {
  auto keys = written_back_keys(kWrittenBackLocationKeys, kWrittenBackRadiusKeys, kWrittenBackEllipseOnlyKeys);
  keys[kWrittenBackOwnerIndexKey].low = 1;
  return keys;
}());
constexpr auto kWrittenBackArc = written_back_key_index(
    written_back_keys(kWrittenBackLocationKeys, kWrittenBackRadiusKeys, kWrittenBackArcOnlyKeys));
constexpr auto kWrittenBackImplementation =
    written_back_key_index(written_back_keys(kWrittenBackImplementationKeys));
constexpr auto kWrittenBackNoErc =
    written_back_key_index(written_back_keys(kWrittenBackLocationKeys, kWrittenBackNoErcOnlyKeys));
constexpr auto kWrittenBackDesignator = written_back_key_index(written_back_keys(kWrittenBackParameterKeys));
constexpr auto kWrittenBackParameter =
    written_back_key_index(written_back_keys(kWrittenBackParameterKeys, kWrittenBackParameterOnlyKeys));

// The lists a component's implementations hang in (an implementation list, a map definer
// list, a list of implementation parameters) are their record number, owner and empty fields,
// written back as stored; one with any other field of the common part is left to its writer.
constexpr std::size_t kWrittenBackPlaceholderKey = 6;
static_assert(kWrittenBackCommonKeys[kWrittenBackPlaceholderKey].form == WrittenBackForm::Empty);
constexpr std::array<WrittenBackKey, 3> kWrittenBackOwnedListKeys{kWrittenBackCommonKeys[0],
                                                                  kWrittenBackCommonKeys[kWrittenBackOwnerIndexKey],
                                                                  kWrittenBackCommonKeys[kWrittenBackPlaceholderKey]};
constexpr auto kWrittenBackOwnedList = written_back_key_index(kWrittenBackOwnedListKeys);

struct WrittenBackKind {
  SchRecordVariant variant;
  WrittenBackKeys keys;
};

constexpr std::array<WrittenBackKind, 20> kWrittenBackKindKeys{{
    {WrittenBackVariant::Component, written_back_keys_of(kWrittenBackComponent)},
    {WrittenBackVariant::Pin, written_back_keys_of(kWrittenBackPin)},
    {WrittenBackVariant::Rectangle, written_back_keys_of(kWrittenBackRectangle)},
    {WrittenBackVariant::Line, written_back_keys_of(kWrittenBackLine)},
    {WrittenBackVariant::Label, written_back_keys_of(kWrittenBackLabel)},
    {WrittenBackVariant::Wire, written_back_keys_of(kWrittenBackWire)},
    {WrittenBackVariant::Bus, written_back_keys_of(kWrittenBackWire)},
    {WrittenBackVariant::Polyline, written_back_keys_of(kWrittenBackWire)},
    {WrittenBackVariant::NetLabel, written_back_keys_of(kWrittenBackNetLabel)},
    {WrittenBackVariant::PowerPort, written_back_keys_of(kWrittenBackPowerPort)},
    {WrittenBackVariant::Junction, written_back_keys_of(kWrittenBackJunction)},
    {WrittenBackVariant::Ellipse, written_back_keys_of(kWrittenBackEllipse)},
    {WrittenBackVariant::Arc, written_back_keys_of(kWrittenBackArc)},
    {WrittenBackVariant::NoErc, written_back_keys_of(kWrittenBackNoErc)},
    {WrittenBackVariant::Designator, written_back_keys_of(kWrittenBackDesignator)},
    {WrittenBackVariant::Parameter, written_back_keys_of(kWrittenBackParameter)},
    {WrittenBackVariant::ImplementationList, written_back_keys_of(kWrittenBackOwnedList)},
    {WrittenBackVariant::Implementation, written_back_keys_of(kWrittenBackImplementation)},
    {WrittenBackVariant::MapDefinerList, written_back_keys_of(kWrittenBackOwnedList)},
    {WrittenBackVariant::ImplParams, written_back_keys_of(kWrittenBackOwnedList)},
}};

constexpr SchRecordKind written_back_kind_of(WrittenBackVariant variant) {
  return detail::kVariantKinds[static_cast<std::size_t>(variant)];
}

// For each record number, the place of its kind among those above plus one; 0 for the others.
constexpr auto kWrittenBackKindOfNumber = [] {
  std::array<std::uint8_t, 256> places{};
  for (std::size_t i = 0; i < kWrittenBackKindKeys.size(); ++i) {
    places[static_cast<std::size_t>(written_back_kind_of(kWrittenBackKindKeys[i].variant))] = static_cast<std::uint8_t>(i + 1);
  }
  return places;
}();

// Whether fields kept by a record of the kind's variant are written back as they are; with a
// reading's lists, what the check learns is left there.
bool kept_fields_written_back(const RawFields& kept, const WrittenBackKind& kind,
                              std::vector<WrittenBackForm>* forms = nullptr, std::int32_t* owner_index = nullptr) {
  thread_local std::array<WrittenBackGuess, kWrittenBackKindKeys.size()> guesses;
  const auto place = static_cast<std::size_t>(&kind - kWrittenBackKindKeys.data());
  return fields_written_back(kept, static_cast<std::uint8_t>(written_back_kind_of(kind.variant)), kind.keys,
                             kind.variant == WrittenBackVariant::Parameter, guesses[place], forms, owner_index) &&
         (kind.variant != WrittenBackVariant::Implementation || implementation_fields_kept(kept));
}

// What kept_fields_written_back leaves in a reading, for kept fields that passed it before as the
// kind's and have not changed since.
bool kept_fields_read_again(const RawFields& kept, const WrittenBackKind& kind, std::vector<WrittenBackForm>& forms,
                            std::int32_t& owner_index) {
  thread_local std::array<WrittenBackGuess, kWrittenBackKindKeys.size()> guesses;
  const auto place = static_cast<std::size_t>(&kind - kWrittenBackKindKeys.data());
  return fields_written_back<true>(kept, static_cast<std::uint8_t>(written_back_kind_of(kind.variant)), kind.keys,
                                   kind.variant == WrittenBackVariant::Parameter, guesses[place], &forms, &owner_index);
}

}  // namespace

struct WrittenBackReadingAccess {
  static std::vector<WrittenBackForm>& forms(WrittenBackReading& reading) { return reading.forms_; }
  static std::int32_t& owner_index(WrittenBackReading& reading) { return reading.owner_index_; }
};

bool read_record_writes_back_kept_fields(const SchRecord& record) {
  // A record held as the fields it was read from was taken for passing this check.
  if (record.held_as_fields() && !record.may_have_changed()) return true;
  for (const WrittenBackKind& kind : kWrittenBackKindKeys) {
    if (kind.variant == record.variant()) return kept_fields_written_back(record.common().kept_fields, kind);
  }
  return false;
}

bool read_fields_write_back_as_kept(const RawFields& fields, SchRecordKind kind) {
  // Each kind here has one variant: a PowerPort that the parser makes a CrossSheetConnector
  // holds IsCrossSheetConnector, which no kind here keeps as it is.
  const std::uint8_t known = kWrittenBackKindOfNumber[static_cast<std::size_t>(kind)];
  return known != 0 && kept_fields_written_back(fields, kWrittenBackKindKeys[known - 1u]);
}

bool read_fields_write_back_as_kept(const RawFields& fields, SchRecordKind kind, WrittenBackReading& reading) {
  const std::uint8_t known = kWrittenBackKindOfNumber[static_cast<std::size_t>(kind)];
  return known != 0 && kept_fields_written_back(fields, kWrittenBackKindKeys[known - 1u],
                                                &WrittenBackReadingAccess::forms(reading),
                                                &WrittenBackReadingAccess::owner_index(reading));
}

bool read_written_back_fields_again(const RawFields& fields, SchRecordKind kind, WrittenBackReading& reading) {
  const std::uint8_t known = kWrittenBackKindOfNumber[static_cast<std::size_t>(kind)];
  return known != 0 && kept_fields_read_again(fields, kWrittenBackKindKeys[known - 1u],
                                              WrittenBackReadingAccess::forms(reading),
                                              WrittenBackReadingAccess::owner_index(reading));
}

SchRecordVariant written_back_variant(SchRecordKind kind) {
  const std::uint8_t known = kWrittenBackKindOfNumber[static_cast<std::size_t>(kind)];
  // Not reached for fields that were not taken.
  return known != 0 ? kWrittenBackKindKeys[known - 1u].variant : WrittenBackVariant::Component;
}

}  // namespace norvex::sch
