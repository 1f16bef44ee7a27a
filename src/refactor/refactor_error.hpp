#pragma once

// The one error value of the refactor command and of the inspect command's writers. A refusal
// of our own checks carries its finished message; an error of another component is carried
// whole with its two texts; a failure after the isolated output folder exists says that the
// folder is left unverified. Only the command handlers turn it into printed text.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "core/carried_error.hpp"
#include "platform/os_error.hpp"

namespace norvex::refactor {

class RefactorError {
 public:
  struct Rejected {
    std::string message;
  };
  struct Upstream {
    core::CarriedError inner;
  };
  struct UnverifiedOutput {
    std::filesystem::path directory;
    std::shared_ptr<const RefactorError> source;  // never null
  };

  // Copying, moving and destroying the error are defined once, in refactor_error.cpp: every
  // refactor and inspect step returns it, and each source that made these inline would
  // instantiate and emit the variant's machinery again.
  RefactorError(const RefactorError& other);
  RefactorError(RefactorError&& other) noexcept;
  RefactorError& operator=(const RefactorError& other);
  RefactorError& operator=(RefactorError&& other) noexcept;
  ~RefactorError();

  static RefactorError rejected(std::string_view message) { return RefactorError(Rejected{std::string(message)}); }
  // Any error of another component that offers message() and structured().
  template <class Error>
  static RefactorError upstream(const Error& error) {
    return RefactorError(Upstream{core::CarriedError::of(error)});
  }
  static RefactorError from_io_error(const platform::IoError& error) { return upstream(error); }
  static RefactorError unverified_output(std::filesystem::path directory, RefactorError source);

  const auto& kind() const { return kind_; }
  bool is_rejected() const { return std::holds_alternative<Rejected>(kind_); }

  // Rejected: the message; Upstream: the carried error's message; UnverifiedOutput: the
  // source's message, "; isolated output remains unverified: " and the folder as a plain path.
  std::string message() const;
  // Rejected(text), the carried error's structured form inside Upstream(...), and
  // UnverifiedOutput { directory, source }.
  std::string structured() const;
  // The error this one was caused by: none for Rejected, the source for UnverifiedOutput.
  // (An Upstream error's own cause stays with the component that made it.)
  const RefactorError* source() const;

 private:
  // One constructor for each form, so that making an error does not make a variant first.
  explicit RefactorError(Rejected error);
  explicit RefactorError(Upstream error);
  explicit RefactorError(UnverifiedOutput error);
  std::variant<Rejected, Upstream, UnverifiedOutput> kind_;
};

// A refusal with a fixed message, as a failed result of any refactor step.
inline std::unexpected<RefactorError> refusal(std::string_view message) {
  return std::unexpected(RefactorError::rejected(message));
}

}  // namespace norvex::refactor
