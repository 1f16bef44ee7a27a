#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "core/special_members.hpp"
#include "design/errors.hpp"
#include "platform/os_error.hpp"
#include "prepared_graphics/errors.hpp"

namespace norvex::multiboard::system {

using design::GraphContractError;
using design::NativeCompilationError;
using design::PreparedDesignError;
using prepared_graphics::SchematicGraphicsError;

// Making (one constructor for each alternative), copying, moving and destroying each error are
// defined once, in system_errors.cpp, so that its variant is not instantiated again in every user.

// A step of a multi-board command that failed: reading a file, a product that breaks its
// contract, a board project that could not be prepared, or something the step needs missing.
struct SystemCommandError {
  struct Io {
    platform::IoError error;
  };
  struct Graph {
    GraphContractError error;
  };
  struct Prepared {
    std::shared_ptr<const PreparedDesignError> error;
  };
  struct Selection {
    std::string text;
  };
  std::variant<Io, Graph, Prepared, Selection> kind;

  SystemCommandError(Io error);
  SystemCommandError(Graph error);
  SystemCommandError(Prepared error);
  SystemCommandError(Selection error);
  NORVEX_DECLARE_COPY_MOVE(SystemCommandError);

  static SystemCommandError prepared(PreparedDesignError error) {
    return {Prepared{std::make_shared<const PreparedDesignError>(std::move(error))}};
  }

  std::string message() const;
  std::string structured() const;
};

// A System root that could not be realized as a compilation.
struct SystemCompilationError {
  struct Contract {
    GraphContractError error;
  };
  // One board of the system whose own compilation failed.
  struct Child {
    std::filesystem::path project_path;
    std::string definition_id;
    NativeCompilationError source;
  };
  std::variant<Contract, Child> kind;

  SystemCompilationError(Contract error);
  SystemCompilationError(Child error);
  NORVEX_DECLARE_COPY_MOVE(SystemCompilationError);

  std::string message() const;
  std::string structured() const;
};

// The graphics of a System.
struct SystemGraphicsError {
  struct SystemDrawingUnsupported {};
  struct Compilation {
    SystemCompilationError error;
  };
  struct Context {
    GraphContractError error;
  };
  struct Child {
    std::filesystem::path project_path;
    std::string definition_id;
    SchematicGraphicsError source;
  };
  std::variant<SystemDrawingUnsupported, Compilation, Context, Child> kind;

  SystemGraphicsError(SystemDrawingUnsupported error);
  SystemGraphicsError(Compilation error);
  SystemGraphicsError(Context error);
  SystemGraphicsError(Child error);
  NORVEX_DECLARE_COPY_MOVE(SystemGraphicsError);

  std::string message() const;
  std::string structured() const;
};

template <class T>
using SystemCommandResult = std::expected<T, SystemCommandError>;
template <class T>
using SystemCompilationResult = std::expected<T, SystemCompilationError>;
template <class T>
using SystemGraphicsResult = std::expected<T, SystemGraphicsError>;

}  // namespace norvex::multiboard::system
