#pragma once

// The front door of the JSON documents design's products and views are written in, for the
// libraries above design that write or read documents of their own from the same rows.
//
// Takes: rows and a sink to write them into, or a document's parsed JSON to read them from.
// Gives:
// - the rows every document is made of (json_rows.hpp, included here);
// - the sinks a document is written into (`LimitedJsonBuffer`, `JsonByteVec`, `ByteCounter`),
//   each taking a piece whole or not at all;
// - the one writer of described rows (`write_json`, the member writers and the description of a
//   diagnostic), with the writers of source keys, of a System's sources and of the view's
//   members, each generated once in the units of internal/json_output;
// - the readers of the same rows (`read_row`, generated once in the units of
//   internal/json_input), which give both forms and every failure text from the rows'
//   descriptions;
// - the key a source locator is named by (`source_key_of_locator`), from its canonical text.
// Defined here are the declarations only; this door includes nothing of design's stages, so the
// stages that write or read documents include it too. A new document's rows are described once,
// in json_rows.hpp or beside their writer in internal/json_output, for both the writer and the
// reader.

#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/json_read/described_rows.hpp"
#include "core/json_read/row_reader.hpp"
#include "core/json_rows/json_members.hpp"
#include "core/json_rows/row_fields.hpp"
#include "core/json_rows/row_writer.hpp"
#include "core/json_writer.hpp"
#include "design/errors.hpp"
#include "design/json_rows.hpp"

// -------------------------------------------------------------------------------------------------
// The sinks of the design products' JSON. One writer emits a product as small pieces into a
// sink; a sink stores the pieces or only counts them, and a sink with a limit refuses the piece
// that would carry the output past it. Every sink takes a piece whole or not at all, through
// `bool write(std::string_view)`, and keeps the text of its first failure.
//
// Single pass: LimitedJsonBuffer. Measure, then write: a counter first (DesignB0ByteCounter,
// CompiledGraphByteCounter, CompiledDesignByteCounter, NetlistByteCounter,
// HierarchyByteCounter), then a JsonByteVec of exactly the counted size, written by the very same
// writer, so that the count is the written length by construction.

namespace norvex::design::internal::json_output {

struct SinkError {
  std::string message;
  bool operator==(const SinkError&) const = default;
};

// The first failure of a sink or of the writer filling it (a refused piece, a name that collides
// with a known member). The texts are constants.
class SinkFailure {
 public:
  bool fail(std::string_view text) {
    if (failure_.empty()) failure_ = text;
    return false;
  }
  bool failed() const { return !failure_.empty(); }
  std::string_view failure() const { return failure_; }
  SinkError error() const { return SinkError{std::string(failure_)}; }

 private:
  std::string_view failure_;
};

// A buffer that checks its byte limit before every piece; it may hold exactly `limit` bytes.
// Pieces may come joined: joined pieces that fit are taken at once, and any others one by one,
// so that a refused piece is still the one the writer would have handed over alone.
class LimitedJsonBuffer : public SinkFailure {
 public:
  static constexpr bool kJoinsPieces = true;
  static constexpr std::string_view kLimitExceeded = "JSON byte limit exceeded";
  static constexpr std::string_view kAllocationFailed = "JSON buffer allocation failed";

