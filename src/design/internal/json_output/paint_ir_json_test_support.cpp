/*
 * Turns JSON values into a canonical text that can be compared, and reads a paint IR document
 * strictly into its typed form. The reader goes down from the document to its commands, resources
 * and their nested objects, and takes the named members of each through a Members cursor that
 * accepts them in one order only. The order of the reads in a function is therefore the order of
 * the members on the wire, and moving a read changes what is accepted. The first error, with the
 * path of the value it concerns, is forwarded unchanged to the top, where it is returned as plain
 * text.
 */
#include "design/internal/json_output/paint_ir_json_test_support.hpp"

#include <algorithm>
#include <vector>

#include "core/json_number.hpp"
#include "core/unicode_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::json_output::testing {

namespace {

using namespace schematic::paint_ir;
using core::JsonValue;

// Minimal escapes: the quotation mark, the backslash, \b \t \n \f \r, \u00xx for the other
// controls, every other character as its own UTF-8 bytes.
void canonical_string(std::string& out, std::string_view text) { core::append_json_string(out, text); }

// Appends the value depth first and without whitespace. Objects are sorted by name and arrays keep
// their order, so two values that differ only in the order of their object members give the same
// text.
void canonical(std::string& out, const JsonValue& v) {
  if (v.is_null()) {
    out += "null";
  } else if (v.is_bool()) {
    out += v.as_bool() ? "true" : "false";
  } else if (v.is_string()) {
    canonical_string(out, v.as_string());
  } else if (v.is_number()) {
    const core::JsonNumber& n = v.as_number();
    // A number held as a float takes the ECMAScript form, in which 1.0 is written as 1; the other
    // kinds are written by the general number writer.
    out += n.kind() == core::JsonNumber::Kind::Float ? core::ecmascript_double_text(n.float_value()).view()
                                                     : core::json_number_text(n).view();
  } else if (v.is_array()) {
    out += '[';
    for (std::size_t i = 0; i < v.as_array().size(); ++i) {
      if (i > 0) out += ',';
      canonical(out, v.as_array()[i]);
    }
    out += ']';
  } else {
    // Pointers are sorted instead of members, which leaves the const value as it is and copies no
    // subtree. They stay valid because nothing changes the object during the walk.
    std::vector<const JsonValue::Object::value_type*> members;
    for (const auto& m : v.as_object()) members.push_back(&m);
    std::sort(members.begin(), members.end(), [](const auto* a, const auto* b) {
      // Names are ordered by UTF-16 units and not by UTF-8 bytes, which differ for characters
      // beyond U+FFFF. U+1F600 begins with the unit D83D and sorts before U+FF5E, although its
      // first byte F0 would put it after EF.
      return core::compare_utf16_units(a->first, b->first) < 0;
    });
    out += '{';
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i > 0) out += ',';
      canonical_string(out, members[i]->first);
      out += ':';
      canonical(out, members[i]->second);
    }
    out += '}';
  }
}

// ---- The strict reader

struct ReadError {
  // The path of the value, a colon and the reason, as in "/commands/3/kind: unknown command kind".
  std::string text;
};
// Either the value read or the first error. The error type is the same for every T, so a failure
// to read a text can be forwarded as the failure to read a whole stroke.
template <class T>
using Read = std::expected<T, ReadError>;

// Builds only the error side, which converts to a Read of any type, so one helper serves readers
// with different results.
std::unexpected<ReadError> bad(std::string_view path, std::string_view reason) {
  return std::unexpected(ReadError{std::string(path) + ": " + std::string(reason)});
}

// The members of one object, taken in written order.
class Members {
 public:
  // The value is held by reference and must outlive the cursor. The path is the prefix for errors;
  // it is empty at the root, so a member there is reported as "/schema".
  Members(const JsonValue& v, std::string path) : value_(v), path_(std::move(path)) {}
  bool is_object() const { return value_.is_object(); }
  const std::string& path() const { return path_; }
  std::string at(std::string_view name) const { return path_ + "/" + std::string(name); }
  // Hands out the next member only if it has the name asked for, then moves on by one. A member
  // that is missing, misspelt, or preceded by an unexpected one fails here with the same reason,
  // under the name that was expected, and next_ stays put. The pointer refers into the parsed
  // value.
  Read<const JsonValue*> next(std::string_view name) {
    if (!value_.is_object()) return bad(path_, "not an object");
    const auto& members = value_.as_object();
    if (next_ >= members.size() || members[next_].first != name) return bad(at(name), "member missing or out of order");
    return &members[next_++].second;
  }
  // To be called after the last known member is taken: what then stands at next_ is a member the
  // format does not have, and it is named in the error. It calls as_object without a type test, so
  // a next must have succeeded on this cursor first.
  Read<void> done() const {
    if (next_ != value_.as_object().size()) return bad(at(value_.as_object()[next_].first), "unknown member");
    return {};
  }

 private:
  const JsonValue& value_;
  std::string path_;
  std::size_t next_ = 0;
};

// Looks the text up by exact match and returns its position in the table, which callers cast to an
// enum: the third name gives 2. The names must therefore stand in the order of the enumerator
// values, and no more than 256 of them fit the result.
template <std::size_t N>
Read<std::uint8_t> name_index(const JsonValue& v, const std::string_view (&names)[N], std::string_view path) {
  if (!v.is_string()) return bad(path, "not a wire name");
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == v.as_string()) return static_cast<std::uint8_t>(i);
  }
  return bad(path, "unknown wire name");
}

