#pragma once

// The front door of what design's roads refuse with and report, for the libraries above design
// and for every stage inside it: the errors are defined here, and this door includes nothing of
// design's stages. Every door's entry functions return these; only a command handler turns them
// into text.
//
// - `DesignError` and `DesignResult`: the compile and every product made from a compiled design;
//   `DesignDiagnostic`, a fault that does not stop the work and travels in the result.
// - `SchematicContractError`: a JSON input of the program's own formats that breaks its contract.
// - `NativeCompilationError` (the compile command's road from a file), `PreparedDesignError` (the
//   preparation of a design against its files) and `GraphContractError` (the compiled views,
//   their queries and their documents).
// - `SourceExportError`: the export of a prepared design's schematic sources.
// - `limited_write_failure`: why a write into a limited JSON buffer stopped, as a contract error.
// The errors of the libraries above that are built from these (a page's drawing, a System's
// steps, a review bundle's drawings, a rename's edits) are their owners' own.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/special_members.hpp"
#include "platform/os_error.hpp"
#include "sch/sch_error.hpp"

namespace norvex::design {

// The one error type of the design compiler: every loader step, compile stage, product builder
// and product writer returns its result or a DesignError. Its text, for users and logs alike,
// is its structured form: the variant name and its fields in declaration order.
//
// Fixed names (phases, resources, operations, schemas, field names) are string constants chosen
// by the failing code and are held as views of those constants; messages, paths and identities
// are owned.
struct DesignError {
  struct Io {
    std::string_view operation;
    std::string path;
    platform::IoError source;
  };
  struct InvalidSourceBundle {
    std::string_view field;
    std::string reason;
  };
  struct ProjectParse {
    std::optional<std::string> source_identity;
    std::string reason;
  };
  struct Schematic {
    std::string source_identity;
    sch::SchError source;
  };
  struct LimitExceeded {
    std::string_view phase;
    std::string_view resource;
    std::uint64_t actual = 0;
    std::uint64_t limit = 0;
    std::optional<std::string> source_identity;
  };
  struct ArithmeticOverflow {
    std::string_view phase;
    std::string_view resource;
    std::string_view operation;
    std::optional<std::string> source_identity;
  };
  struct AllocationFailed {
    std::string_view phase;
    std::string_view resource;
    std::uint64_t requested = 0;
    std::optional<std::string> source_identity;
  };
  struct UnsupportedFeature {
    std::string feature;
    std::optional<std::string> source_identity;
  };
  struct Contract {
    std::string_view schema;
    std::string reason;
  };
  struct Serialization {
    std::string_view schema;
    std::string reason;
  };
  struct Invariant {
    std::string_view phase;
    std::string reason;
  };

  using Kind = std::variant<Io, InvalidSourceBundle, ProjectParse, Schematic, LimitExceeded, ArithmeticOverflow,
                            AllocationFailed, UnsupportedFeature, Contract, Serialization, Invariant>;
  Kind kind;

  // Making, copying, moving and destroying the error are defined once, in design_error.cpp:
  // every result of the compile carries this error, and each source that made these inline
  // would instantiate and emit the variant's machinery for every alternative again.
  DesignError();
  DesignError(Kind error_kind);
  // One constructor for each alternative, so that making an error does not make a variant.
  DesignError(Io error);
  DesignError(InvalidSourceBundle error);
  DesignError(ProjectParse error);
  DesignError(Schematic error);
  DesignError(LimitExceeded error);
  DesignError(ArithmeticOverflow error);
  DesignError(AllocationFailed error);
  DesignError(UnsupportedFeature error);
  DesignError(Contract error);
  DesignError(Serialization error);
  DesignError(Invariant error);
  NORVEX_DECLARE_COPY_MOVE(DesignError);