  explicit LimitedJsonBuffer(std::uint64_t limit) : limit_(limit) {}
  // Inline: a long document hands its buffer millions of pieces, nearly all short ones that fit
  // the room already made, and these cost a copy each rather than a call.
  [[gnu::always_inline]] bool write(std::string_view piece) {
    if (piece.size() > room_) return write_through(piece);
    core::copy_piece(bytes_.data() + size_, piece.data(), piece.size());
    taken(piece.size());
    return true;
  }
  template <std::same_as<std::string_view>... Pieces>
  [[gnu::always_inline]] bool write_joined(Pieces... pieces) {
    const std::size_t total = (std::size_t{0} + ... + pieces.size());
    if (total > room_) return (write(pieces) && ...);
    char* to = bytes_.data() + size_;
    ((core::copy_piece(to, pieces.data(), pieces.size()), to += pieces.size()), ...);
    taken(total);
    return true;
  }
  // The pieces, then the text and its closing quotation mark, when no byte of the text needs an
  // escape and all fit the room made; else nothing, and false.
  template <std::same_as<std::string_view>... Pieces>
  [[gnu::always_inline]] bool write_joined_if_plain(std::string_view text, Pieces... pieces) {
    const std::size_t total = (std::size_t{0} + ... + pieces.size()) + text.size() + 1;
    if (total > room_) return false;
    char* to = bytes_.data() + size_;
    ((core::copy_piece(to, pieces.data(), pieces.size()), to += pieces.size()), ...);
    if (!core::json_writer_detail::copy_text_if_plain(to, text)) return false;
    to[text.size()] = '"';
    taken(total);
    return true;
  }
  // Room for `bytes` in all, at most the limit, made ahead and left unwritten, for a text whose
  // length is known before it is written: it is then written in place rather than grown by
  // doubling, each growth a copy into memory touched for the first time. A refused allocation
  // leaves the buffer as it was, to grow as it would have.
  void make_room(std::uint64_t bytes);
  bool exceeded() const { return exceeded_; }
  std::uint64_t limit() const { return limit_; }
  std::string_view bytes() const { return std::string_view(bytes_.data(), size_); }
  std::string take() {
    bytes_.resize(size_);
    size_ = 0;
    room_ = 0;
    return std::move(bytes_);
  }

 private:
  // A piece that does not fit the room: one past the limit, or one the buffer must grow for.
  bool write_through(std::string_view piece);
  [[gnu::always_inline]] void taken(std::size_t size) {
    size_ += size;
    room_ -= size;
  }

  // The bytes written are the first `size_` of the string; the rest is room not yet written,
  // of which the limit lets the next pieces take `room_`.
  std::string bytes_;
  std::size_t size_ = 0;
  std::size_t room_ = 0;
  std::uint64_t limit_;
  bool exceeded_ = false;
};

// The buffer of the writing pass: reserved at the counted size, it never grows. A piece that
// would not fit means the count and the text disagree, a fault of the writer that is reported
// rather than hidden by growing.
class JsonByteVec : public SinkFailure {
 public:
  static constexpr std::string_view kOutgrown = "JSON text is longer than it was measured";

  // A buffer of exactly `capacity` bytes, or none when that much cannot be allocated.
  static std::expected<JsonByteVec, std::uint64_t> with_capacity(std::uint64_t capacity);
  // A buffer that grows as needed, for texts that are not measured first.
  static JsonByteVec growable() { return JsonByteVec(); }

  bool write(std::string_view piece) {
    if (fixed_ && piece.size() > capacity_ - bytes_.size()) return fail(kOutgrown);
    bytes_.append(piece);
    return true;
  }
  const std::string& bytes() const { return bytes_; }
  std::string take() { return std::move(bytes_); }

 private:
  JsonByteVec() = default;
  std::string bytes_;
  std::uint64_t capacity_ = 0;
  bool fixed_ = false;
};

// The counters store nothing; they differ in their limit and in what a refused piece leaves.
class ByteCounter : public SinkFailure {
 public:
  std::uint64_t count() const { return count_; }
  bool exceeded() const { return exceeded_; }