// The cursor has already moved when a wrong type is reported. That does no harm as long as callers
// give up at the first error, as they do here, and do not try the same member again.
Read<std::string> text(Members& m, std::string_view name) {
  auto v_read = m.next(name);
  if (!v_read) return platform::forward_error(v_read);
  auto& v = *v_read;
  if (!v->is_string()) return bad(m.at(name), "not a text");
  return v->as_string();
}
// For a member with one accepted value. It is read and compared but not returned, so the caller
// learns only whether it matched.
Read<void> fixed(Members& m, std::string_view name, std::string_view value) {
  auto t = text(m, name);
  if (!t) return platform::forward_error(t);
  if (*t != value) return bad(m.at(name), "fixed value differs");
  return {};
}
// Null gives an optional without a value, but the member itself must be there: leaving it out
// fails in next. An empty text is a value and stays distinct from null.
Read<std::optional<std::string>> optional_text(Members& m, std::string_view name) {
  auto v_read = m.next(name);
  if (!v_read) return platform::forward_error(v_read);
  auto& v = *v_read;
  if (v->is_null()) return std::optional<std::string>();
  if (!v->is_string()) return bad(m.at(name), "not a text");
  return std::optional<std::string>(v->as_string());
}
// Works on a value and not on a member, so elements of a list can use it too. Any JSON number
// passes, whole or not; integer_of is the stricter test.
Read<double> number_of(const JsonValue& v, std::string_view path) {
  if (!v.is_number()) return bad(path, "not a number");
  return *v.as_double();
}
Read<double> number(Members& m, std::string_view name) {
  auto v = m.next(name);
  if (!v) return platform::forward_error(v);
  return number_of(**v, m.at(name));
}
Read<std::optional<double>> optional_number(Members& m, std::string_view name) {
  auto v_read = m.next(name);
  if (!v_read) return platform::forward_error(v_read);
  auto& v = *v_read;
  if (v->is_null()) return std::optional<double>();
  auto n = number_of(*v, m.at(name));
  if (!n) return platform::forward_error(n);
  return std::optional<double>(*n);
}
// A number held as a float is refused even when its value is whole. The test that as_i64 has a
// value must come before the return, which dereferences it.
Read<std::int64_t> integer_of(const JsonValue& v, std::string_view path) {
  if (!v.is_number() || v.as_number().kind() == core::JsonNumber::Kind::Float || !v.as_i64()) {
    return bad(path, "not an integer");
  }
  return *v.as_i64();
}
Read<std::int64_t> integer(Members& m, std::string_view name) {
  auto v = m.next(name);
  if (!v) return platform::forward_error(v);
  return integer_of(**v, m.at(name));
}
// Null and 0 stay apart: null gives no value, 0 gives the value zero.
Read<std::optional<std::int64_t>> optional_integer(Members& m, std::string_view name) {
  auto v_read = m.next(name);
  if (!v_read) return platform::forward_error(v_read);
  auto& v = *v_read;
  if (v->is_null()) return std::optional<std::int64_t>();
  auto n = integer_of(*v, m.at(name));
  if (!n) return platform::forward_error(n);
  return std::optional<std::int64_t>(*n);
}
Read<bool> flag(Members& m, std::string_view name) {
  auto v_read = m.next(name);
  if (!v_read) return platform::forward_error(v_read);
  auto& v = *v_read;
  if (!v->is_bool()) return bad(m.at(name), "not a boolean");
  return v->as_bool();
}
// An empty list is accepted and gives an empty NumberList. Each element adds its index to the
// path, so a bad third number of a clip is reported at "/commands/0/rect_mil/2".
Read<NumberList> numbers_of(const JsonValue& v, const std::string& path) {
  if (!v.is_array()) return bad(path, "not a list");
  NumberList out;
  for (std::size_t i = 0; i < v.as_array().size(); ++i) {
    auto n = number_of(v.as_array()[i], path + "/" + std::to_string(i));
    if (!n) return platform::forward_error(n);
    out.push_back(*n);
  }
  return out;
}
Read<NumberList> numbers(Members& m, std::string_view name) {
  auto v = m.next(name);
  if (!v) return platform::forward_error(v);
  return numbers_of(**v, m.at(name));
}
// Null gives no list at all, while [] gives a list that is present and empty.
Read<std::optional<NumberList>> optional_numbers(Members& m, std::string_view name) {
  auto v_read = m.next(name);
  if (!v_read) return platform::forward_error(v_read);
  auto& v = *v_read;
  if (v->is_null()) return std::optional<NumberList>();
  auto n = numbers_of(*v, m.at(name));
  if (!n) return platform::forward_error(n);
  return std::optional<NumberList>(std::move(*n));
}
// A point is itself a list of numbers, so an error inside one carries two indices:
// "/commands/0/points_mil/4/1" is the second number of the fifth point.
Read<PointList> points_of(const JsonValue& v, const std::string& path) {
  if (!v.is_array()) return bad(path, "not a list");
  PointList out;
  for (std::size_t i = 0; i < v.as_array().size(); ++i) {
    auto p = numbers_of(v.as_array()[i], path + "/" + std::to_string(i));
    if (!p) return platform::forward_error(p);
    out.push_back(std::move(*p));
  }
  return out;
}
// The open part of an object: keys and values of any kind are kept without a look inside. The
// member is required, and {} stands for no extensions.
Read<PaintExtensions> extensions(Members& m) {
  auto v_read = m.next("extensions");
  if (!v_read) return platform::forward_error(v_read);
  auto& v = *v_read;
  if (!v->is_object()) return bad(m.at("extensions"), "not an object");
  std::vector<PaintExtensions::Entry> entries;
  for (const auto& [key, value] : v->as_object()) {
    // The comparison is strict, so a repeated key fails as well as a misplaced one: after "a", a
    // second "a" is not greater and stops the read. The first key has nothing to be compared with.
    if (!entries.empty() && !(entries.back().first < key)) return bad(m.at("extensions"), "keys out of order");
    entries.emplace_back(key, value);
  }
  return PaintExtensions::from_entries(std::move(entries));
}
// Returns a bare index, so the types do not tie the table to the enum the caller casts to. Each
// call must pair the names of an enum with a cast to that same enum.
template <std::size_t N>
Read<std::uint8_t> wire(Members& m, std::string_view name, const std::string_view (&names)[N]) {
  auto v = m.next(name);
  if (!v) return platform::forward_error(v);
  return name_index(**v, names, m.at(name));
}
// In the objects that take their shape from a kind it is the first member, so the shape is known
// before any other member is asked for.
Read<std::string> kind_of(Members& m) { return text(m, "kind"); }