  // The structured form, always on one line; it is both the display and the debug text.
  std::string structured() const;
  std::string message() const { return structured(); }
};

template <class T>
using DesignResult = std::expected<T, DesignError>;

// Shorthands for the variants every stage builds.
DesignError limit_exceeded(std::string_view phase, std::string_view resource, std::uint64_t actual,
                           std::uint64_t limit, std::optional<std::string> source_identity = std::nullopt);
DesignError arithmetic_overflow(std::string_view phase, std::string_view resource, std::string_view operation,
                                std::optional<std::string> source_identity = std::nullopt);
DesignError allocation_failed(std::string_view phase, std::string_view resource, std::uint64_t requested,
                              std::optional<std::string> source_identity = std::nullopt);
DesignError invariant_failed(std::string_view phase, std::string reason);

enum class DiagnosticSeverity { Info, Warning, Error };

// "info", "warning" or "error".
std::string_view diagnostic_severity_name(DiagnosticSeverity severity);

// A fault that does not stop the work: it travels in the result as data.
struct DesignDiagnostic {
  DiagnosticSeverity severity = DiagnosticSeverity::Error;
  std::string code;
  std::string message;
  std::optional<std::string> source_id;

  bool operator==(const DesignDiagnostic&) const = default;
};

// The running byte count of a compile's diagnostics with one more added: its code, its message
// and its source id when present; ArithmeticOverflow {"compiler_assembly", "diagnostic_bytes",
// "checked_add"} when the count would not fit. The caller compares the total with its ceiling.
DesignResult<std::uint64_t> add_diagnostic_bytes(std::uint64_t total, const DesignDiagnostic& diagnostic);

}  // namespace norvex::design

namespace norvex::design::internal::project {

// A refused JSON input: a fixed snake_case code, a JSON pointer to the value concerned (empty
// for the document root) and a description.
struct SchematicContractError {
  std::string_view code;
  std::string path;
  std::string detail;

  static SchematicContractError make(std::string_view code, std::string_view path, std::string_view detail);
  // "{code} at {path}: {detail}", the path shown as "<root>" when empty.
  std::string message() const;
  std::string structured() const;
  bool operator==(const SchematicContractError&) const = default;
};

template <class T>
using ContractResult = std::expected<T, SchematicContractError>;

// The pointer of a member or element below `parent`: "/" and the name with "~" written "~0"
// and "/" written "~1". Array positions are passed as decimal indexes.
std::string json_pointer_child(std::string_view parent, std::string_view name);

}  // namespace norvex::design::internal::project

namespace norvex::design::internal::compile_errors {

// The failures of the compile road past the compiler itself: a compiled product that breaks
// its own contract, a board project that cannot be prepared, a compilation that cannot be
// realized. Each nests the error it wraps by value, so turning an inner error into an outer
// one never fails, and each gives two texts: the message a command prints after its prefix
// (a wrapping variant shows the message of what it wraps and adds nothing) and the structured
// form, which shows every level. Making, copying, moving and destroying each error are defined
// once, in compile_errors.cpp, so that its variant is not instantiated again in every user.

// A compiled product whose rows do not hold together, or a JSON text of ours that breaks its
// framing rules.
struct GraphContractError {
  struct Relationship {
    std::string text;
    bool operator==(const Relationship&) const = default;
  };
  struct Framing {
    project::SchematicContractError error;
    bool operator==(const Framing&) const = default;
  };
  std::variant<Relationship, Framing> kind;

  GraphContractError(Relationship error);
  GraphContractError(Framing error);
  NORVEX_DECLARE_COPY_MOVE(GraphContractError);

  static GraphContractError relationship(std::string text) { return {Relationship{std::move(text)}}; }
  static GraphContractError framing(project::SchematicContractError error) { return {Framing{std::move(error)}}; }

  std::string message() const;
  std::string structured() const;
  bool operator==(const GraphContractError&) const = default;
};

// A board project whose design cannot be prepared: the compile failed, a product broke its
// contract, or something the preparation needs is missing.
struct PreparedDesignError {
  struct Compile {
    DesignError error;
  };
  struct Graph {
    GraphContractError error;
  };
  struct Selection {
    std::string text;
  };
  std::variant<Compile, Graph, Selection> kind;