 protected:
  explicit ByteCounter(std::uint64_t limit) : limit_(limit) {}
  std::uint64_t limit_;
  std::uint64_t count_ = 0;
  bool exceeded_ = false;
};

class DesignB0ByteCounter : public ByteCounter {
 public:
  static constexpr std::string_view kOverflow = "Design b0 output length overflow";
  static constexpr std::string_view kLimitExceeded = "Design b0 output limit exceeded";
  explicit DesignB0ByteCounter(std::uint64_t limit) : ByteCounter(limit) {}
  // An overflow is reported as the limit being passed; the count keeps what was accepted.
  bool write(std::string_view piece);
};

class CompiledGraphByteCounter : public ByteCounter {
 public:
  static constexpr std::string_view kOverflow = "compiled-graph JSON length overflow";
  static constexpr std::string_view kLimitExceeded = "compiled-graph JSON output limit exceeded";
  explicit CompiledGraphByteCounter(std::uint64_t limit) : ByteCounter(limit) {}
  // The count keeps the total past the limit; an overflow leaves count and flag alone. Inline:
  // the measure of a graph hands its counter millions of pieces.
  bool write(std::string_view piece) {
    const std::uint64_t n = piece.size();
    if (n > std::numeric_limits<std::uint64_t>::max() - count_) return fail(kOverflow);
    count_ += n;
    if (count_ > limit_) {
      exceeded_ = true;
      return fail(kLimitExceeded);
    }
    return true;
  }
};

class CompiledDesignByteCounter : public ByteCounter {
 public:
  static constexpr std::string_view kOverflow = "compiled-design JSON length overflow";
  static constexpr std::string_view kLimitExceeded = "compiled-design JSON output limit exceeded";
  explicit CompiledDesignByteCounter(std::uint64_t limit) : ByteCounter(limit) {}
  // Passing the limit leaves the count at limit + 1; an overflow leaves count and flag alone.
  bool write(std::string_view piece);
};

// Counters without a limit of their own: their callers compare the final count. A count that
// would wrap is refused with the counter's own text and leaves the count as it was.
class UnlimitedByteCounter : public ByteCounter {
 public:
  bool write(std::string_view piece) { return count_bytes(piece.size()); }
  // Inline: a long document hands its counter millions of pieces.
  bool count_bytes(std::uint64_t n) {
    if (n > std::numeric_limits<std::uint64_t>::max() - count_) return fail(overflow_);
    count_ += n;
    return true;
  }

 protected:
  explicit UnlimitedByteCounter(std::string_view overflow) : ByteCounter(0), overflow_(overflow) {}

 private:
  std::string_view overflow_;
};

class NetlistByteCounter : public UnlimitedByteCounter {
 public:
  static constexpr std::string_view kOverflow = "netlist JSON byte count overflow";
  NetlistByteCounter() : UnlimitedByteCounter(kOverflow) {}
};

class HierarchyByteCounter : public UnlimitedByteCounter {
 public:
  static constexpr std::string_view kOverflow = "hierarchy output length overflow";
  HierarchyByteCounter() : UnlimitedByteCounter(kOverflow) {}
};

// Why a measured product could not be written: a failure of the counting pass (with the
// counter's limit flag), or no room for the counted bytes.
struct MeasuredWriteFailure {
  SinkError error;
  bool exceeded = false;
  // The counted size, when a buffer of that size could not be had.
  std::optional<std::uint64_t> unallocated;
};

// Measure, then write: `write(sink)` runs over the counter and then over a buffer of exactly the
// counted size.
template <class Counter, class Write>
std::expected<std::string, MeasuredWriteFailure> write_measured(Counter& counter, Write&& write) {
  if (!write(counter)) {
    bool exceeded = false;
    if constexpr (requires { counter.exceeded(); }) exceeded = counter.exceeded();
    return std::unexpected(MeasuredWriteFailure{counter.error(), exceeded, std::nullopt});
  }
  auto buffer = JsonByteVec::with_capacity(counter.count());
  if (!buffer) return std::unexpected(MeasuredWriteFailure{SinkError{}, false, counter.count()});
  if (!write(*buffer)) return std::unexpected(MeasuredWriteFailure{buffer->error(), false, std::nullopt});
  return buffer->take();
}

}  // namespace norvex::design::internal::json_output

// -------------------------------------------------------------------------------------------------
// The member writers every design product is built from (core/json_rows/json_members.hpp), and
// the one description of a design diagnostic, written by the one writer of described rows.