// Reads every member of a stroke, none of which may be left out: a stroke without dashes still
// carries its dash members. Among the members named here only minimum_device_width_px may be null.
Read<Stroke> stroke_of(const JsonValue& v, const std::string& path) {
  Members m(v, path);
  Stroke s;
  auto color = text(m, "color");
  if (!color) return platform::forward_error(color);
  s.color = *color;
  auto tw = number(m, "transformed_width_mil");
  if (!tw) return platform::forward_error(tw);
  s.transformed_width_mil = *tw;
  auto rw = number(m, "realized_width_mil");
  if (!rw) return platform::forward_error(rw);
  s.realized_width_mil = *rw;
  auto dp = number(m, "device_pixels_per_mil");
  if (!dp) return platform::forward_error(dp);
  s.device_pixels_per_mil = *dp;
  auto minimum = optional_number(m, "minimum_device_width_px");
  if (!minimum) return platform::forward_error(minimum);
  s.minimum_device_width_px = *minimum;
  auto thickened = flag(m, "thickened");
  if (!thickened) return platform::forward_error(thickened);
  s.thickened = *thickened;
  auto antialias = flag(m, "antialias");
  if (!antialias) return platform::forward_error(antialias);
  s.antialias = *antialias;
  auto join = wire(m, "line_join", kLineJoinNames);
  if (!join) return platform::forward_error(join);
  s.line_join = static_cast<LineJoin>(*join);
  auto miter = number(m, "miter_limit");
  if (!miter) return platform::forward_error(miter);
  s.miter_limit = *miter;
  // The start, end and dash caps share one table and one enum, so exchanging two of them would
  // still compile. Only the member names and their order keep them apart.
  auto start = wire(m, "start_cap", kLineCapNames);
  if (!start) return platform::forward_error(start);
  s.start_cap = static_cast<LineCap>(*start);
  auto end = wire(m, "end_cap", kLineCapNames);
  if (!end) return platform::forward_error(end);
  s.end_cap = static_cast<LineCap>(*end);
  auto dash_cap = wire(m, "dash_cap", kLineCapNames);
  if (!dash_cap) return platform::forward_error(dash_cap);
  s.dash_cap = static_cast<LineCap>(*dash_cap);
  auto style = wire(m, "dash_style", kDashStyleNames);
  if (!style) return platform::forward_error(style);
  s.dash_style = static_cast<DashStyle>(*style);
  auto values = numbers(m, "dash_values");
  if (!values) return platform::forward_error(values);
  s.dash_values = std::move(*values);
  auto offset = number(m, "dash_offset");
  if (!offset) return platform::forward_error(offset);
  s.dash_offset = *offset;
  // The dash units are checked against their one accepted value and not stored in s.
  if (auto checked = fixed(m, "dash_units", kDashUnitsName); !checked) return platform::forward_error(checked);
  auto ext = extensions(m);
  if (!ext) return platform::forward_error(ext);
  s.extensions = std::move(*ext);
  if (auto checked = m.done(); !checked) return platform::forward_error(checked);
  return s;
}

// The kind picks the branch, which reads the members of that shape including its extensions. The
// single done at the end then serves all shapes. A member that belongs to another shape fails
// either in next, when it stands before an expected one, or in done, when it is left over.
Read<Brush> brush_of(const JsonValue& v, const std::string& path) {
  Members m(v, path);
  auto kind_read = kind_of(m);
  if (!kind_read) return platform::forward_error(kind_read);
  auto& kind = *kind_read;
  Brush brush;
  if (kind == "solid") {
    SolidBrush b;
    auto color = text(m, "color");
    if (!color) return platform::forward_error(color);
    b.color = *color;
    auto ext_read = extensions(m);
    if (!ext_read) return platform::forward_error(ext_read);
    auto& ext = *ext_read;
    b.extensions = std::move(ext);
    brush = std::move(b);
  } else if (kind == "linear_gradient") {
    LinearGradientBrush b;
    auto start = numbers(m, "start_mil");
    if (!start) return platform::forward_error(start);
    b.start_mil = *start;
    auto end = numbers(m, "end_mil");
    if (!end) return platform::forward_error(end);
    b.end_mil = *end;
    auto sc = text(m, "start_color");
    if (!sc) return platform::forward_error(sc);
    b.start_color = *sc;
    auto ec = text(m, "end_color");
    if (!ec) return platform::forward_error(ec);
    b.end_color = *ec;
    auto ext_read = extensions(m);
    if (!ext_read) return platform::forward_error(ext_read);
    auto& ext = *ext_read;
    b.extensions = std::move(ext);
    brush = std::move(b);
  } else if (kind == "pattern") {
    PatternBrush b;
    auto er = text(m, "export_resource_id");
    if (!er) return platform::forward_error(er);
    b.export_resource_id = *er;
    auto sr = text(m, "source_resource_id");
    if (!sr) return platform::forward_error(sr);
    b.source_resource_id = *sr;
    // The pairs hold pointers into b, so the loop fills its fields directly. Their order in this
    // list is the order on the wire, the export members before the source members, and cannot be
    // rearranged freely.
    for (auto [name, field] : {std::pair{"export_from_mil", &b.export_from_mil},
                               std::pair{"export_direction_mil", &b.export_direction_mil},
                               std::pair{"export_size_mil", &b.export_size_mil},
                               std::pair{"source_from_mil", &b.source_from_mil},
                               std::pair{"source_to_mil", &b.source_to_mil},
                               std::pair{"source_size_mil", &b.source_size_mil}}) {
      auto p = numbers(m, name);
      if (!p) return platform::forward_error(p);
      *field = std::move(*p);
    }
    auto slope = number(m, "source_slope_degree");
    if (!slope) return platform::forward_error(slope);
    b.source_slope_degree = *slope;
    auto opacity = number(m, "opacity");
    if (!opacity) return platform::forward_error(opacity);
    b.opacity = *opacity;
    auto ext = extensions(m);
    if (!ext) return platform::forward_error(ext);
    b.extensions = std::move(*ext);
    brush = std::move(b);
  } else {
    // The kind is known to be a text by now, since text has tested it; only its value can be wrong
    // here.
    return bad(m.at("kind"), "unknown brush kind");
  }
  if (auto checked = m.done(); !checked) return platform::forward_error(checked);
  return brush;
}

