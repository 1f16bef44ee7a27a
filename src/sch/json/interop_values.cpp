/*
 * Decides what JSON value a record field's text stands for, and holds the lookups by record number
 * and key that go with it. interop_field_scalar makes the decision, trying booleans, then
 * integers, then floats when asked, and falling back to text; interop_field_text_value only wraps
 * its answer as a JSON value, so both read a field alike. Numbers JSON cannot carry, or that do
 * not fit, come back as a refusal instead of text. The functions keep no state between calls, and
 * their tables are built at compile time.
 */
#include "sch/json/interop_values.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "sch/json/json_output.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::json {

namespace {

struct KindName {
  std::uint32_t number;
  std::string_view name;
};

// Numbers must stay below 256 and the names together within 1024 characters, the sizes of the
// arrays in interop_record_kind_name; the table there is a constant expression, so a row past them
// fails to compile.
constexpr std::array<KindName, 50> kKindNames{{
    {1, "Component"},         {2, "Pin"},
    {3, "IEEE Symbol"},       {4, "Label"},
    {5, "Bezier"},            {6, "Polyline"},
    {7, "Polygon"},           {8, "Ellipse"},
    {9, "Pie Chart"},         {10, "RoundRectangle"},
    {11, "EllipticalArc"},    {12, "Arc"},
    {13, "Line"},             {14, "Rectangle"},
    {15, "Sheet Symbol"},     {16, "Sheet Entry"},
    {17, "Power Port"},       {18, "Port"},
    {22, "No ERC"},           {25, "Net Label"},
    {26, "Bus"},              {27, "Wire"},
    {28, "Text Frame"},       {29, "Junction"},
    {30, "Image"},            {31, "Sheet"},
    {32, "Sheet Name"},       {33, "File Name"},
    {34, "Designator"},       {37, "Bus Entry"},
    {39, "Template"},         {41, "Parameter"},
    {43, "Parameter Set"},    {44, "Implementation List"},
    {45, "Implementation"},   {46, "Map Definer List"},
    {47, "Map Definer"},      {48, "Impl Params"},
    {108, "Harness Splice"},  {109, "Harness Layout Label"},
    {111, "Harness Bundle"},  {129, "Object Definition"},
    {209, "Note"},            {211, "Compile Mask"},
    {215, "Harness Connector"}, {216, "Harness Entry"},
    {217, "Harness Type"},    {218, "Signal Harness"},
    {225, "Blanket"},         {226, "Hyperlink"},
}};

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal grammar of a double: sign, digits with an optional point (digits on at least
// one side), optional exponent; or inf, infinity, nan in any case. No blanks.
bool matches_float_grammar(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::string rest(t.substr(i));
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes above 7F may be as plain char.
  std::transform(rest.begin(), rest.end(), rest.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (rest == "inf" || rest == "infinity" || rest == "nan") return true;
  std::size_t digits_before = 0;
  while (i < t.size() && is_ascii_digit(t[i])) ++i, ++digits_before;
  std::size_t digits_after = 0;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_ascii_digit(t[i])) ++i, ++digits_after;
  }
  // A lone point or sign has no digits and is refused, while "5." and ".5" pass.
  if (digits_before + digits_after == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < t.size() && is_ascii_digit(t[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == t.size();
}

// The two failures are kept apart because the caller treats them differently: kNotFloat falls back
// to text, kNonFinite becomes a refusal.
enum class FloatRead { kNotFloat, kFinite, kNonFinite };

FloatRead read_float(std::string_view t, double& out) {
  // The grammar is checked first because strtod alone would also take leading blanks, hexadecimal
  // such as "0x10", and a number with other characters after it. When the check fails, out is left
  // untouched.
  if (!matches_float_grammar(t)) return FloatRead::kNotFloat;
  // strtod needs a terminating NUL, which a view does not promise, hence the copy.
  std::string text(t);
  // strtod reads the whole grammar above, the words included; overflow gives infinity.
  errno = 0;
  out = std::strtod(text.c_str(), nullptr);
  return std::isfinite(out) ? FloatRead::kFinite : FloatRead::kNonFinite;
}

}  // namespace

std::string_view interop_record_kind_name(std::uint32_t record_number) {
  // Every record object names its kind, so the names are found by number rather than searched.
  // They are held as one text and where each name lies in it: a table of views would be
  // addresses, which the loader fixes up at every start of the program.
  struct NamesByNumber {
    std::array<char, 1024> text{};
    std::array<std::uint16_t, 256> start{};
    std::array<std::uint8_t, 256> size{};
  };
  // Names are laid end to end in table order: "Component" takes positions 0 to 8, so number 2,
  // "Pin", gets start 9 and size 3.
  static constexpr NamesByNumber kByNumber = [] {
    NamesByNumber names;
    std::size_t at = 0;
    for (const auto& entry : kKindNames) {
      names.start[entry.number] = static_cast<std::uint16_t>(at);
      names.size[entry.number] = static_cast<std::uint8_t>(entry.name.size());
      for (const char c : entry.name) names.text[at++] = c;
    }
    return names;
  }();
  // Numbers past the table give an empty name, and so do unlisted ones below 256, such as 19,
  // whose size stays 0.
  if (record_number >= kByNumber.start.size()) return {};
  return {kByNumber.text.data() + kByNumber.start[record_number], kByNumber.size[record_number]};
}

// With infer_floats off, a field is only ever a boolean, an integer or text, and the one refusal
// left is an integer too large. A scalar's text points into t, so the caller must keep t alive.
std::expected<InteropFieldScalar, FieldValueRefusal> interop_field_scalar(std::string_view t, bool infer_floats) {
  using Kind = InteropFieldScalar::Kind;
  const InteropFieldScalar text{.kind = Kind::Text, .text = t};
  if (t == "T" || t == "F") return InteropFieldScalar{.kind = Kind::Boolean, .boolean = t == "T"};
  // Only a minus sign is taken off. "+5" is therefore no integer: it reads as the double 5 with
  // infer_floats and stays text without it.
  std::string_view digits = t.starts_with('-') ? t.substr(1) : t;
  // Up to 18 digits, which no 64-bit integer overflows, are read as they are looked at.
  constexpr std::size_t kDigitsThatFit = 18;
  std::uint64_t magnitude = 0;
  // An empty field or a lone "-" has no digits and ends up as text.
  bool all_digits = !digits.empty();
  for (std::size_t i = 0; all_digits && i < digits.size(); ++i) {
    all_digits = is_ascii_digit(digits[i]);
    // A character that is not a digit may spoil magnitude here, but it also clears all_digits, and
    // magnitude is then not used.
    if (i < kDigitsThatFit) magnitude = magnitude * 10 + static_cast<std::uint64_t>(digits[i] - '0');
  }
  if (all_digits) {
    // Without infer_floats, leading zeros keep a field as text, so "007" and "-05" are not
    // shortened; with it, "007" becomes the integer 7. A single "0" is an integer either way.
    if (!infer_floats && digits.size() > 1 && digits.front() == '0') return text;
    std::int64_t value = 0;
    if (digits.size() <= kDigitsThatFit) {
      // The lengths differ only when a minus sign was taken off: "-42" has 3 characters and 2
      // digits, giving -42. Longer numbers go to from_chars with their sign, so
      // -9223372036854775808 still fits while 9223372036854775808 is refused.
      value = t.size() != digits.size() ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    } else if (auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
               ec != std::errc() || ptr != t.data() + t.size()) {
      return std::unexpected(FieldValueRefusal{"integer " + std::string(t) + " exceeds signed i64"});
    }
    // Digits without leading zeros are already the number's JSON text.
    const bool canonical = digits.front() != '0' || t == "0";
    return InteropFieldScalar{.kind = Kind::Integer, .integer = value, .text = canonical ? t : std::string_view()};
  }
  if (!infer_floats) return text;
  double value = 0;
  FloatRead read = read_float(t, value);
  // Underscores are allowed only with a digit on both sides: "1_000.5" reads as 1000.5, while
  // "1__0" and "_1" stay text. As underscores stop the integer path, "1_000" becomes a double.
  if (read == FloatRead::kNotFloat && t.find('_') != std::string_view::npos) {
    bool underscores_between_digits = true;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] != '_') continue;
      if (i == 0 || i + 1 >= t.size() || !is_ascii_digit(t[i - 1]) || !is_ascii_digit(t[i + 1])) {
        underscores_between_digits = false;
        break;
      }
    }
    if (underscores_between_digits) {
      std::string joined;
      for (char c : t) {
        if (c != '_') joined.push_back(c);
      }
      read = read_float(joined, value);
    }
  }
  switch (read) {
    case FloatRead::kFinite: return InteropFieldScalar{.kind = Kind::Double, .real = value};
    // This covers the words as well as overflow: with infer_floats, a field reading "nan" or
    // "Infinity" is refused just as "1e999" is, since JSON has no form for such values.
    case FloatRead::kNonFinite:
      return std::unexpected(FieldValueRefusal{"non-finite float " + std::string(t)});
    case FloatRead::kNotFloat: break;
  }
  return text;
}