  PreparedDesignError(Compile error);
  PreparedDesignError(Graph error);
  PreparedDesignError(Selection error);
  NORVEX_DECLARE_COPY_MOVE(PreparedDesignError);

  static PreparedDesignError selection(std::string text) { return {Selection{std::move(text)}}; }

  std::string message() const;
  std::string structured() const;
};

// A prepared design that cannot be realized as a compilation.
struct NativeCompilationError {
  struct Input {
    DesignError error;
  };
  struct Preparation {
    PreparedDesignError error;
  };
  struct Contract {
    GraphContractError error;
  };
  // A native value the compilation carries as a signed 32-bit integer does not fit one.
  struct NativeIntegerOutOfRange {
    std::string_view field;
    std::int64_t value = 0;
  };
  std::variant<Input, Preparation, Contract, NativeIntegerOutOfRange> kind;

  NativeCompilationError(Input error);
  NativeCompilationError(Preparation error);
  NativeCompilationError(Contract error);
  NativeCompilationError(NativeIntegerOutOfRange error);
  NORVEX_DECLARE_COPY_MOVE(NativeCompilationError);

  static NativeCompilationError preparation(PreparedDesignError error) { return {Preparation{std::move(error)}}; }

  std::string message() const;
  std::string structured() const;
};

template <class T>
using GraphContractResult = std::expected<T, GraphContractError>;
template <class T>
using PreparedDesignResult = std::expected<T, PreparedDesignError>;
template <class T>
using NativeCompilationResult = std::expected<T, NativeCompilationError>;

// The value checked into a signed 32-bit integer, or NativeIntegerOutOfRange naming it.
NativeCompilationResult<std::int32_t> native_int32(std::string_view field, std::int64_t value);

// Making (one constructor for each alternative), copying, moving and destroying the error are
// defined once, in product_errors.cpp: each source that made these inline would instantiate and
// emit the variant's machinery again.

// The export of one schematic source document of a prepared design.
struct SourceExportError {
  // The prepared design was not prepared from files it owns.
  struct UnavailableOwnership {};
  struct UnknownDocument {
    std::string document_path;
  };
  struct AmbiguousDocument {
    std::string document_path;
  };
  struct Schematic {
    sch::SchError error;
  };
  struct Contract {
    project::SchematicContractError error;
  };
  std::variant<UnavailableOwnership, UnknownDocument, AmbiguousDocument, Schematic, Contract> kind;

  SourceExportError(UnavailableOwnership error);
  SourceExportError(UnknownDocument error);
  SourceExportError(AmbiguousDocument error);
  SourceExportError(Schematic error);
  SourceExportError(Contract error);
  NORVEX_DECLARE_COPY_MOVE(SourceExportError);

  std::string message() const;
  std::string structured() const;
  // The structured form of what lies beneath: the schematic error or the contract error, else none.
  std::optional<std::string> cause() const;
};

template <class T>
using SourceExportResult = std::expected<T, SourceExportError>;

// Why a write into a limited buffer stopped: past its byte limit, the Framing error with the
// caller's code at the root ("JSON byte limit exceeded"); for any other failure of the writer
// (its texts carry no line), the writer's text as a Relationship error.
template <class Limited>
GraphContractError limited_write_failure(const Limited& buffer, std::string_view code) {
  if (buffer.exceeded()) {
    return GraphContractError::framing(project::SchematicContractError::make(code, "", Limited::kLimitExceeded));
  }
  return GraphContractError::relationship(std::string(buffer.failure()));
}

}  // namespace norvex::design::internal::compile_errors

namespace norvex::design {

using internal::compile_errors::GraphContractError;
using internal::compile_errors::GraphContractResult;
using internal::compile_errors::limited_write_failure;
using internal::compile_errors::NativeCompilationError;
using internal::compile_errors::NativeCompilationResult;
using internal::compile_errors::PreparedDesignError;
using internal::compile_errors::SourceExportError;
using internal::project::SchematicContractError;

}  // namespace norvex::design