// A paint; `fill_rule` is read only for polygon paints.
Read<FilledPaint> paint_of(const JsonValue& v, const std::string& path, bool polygon, Paint* plain) {
  // Two results can come out. The return value carries the paint of a polygon; `plain`, when it is
  // not null, receives the paint of any other shape. For a fill with `polygon` false the return
  // value is left at its default, so such a caller must use `plain`.
  Members m(v, path);
  auto kind_read = kind_of(m);
  if (!kind_read) return platform::forward_error(kind_read);
  auto& kind = *kind_read;
  FilledPaint result;
  if (kind == "stroke") {
    auto sv = m.next("stroke");
    if (!sv) return platform::forward_error(sv);
    auto s_read = stroke_of(**sv, m.at("stroke"));
    if (!s_read) return platform::forward_error(s_read);
    auto& s = *s_read;
    // The stroke is copied here because the next line may move it away, so these two assignments
    // must stay in this order.
    result = StrokePaint{s};
    if (plain != nullptr) *plain = StrokePaint{std::move(s)};
  } else if (kind == "fill") {
    auto bv = m.next("brush");
    if (!bv) return platform::forward_error(bv);
    auto b_read = brush_of(**bv, m.at("brush"));
    if (!b_read) return platform::forward_error(b_read);
    auto& b = *b_read;
    // The rule is taken only for polygons. In any other paint a "fill_rule" member is not read and
    // is left for done to refuse. The brush is copied into the polygon fill, since it may be moved
    // into `plain` afterwards.
    if (polygon) {
      auto rule = wire(m, "fill_rule", kPaintFillRuleNames);
      if (!rule) return platform::forward_error(rule);
      result = PolygonFill{b, static_cast<PaintFillRule>(*rule)};
    }
    if (plain != nullptr) *plain = FillPaint{std::move(b)};
  } else {
    return bad(m.at("kind"), "unknown paint kind");
  }
  if (auto checked = m.done(); !checked) return platform::forward_error(checked);
  return result;
}

// The kind decides which members identify the source. Every kind has a record_kind, but at a
// different place: straight after the kind for the template and synthetic kinds, after the owner
// or base key for the others, and for a placement after instance_id too.
Read<PaintSourceLocator> locator_of(const JsonValue& v, const std::string& path) {
  Members m(v, path);
  auto kind_read = kind_of(m);
  if (!kind_read) return platform::forward_error(kind_read);
  auto& kind = *kind_read;
  // Captures m by reference, so each branch calls it at its own point in the order and the shared
  // cursor moves on.
  const auto record = [&]() -> Read<PaintRecordKind> {
    auto r = wire(m, "record_kind", kPaintRecordKindNames);
    if (!r) return platform::forward_error(r);
    return static_cast<PaintRecordKind>(*r);
  };
  PaintSourceLocator locator;
  if (kind == "persisted_uid") {
    PersistedUidLocator l;
    auto owner_read = optional_text(m, "owner_source_key");
    if (!owner_read) return platform::forward_error(owner_read);
    auto& owner = *owner_read;
    l.owner_source_key = owner;
    auto rk_read = record();
    if (!rk_read) return platform::forward_error(rk_read);
    auto& rk = *rk_read;
    l.record_kind = rk;
    // Null is refused here, whereas the placement and extraction kinds accept it for their
    // unique_id.
    auto uid_read = text(m, "unique_id");
    if (!uid_read) return platform::forward_error(uid_read);
    auto& uid = *uid_read;
    l.unique_id = uid;
    locator = l;
  } else if (kind == "source_ordinal") {
    SourceOrdinalLocator l;
    auto owner = optional_text(m, "owner_source_key");
    if (!owner) return platform::forward_error(owner);
    l.owner_source_key = *owner;
    auto rk_read = record();
    if (!rk_read) return platform::forward_error(rk_read);
    auto& rk = *rk_read;
    l.record_kind = rk;
    auto ordinal_read = integer(m, "source_ordinal");
    if (!ordinal_read) return platform::forward_error(ordinal_read);
    auto& ordinal = *ordinal_read;
    l.source_ordinal = ordinal;
    locator = l;
  } else if (kind == "template_ordinal" || kind == "synthetic") {
    // These two kinds have the same layout but for the name of one member, "namespace" or
    // "template_kind". Both structs are then filled by position, so the record kind, the name and
    // the ordinal must match the order of their fields.
    auto rk_read = record();
    if (!rk_read) return platform::forward_error(rk_read);
    auto& rk = *rk_read;
    auto name_read = text(m, kind == "synthetic" ? "namespace" : "template_kind");
    if (!name_read) return platform::forward_error(name_read);
    auto& name = *name_read;
    auto ordinal_read = integer(m, "ordinal");
    if (!ordinal_read) return platform::forward_error(ordinal_read);
    auto& ordinal = *ordinal_read;
    if (kind == "synthetic") {
      locator = SyntheticLocator{rk, name, ordinal};
    } else {
      locator = TemplateOrdinalLocator{rk, name, ordinal};
    }
  } else if (kind == "placement") {
    PlacementLocator l;
    auto base_read = text(m, "base_source_key");
    if (!base_read) return platform::forward_error(base_read);
    auto& base = *base_read;
    l.base_source_key = base;
    auto instance = text(m, "instance_id");
    if (!instance) return platform::forward_error(instance);
    l.instance_id = *instance;
    auto rk_read = record();
    if (!rk_read) return platform::forward_error(rk_read);
    auto& rk = *rk_read;
    l.record_kind = rk;
    auto uid_read = optional_text(m, "unique_id");
    if (!uid_read) return platform::forward_error(uid_read);
    auto& uid = *uid_read;
    l.unique_id = uid;
    locator = l;
  } else if (kind == "extraction") {
    ExtractionLocator l;
    auto base = text(m, "base_source_key");
    if (!base) return platform::forward_error(base);
    l.base_source_key = *base;
    auto rk = record();
    if (!rk) return platform::forward_error(rk);
    l.record_kind = *rk;
    auto uid = optional_text(m, "unique_id");
    if (!uid) return platform::forward_error(uid);
    l.unique_id = *uid;
    locator = l;
  } else {
    return bad(m.at("kind"), "unknown locator kind");
  }
  if (auto checked = m.done(); !checked) return platform::forward_error(checked);
  return locator;
}

