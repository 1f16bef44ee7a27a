#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "core/special_members.hpp"
#include "design/design_error.hpp"
#include "design/project/schematic_contract.hpp"

namespace norvex::design::compile_errors {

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

}  // namespace norvex::design::compile_errors
