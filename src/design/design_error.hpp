#pragma once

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

}  // namespace norvex::design