// Takes the "source" member of the enclosing command. Null is a valid result and gives a default
// SharedPaintSource. Otherwise a second cursor reads the nested object, while the outer one
// already stands on the member after it.
Read<SharedPaintSource> source(Members& outer) {
  auto v_read = outer.next("source");
  if (!v_read) return platform::forward_error(v_read);
  auto& v = *v_read;
  if (v->is_null()) return SharedPaintSource();
  Members m(*v, outer.at("source"));
  PaintSource s;
  auto key = text(m, "source_key");
  if (!key) return platform::forward_error(key);
  s.source_key = *key;
  auto lv = m.next("locator");
  if (!lv) return platform::forward_error(lv);
  auto locator_read = locator_of(**lv, m.at("locator"));
  if (!locator_read) return platform::forward_error(locator_read);
  auto& locator = *locator_read;
  s.locator = locator;
  // Read in its own right: the locator has a record_kind of its own, and the two are not compared
  // with each other.
  auto rk = wire(m, "record_kind", kPaintRecordKindNames);
  if (!rk) return platform::forward_error(rk);
  s.record_kind = static_cast<PaintRecordKind>(*rk);
  auto uid = optional_text(m, "unique_id");
  if (!uid) return platform::forward_error(uid);
  s.unique_id = *uid;
  // A null part or display mode leaves the field without a value, so part 0 and no part remain
  // distinct.
  auto part = optional_integer(m, "part_id");
  if (!part) return platform::forward_error(part);
  s.part_id = *part;
  auto mode = optional_integer(m, "display_mode");
  if (!mode) return platform::forward_error(mode);
  s.display_mode = *mode;
  auto role = wire(m, "role", kPaintSourceRoleNames);
  if (!role) return platform::forward_error(role);
  s.role = static_cast<PaintSourceRole>(*role);
  auto ext = extensions(m);
  if (!ext) return platform::forward_error(ext);
  s.extensions = std::move(*ext);
  if (auto checked = m.done(); !checked) return platform::forward_error(checked);
  return SharedPaintSource(std::move(s));
}

// Every member must be present, but localized_family and fixed_device_size_px may be null, which
// leaves their fields without a value.
Read<PaintFont> font_of(const JsonValue& v, const std::string& path) {
  Members m(v, path);
  PaintFont f;
  auto family = text(m, "family");
  if (!family) return platform::forward_error(family);
  f.family = *family;
  auto localized = optional_text(m, "localized_family");
  if (!localized) return platform::forward_error(localized);
  f.localized_family = *localized;
  auto size = number(m, "size_mil");
  if (!size) return platform::forward_error(size);
  f.size_mil = *size;
  auto rotation = number(m, "rotation_degree");
  if (!rotation) return platform::forward_error(rotation);
  f.rotation_degree = *rotation;
  auto ratio = number(m, "line_space_ratio");
  if (!ratio) return platform::forward_error(ratio);
  f.line_space_ratio = *ratio;
  // The pointers set the four flags of f in wire order. Only true and false pass; a 0 or 1 is
  // refused by flag.
  for (auto [name, field] : {std::pair{"bold", &f.bold}, std::pair{"italic", &f.italic},
                             std::pair{"underline", &f.underline}, std::pair{"strikeout", &f.strikeout}}) {
    auto b = flag(m, name);
    if (!b) return platform::forward_error(b);
    *field = *b;
  }
  auto fixed_size = optional_number(m, "fixed_device_size_px");
  if (!fixed_size) return platform::forward_error(fixed_size);
  f.fixed_device_size_px = *fixed_size;
  auto ext = extensions(m);
  if (!ext) return platform::forward_error(ext);
  f.extensions = std::move(*ext);
  if (auto checked = m.done(); !checked) return platform::forward_error(checked);
  return f;
}