namespace norvex::design {

// A design diagnostic's members in their JSON order.
constexpr auto describe(core::json_rows::RowOf<DesignDiagnostic>) {
  using R = DesignDiagnostic;
  using namespace core::json_rows;
  return row_fields("DesignDiagnostic",
                    derived<R>("severity", [](const R& d) { return diagnostic_severity_name(d.severity); }),
                    field("code", &R::code), field("message", &R::message), nullable("source_id", &R::source_id));
}

}  // namespace norvex::design

namespace norvex::design::internal::json_output {

using core::json_rows::count_json_value;
using core::json_rows::JsonArrayOut;
using core::json_rows::JsonObjectOut;
using core::json_rows::kAdditionalPropertyCollision;
using core::json_rows::write_array;
using core::json_rows::write_bool;
using core::json_rows::write_double;
using core::json_rows::write_integer;
using core::json_rows::write_json_map;
using core::json_rows::write_json_value;
using core::json_rows::write_map_object;
using core::json_rows::write_null;
using core::json_rows::write_number;
using core::json_rows::write_string;
using core::json_rows::write_string_map;

// A design diagnostic: {"severity", "code", "message", "source_id"}, the source id null when
// absent.
template <class Sink>
bool write_diagnostic(Sink& sink, const DesignDiagnostic& diagnostic) {
  return core::json_rows::write_row(sink, diagnostic);
}

template <class Sink>
bool write_diagnostics(Sink& sink, std::span<const DesignDiagnostic> diagnostics) {
  return write_array(sink, diagnostics, [](Sink& s, const DesignDiagnostic& d) { return write_diagnostic(s, d); });
}

}  // namespace norvex::design::internal::json_output

namespace norvex::design {

// A diagnostic inside a described row is written by the one diagnostic writer.
template <class Sink>
bool write_json(Sink& sink, const DesignDiagnostic& diagnostic) {
  return internal::json_output::write_diagnostic(sink, diagnostic);
}

}  // namespace norvex::design

// -------------------------------------------------------------------------------------------------
// The design products' rows are written by the one writer of described rows
// (core/json_rows/row_writer.hpp); a diagnostic inside one by write_diagnostic.

namespace norvex::design::internal::json_output {

using core::json_rows::write_json;
using core::json_rows::write_named_value;
using core::json_rows::write_row;
using core::json_rows::write_row_field;
using core::json_rows::write_row_fields;
using core::json_rows::write_row_in_name_order;
using core::json_rows::write_row_value;
using core::json_rows::write_value;


// A design row is written by the one writer of described rows, through this name: each sink's
// writer of a row is generated once (row_writers.cpp and the row lists beside it) and declared
// where the row is, so that no other unit generates it again.
template <class Sink, DescribedRow Row>
bool write_json(Sink& sink, const Row& row) {
  return core::json_rows::write_row(sink, row);
}

}  // namespace norvex::design::internal::json_output

// -------------------------------------------------------------------------------------------------
// The writers of the small values every design product points back into the sources with:
// source keys, locators, binding statuses, observed bindings, issue ends and graph source
// identities. The records are written as json_rows.hpp lists their members; here are the
// names, the forms of several kinds and the source identities. The types are in json_rows.hpp,
// which a user that only builds or reads them includes instead.

