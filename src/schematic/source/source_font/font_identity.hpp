#pragma once

// What a font of a schematic page is called while it is drawn: the key by which equal fonts
// share one identity, the entries of the identity table, and the checked font specification a
// realization starts from.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace norvex::sch {
struct FontEntry;
}  // namespace norvex::sch

namespace norvex::schematic {

// The family every page falls back to and the registry's identities 0 and 1 stand for.
inline constexpr std::string_view kSystemFontFamily = "Times New Roman";
inline constexpr std::int64_t kSystemFontSize = 10;
// The family of a FontID that names no document font.
inline constexpr std::string_view kUnboundFontFamily = "Microsoft Sans Serif";

struct FontStyle {
  bool underline = false;
  bool italic = false;
  bool bold = false;
  bool strikeout = false;
  bool operator==(const FontStyle&) const = default;
};
FontStyle font_style_of(const sch::FontEntry& font);

struct NamedFontKey {
  std::string family;  // simple_uppercase_copy of the family name
  std::int64_t size = 0;
  std::int64_t rotation = 0;
  FontStyle style;
  bool operator==(const NamedFontKey&) const = default;
};
struct UnnamedFontKey {
  std::int64_t font_id = 0;  // -1 for the identity shared by every key beyond the limit
  bool operator==(const UnnamedFontKey&) const = default;
};
using FontIdentityKey = std::variant<NamedFontKey, UnnamedFontKey>;

// Every character replaced by its simple uppercase mapping, dotless i and long s kept.
std::string simple_uppercase_copy(std::string_view text);
// The key of a document font at a rotation: its family (the system family when the name is
// empty) upper-cased, its Size as read, the rotation and its style flags.
NamedFontKey font_identity_key(const sch::FontEntry& font, std::int64_t rotation);
// The key of the system font at a size and rotation.
NamedFontKey system_font_key(std::int64_t size, std::int64_t rotation);

// The position of an entry in the registry's identity table.
using FontIdentityId = std::uint32_t;

// One entry of the identity table. Document fonts are referred to, never copied: the page's
// font table outlives the registry.
struct FontIdentity {
  struct Native { const sch::FontEntry* font = nullptr; };
  struct Normalized {
    const sch::FontEntry* font = nullptr;
    std::int64_t rotation = 0;
  };
  struct NativeSystem { std::int64_t rotation = 0; };
  struct Derived {
    const sch::FontEntry* font = nullptr;
    std::int32_t size = 0;
    std::int64_t rotation = 0;
  };
  struct DerivedNative {
    std::int32_t size = 0;
    std::int64_t rotation = 0;
  };
  struct Unbound { std::int64_t font_id = 0; };
  std::variant<Native, Normalized, NativeSystem, Derived, DerivedNative, Unbound> kind;
};

// A font as realization asks for it: family, size, rotation and style.
struct ManagedFontSpec {
  std::string family;
  std::int64_t size = 0;
  std::int64_t rotation = 0;
  FontStyle style;
  bool operator==(const ManagedFontSpec&) const = default;
};
// Nothing when the size is above 32767 or the rotation leaves the signed 16-bit range.
std::optional<ManagedFontSpec> make_managed_font(std::string_view family, std::int64_t size, FontStyle style,
                                                 std::int64_t rotation);

// The family name without one trailing " Bold Italic", " Bold", " Italic" or " Regular" (tested
// in that order); a name that is only the suffix stays whole.
std::string strip_font_style_suffix(std::string_view family);

}  // namespace norvex::schematic
