/*
 * Turns JSON text into a drawing-command document, or into one canonical spelling by which two
 * texts can be compared. Reading goes from the strict parser to document_of, which descends into
 * commands and resources and from there into their styles and sources. Objects with known members
 * are walked by a Members cursor that demands them in the order the writers emit them, so a
 * missing, extra or moved member is an error. The first failure climbs out through the NRX_ macros
 * as one path and reason. The canonical spelling is a separate recursion over the parsed value
 * that ignores the document's shape.
 */
#include "design/json_output/paint_ir_json_test_support.hpp"

#include <algorithm>
#include <vector>

#include "core/json_number.hpp"
#include "core/unicode_text.hpp"

namespace norvex::design::json_output::testing {

namespace {

using namespace schematic::paint_ir;
using core::JsonValue;

// Minimal escapes: the quotation mark, the backslash, \b \t \n \f \r, \u00xx for the other
// controls, every other character as its own UTF-8 bytes.
void canonical_string(std::string& out, std::string_view text) { core::append_json_string(out, text); }

// Appends to one string through the whole recursion, with no blanks between tokens, so values that
// differ only in layout or member order come out alike: {"b": null, "a": [true, false]} becomes
// {"a":[true,false],"b":null}. Array order carries meaning and is kept.
void canonical(std::string& out, const JsonValue& v) {
  if (v.is_null()) {
    out += "null";
  } else if (v.is_bool()) {
    out += v.as_bool() ? "true" : "false";
  } else if (v.is_string()) {
    canonical_string(out, v.as_string());
  } else if (v.is_number()) {
    const core::JsonNumber& n = v.as_number();
    // Integers have their own speller because passing them through a double could lose digits
    // above 2^53. The view may point into the temporary text, which lives until the end of this
    // statement, so it is appended at once and not stored.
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
    // Pointers are sorted in place of the members, so the parsed value stays const and no key or
    // subtree is copied.
    std::vector<const JsonValue::Object::value_type*> members;
    for (const auto& m : v.as_object()) members.push_back(&m);
    // The order by UTF-16 units differs from byte order outside the basic plane: U+10000 starts
    // with the unit D800 and comes before U+FF5E, although its UTF-8 bytes sort after it.
    std::sort(members.begin(), members.end(), [](const auto* a, const auto* b) {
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
  // Place and reason in one string, such as "/commands/2/stroke/color: not a text". An error on
  // the root value has nothing before the colon.
  std::string text;
};
template <class T>
using Read = std::expected<T, ReadError>;

// Gives back the bare unexpected, which converts to whatever Read type the calling reader returns.
std::unexpected<ReadError> bad(std::string_view path, std::string_view reason) {
  return std::unexpected(ReadError{std::string(path) + ": " + std::string(reason)});
}

// The members of one object, taken in written order.
class Members {
 public:
  // Keeps a reference to v, so the parsed value must outlive the cursor. The pointers that next()
  // hands out lead into that same value.
  Members(const JsonValue& v, std::string path) : value_(v), path_(std::move(path)) {}
  bool is_object() const { return value_.is_object(); }
  const std::string& path() const { return path_; }
  std::string at(std::string_view name) const { return path_ + "/" + std::string(name); }
  // Looks only at the member at next_, so one that stands further on still counts as out of order.
  // The index moves only on a match. A value that is no object fails here, which lets readers
  // build a cursor before they know the value's type.
  Read<const JsonValue*> next(std::string_view name) {
    if (!value_.is_object()) return bad(path_, "not an object");
    const auto& members = value_.as_object();
    if (next_ >= members.size() || members[next_].first != name) return bad(at(name), "member missing or out of order");
    return &members[next_++].second;
  }
  // Relies on an earlier successful next(), which has shown that value_ is an object. With two of
  // three members taken, the third is the one named in the error.
  Read<void> done() const {
    if (next_ != value_.as_object().size()) return bad(at(value_.as_object()[next_].first), "unknown member");
    return {};
  }

 private:
  const JsonValue& value_;
  std::string path_;
  // Index of the first member not yet taken; those before it have matched their expected names.
  std::size_t next_ = 0;
};

// Callers cast the returned position straight to an enum, so a table must list its names in the
// order of the enum's values and fit in eight bits. With the names "a" and "b", the text "b" gives
// 1.
template <std::size_t N>
Read<std::uint8_t> name_index(const JsonValue& v, const std::string_view (&names)[N], std::string_view path) {
  if (!v.is_string()) return bad(path, "not a wire name");
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == v.as_string()) return static_cast<std::uint8_t>(i);
  }
  return bad(path, "unknown wire name");
}

// Both macros return from the function around them, so that function must itself return an
// expected with a ReadError. Inside a lambda they leave only the lambda, and its caller has to
// check the result again.
#define NRX_CHECK(expr)                                            \
  if (auto checked = (expr); !checked) return std::unexpected(checked.error())

// Expands to several statements, so a loop or branch that holds it needs braces. The result stays
// in a local named with the suffix _read and var refers into it, which keeps var valid to the end
// of the block and lets it be moved from.
#define NRX_TRY(var, expr)                                        \
  auto var##_read = (expr);                                       \
  if (!var##_read) return std::unexpected(var##_read.error());    \
  auto& var = *var##_read

Read<std::string> text(Members& m, std::string_view name) {
  NRX_TRY(v, m.next(name));
  if (!v->is_string()) return bad(m.at(name), "not a text");
  return v->as_string();
}
// The value is compared and not stored, yet the member is still consumed; otherwise the cursor
// would stand one member behind for the reads that follow.
Read<void> fixed(Members& m, std::string_view name, std::string_view value) {
  NRX_TRY(t, text(m, name));
  if (t != value) return bad(m.at(name), "fixed value differs");
  return {};
}
// A value that is not there has to be written as null; leaving the member out is an error from
// next(). An empty string stays a present, empty text.
Read<std::optional<std::string>> optional_text(Members& m, std::string_view name) {
  NRX_TRY(v, m.next(name));
  if (v->is_null()) return std::optional<std::string>();
  if (!v->is_string()) return bad(m.at(name), "not a text");
  return std::optional<std::string>(v->as_string());
}
// Takes integers as well as floats. Null is refused, so a non-finite value that a writer turned
// into null does not read back as a number here.
Read<double> number_of(const JsonValue& v, std::string_view path) {
  if (!v.is_number()) return bad(path, "not a number");
  return *v.as_double();
}
Read<double> number(Members& m, std::string_view name) {
  NRX_TRY(v, m.next(name));
  return number_of(*v, m.at(name));
}
Read<std::optional<double>> optional_number(Members& m, std::string_view name) {
  NRX_TRY(v, m.next(name));
  if (v->is_null()) return std::optional<double>();
  NRX_TRY(n, number_of(*v, m.at(name)));
  return std::optional<double>(n);
}
// A number the parser holds as Float is refused even if its value is whole, and so is one that
// as_i64 cannot deliver. Both cases give the same reason.
Read<std::int64_t> integer_of(const JsonValue& v, std::string_view path) {
  if (!v.is_number() || v.as_number().kind() == core::JsonNumber::Kind::Float || !v.as_i64()) {
    return bad(path, "not an integer");
  }
  return *v.as_i64();
}
Read<std::int64_t> integer(Members& m, std::string_view name) {
  NRX_TRY(v, m.next(name));
  return integer_of(*v, m.at(name));
}
Read<std::optional<std::int64_t>> optional_integer(Members& m, std::string_view name) {
  NRX_TRY(v, m.next(name));
  if (v->is_null()) return std::optional<std::int64_t>();
  NRX_TRY(n, integer_of(*v, m.at(name)));
  return std::optional<std::int64_t>(n);
}
Read<bool> flag(Members& m, std::string_view name) {
  NRX_TRY(v, m.next(name));
  if (!v->is_bool()) return bad(m.at(name), "not a boolean");
  return v->as_bool();
}
// The count is not checked here, though points, rectangles and transforms all pass through. The
// index of a bad entry joins the path: a text as second entry of rect_mil in the first command
// gives "/commands/0/rect_mil/1: not a number".
Read<NumberList> numbers_of(const JsonValue& v, const std::string& path) {
  if (!v.is_array()) return bad(path, "not a list");
  NumberList out;
  for (std::size_t i = 0; i < v.as_array().size(); ++i) {
    NRX_TRY(n, number_of(v.as_array()[i], path + "/" + std::to_string(i)));
    out.push_back(n);
  }
  return out;
}
Read<NumberList> numbers(Members& m, std::string_view name) {
  NRX_TRY(v, m.next(name));
  return numbers_of(*v, m.at(name));
}
// Null and [] stay apart: null gives an empty optional, [] an optional that holds an empty list.
Read<std::optional<NumberList>> optional_numbers(Members& m, std::string_view name) {
  NRX_TRY(v, m.next(name));
  if (v->is_null()) return std::optional<NumberList>();
  NRX_TRY(n, numbers_of(*v, m.at(name)));
  return std::optional<NumberList>(std::move(n));
}
// A point is itself a list of numbers, so an error path can end in two indices: points_mil/3/0 is
// the first coordinate of the fourth point.
Read<PointList> points_of(const JsonValue& v, const std::string& path) {
  if (!v.is_array()) return bad(path, "not a list");
  PointList out;
  for (std::size_t i = 0; i < v.as_array().size(); ++i) {
    NRX_TRY(p, numbers_of(v.as_array()[i], path + "/" + std::to_string(i)));
    out.push_back(std::move(p));
  }
  return out;
}
Read<PaintExtensions> extensions(Members& m) {
  NRX_TRY(v, m.next("extensions"));
  if (!v->is_object()) return bad(m.at("extensions"), "not an object");
  std::vector<PaintExtensions::Entry> entries;
  for (const auto& [key, value] : v->as_object()) {
    // Keys must rise strictly, so repeated keys fail as well as swapped ones: a, b passes, while
    // b, a and a, a do not. from_entries therefore gets entries that are in order and free of
    // repeats.
    if (!entries.empty() && !(entries.back().first < key)) return bad(m.at("extensions"), "keys out of order");
    entries.emplace_back(key, value);
  }
  return PaintExtensions::from_entries(std::move(entries));
}
template <std::size_t N>
Read<std::uint8_t> wire(Members& m, std::string_view name, const std::string_view (&names)[N]) {
  NRX_TRY(v, m.next(name));
  return name_index(*v, names, m.at(name));
}
// The tag has to be taken before anything else, since it decides which members come next.
Read<std::string> kind_of(Members& m) { return text(m, "kind"); }

// The reads repeat the member order of the Stroke writer. A member added or moved there must
// change at the same spot here, or next() refuses the document.
Read<Stroke> stroke_of(const JsonValue& v, const std::string& path) {
  Members m(v, path);
  Stroke s;
  NRX_TRY(color, text(m, "color"));
  s.color = color;
  NRX_TRY(tw, number(m, "transformed_width_mil"));
  s.transformed_width_mil = tw;
  NRX_TRY(rw, number(m, "realized_width_mil"));
  s.realized_width_mil = rw;
  NRX_TRY(dp, number(m, "device_pixels_per_mil"));
  s.device_pixels_per_mil = dp;
  NRX_TRY(minimum, optional_number(m, "minimum_device_width_px"));
  s.minimum_device_width_px = minimum;
  NRX_TRY(thickened, flag(m, "thickened"));
  s.thickened = thickened;
  NRX_TRY(antialias, flag(m, "antialias"));
  s.antialias = antialias;
  NRX_TRY(join, wire(m, "line_join", kLineJoinNames));
  s.line_join = static_cast<LineJoin>(join);
  NRX_TRY(miter, number(m, "miter_limit"));
  s.miter_limit = miter;
  NRX_TRY(start, wire(m, "start_cap", kLineCapNames));
  s.start_cap = static_cast<LineCap>(start);
  NRX_TRY(end, wire(m, "end_cap", kLineCapNames));
  s.end_cap = static_cast<LineCap>(end);
  NRX_TRY(dash_cap, wire(m, "dash_cap", kLineCapNames));
  s.dash_cap = static_cast<LineCap>(dash_cap);
  NRX_TRY(style, wire(m, "dash_style", kDashStyleNames));
  s.dash_style = static_cast<DashStyle>(style);
  NRX_TRY(values, numbers(m, "dash_values"));
  s.dash_values = std::move(values);
  NRX_TRY(offset, number(m, "dash_offset"));
  s.dash_offset = offset;
  // The writer emits this same constant, so it is checked and has no place in s.
  NRX_CHECK(fixed(m, "dash_units", kDashUnitsName));
  NRX_TRY(ext, extensions(m));
  s.extensions = std::move(ext);
  NRX_CHECK(m.done());
  return s;
}

Read<Brush> brush_of(const JsonValue& v, const std::string& path) {
  Members m(v, path);
  NRX_TRY(kind, kind_of(m));
  Brush brush;
  if (kind == "solid") {
    SolidBrush b;
    NRX_TRY(color, text(m, "color"));
    b.color = color;
    NRX_TRY(ext, extensions(m));
    b.extensions = std::move(ext);
    brush = std::move(b);
  } else if (kind == "linear_gradient") {
    LinearGradientBrush b;
    NRX_TRY(start, numbers(m, "start_mil"));
    b.start_mil = start;
    NRX_TRY(end, numbers(m, "end_mil"));
    b.end_mil = end;
    NRX_TRY(sc, text(m, "start_color"));
    b.start_color = sc;
    NRX_TRY(ec, text(m, "end_color"));
    b.end_color = ec;
    NRX_TRY(ext, extensions(m));
    b.extensions = std::move(ext);
    brush = std::move(b);
  } else if (kind == "pattern") {
    PatternBrush b;
    NRX_TRY(er, text(m, "export_resource_id"));
    b.export_resource_id = er;
    NRX_TRY(sr, text(m, "source_resource_id"));
    b.source_resource_id = sr;
    // The pairs stand in document order because each turn reads the next member; regrouping them
    // would break the read. The pointers aim at fields of the local b, which is moved into brush
    // only after the loop.
    for (auto [name, field] : {std::pair{"export_from_mil", &b.export_from_mil},
                               std::pair{"export_direction_mil", &b.export_direction_mil},
                               std::pair{"export_size_mil", &b.export_size_mil},
                               std::pair{"source_from_mil", &b.source_from_mil},
                               std::pair{"source_to_mil", &b.source_to_mil},
                               std::pair{"source_size_mil", &b.source_size_mil}}) {
      NRX_TRY(p, numbers(m, name));
      *field = std::move(p);
    }
    NRX_TRY(slope, number(m, "source_slope_degree"));
    b.source_slope_degree = slope;
    NRX_TRY(opacity, number(m, "opacity"));
    b.opacity = opacity;
    NRX_TRY(ext, extensions(m));
    b.extensions = std::move(ext);
    brush = std::move(b);
  } else {
    return bad(m.at("kind"), "unknown brush kind");
  }
  // Shared by the three kinds. A member of another kind, such as opacity after the extensions of a
  // solid brush, is reported as unknown here.
  NRX_CHECK(m.done());
  return brush;
}

// A paint; `fill_rule` is read only for polygon paints.
Read<FilledPaint> paint_of(const JsonValue& v, const std::string& path, bool polygon, Paint* plain) {
  Members m(v, path);
  NRX_TRY(kind, kind_of(m));
  FilledPaint result;
  if (kind == "stroke") {
    NRX_TRY(sv, m.next("stroke"));
    NRX_TRY(s, stroke_of(*sv, m.at("stroke")));
    // The copy for result has to come before the move into plain; the other way round, result
    // would be built from a stroke already moved from.
    result = StrokePaint{s};
    if (plain != nullptr) *plain = StrokePaint{std::move(s)};
  } else if (kind == "fill") {
    NRX_TRY(bv, m.next("brush"));
    NRX_TRY(b, brush_of(*bv, m.at("brush")));
    // For a fill without polygon, result stays default-constructed, so such callers must take the
    // paint from plain and use the return value only as success or failure. A fill_rule written
    // there is left over and refused by done().
    if (polygon) {
      NRX_TRY(rule, wire(m, "fill_rule", kPaintFillRuleNames));
      result = PolygonFill{b, static_cast<PaintFillRule>(rule)};
    }
    if (plain != nullptr) *plain = FillPaint{std::move(b)};
  } else {
    return bad(m.at("kind"), "unknown paint kind");
  }
  NRX_CHECK(m.done());
  return result;
}

Read<PaintSourceLocator> locator_of(const JsonValue& v, const std::string& path) {
  Members m(v, path);
  NRX_TRY(kind, kind_of(m));
  // Works on the cursor by reference, so each call consumes record_kind where it happens to stand.
  // That place differs by kind: directly after the tag for template_ordinal and synthetic, later
  // for the others.
  const auto record = [&]() -> Read<PaintRecordKind> {
    NRX_TRY(r, wire(m, "record_kind", kPaintRecordKindNames));
    return static_cast<PaintRecordKind>(r);
  };
  PaintSourceLocator locator;
  if (kind == "persisted_uid") {
    PersistedUidLocator l;
    NRX_TRY(owner, optional_text(m, "owner_source_key"));
    l.owner_source_key = owner;
    NRX_TRY(rk, record());
    l.record_kind = rk;
    NRX_TRY(uid, text(m, "unique_id"));
    l.unique_id = uid;
    locator = l;
  } else if (kind == "source_ordinal") {
    SourceOrdinalLocator l;
    NRX_TRY(owner, optional_text(m, "owner_source_key"));
    l.owner_source_key = owner;
    NRX_TRY(rk, record());
    l.record_kind = rk;
    NRX_TRY(ordinal, integer(m, "source_ordinal"));
    l.source_ordinal = ordinal;
    locator = l;
  } else if (kind == "template_ordinal" || kind == "synthetic") {
    // Two kinds of one shape, which differ in the name of their text member and in the type built.
    // The braces below fill fields by position, so they depend on the declaration order of both
    // locator types.
    NRX_TRY(rk, record());
    NRX_TRY(name, text(m, kind == "synthetic" ? "namespace" : "template_kind"));
    NRX_TRY(ordinal, integer(m, "ordinal"));
    if (kind == "synthetic") {
      locator = SyntheticLocator{rk, name, ordinal};
    } else {
      locator = TemplateOrdinalLocator{rk, name, ordinal};
    }
  } else if (kind == "placement") {
    PlacementLocator l;
    NRX_TRY(base, text(m, "base_source_key"));
    l.base_source_key = base;
    NRX_TRY(instance, text(m, "instance_id"));
    l.instance_id = instance;
    NRX_TRY(rk, record());
    l.record_kind = rk;
    NRX_TRY(uid, optional_text(m, "unique_id"));
    l.unique_id = uid;
    locator = l;
  } else if (kind == "extraction") {
    ExtractionLocator l;
    NRX_TRY(base, text(m, "base_source_key"));
    l.base_source_key = base;
    NRX_TRY(rk, record());
    l.record_kind = rk;
    NRX_TRY(uid, optional_text(m, "unique_id"));
    l.unique_id = uid;
    locator = l;
  } else {
    return bad(m.at("kind"), "unknown locator kind");
  }
  NRX_CHECK(m.done());
  return locator;
}

// A null source returns before the inner cursor is built. Otherwise that cursor walks the nested
// object and its done() covers that object alone, while outer already stands at the member after
// source.
Read<std::optional<PaintSource>> source(Members& outer) {
  NRX_TRY(v, outer.next("source"));
  if (v->is_null()) return std::optional<PaintSource>();
  Members m(*v, outer.at("source"));
  PaintSource s;
  NRX_TRY(key, text(m, "source_key"));
  s.source_key = key;
  NRX_TRY(lv, m.next("locator"));
  NRX_TRY(locator, locator_of(*lv, m.at("locator")));
  s.locator = locator;
  NRX_TRY(rk, wire(m, "record_kind", kPaintRecordKindNames));
  s.record_kind = static_cast<PaintRecordKind>(rk);
  NRX_TRY(uid, optional_text(m, "unique_id"));
  s.unique_id = uid;
  NRX_TRY(part, optional_integer(m, "part_id"));
  s.part_id = part;
  NRX_TRY(mode, optional_integer(m, "display_mode"));
  s.display_mode = mode;
  NRX_TRY(role, wire(m, "role", kPaintSourceRoleNames));
  s.role = static_cast<PaintSourceRole>(role);
  NRX_TRY(ext, extensions(m));
  s.extensions = std::move(ext);
  NRX_CHECK(m.done());
  return std::optional<PaintSource>(std::move(s));
}

Read<PaintFont> font_of(const JsonValue& v, const std::string& path) {
  Members m(v, path);
  PaintFont f;
  NRX_TRY(family, text(m, "family"));
  f.family = family;
  NRX_TRY(localized, optional_text(m, "localized_family"));
  f.localized_family = localized;
  NRX_TRY(size, number(m, "size_mil"));
  f.size_mil = size;
  NRX_TRY(rotation, number(m, "rotation_degree"));
  f.rotation_degree = rotation;
  NRX_TRY(ratio, number(m, "line_space_ratio"));
  f.line_space_ratio = ratio;
  // Document order again, one flag per turn. The four fields must share one type, or the braced
  // list of pairs would not compile.
  for (auto [name, field] : {std::pair{"bold", &f.bold}, std::pair{"italic", &f.italic},
                             std::pair{"underline", &f.underline}, std::pair{"strikeout", &f.strikeout}}) {
    NRX_TRY(b, flag(m, name));
    *field = b;
  }
  NRX_TRY(fixed_size, optional_number(m, "fixed_device_size_px"));
  f.fixed_device_size_px = fixed_size;
  NRX_TRY(ext, extensions(m));
  f.extensions = std::move(ext);
  NRX_CHECK(m.done());
  return f;
}

// Each branch reads the members of its kind and leaves the cursor just before extensions, which
// the common tail takes. Push and pop commands are read singly; whether they pair up is not looked
// at.
Read<PaintCommand> command_of(const JsonValue& v, const std::string& path) {
  Members m(v, path);
  NRX_TRY(kind, kind_of(m));
  PaintCommand c;
  if (kind == "begin_group") {
    BeginGroup g;
    NRX_TRY(id, text(m, "occurrence_id"));
    g.occurrence_id = id;
    NRX_TRY(name, text(m, "name"));
    g.name = name;
    NRX_TRY(role, wire(m, "role", kPaintGroupKindNames));
    g.role = static_cast<PaintGroupKind>(role);
    NRX_TRY(pass, wire(m, "paint_pass", kPaintPassNames));
    g.paint_pass = static_cast<PaintPass>(pass);
    NRX_TRY(bounds, optional_numbers(m, "bounds_mil"));
    g.bounds_mil = bounds;
    NRX_TRY(src, source(m));
    g.source = src;
    c.kind = std::move(g);
  } else if (kind == "end_group") {
    NRX_TRY(id, text(m, "occurrence_id"));
    c.kind = EndGroup{id};
  } else if (kind == "push_transform") {
    NRX_TRY(t, numbers(m, "transform"));
    c.kind = PushTransform{t};
  } else if (kind == "pop_transform") {
    c.kind = PopTransform{};
  } else if (kind == "push_clip") {
    NRX_TRY(r, numbers(m, "rect_mil"));
    c.kind = PushClip{r};
  } else if (kind == "pop_clip") {
    c.kind = PopClip{};
  } else if (kind == "draw_lines") {
    DrawLines d;
    NRX_TRY(pv, m.next("points_mil"));
    NRX_TRY(points, points_of(*pv, m.at("points_mil")));
    d.points_mil = points;
    NRX_TRY(sv, m.next("stroke"));
    NRX_TRY(s, stroke_of(*sv, m.at("stroke")));
    d.stroke = s;
    NRX_TRY(src, source(m));
    d.source = src;
    c.kind = std::move(d);
  } else if (kind == "draw_arc" || kind == "draw_ellipse") {
    // Arc and ellipse open with the same three members, so these are read once. After that an arc
    // has angles and a stroke, an ellipse a paint.
    NRX_TRY(center, numbers(m, "center_mil"));
    NRX_TRY(w, number(m, "width_mil"));
    NRX_TRY(h, number(m, "height_mil"));
    if (kind == "draw_arc") {
      // Filled by position: the zeros and empty braces hold the places of the angles, the stroke
      // and the source until the reads below set them.
      DrawArc d{center, w, h, 0, 0, {}, {}};
      NRX_TRY(start, number(m, "start_degree"));
      d.start_degree = start;
      NRX_TRY(sweep, number(m, "sweep_degree"));
      d.sweep_degree = sweep;
      NRX_TRY(sv, m.next("stroke"));
      NRX_TRY(s, stroke_of(*sv, m.at("stroke")));
      d.stroke = s;
      NRX_TRY(src, source(m));
      d.source = src;
      c.kind = std::move(d);
    } else {
      DrawEllipse d{center, w, h, {}, {}};
      NRX_TRY(pv, m.next("paint"));
      // The paint arrives through the pointer to d.paint. The returned value serves only to carry
      // a failure out, since it holds no plain fill.
      NRX_TRY(p, paint_of(*pv, m.at("paint"), false, &d.paint));
      (void)p;
      NRX_TRY(src, source(m));
      d.source = src;
      c.kind = std::move(d);
    }
  } else if (kind == "draw_polygons") {
    DrawPolygons d;
    NRX_TRY(fv, m.next("figures_mil"));
    if (!fv->is_array()) return bad(m.at("figures_mil"), "not a list");
    // Figures hold points and points hold numbers, so a path can end in three indices:
    // figures_mil/1/0/1 is the second coordinate of the first point of the second figure.
    for (std::size_t i = 0; i < fv->as_array().size(); ++i) {
      NRX_TRY(figure, points_of(fv->as_array()[i], m.at("figures_mil") + "/" + std::to_string(i)));
      d.figures_mil.push_back(std::move(figure));
    }
    NRX_TRY(pv, m.next("paint"));
    // Polygons use the returned value, the one that can carry the fill rule, and so ask for no
    // plain paint.
    NRX_TRY(p, paint_of(*pv, m.at("paint"), true, nullptr));
    d.paint = p;
    NRX_TRY(src, source(m));
    d.source = src;
    c.kind = std::move(d);
  } else if (kind == "draw_rounded_rectangle") {
    DrawRoundedRectangle d;
    NRX_TRY(rect, numbers(m, "rect_mil"));
    d.rect_mil = rect;
    NRX_TRY(rx, number(m, "radius_x_mil"));
    d.radius_x_mil = rx;
    NRX_TRY(ry, number(m, "radius_y_mil"));
    d.radius_y_mil = ry;
    NRX_TRY(pv, m.next("paint"));
    NRX_TRY(p, paint_of(*pv, m.at("paint"), false, &d.paint));
    (void)p;
    NRX_TRY(src, source(m));
    d.source = src;
    c.kind = std::move(d);
  } else if (kind == "draw_text") {
    DrawText d;
    NRX_TRY(anchor, numbers(m, "anchor_mil"));
    d.anchor_mil = anchor;
    NRX_TRY(t, text(m, "text"));
    d.text = t;
    NRX_TRY(fv, m.next("font"));
    NRX_TRY(f, font_of(*fv, m.at("font")));
    d.font = f;
    NRX_TRY(bv, m.next("brush"));
    NRX_TRY(b, brush_of(*bv, m.at("brush")));
    d.brush = b;
    NRX_TRY(src, source(m));
    d.source = src;
    c.kind = std::move(d);
  } else if (kind == "draw_image") {
    DrawImage d;
    NRX_TRY(dest, numbers(m, "destination_mil"));
    d.destination_mil = dest;
    NRX_TRY(crop, numbers(m, "source_pixel"));
    d.source_pixel = crop;
    NRX_TRY(opacity, number(m, "opacity"));
    d.opacity = opacity;
    NRX_TRY(id, text(m, "resource_id"));
    d.resource_id = id;
    NRX_TRY(src, source(m));
    d.source = src;
    c.kind = std::move(d);
  } else {
    return bad(m.at("kind"), "unknown command kind");
  }
  // A surplus member before extensions is reported here as extensions missing or out of order; one
  // after it is reported by done() as unknown.
  NRX_TRY(ext, extensions(m));
  c.extensions = std::move(ext);
  NRX_CHECK(m.done());
  return c;
}

Read<PaintResource> resource_of(const JsonValue& v, const std::string& path) {
  Members m(v, path);
  PaintResource r;
  NRX_TRY(id, text(m, "id"));
  r.id = id;
  NRX_CHECK(fixed(m, "kind", "png"));
  NRX_TRY(uses, m.next("uses"));
  if (!uses->is_array()) return bad(m.at("uses"), "not a list");
  // Uses keep their written order and any repeats, and an empty list is accepted.
  for (const JsonValue& use : uses->as_array()) {
    NRX_TRY(u, name_index(use, kPaintResourceUseNames, m.at("uses")));
    r.uses.push_back(static_cast<PaintResourceUse>(u));
  }
  NRX_CHECK(fixed(m, "media_type", "image/png"));
  for (auto [name, field] : {std::pair{"width_px", &r.width_px}, std::pair{"height_px", &r.height_px}}) {
    NRX_TRY(n, integer(m, name));
    *field = n;
  }
  // The digest, the byte counts and the base64 text are taken as written; nothing is decoded or
  // compared with them here.
  NRX_TRY(sha, text(m, "encoded_sha256"));
  r.encoded_sha256 = sha;
  for (auto [name, field] :
       {std::pair{"encoded_bytes", &r.encoded_bytes}, std::pair{"decoded_rgba_bytes", &r.decoded_rgba_bytes}}) {
    NRX_TRY(n, integer(m, name));
    *field = n;
  }
  NRX_TRY(data, text(m, "data_base64"));
  r.data_base64 = data;
  NRX_TRY(ext, extensions(m));
  r.extensions = std::move(ext);
  NRX_CHECK(m.done());
  return r;
}

// The empty root path makes member paths begin with a slash, as in /schema. Lists are numbered
// from zero, so the third command is /commands/2.
Read<PaintIrDocument> document_of(const JsonValue& v) {
  Members m(v, "");
  PaintIrDocument d;
  NRX_CHECK(fixed(m, "schema", kPaintIrSchema));
  NRX_TRY(kind, wire(m, "source_kind", kPaintSourceKindNames));
  d.source_kind = static_cast<PaintSourceKind>(kind);
  NRX_TRY(profile, wire(m, "profile", kPaintProfileNames));
  d.profile = static_cast<PaintProfile>(profile);
  NRX_CHECK(fixed(m, "realization", kPaintIrRealization));
  NRX_TRY(space_value, m.next("coordinate_space"));
  Members space(*space_value, m.at("coordinate_space"));
  // The table gives both the names and their order. The writer spells the same pairs out by hand,
  // so the two have to change together.
  for (const CoordinateSpaceMember& member : kCoordinateSpace) {
    NRX_CHECK(fixed(space, member.name, member.value));
  }
  NRX_CHECK(space.done());
  NRX_TRY(viewport, optional_numbers(m, "viewport_mil"));
  d.viewport_mil = viewport;
  NRX_TRY(bounds, optional_numbers(m, "geometry_bounds_mil"));
  d.geometry_bounds_mil = bounds;
  NRX_TRY(commands, m.next("commands"));
  if (!commands->is_array()) return bad(m.at("commands"), "not a list");
  for (std::size_t i = 0; i < commands->as_array().size(); ++i) {
    NRX_TRY(c, command_of(commands->as_array()[i], "/commands/" + std::to_string(i)));
    d.commands.push_back(std::move(c));
  }
  NRX_TRY(resources, m.next("resources"));
  if (!resources->is_array()) return bad(m.at("resources"), "not a list");
  for (std::size_t i = 0; i < resources->as_array().size(); ++i) {
    NRX_TRY(r, resource_of(resources->as_array()[i], "/resources/" + std::to_string(i)));
    d.resources.push_back(std::move(r));
  }
  NRX_TRY(ext, extensions(m));
  d.extensions = std::move(ext);
  NRX_CHECK(m.done());
  return d;
}

#undef NRX_TRY
#undef NRX_CHECK

}  // namespace

std::string canonical_json_text(const JsonValue& value) {
  std::string out;
  canonical(out, value);
  return out;
}

// Text that does not parse gives an empty string. This cannot be mistaken for a result, because
// even the shortest JSON value has a spelling of at least one character.
std::string canonical_text_of(std::string_view json) {
  const auto value = core::parse_json_strict(json);
  return value ? canonical_json_text(*value) : std::string();
}

// The error is either "not strict JSON", when the text does not parse, or the path and reason of
// the first member that does not fit.
std::expected<PaintIrDocument, std::string> read_paint_ir_document(std::string_view json) {
  const auto value = core::parse_json_strict(json);
  if (!value) return std::unexpected(std::string("not strict JSON"));
  auto document = document_of(*value);
  if (!document) return std::unexpected(std::move(document.error().text));
  // The document sits inside an expected with another error type, so without the move it would be
  // copied with all its commands and resource data.
  return std::move(*document);
}

}  // namespace norvex::design::json_output::testing