// Each branch reads the members of one kind and puts its struct into c.kind. What all kinds share
// is read after the branches: extensions, then done. A branch must therefore stop before
// extensions, since taking it there would make the shared read fail with a missing member.
Read<PaintCommand> command_of(const JsonValue& v, const std::string& path) {
  Members m(v, path);
  auto kind_read = kind_of(m);
  if (!kind_read) return platform::forward_error(kind_read);
  auto& kind = *kind_read;
  PaintCommand c;
  if (kind == "begin_group") {
    BeginGroup g;
    auto id_read = text(m, "occurrence_id");
    if (!id_read) return platform::forward_error(id_read);
    auto& id = *id_read;
    g.occurrence_id = id;
    auto name = text(m, "name");
    if (!name) return platform::forward_error(name);
    g.name = *name;
    auto role = wire(m, "role", kPaintGroupKindNames);
    if (!role) return platform::forward_error(role);
    g.role = static_cast<PaintGroupKind>(*role);
    auto pass = wire(m, "paint_pass", kPaintPassNames);
    if (!pass) return platform::forward_error(pass);
    g.paint_pass = static_cast<PaintPass>(*pass);
    // A group may have null for its bounds, unlike the rectangle of a clip, which must be a list.
    auto bounds = optional_numbers(m, "bounds_mil");
    if (!bounds) return platform::forward_error(bounds);
    g.bounds_mil = *bounds;
    auto src_read = source(m);
    if (!src_read) return platform::forward_error(src_read);
    auto& src = *src_read;
    g.source = src;
    c.kind = std::move(g);
  } else if (kind == "end_group") {
    // Every command is read by itself and no stack is kept, so a successful read says nothing on
    // whether begins and ends, or pushes and pops, pair up.
    auto id_read = text(m, "occurrence_id");
    if (!id_read) return platform::forward_error(id_read);
    auto& id = *id_read;
    c.kind = EndGroup{id};
  } else if (kind == "push_transform") {
    auto t_read = numbers(m, "transform");
    if (!t_read) return platform::forward_error(t_read);
    auto& t = *t_read;
    c.kind = PushTransform{t};
  } else if (kind == "pop_transform") {
    // This kind has no members of its own: after the kind only extensions may follow.
    c.kind = PopTransform{};
  } else if (kind == "push_clip") {
    auto r = numbers(m, "rect_mil");
    if (!r) return platform::forward_error(r);
    c.kind = PushClip{*r};
  } else if (kind == "pop_clip") {
    c.kind = PopClip{};
  } else if (kind == "draw_lines") {
    DrawLines d;
    auto pv_read = m.next("points_mil");
    if (!pv_read) return platform::forward_error(pv_read);
    auto& pv = *pv_read;
    auto points = points_of(*pv, m.at("points_mil"));
    if (!points) return platform::forward_error(points);
    d.points_mil = *points;
    auto sv_read = m.next("stroke");
    if (!sv_read) return platform::forward_error(sv_read);
    auto& sv = *sv_read;
    auto s_read = stroke_of(*sv, m.at("stroke"));
    if (!s_read) return platform::forward_error(s_read);
    auto& s = *s_read;
    d.stroke = s;
    auto src_read = source(m);
    if (!src_read) return platform::forward_error(src_read);
    auto& src = *src_read;
    d.source = src;
    c.kind = std::move(d);
  } else if (kind == "draw_arc" || kind == "draw_ellipse") {
    // An arc and an ellipse begin with the same three members, which are read once before the
    // split. An arc then goes on with two angles and a stroke, an ellipse with a paint.
    auto center_read = numbers(m, "center_mil");
    if (!center_read) return platform::forward_error(center_read);
    auto& center = *center_read;
    auto w_read = number(m, "width_mil");
    if (!w_read) return platform::forward_error(w_read);
    auto& w = *w_read;
    auto h_read = number(m, "height_mil");
    if (!h_read) return platform::forward_error(h_read);
    auto& h = *h_read;
    if (kind == "draw_arc") {
      // Filled by position: centre, width and height, two zero angles, then an empty stroke and
      // source. The last four are set below, and a field added in between in DrawArc would shift
      // the values given here.
      DrawArc d{center, w, h, 0, 0, {}, {}};
      auto start = number(m, "start_degree");
      if (!start) return platform::forward_error(start);
      d.start_degree = *start;
      auto sweep = number(m, "sweep_degree");
      if (!sweep) return platform::forward_error(sweep);
      d.sweep_degree = *sweep;
      auto sv = m.next("stroke");
      if (!sv) return platform::forward_error(sv);
      auto s_read = stroke_of(**sv, m.at("stroke"));
      if (!s_read) return platform::forward_error(s_read);
      auto& s = *s_read;
      d.stroke = s;
      auto src_read = source(m);
      if (!src_read) return platform::forward_error(src_read);
      auto& src = *src_read;
      d.source = src;
      c.kind = std::move(d);
    } else {
      DrawEllipse d{center, w, h, {}, {}};
      auto pv_read = m.next("paint");
      if (!pv_read) return platform::forward_error(pv_read);
      auto& pv = *pv_read;
      // The paint arrives in d.paint through the pointer; the returned value is only tested for an
      // error. It would be empty for a fill, because `polygon` is false.
      auto p_read = paint_of(*pv, m.at("paint"), false, &d.paint);
      if (!p_read) return platform::forward_error(p_read);
      auto& p = *p_read;
      (void)p;
      auto src_read = source(m);
      if (!src_read) return platform::forward_error(src_read);
      auto& src = *src_read;
      d.source = src;
      c.kind = std::move(d);
    }
  } else if (kind == "draw_polygons") {
    DrawPolygons d;
    auto fv_read = m.next("figures_mil");
    if (!fv_read) return platform::forward_error(fv_read);
    auto& fv = *fv_read;
    // Figures are lists of points, which are lists of numbers. This loop walks the outer level and
    // points_of the other two, so "/commands/2/figures_mil/0/3" is the fourth point of the first
    // figure.
    if (!fv->is_array()) return bad(m.at("figures_mil"), "not a list");
    for (std::size_t i = 0; i < fv->as_array().size(); ++i) {
      auto figure = points_of(fv->as_array()[i], m.at("figures_mil") + "/" + std::to_string(i));
      if (!figure) return platform::forward_error(figure);
      d.figures_mil.push_back(std::move(*figure));
    }
    auto pv_read = m.next("paint");
    if (!pv_read) return platform::forward_error(pv_read);
    auto& pv = *pv_read;
    // The reverse of the ellipse: `polygon` is true, so a fill must have its rule, no plain paint
    // is asked for, and the returned value is the one kept.
    auto p_read = paint_of(*pv, m.at("paint"), true, nullptr);
    if (!p_read) return platform::forward_error(p_read);
    auto& p = *p_read;
    d.paint = p;
    auto src_read = source(m);
    if (!src_read) return platform::forward_error(src_read);
    auto& src = *src_read;
    d.source = src;
    c.kind = std::move(d);
  } else if (kind == "draw_rounded_rectangle") {
    DrawRoundedRectangle d;
    auto rect = numbers(m, "rect_mil");
    if (!rect) return platform::forward_error(rect);
    d.rect_mil = *rect;
    // Both radii are required, even when they are equal; neither is derived from the other.
    auto rx = number(m, "radius_x_mil");
    if (!rx) return platform::forward_error(rx);
    d.radius_x_mil = *rx;
    auto ry = number(m, "radius_y_mil");
    if (!ry) return platform::forward_error(ry);
    d.radius_y_mil = *ry;
    auto pv = m.next("paint");
    if (!pv) return platform::forward_error(pv);
    auto p_read = paint_of(**pv, m.at("paint"), false, &d.paint);
    if (!p_read) return platform::forward_error(p_read);
    auto& p = *p_read;
    (void)p;
    auto src_read = source(m);
    if (!src_read) return platform::forward_error(src_read);
    auto& src = *src_read;
    d.source = src;
    c.kind = std::move(d);
  } else if (kind == "draw_text") {
    DrawText d;
    auto anchor = numbers(m, "anchor_mil");
    if (!anchor) return platform::forward_error(anchor);
    d.anchor_mil = *anchor;
    auto t = text(m, "text");
    if (!t) return platform::forward_error(t);
    d.text = *t;
    auto fv = m.next("font");
    if (!fv) return platform::forward_error(fv);
    auto f_read = font_of(**fv, m.at("font"));
    if (!f_read) return platform::forward_error(f_read);
    auto& f = *f_read;
    d.font = f;
    auto bv = m.next("brush");
    if (!bv) return platform::forward_error(bv);
    // Text has a brush directly and not a paint around it, so a stroke or a fill rule cannot occur
    // here.
    auto b_read = brush_of(**bv, m.at("brush"));
    if (!b_read) return platform::forward_error(b_read);
    auto& b = *b_read;
    d.brush = b;
    auto src_read = source(m);
    if (!src_read) return platform::forward_error(src_read);
    auto& src = *src_read;
    d.source = src;
    c.kind = std::move(d);
  } else if (kind == "draw_image") {
    DrawImage d;
    auto dest = numbers(m, "destination_mil");
    if (!dest) return platform::forward_error(dest);
    d.destination_mil = *dest;
    // Read as plain numbers and not as integers, so a position in pixels may have a fraction.
    auto crop = numbers(m, "source_pixel");
    if (!crop) return platform::forward_error(crop);
    d.source_pixel = *crop;
    auto opacity = number(m, "opacity");
    if (!opacity) return platform::forward_error(opacity);
    d.opacity = *opacity;
    // Only the id is kept. It is not looked up, as the resources come after the commands in the
    // document and have not been read yet.
    auto id = text(m, "resource_id");
    if (!id) return platform::forward_error(id);
    d.resource_id = *id;
    auto src = source(m);
    if (!src) return platform::forward_error(src);
    d.source = *src;
    c.kind = std::move(d);
  } else {
    return bad(m.at("kind"), "unknown command kind");
  }
  auto ext = extensions(m);
  if (!ext) return platform::forward_error(ext);
  c.extensions = std::move(*ext);
  if (auto checked = m.done(); !checked) return platform::forward_error(checked);
  return c;
}

