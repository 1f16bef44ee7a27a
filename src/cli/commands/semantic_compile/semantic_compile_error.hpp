#pragma once

#include <expected>
#include <string>
#include <variant>

#include "design/errors.hpp"
#include "platform/os_error.hpp"

namespace norvex::cli::semantic_compile {

// Why a semantic compile produced no result.
struct SemanticCompileError {
  struct CompileFailed {
    design::DesignError error;
  };
  struct Io {
    std::string operation;  // "resolve input", or the publication step that failed
    platform::IoError error;
  };
  struct InputNameNotUnicode {};
  struct InputOutsideRoot {};
  struct OutputExists {};
  struct TemporaryNameExhausted {};
  struct OutputAllocation {};
  std::variant<CompileFailed, Io, InputNameNotUnicode, InputOutsideRoot, OutputExists, TemporaryNameExhausted,
               OutputAllocation>
      kind;

  // Making (one constructor for each alternative), copying, moving and destroying the error are
  // defined once, in semantic_compile_error.cpp, so that its variant is not instantiated again in
  // every user.
  SemanticCompileError(CompileFailed error);
  SemanticCompileError(Io error);
  SemanticCompileError(InputNameNotUnicode error);
  SemanticCompileError(InputOutsideRoot error);
  SemanticCompileError(OutputExists error);
  SemanticCompileError(TemporaryNameExhausted error);
  SemanticCompileError(OutputAllocation error);
  SemanticCompileError(const SemanticCompileError& other);
  SemanticCompileError(SemanticCompileError&& other) noexcept;
  SemanticCompileError& operator=(const SemanticCompileError& other);
  SemanticCompileError& operator=(SemanticCompileError&& other) noexcept;
  ~SemanticCompileError();

  std::string message() const;
  std::string structured() const;
};

template <class T>
using SemanticCompileResult = std::expected<T, SemanticCompileError>;

}  // namespace norvex::cli::semantic_compile
