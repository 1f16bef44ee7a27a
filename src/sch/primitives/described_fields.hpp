#pragma once

// The plain fields of a record kind described once, as a table of key, member and form, which
// the kind's reader and writer both walk: the reader in the order of its checks (the first
// refusal wins), the writer in the order the keys are set (a changed key of a parsed record
// moves to its end, so the order is the bytes'). What a kind does beyond its plain fields stays
// beside its table, in its own reader and writer.
//
// Only the kinds' sources include this: the walkers are templates over the record type.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/forward_error.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/fields/tracked_field.hpp"
#include "sch/kind_fields/coordinates.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "sch/kind_fields/graphical_common.hpp"

namespace norvex::sch {

// A record of type R made new with its common part read from `fields` (trimmed by the caller
// where the kind trims its values), into the record itself so that nothing is copied to move in.
template <class R>
SchResult<R> read_graphical_kind(RawFields fields, bool any_upper_key_counts) {
  SchResult<R> record(std::in_place);
  if (auto read = read_graphical_fields(std::move(fields), any_upper_key_counts, record->graphical); !read) {
    return platform::forward_error(read);
  }
  return record;
}

}  // namespace norvex::sch

namespace norvex::sch::described {

enum class Form : std::uint8_t {
  kInteger,    // 0 when absent or unparsable; optionally refused outside 0 to a maximum
  kFlag,       // true when stored as exactly "T"
  kCoord,      // Key and Key_Frac
  kPoint,      // Name.X, Name.X_Frac, Name.Y and Name.Y_Frac
  kDecimal,    // kept with its text as read
  kLineWidth,  // LineWidth, refused outside 0 to 3
};

// What makes a coordinate present: its whole key alone, or either of its two keys.
enum class Presence : std::uint8_t { kWholeKey, kEitherKey };

// How one field is stored, whatever the record holding it.
struct Spec {
  Form form = Form::kInteger;
  PresetKey key{""};
  std::string_view upper_key;
  PresetKey fraction_key{""};  // a coordinate's Key_Frac
  Presence presence = Presence::kWholeKey;
  std::int64_t maximum = -1;  // an integer's largest value, -1 for any
  std::string_view reason;    // why a value beyond it is refused
};

// One field read from `working` into its slots, or its refusal.
struct Targets {
  std::int64_t* integer = nullptr;
  bool* flag = nullptr;
  SchCoord* coord = nullptr;
  SchPoint* point = nullptr;
  TrackedDecimal* decimal = nullptr;
  bool* present = nullptr;
  bool* y_present = nullptr;
};
SchResult<void> read_field(const RawFields& working, const Spec& spec, const Targets& targets);

// One field's value written into `out` where the record changed it or is new, or its refusal.
struct Sources {
  const std::int64_t* integer = nullptr;
  const bool* flag = nullptr;
  const SchCoord* coord = nullptr;
  const SchPoint* point = nullptr;
  const TrackedDecimal* decimal = nullptr;
};
SchResult<void> write_field(const WriteContext& context, RawFields& out, const Spec& spec, const Sources& sources);

template <class R>
struct Field {
  Spec spec;
  std::int64_t R::* integer = nullptr;
  bool R::* flag = nullptr;
  SchCoord R::* coord = nullptr;
  SchPoint R::* point = nullptr;
  TrackedDecimal R::* decimal = nullptr;
  bool R::* present = nullptr;
  bool R::* y_present = nullptr;
};

// The table's entries, for a record type R (members of its bases included).
template <class R>
struct Of {
  static constexpr Field<R> integer(std::string_view key, std::string_view upper_key, std::int64_t R::* member,
                                    bool R::* present) {
    return {.spec = {.form = Form::kInteger, .key = PresetKey(key), .upper_key = upper_key}, .integer = member,
            .present = present};
  }
  static constexpr Field<R> bounded(std::string_view key, std::string_view upper_key, std::int64_t R::* member,
                                    bool R::* present, std::int64_t maximum, std::string_view reason) {
    return {.spec = {.form = Form::kInteger, .key = PresetKey(key), .upper_key = upper_key, .maximum = maximum,
                     .reason = reason},
            .integer = member,
            .present = present};
  }
  static constexpr Field<R> flag(std::string_view key, std::string_view upper_key, bool R::* member,
                                 bool R::* present = nullptr) {
    return {.spec = {.form = Form::kFlag, .key = PresetKey(key), .upper_key = upper_key}, .flag = member,
            .present = present};
  }
  static constexpr Field<R> coord(std::string_view key, std::string_view fraction_key, SchCoord R::* member,
                                  bool R::* present, Presence presence) {
    return {.spec = {.form = Form::kCoord, .key = PresetKey(key), .fraction_key = PresetKey(fraction_key),
                     .presence = presence},
            .coord = member,
            .present = present};
  }
  static constexpr Field<R> point(std::string_view name, SchPoint R::* member, bool R::* x_present,
                                  bool R::* y_present) {
    return {.spec = {.form = Form::kPoint, .key = PresetKey(name)}, .point = member, .present = x_present,
            .y_present = y_present};
  }
  static constexpr Field<R> decimal(std::string_view key, TrackedDecimal R::* member) {
    return {.spec = {.form = Form::kDecimal, .key = PresetKey(key)}, .decimal = member};
  }
  static constexpr Field<R> line_width(std::int64_t R::* member, bool R::* present) {
    return {.spec = {.form = Form::kLineWidth, .key = PresetKey("LineWidth"), .upper_key = "LINEWIDTH"},
            .integer = member,
            .present = present};
  }
};

template <class R, class T>
T* slot(R& record, T R::* member) {
  return member ? &(record.*member) : nullptr;
}
template <class R, class T>
const T* slot(const R& record, T R::* member) {
  return member ? &(record.*member) : nullptr;
}

// Reads every described field of `working` into `record`, in table order; the first refusal
// is returned and leaves the record part read.
template <class R>
SchResult<void> read_fields(const RawFields& working, R& record, std::span<const Field<R>> fields) {
  for (const Field<R>& f : fields) {
    const Targets targets{slot(record, f.integer), slot(record, f.flag),    slot(record, f.coord),
                          slot(record, f.point),   slot(record, f.decimal), slot(record, f.present),
                          slot(record, f.y_present)};
    if (auto ok = read_field(working, f.spec, targets); !ok) return ok;
  }
  return {};
}

// Writes every described field of `record` into `out`, in table order, each only where the
// record changed it or is new; the first refusal is returned.
template <class R>
SchResult<void> write_fields(const WriteContext& context, RawFields& out, const R& record,
                             std::span<const Field<R>> fields) {
  for (const Field<R>& f : fields) {
    const Sources sources{slot(record, f.integer), slot(record, f.flag), slot(record, f.coord), slot(record, f.point),
                          slot(record, f.decimal)};
    if (auto ok = write_field(context, out, f.spec, sources); !ok) return ok;
  }
  return {};
}

}  // namespace norvex::sch::described
