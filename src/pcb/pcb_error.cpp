/*
 * Builds the errors of the board-file layer and turns them into text. The free functions assemble
 * a context and a message into a detail, and PcbError owns that detail on the heap beside its
 * kind. Each error has two texts: message() is the short printed line, and structured() nests
 * every context field in a debug-like form. PcbTextError is a separate value with the same two
 * texts and no context.
 */
#include "pcb/pcb_error.hpp"

#include <array>

#include <fmt/format.h>

#include "core/error_text.hpp"

namespace norvex::pcb {
namespace {

struct KindTexts {
  std::string_view name;
  std::string_view label;
};

// Indexed by the enum's numeric value, so entries must stand in enum order. An entry too many
// fails to compile, but one too few would leave an empty name and label at the end.
constexpr std::array<KindTexts, kPcbErrorKindCount> kKindTexts = {{
    {"Decode", "decode"},
    {"Decompression", "decompression"},
    {"InvalidJsonSyntax", "invalid JSON syntax"},
    {"InvalidJsonValue", "invalid JSON value"},
    {"InvalidLayer", "invalid layer"},
    {"InvalidOwnership", "invalid ownership"},
    {"InvalidValue", "invalid value"},
    {"Invariant", "invariant"},
    {"Io", "I/O"},
    {"MalformedRecord", "malformed record"},
    {"MissingEntropy", "missing entropy"},
    {"Ole", "OLE"},
    {"TruncatedRecord", "truncated record"},
    {"UnknownRecordType", "unknown record type"},
    {"UnsupportedVersion", "unsupported version"},
}};

std::optional<std::string> quoted(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return core::quote_text(*text);
}

// Numbers go out as bare digits, without the quotes that quoted() adds to strings.
template <class N>
std::optional<std::string> decimal(const std::optional<N>& number) {
  if (!number) return std::nullopt;
  return std::to_string(*number);
}

// Absent fields are printed as None rather than left out, so the form has the same eight fields in
// the same order for every error.
std::string context_form(const PcbErrorContext& c) {
  return core::StructuredForm("PcbErrorContext")
      .form("operation", core::optional_form(quoted(c.operation)))
      .form("path", core::optional_form(quoted(c.path)))
      .form("stream", core::optional_form(quoted(c.stream)))
      .form("section", core::optional_form(quoted(c.section)))
      .form("record_index", core::optional_form(decimal(c.record_index)))
      .form("byte_offset", core::optional_form(decimal(c.byte_offset)))
      .form("record_type", core::optional_form(decimal(c.record_type)))
      .form("field", core::optional_form(quoted(c.field)))
      .str();
}

}  // namespace

// The kind is used as an index with no range check, so it must be one of the declared enumerators.
std::string_view pcb_error_kind_name(PcbErrorKind kind) { return kKindTexts[static_cast<std::size_t>(kind)].name; }
std::string_view pcb_error_kind_label(PcbErrorKind kind) { return kKindTexts[static_cast<std::size_t>(kind)].label; }

PcbError::PcbError(PcbErrorKind kind, PcbErrorDetail detail)
    : kind_(kind), detail_(std::make_unique<PcbErrorDetail>(std::move(detail))) {}

// The source must still own a detail. A moved-from error has none, so it can be assigned to or
// destroyed but not copied or printed.
PcbError::PcbError(const PcbError& other)
    : kind_(other.kind_), detail_(std::make_unique<PcbErrorDetail>(*other.detail_)) {}

PcbError& PcbError::operator=(const PcbError& other) {
  if (this != &other) {
    kind_ = other.kind_;
    // The copy is complete before the old detail is released.
    detail_ = std::make_unique<PcbErrorDetail>(*other.detail_);
  }
  return *this;
}

std::string PcbError::message() const {
  std::string out(pcb_error_kind_label(kind_));
  out += ": ";
  out += detail_->message;
  const PcbErrorContext& c = detail_->context;
  // An offset is printed only along with its stream, so both are left out here. The other context
  // fields show only in structured().
  if (!c.stream) return out;
  out += " [stream=";
  out += *c.stream;
  if (c.byte_offset) out += fmt::format(", offset={}", *c.byte_offset);
  out += ']';
  return out;
}

std::string PcbError::structured() const {
  const std::string detail =
      core::StructuredForm("PcbErrorDetail").form("context", context_form(detail_->context)).text("message", detail_->message).str();
  return core::tuple_form(pcb_error_kind_name(kind_), detail);
}

PcbErrorContext error_context_for_stream(std::string_view operation, std::string_view section, std::string stream) {
  PcbErrorContext c;
  c.operation = std::string(operation);
  c.section = std::string(section);
  c.stream = std::move(stream);
  return c;
}

// The offset and field overwrite whatever the context held, while the caller's context stays as it
// was, so one base context can serve many reads.
PcbErrorContext error_context_at_field(const PcbErrorContext& context, std::uint64_t byte_offset,
                                       std::string_view field) {
  PcbErrorContext c = clone_error_context(context);
  c.byte_offset = byte_offset;
  c.field = std::string(field);
  return c;
}

PcbErrorContext clone_error_context(const PcbErrorContext& context) { return context; }

PcbErrorDetail new_error_detail(PcbErrorContext context, std::string_view message) {
  return PcbErrorDetail{std::move(context), std::string(message)};
}

PcbError pcb_error_from_detail(PcbErrorKind kind, const PcbErrorDetail& detail) {
  return PcbError(kind, PcbErrorDetail{clone_error_context(detail.context), detail.message});
}

PcbError make_pcb_error(PcbErrorKind kind, PcbErrorContext context, std::string_view message) {
  return PcbError(kind, new_error_detail(std::move(context), message));
}

std::string PcbTextError::message() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, Truncated>) {
          return fmt::format("string at offset {} runs past its data", v.offset);
        } else if constexpr (std::is_same_v<V, TooLong>) {
          return fmt::format("string is {} bytes; at most 255 fit", v.bytes);
        } else if constexpr (std::is_same_v<V, OddLength>) {
          return fmt::format("UTF-16 text has an odd byte count ({})", v.bytes);
        } else {
          // The last branch takes every remaining alternative, at present UnpairedSurrogate alone.
          // A new one that has an offset member would compile and get this text.
          return fmt::format("UTF-16 text has an unpaired surrogate at byte {}", v.offset);
        }
      },
      kind);
}

std::string PcbTextError::structured() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, Truncated>) {
          return core::StructuredForm("Truncated").number("offset", v.offset).str();
        } else if constexpr (std::is_same_v<V, TooLong>) {
          return core::StructuredForm("TooLong").number("bytes", v.bytes).str();
        } else if constexpr (std::is_same_v<V, OddLength>) {
          return core::StructuredForm("OddLength").number("bytes", v.bytes).str();
        } else {
          return core::StructuredForm("UnpairedSurrogate").number("offset", v.offset).str();
        }
      },
      kind);
}

}  // namespace norvex::pcb