namespace norvex::design::internal::json_output {


// A value of several forms: the form it holds.
template <class Sink, class... Forms>
bool write_json(Sink& sink, const std::variant<Forms...>& value)
  requires(!std::is_same_v<std::variant<Forms...>, GraphSourceIdentityValue>)
{
  return std::visit([&](const auto& form) { return write_json(sink, form); }, value);
}

template <class Sink>
bool write_json(Sink& sink, const GraphSourceIdentityValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return write_string(sink, *text);
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return write_integer(sink, *integer);
  if (const auto* number = std::get_if<core::JsonNumber>(&value)) return write_number(sink, *number);
  if (const auto* flag = std::get_if<bool>(&value)) return write_bool(sink, *flag);
  return write_array(sink, std::get<std::vector<core::JsonValue>>(value),
                     [](Sink& s, const core::JsonValue& v) { return write_json_value(s, v); });
}

template <class Sink>
bool write_json(Sink& sink, const GraphText& text) {
  return write_string(sink, text.view());
}

template <class Sink>
bool write_json(Sink& sink, const GraphSourceIdentity& identity) {
  return write_map_object(sink, identity, core::JsonLayout::Compact, 0,
                          [](JsonObjectOut<Sink>& object, std::string_view name, const GraphSourceIdentityValue& value) {
                            return object.key(name) && write_json(object.sink(), value);
                          });
}

// The writers of these rows into the two text sinks are generated once, in row_writers.cpp, and
// called from every other unit instead of being generated again in each.
extern template bool write_json(JsonByteVec&, const PersistedUidLocator&);
extern template bool write_json(JsonByteVec&, const SourceOrdinalLocator&);
extern template bool write_json(JsonByteVec&, const SchematicSourceKey&);
extern template bool write_json(JsonByteVec&, const SystemSourceKey&);
extern template bool write_json(JsonByteVec&, const SystemDrawingSourceKey&);
extern template bool write_json(JsonByteVec&, const Unresolved&);
extern template bool write_json(JsonByteVec&, const Ambiguous&);
extern template bool write_json(JsonByteVec&, const NotApplicable&);
extern template bool write_json(JsonByteVec&, const ExactInstance&);
extern template bool write_json(JsonByteVec&, const ExactNet&);
extern template bool write_json(JsonByteVec&, const ChildTerminalTarget&);
extern template bool write_json(JsonByteVec&, const ExactChildTerminal&);
extern template bool write_json(JsonByteVec&, const ObservedExact&);
extern template bool write_json(JsonByteVec&, const ObservedUnavailable&);
extern template bool write_json(JsonByteVec&, const ObservedAmbiguous&);
extern template bool write_json(JsonByteVec&, const SourceOccurrence&);
extern template bool write_json(JsonByteVec&, const NetOccurrence&);
extern template bool write_json(JsonByteVec&, const LocalIssue&);
extern template bool write_json(JsonByteVec&, const QueryIssue&);
extern template bool write_json(LimitedJsonBuffer&, const PersistedUidLocator&);
extern template bool write_json(LimitedJsonBuffer&, const SourceOrdinalLocator&);
extern template bool write_json(LimitedJsonBuffer&, const SchematicSourceKey&);
extern template bool write_json(LimitedJsonBuffer&, const SystemSourceKey&);
extern template bool write_json(LimitedJsonBuffer&, const SystemDrawingSourceKey&);
extern template bool write_json(LimitedJsonBuffer&, const Unresolved&);
extern template bool write_json(LimitedJsonBuffer&, const Ambiguous&);
extern template bool write_json(LimitedJsonBuffer&, const NotApplicable&);
extern template bool write_json(LimitedJsonBuffer&, const ExactInstance&);
extern template bool write_json(LimitedJsonBuffer&, const ExactNet&);
extern template bool write_json(LimitedJsonBuffer&, const ChildTerminalTarget&);
extern template bool write_json(LimitedJsonBuffer&, const ExactChildTerminal&);
extern template bool write_json(LimitedJsonBuffer&, const ObservedExact&);
extern template bool write_json(LimitedJsonBuffer&, const ObservedUnavailable&);
extern template bool write_json(LimitedJsonBuffer&, const ObservedAmbiguous&);
extern template bool write_json(LimitedJsonBuffer&, const LocalIssue&);

}  // namespace norvex::design::internal::json_output

// -------------------------------------------------------------------------------------------------
// The writer of the source of a definition that comes from a multi-board system: its modules,
// entries, pins, connections, physical connections, links with their endpoints, drawing
// associations and issues, each record as json_rows.hpp lists its members. The types are in
// json_rows.hpp, which a user that only builds or reads them includes instead.