// Copies the stated sizes, the hash and the base64 text as they stand. The data is not decoded
// here, so none of the other members is compared with it.
Read<PaintResource> resource_of(const JsonValue& v, const std::string& path) {
  Members m(v, path);
  PaintResource r;
  auto id = text(m, "id");
  if (!id) return platform::forward_error(id);
  r.id = *id;
  // Unlike in a command, the kind is the second member and has a single accepted value, so it is
  // compared and not used to choose a shape.
  if (auto checked = fixed(m, "kind", "png"); !checked) return platform::forward_error(checked);
  auto uses_read = m.next("uses");
  if (!uses_read) return platform::forward_error(uses_read);
  auto& uses = *uses_read;
  if (!uses->is_array()) return bad(m.at("uses"), "not a list");
  // The uses keep their order, and an empty list or a repeated name passes. An error names the
  // list as a whole, without the index of the entry.
  for (const JsonValue& use : uses->as_array()) {
    auto u = name_index(use, kPaintResourceUseNames, m.at("uses"));
    if (!u) return platform::forward_error(u);
    r.uses.push_back(static_cast<PaintResourceUse>(*u));
  }
  if (auto checked = fixed(m, "media_type", "image/png"); !checked) return platform::forward_error(checked);
  for (auto [name, field] : {std::pair{"width_px", &r.width_px}, std::pair{"height_px", &r.height_px}}) {
    auto n_read = integer(m, name);
    if (!n_read) return platform::forward_error(n_read);
    auto& n = *n_read;
    *field = n;
  }
  auto sha = text(m, "encoded_sha256");
  if (!sha) return platform::forward_error(sha);
  r.encoded_sha256 = *sha;
  // Kept apart from the loop over the pixel sizes because encoded_sha256 stands between the two
  // groups on the wire, and next would refuse any other order.
  for (auto [name, field] :
       {std::pair{"encoded_bytes", &r.encoded_bytes}, std::pair{"decoded_rgba_bytes", &r.decoded_rgba_bytes}}) {
    auto n = integer(m, name);
    if (!n) return platform::forward_error(n);
    *field = *n;
  }
  auto data = text(m, "data_base64");
  if (!data) return platform::forward_error(data);
  r.data_base64 = *data;
  auto ext = extensions(m);
  if (!ext) return platform::forward_error(ext);
  r.extensions = std::move(*ext);
  if (auto checked = m.done(); !checked) return platform::forward_error(checked);
  return r;
}

