#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/checked_reserve.hpp"
#include "core/compound_file_error.hpp"
#include "core/json_syntax_error.hpp"
#include "platform/os_error.hpp"
#include "sch/sch_error_fwd.hpp"

namespace norvex::sch {

// The one error type of the schematic record code, kinds, containers and JSON readers.
// Its text is its structured form.
struct SchError {
  struct Io {
    std::string operation;
    std::optional<std::string> path;
    platform::IoError source;
  };
  struct Ole {
    std::string operation;
    std::optional<std::string> stream;
    core::CompoundFileError source;
  };
  struct LimitExceeded {
    std::string resource;
    std::uint64_t actual = 0;
    std::uint64_t limit = 0;
    std::optional<std::string> stream;
    std::optional<std::uint64_t> record_index;
    std::optional<std::uint64_t> byte_offset;
  };
  struct TruncatedRecord {
    std::string stream;
    std::uint64_t record_index = 0;
    std::uint64_t byte_offset = 0;
    std::uint64_t declared_length = 0;
    std::uint64_t available_length = 0;
  };
  struct MalformedRecord {
    std::string stream;
    std::uint64_t record_index = 0;
    std::uint64_t byte_offset = 0;
    std::string reason;
  };
  struct Decode {
    std::string encoding;
    std::optional<std::string> stream;
    std::optional<std::uint64_t> record_index;
    std::optional<std::string> field;
    std::string source_description;
  };
  struct Decompression {
    std::string operation;
    std::optional<std::string> stream;
    std::optional<std::uint64_t> record_index;
    std::optional<std::string> field;
    platform::IoError source;
  };
  struct UnknownRecordType {
    std::uint64_t record_id = 0;
    std::optional<std::string> stream;
    std::optional<std::uint64_t> record_index;
    std::optional<std::uint64_t> byte_offset;
  };
  struct UnsupportedVersion {
    std::string document_kind;
    std::string version;
  };
  struct InvalidOwnership {
    std::uint64_t object_index = 0;
    std::uint64_t owner_index = 0;
    std::string reason;
  };
  struct InvalidJsonSyntax {
    std::string operation;
    std::optional<std::string> path;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    core::JsonSyntaxError source;
  };
  struct InvalidJsonValue {
    std::string operation;
    std::optional<std::string> path;
    std::string json_path;
    std::string reason;
  };
  struct InvalidValue {
    std::string operation;
    std::string field;
    std::string reason;
  };
  struct Invariant {
    std::string operation;
    std::string reason;
  };

  using Kind = std::variant<Io, Ole, LimitExceeded, TruncatedRecord, MalformedRecord, Decode, Decompression,
                            UnknownRecordType, UnsupportedVersion, InvalidOwnership, InvalidJsonSyntax,
                            InvalidJsonValue, InvalidValue, Invariant>;
  Kind kind;

  // Making, copying, moving and destroying the error are defined once, in sch_error.cpp: the
  // results of every reader carry it, and each source that made these inline would instantiate
  // and emit the variant's machinery for all fourteen alternatives again.
  SchError();
  SchError(Kind error_kind);
  // One constructor for each alternative, so that making an error does not make a variant.
  SchError(Io error);
  SchError(Ole error);
  SchError(LimitExceeded error);
  SchError(TruncatedRecord error);
  SchError(MalformedRecord error);
  SchError(Decode error);
  SchError(Decompression error);
  SchError(UnknownRecordType error);
  SchError(UnsupportedVersion error);
  SchError(InvalidOwnership error);
  SchError(InvalidJsonSyntax error);
  SchError(InvalidJsonValue error);
  SchError(InvalidValue error);
  SchError(Invariant error);
  SchError(const SchError& other);
  SchError(SchError&& other) noexcept;
  SchError& operator=(const SchError& other);
  SchError& operator=(SchError&& other) noexcept;
  ~SchError();

  // The structured form: what every command prints for a schematic failure.
  std::string structured() const;
  std::string message() const { return structured(); }
  // The structured form of the underlying cause (the system error of Io and Decompression,
  // the container error of Ole, the JSON reader's error), or none.
  std::optional<std::string> cause() const;
};

SchError invalid_value_error(std::string_view operation, std::string_view field, std::string_view reason);
SchError malformed_record_error(std::string_view stream, std::uint64_t record_index, std::string_view reason);
SchError invariant_error(std::string_view operation, std::string_view reason);
SchError limit_exceeded_error(std::string_view resource, std::uint64_t actual, std::uint64_t limit);

// Room for `count` elements, or LimitExceeded {resource, actual: count, limit: the most the
// container can hold} when memory is refused: the reader's errors name a refused reservation as
// a resource it could not have.
template <class Container>
SchResult<void> reserve_items(Container& container, std::uint64_t count, std::string_view resource) {
  return core::reserve_or(container, count,
                          [&] { return limit_exceeded_error(resource, count, container.max_size()); });
}

}  // namespace norvex::sch
