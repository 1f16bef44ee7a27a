/*
 * Turns a schematic error into its printed text and defines its construction, copying and
 * destruction out of line. An error holds one alternative of a variant; structured() visits it
 * with a writer that has one overload per alternative, and each overload feeds a StructuredForm in
 * a fixed field order. cause() looks at the alternatives that wrap an error of a lower layer and
 * renders that inner error alone. The free functions at the end build four of the alternatives
 * from string views, copying the text so that the error owns it.
 */
#include "sch/sch_error.hpp"

#include <utility>

#include <fmt/format.h>

#include "core/error_text.hpp"

namespace norvex::sch {

// A default-made error holds Io, the first alternative of the variant, with an empty operation and
// no path. It is an ordinary error value, not a "no error" state.
SchError::SchError() = default;
// The alternative is taken by value and moved into the variant, here and in the constructors
// below, so a caller that passes a temporary does not pay for copying its strings.
SchError::SchError(Kind error_kind) : kind(std::move(error_kind)) {}
SchError::SchError(Io error) : kind(std::move(error)) {}
SchError::SchError(Ole error) : kind(std::move(error)) {}
SchError::SchError(LimitExceeded error) : kind(std::move(error)) {}
SchError::SchError(TruncatedRecord error) : kind(std::move(error)) {}
SchError::SchError(MalformedRecord error) : kind(std::move(error)) {}
SchError::SchError(Decode error) : kind(std::move(error)) {}
SchError::SchError(Decompression error) : kind(std::move(error)) {}
SchError::SchError(UnknownRecordType error) : kind(std::move(error)) {}
SchError::SchError(UnsupportedVersion error) : kind(std::move(error)) {}
SchError::SchError(InvalidOwnership error) : kind(std::move(error)) {}
SchError::SchError(InvalidJsonSyntax error) : kind(std::move(error)) {}
SchError::SchError(InvalidJsonValue error) : kind(std::move(error)) {}
SchError::SchError(InvalidValue error) : kind(std::move(error)) {}
SchError::SchError(Invariant error) : kind(std::move(error)) {}
SchError::SchError(const SchError& other) = default;
// The noexcept promise lets a container such as std::vector move errors when it grows instead of
// copying them. A moved-from error still holds the same alternative, with its members moved out.
SchError::SchError(SchError&& other) noexcept = default;
SchError& SchError::operator=(const SchError& other) = default;
SchError& SchError::operator=(SchError&& other) noexcept = default;
SchError::~SchError() = default;

namespace {

using core::StructuredForm;

// Used by both structured() and cause(), so the JSON reader's error reads the same nested in
// InvalidJsonSyntax as it does alone. Only the reason is quoted; line and column are bare numbers.
std::string json_error_form(const core::JsonSyntaxError& e) {
  return fmt::format("Error({}, line: {}, column: {})", core::quote_text(e.reason), e.line, e.column);
}

// The visitor behind structured(). std::visit needs an overload for every alternative, so one
// added to SchError::Kind without a writer here fails to compile. An unset optional member prints
// as None rather than dropping its field, so a given kind always shows the same fields.
struct FormWriter {
  std::string operator()(const SchError::Io& e) const {
    return StructuredForm("Io").text("operation", e.operation).optional_text("path", e.path).io_error("source", e.source).str();
  }
  std::string operator()(const SchError::Ole& e) const {
    // The container error is spliced in as a finished form, not quoted as text, so a bad magic
    // number ends the line with source: InvalidMagic.
    return StructuredForm("Ole")
        .text("operation", e.operation)
        .optional_text("stream", e.stream)
        .form("source", e.source.structured())
        .str();
  }
  std::string operator()(const SchError::LimitExceeded& e) const {
    // The last three members say where the limit was met; they print as None for errors made by
    // limit_exceeded_error, which takes only the resource and the two numbers.
    return StructuredForm("LimitExceeded")
        .text("resource", e.resource)
        .number("actual", e.actual)
        .number("limit", e.limit)
        .optional_text("stream", e.stream)
        .optional_number("record_index", e.record_index)
        .optional_number("byte_offset", e.byte_offset)
        .str();
  }
  std::string operator()(const SchError::TruncatedRecord& e) const {
    return StructuredForm("TruncatedRecord")
        .text("stream", e.stream)
        .number("record_index", e.record_index)
        .number("byte_offset", e.byte_offset)
        .number("declared_length", e.declared_length)
        .number("available_length", e.available_length)
        .str();
  }
  std::string operator()(const SchError::MalformedRecord& e) const {
    return StructuredForm("MalformedRecord")
        .text("stream", e.stream)
        .number("record_index", e.record_index)
        .number("byte_offset", e.byte_offset)
        .text("reason", e.reason)
        .str();
  }
  std::string operator()(const SchError::Decode& e) const {
    return StructuredForm("Decode")
        .text("encoding", e.encoding)
        .optional_text("stream", e.stream)
        .optional_number("record_index", e.record_index)
        .optional_text("field", e.field)
        .text("source_description", e.source_description)
        .str();
  }
  std::string operator()(const SchError::Decompression& e) const {
    return StructuredForm("Decompression")
        .text("operation", e.operation)
        .optional_text("stream", e.stream)
        .optional_number("record_index", e.record_index)
        .optional_text("field", e.field)
        .io_error("source", e.source)
        .str();
  }
  std::string operator()(const SchError::UnknownRecordType& e) const {
    return StructuredForm("UnknownRecordType")
        .number("record_id", e.record_id)
        .optional_text("stream", e.stream)
        .optional_number("record_index", e.record_index)
        .optional_number("byte_offset", e.byte_offset)
        .str();
  }
  std::string operator()(const SchError::UnsupportedVersion& e) const {
    return StructuredForm("UnsupportedVersion").text("document_kind", e.document_kind).text("version", e.version).str();
  }
  std::string operator()(const SchError::InvalidOwnership& e) const {
    return StructuredForm("InvalidOwnership")
        .number("object_index", e.object_index)
        .number("owner_index", e.owner_index)
        .text("reason", e.reason)
        .str();
  }
  std::string operator()(const SchError::InvalidJsonSyntax& e) const {
    // The position appears twice, from the error's own members and again inside source. Nothing
    // here compares the two, so they agree only if the code that fills the error copies them
    // across.
    return StructuredForm("InvalidJsonSyntax")
        .text("operation", e.operation)
        .optional_text("path", e.path)
        .number("line", e.line)
        .number("column", e.column)
        .form("source", json_error_form(e.source))
        .str();
  }
  std::string operator()(const SchError::InvalidJsonValue& e) const {
    return StructuredForm("InvalidJsonValue")
        .text("operation", e.operation)
        .optional_text("path", e.path)
        .text("json_path", e.json_path)
        .text("reason", e.reason)
        .str();
  }
  std::string operator()(const SchError::InvalidValue& e) const {
    return StructuredForm("InvalidValue").text("operation", e.operation).text("field", e.field).text("reason", e.reason).str();
  }
  std::string operator()(const SchError::Invariant& e) const {
    return StructuredForm("Invariant").text("operation", e.operation).text("reason", e.reason).str();
  }
};

}  // namespace

std::string SchError::structured() const { return std::visit(FormWriter{}, kind); }

// The variant holds one alternative at a time, so at most one of these tests succeeds and their
// order does not matter. An alternative that gains a source member has to be added here by hand,
// since the compiler does not check this list as it does the writer's overloads.
std::optional<std::string> SchError::cause() const {
  if (const auto* e = std::get_if<Io>(&kind)) return core::io_error_form(e->source);
  if (const auto* e = std::get_if<Decompression>(&kind)) return core::io_error_form(e->source);
  if (const auto* e = std::get_if<Ole>(&kind)) return e->source.structured();
  if (const auto* e = std::get_if<InvalidJsonSyntax>(&kind)) return json_error_form(e->source);
  return std::nullopt;
}

SchError invalid_value_error(std::string_view operation, std::string_view field, std::string_view reason) {
  return SchError{SchError::InvalidValue{std::string(operation), std::string(field), std::string(reason)}};
}

// The byte offset is set to 0 whatever the record, so a printed 0 can mean that no offset was
// given. Code that knows the offset builds MalformedRecord directly.
SchError malformed_record_error(std::string_view stream, std::uint64_t record_index, std::string_view reason) {
  return SchError{SchError::MalformedRecord{std::string(stream), record_index, 0, std::string(reason)}};
}

SchError invariant_error(std::string_view operation, std::string_view reason) {
  return SchError{SchError::Invariant{std::string(operation), std::string(reason)}};
}

// When reserve_items calls this, actual is the element count asked for and limit is the
// container's max_size(), so actual can lie far below limit: the memory was refused, not the
// number.
SchError limit_exceeded_error(std::string_view resource, std::uint64_t actual, std::uint64_t limit) {
  return SchError{SchError::LimitExceeded{std::string(resource), actual, limit, std::nullopt, std::nullopt, std::nullopt}};
}

}  // namespace norvex::sch
