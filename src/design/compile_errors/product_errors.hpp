#pragma once

#include <optional>
#include <string>
#include <variant>

#include "core/special_members.hpp"
#include "design/compile_errors/compile_errors.hpp"
#include "sch/sch_error.hpp"

namespace norvex::design::compile_errors {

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

}  // namespace norvex::design::compile_errors