// Reads the root, whose path is empty. The schema comes first, so a document of another schema
// stops at "/schema: fixed value differs" before anything else is looked at.
Read<PaintIrDocument> document_of(const JsonValue& v) {
  Members m(v, "");
  PaintIrDocument d;
  if (auto checked = fixed(m, "schema", kPaintIrSchema); !checked) return platform::forward_error(checked);
  auto kind = wire(m, "source_kind", kPaintSourceKindNames);
  if (!kind) return platform::forward_error(kind);
  d.source_kind = static_cast<PaintSourceKind>(*kind);
  auto profile = wire(m, "profile", kPaintProfileNames);
  if (!profile) return platform::forward_error(profile);
  d.profile = static_cast<PaintProfile>(*profile);
  if (auto checked = fixed(m, "realization", kPaintIrRealization); !checked) return platform::forward_error(checked);
  auto space_value = m.next("coordinate_space");
  if (!space_value) return platform::forward_error(space_value);
  // The coordinate space is compared with kCoordinateSpace in the order of that table, and nothing
  // of it is stored. It has a cursor of its own, whose done refuses any member beyond the table.
  Members space(**space_value, m.at("coordinate_space"));
  for (const CoordinateSpaceMember& member : kCoordinateSpace) {
    if (auto checked = fixed(space, member.name, member.value); !checked) return platform::forward_error(checked);
  }
  if (auto checked = space.done(); !checked) return platform::forward_error(checked);
  // The viewport and the geometry bounds may each be null, which leaves the field without a value,
  // but neither member may be left out.
  auto viewport = optional_numbers(m, "viewport_mil");
  if (!viewport) return platform::forward_error(viewport);
  d.viewport_mil = *viewport;
  auto bounds = optional_numbers(m, "geometry_bounds_mil");
  if (!bounds) return platform::forward_error(bounds);
  d.geometry_bounds_mil = *bounds;
  auto commands_read = m.next("commands");
  if (!commands_read) return platform::forward_error(commands_read);
  auto& commands = *commands_read;
  if (!commands->is_array()) return bad(m.at("commands"), "not a list");
  for (std::size_t i = 0; i < commands->as_array().size(); ++i) {
    // The path is written out from the root; m.at would give the same start, since the path of m
    // is empty. The index counts from 0, so the first command is "/commands/0".
    auto c = command_of(commands->as_array()[i], "/commands/" + std::to_string(i));
    if (!c) return platform::forward_error(c);
    d.commands.push_back(std::move(*c));
  }
  auto resources_read = m.next("resources");
  if (!resources_read) return platform::forward_error(resources_read);
  auto& resources = *resources_read;
  if (!resources->is_array()) return bad(m.at("resources"), "not a list");
  for (std::size_t i = 0; i < resources->as_array().size(); ++i) {
    auto r = resource_of(resources->as_array()[i], "/resources/" + std::to_string(i));
    if (!r) return platform::forward_error(r);
    d.resources.push_back(std::move(*r));
  }
  auto ext = extensions(m);
  if (!ext) return platform::forward_error(ext);
  d.extensions = std::move(*ext);
  // The nested cursors have each run their own done by now, so a successful return means that no
  // unknown member stands at any level, apart from what extensions hold.
  if (auto checked = m.done(); !checked) return platform::forward_error(checked);
  return d;
}


}  // namespace

// Starts with an empty text that the recursion appends to, so nested values are written straight
// into one string and not joined from parts.
std::string canonical_json_text(const JsonValue& value) {
  std::string out;
  canonical(out, value);
  return out;
}

// Text that is not strict JSON gives an empty result, which no value can produce, as even the
// shortest takes one character. A comparison of two results should first rule out the empty one,
// because two unreadable texts would compare equal.
std::string canonical_text_of(std::string_view json) {
  const auto value = core::parse_json_strict(json);
  return value ? canonical_json_text(*value) : std::string();
}

// The cursors hold references into the parsed value, which must therefore stay alive until
// document_of has returned. A text that does not parse is reported without a path, since there is
// no member to name yet.
std::expected<PaintIrDocument, std::string> read_paint_ir_document(std::string_view json) {
  const auto value = core::parse_json_strict(json);
  if (!value) return std::unexpected(std::string("not strict JSON"));
  auto document = document_of(*value);
  // ReadError stays inside this reader; the caller receives only its text, moved out of the failed
  // result.
  if (!document) return std::unexpected(std::move(document.error().text));
  return std::move(*document);
}

}  // namespace norvex::design::internal::json_output::testing