namespace norvex::design::internal::json_output {

// The writers of these rows into the two text sinks are generated once, in row_writers.cpp, and
// called from every other unit instead of being generated again in each.
extern template bool write_json(JsonByteVec&, const SystemModule&);
extern template bool write_json(JsonByteVec&, const SystemEntry&);
extern template bool write_json(JsonByteVec&, const SystemPin&);
extern template bool write_json(JsonByteVec&, const SystemConnection&);
extern template bool write_json(JsonByteVec&, const PhysicalConnection&);
extern template bool write_json(JsonByteVec&, const PresentEndpoint&);
extern template bool write_json(JsonByteVec&, const NoPinEndpoint&);
extern template bool write_json(JsonByteVec&, const UnresolvedEndpoint&);
extern template bool write_json(JsonByteVec&, const AmbiguousEndpoint&);
extern template bool write_json(JsonByteVec&, const SystemLink&);
extern template bool write_json(JsonByteVec&, const SystemDrawingAssociation&);
extern template bool write_json(JsonByteVec&, const SystemSource&);
extern template bool write_json(LimitedJsonBuffer&, const SystemModule&);
extern template bool write_json(LimitedJsonBuffer&, const SystemEntry&);
extern template bool write_json(LimitedJsonBuffer&, const SystemPin&);
extern template bool write_json(LimitedJsonBuffer&, const SystemConnection&);
extern template bool write_json(LimitedJsonBuffer&, const PhysicalConnection&);
extern template bool write_json(LimitedJsonBuffer&, const PresentEndpoint&);
extern template bool write_json(LimitedJsonBuffer&, const NoPinEndpoint&);
extern template bool write_json(LimitedJsonBuffer&, const UnresolvedEndpoint&);
extern template bool write_json(LimitedJsonBuffer&, const AmbiguousEndpoint&);
extern template bool write_json(LimitedJsonBuffer&, const SystemLink&);
extern template bool write_json(LimitedJsonBuffer&, const SystemDrawingAssociation&);
extern template bool write_json(LimitedJsonBuffer&, const SystemSource&);

}  // namespace norvex::design::internal::json_output

// -------------------------------------------------------------------------------------------------
// The writer of the members of the compiled view c0 (and of the ones the compilation c0 shares
// with it): each record as json_rows.hpp lists its members; here are the names. The types
// are in json_rows.hpp, which a user that only builds or reads them includes instead.