std::expected<core::JsonValue, FieldValueRefusal> interop_field_text_value(std::string_view t, bool infer_floats) {
  auto scalar = interop_field_scalar(t, infer_floats);
  if (!scalar) return platform::forward_error(scalar);
  switch (scalar->kind) {
    case InteropFieldScalar::Kind::Boolean: return core::JsonValue::boolean(scalar->boolean);
    case InteropFieldScalar::Kind::Integer: return json_signed(scalar->integer);
    case InteropFieldScalar::Kind::Double: return json_double(scalar->real);
    case InteropFieldScalar::Kind::Text: break;
  }
  return core::JsonValue::string(std::string(scalar->text));
}

// Tells by key alone, ignoring ASCII case. The tests go from loose to strict: UNIQUEID anywhere in
// the key, GUID at its end, a whole name from the list, then a listed prefix followed by a number.
bool is_schlib_text_key(std::string_view key) {
  std::string k(key);
  for (char& c : k) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  std::string_view name = k;
  // The prefix is dropped after the folding above, so it is recognised in any case, and
  // "%utf8%Text" is judged as "TEXT".
  if (name.starts_with("%UTF8%")) name.remove_prefix(6);
  if (name.find("UNIQUEID") != std::string_view::npos) return true;
  if (name.size() >= 4 && name.ends_with("GUID")) return true;
  // Entries here and in the prefix list must be upper case, because they are compared with the
  // folded key.
  static constexpr std::array<std::string_view, 40> kTextNames{
      "URL",          "NAME",           "TEXT",           "AUTHOR",
      "HEADER",       "SYMBOL",         "DESINTF",        "FILENAME",
      "ALIASLIST",    "ARROWKIND",      "FOOTPRINT",      "MODELNAME",
      "MODELTYPE",    "TEXTSTYLE",      "DESIGNATOR",     "SWAPIDPART",
      "SYMBOLTYPE",   "DESCRIPTION",    "HARNESSTYPE",    "LIBRARYPATH",
      "MODELFILEID",  "DEFAULTVALUE",   "DESIGNITEMID",   "DOCUMENTNAME",
      "LIBREFERENCE", "REVISIONNAME",   "MODELLOCATION",  "CROSSREFERENCE",
      "TARGETFILENAME", "FILEVERSIONINFO", "ASSIGNEDINTERFACE", "DATABASETABLENAME",
      "SHEETPARTFILENAME", "SOURCELIBRARYNAME", "OBJECTDEFINITIONID", "COMPONENTDESCRIPTION",
      "OBJECTDEFINITIONHASH", "ERRORKINDSETTOSUPPRESS", "ASSIGNEDINTERFACESIGNAL",
      "CONNECTIONPAIRSTOSUPPRESS"};
  if (std::find(kTextNames.begin(), kTextNames.end(), name) != kTextNames.end()) return true;
  static constexpr std::array<std::string_view, 7> kNumberedPrefixes{
      "COVEREDITEMFIRSTPIN", "COVEREDITEMLASTPIN", "COVEREDITEMID", "MODELDATAFILEENTITY",
      "MODELDATAFILEKIND",   "MODELDATAFILE",      "DESIMP"};
  for (std::string_view prefix : kNumberedPrefixes) {
    if (!name.starts_with(prefix)) continue;
    std::string_view rest = name.substr(prefix.size());
    // A prefix whose rest is not a number does not end the search, since prefixes overlap:
    // "MODELDATAFILEKIND0" matches MODELDATAFILEKIND with rest "0", though MODELDATAFILE would
    // leave "KIND0". A prefix with no digits after it does not match.
    if (!rest.empty() && std::all_of(rest.begin(), rest.end(), is_ascii_digit)) return true;
  }
  return false;
}

}  // namespace norvex::sch::json