namespace norvex::design::internal::json_output {

// The writers of these rows into the two text sinks are generated once, in row_writers.cpp, and
// called from every other unit instead of being generated again in each.
extern template bool write_json(JsonByteVec&, const StructuralInstance&);
extern template bool write_json(JsonByteVec&, const StructuralTerminal&);
extern template bool write_json(JsonByteVec&, const StructuralTerminalMember&);
extern template bool write_json(JsonByteVec&, const StructuralChildNetMember&);
extern template bool write_json(JsonByteVec&, const StructuralNet&);
extern template bool write_json(JsonByteVec&, const KnownCompileContext&);
extern template bool write_json(JsonByteVec&, const UnavailableCompileContext&);
extern template bool write_json(JsonByteVec&, const LocalWinningField&);
extern template bool write_json(JsonByteVec&, const KnownNamingOrigin&);
extern template bool write_json(JsonByteVec&, const UnavailableNamingOrigin&);
extern template bool write_json(JsonByteVec&, const DesignNetNaming&);
extern template bool write_json(JsonByteVec&, const TerminalInfo&);
extern template bool write_json(JsonByteVec&, const ComponentInfo&);
extern template bool write_json(JsonByteVec&, const PageOccurrence&);
extern template bool write_json(JsonByteVec&, const FieldContext&);
extern template bool write_json(JsonByteVec&, const AuthoredField&);
extern template bool write_json(JsonByteVec&, const LocalNetTarget&);
extern template bool write_json(JsonByteVec&, const LocalTerminalTarget&);
extern template bool write_json(JsonByteVec&, const LocalInstanceTarget&);
extern template bool write_json(JsonByteVec&, const SourceBinding&);
extern template bool write_json(JsonByteVec&, const NamingGap&);
extern template bool write_json(JsonByteVec&, const CompiledSchematicGraphB0&);
extern template bool write_json(JsonByteVec&, const DesignSource&);
extern template bool write_json(JsonByteVec&, const CompiledDefinition&);
extern template bool write_json(LimitedJsonBuffer&, const StructuralInstance&);
extern template bool write_json(LimitedJsonBuffer&, const StructuralTerminal&);
extern template bool write_json(LimitedJsonBuffer&, const StructuralTerminalMember&);
extern template bool write_json(LimitedJsonBuffer&, const StructuralChildNetMember&);
extern template bool write_json(LimitedJsonBuffer&, const StructuralNet&);
extern template bool write_json(LimitedJsonBuffer&, const KnownCompileContext&);
extern template bool write_json(LimitedJsonBuffer&, const UnavailableCompileContext&);
extern template bool write_json(LimitedJsonBuffer&, const LocalWinningField&);
extern template bool write_json(LimitedJsonBuffer&, const KnownNamingOrigin&);
extern template bool write_json(LimitedJsonBuffer&, const UnavailableNamingOrigin&);
extern template bool write_json(LimitedJsonBuffer&, const DesignNetNaming&);
extern template bool write_json(LimitedJsonBuffer&, const TerminalInfo&);
extern template bool write_json(LimitedJsonBuffer&, const ComponentInfo&);
extern template bool write_json(LimitedJsonBuffer&, const PageOccurrence&);
extern template bool write_json(LimitedJsonBuffer&, const FieldContext&);
extern template bool write_json(LimitedJsonBuffer&, const AuthoredField&);
extern template bool write_json(LimitedJsonBuffer&, const LocalNetTarget&);
extern template bool write_json(LimitedJsonBuffer&, const LocalTerminalTarget&);
extern template bool write_json(LimitedJsonBuffer&, const LocalInstanceTarget&);
extern template bool write_json(LimitedJsonBuffer&, const SourceBinding&);
extern template bool write_json(LimitedJsonBuffer&, const NamingGap&);
extern template bool write_json(LimitedJsonBuffer&, const CompiledSchematicGraphB0&);
extern template bool write_json(LimitedJsonBuffer&, const DesignSource&);
extern template bool write_json(LimitedJsonBuffer&, const CompiledDefinition&);

}  // namespace norvex::design::internal::json_output

// -------------------------------------------------------------------------------------------------
// How the source keys, locators, statuses, bindings, issue ends and graph source identities are
// read back: each record's members come from its description (json_rows.hpp);
// the engine of core/json_read gives both forms and every failure text. Here are the names, the
// forms of several kinds and the source identities.

namespace norvex::design::internal::json_input {

using core::json_read::JsonReadError;
using core::json_read::ReadContext;

// A graph row's source identity: an object whose member values are taken whole and read as the
// first form that accepts them (a text, an integer within 64 signed bits, any other number, a
// boolean, an array of JSON values); a name given twice keeps the later value. Anything but an
// object is refused against "a map"; a member that is null or an object matches no form.
bool read_graph_source_identity(core::JsonTextReader& in, json_output::GraphSourceIdentity& out, ReadContext& ctx);
bool read_graph_source_identity(core::JsonTapeValue in, json_output::GraphSourceIdentity& out, ReadContext& ctx);

}  // namespace norvex::design::internal::json_input

namespace norvex::core::json_read {

// A graph row's source identity as a member of a described row.
inline bool read_field_value(JsonTextReader& in, design::internal::json_output::GraphSourceIdentity& out, ReadContext& ctx) {
  return design::internal::json_input::read_graph_source_identity(in, out, ctx);
}
inline bool read_field_value(JsonTapeValue in, design::internal::json_output::GraphSourceIdentity& out, ReadContext& ctx) {
  return design::internal::json_input::read_graph_source_identity(in, out, ctx);
}

}  // namespace norvex::core::json_read

namespace norvex::core::json_read {

// The readers of these rows are generated once, in row_readers.cpp, and called from every other
// unit instead of being generated again in each.
extern template bool read_row(JsonTapeValue, design::internal::json_output::PersistedUidLocator&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::SourceOrdinalLocator&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::SchematicSourceKey&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::SystemSourceKey&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::SystemDrawingSourceKey&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::Unresolved&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::Ambiguous&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::NotApplicable&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::ExactInstance&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::ExactNet&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::ChildTerminalTarget&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::ExactChildTerminal&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::SourceOccurrence&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::internal::json_output::SourceOccurrence&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::NetOccurrence&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::internal::json_output::NetOccurrence&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::LocalIssue&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::internal::json_output::QueryIssue&, ReadContext&);

}  // namespace norvex::core::json_read

// -------------------------------------------------------------------------------------------------
// How the system source of a definition is read back from its held value: every record requires
// all the members its description (json_rows.hpp) lists and refuses
// others; bindings and link endpoints are told apart by trying their forms in order.

namespace norvex::core::json_read {

// The readers of these rows are generated once, in row_readers.cpp, and called from every other
// unit instead of being generated again in each.
extern template bool read_row(JsonTapeValue, design::internal::json_output::SystemModule&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::SystemEntry&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::SystemPin&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::SystemConnection&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::PhysicalConnection&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::PresentEndpoint&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::NoPinEndpoint&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::UnresolvedEndpoint&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::AmbiguousEndpoint&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::SystemLink&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::SystemDrawingAssociation&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::SystemSource&, ReadContext&);

}  // namespace norvex::core::json_read

// -------------------------------------------------------------------------------------------------
// How the members of a compiled view c0 are read back: the structural rows of its definitions
// and its query issues from the text, each definition's source taken whole and read as a design
// source, then as a system source, and everything inside a source from that held value. Every
// record's members come from its description (json_rows.hpp); every record
// refuses members it does not name.

namespace norvex::core::json_read {

// The readers of these rows are generated once, in row_readers.cpp, and called from every other
// unit instead of being generated again in each.
extern template bool read_row(JsonTextReader&, design::internal::json_output::StructuralInstance&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::internal::json_output::StructuralTerminal&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::StructuralTerminalMember&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::StructuralChildNetMember&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::internal::json_output::StructuralNet&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::KnownCompileContext&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::UnavailableCompileContext&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::LocalWinningField&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::KnownNamingOrigin&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::UnavailableNamingOrigin&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::DesignNetNaming&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::TerminalInfo&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::ComponentInfo&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::PageOccurrence&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::FieldContext&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::AuthoredField&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::LocalNetTarget&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::LocalTerminalTarget&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::LocalInstanceTarget&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::SourceBinding&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::NamingGap&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::CompiledSchematicGraphB0&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::internal::json_output::DesignSource&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::internal::json_output::CompiledDefinition&, ReadContext&);

}  // namespace norvex::core::json_read

// -------------------------------------------------------------------------------------------------
// The key a source locator is named by, from its canonical text.

namespace norvex::design::internal::prepared_compiled_view {

// The canonical text of a locator: its members in byte order of their names, no white space,
// strings escaped only where JSON requires it and otherwise raw UTF-8. Equal locators give
// equal bytes on every run and machine.
std::string source_locator_text(const json_output::OwnedSourceLocator& locator);

// The key that names a locator, "source:sha256:" and the digest of its canonical text in 64
// lower-case hexadecimal digits. A child's locator carries its owner's key, which ties a pin to
// the very component it was drawn in.
std::string source_key_of_locator(const json_output::OwnedSourceLocator& locator);

}  // namespace norvex::design::internal::prepared_compiled_view

namespace norvex::design {

using internal::json_output::ByteCounter;
using internal::json_output::JsonArrayOut;
using internal::json_output::JsonByteVec;
using internal::json_output::JsonMemberMap;
using internal::json_output::JsonObjectOut;
using internal::json_output::LimitedJsonBuffer;
using internal::json_output::write_json;
using internal::prepared_compiled_view::source_key_of_locator;

}  // namespace norvex::design
