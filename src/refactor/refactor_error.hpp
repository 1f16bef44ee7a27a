#pragma once

// The one error value of the refactor command and of the inspect command's writers. A refusal
// of our own checks carries its finished message, and the file it refuses when there is one; an
// error of another component is carried whole with its two texts; a failure after the isolated
// output folder exists says that the folder is left unverified. Only the command handlers turn
// it into printed text.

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
    // The file (or the folder, or the path a reference leads to) the refusal is about; empty when
    // it is about none. Kept beside the message, which stays the rule's own text.
    std::filesystem::path path;
  };
  struct Upstream {
    core::CarriedError inner;
    // The file the error came from, when its own texts do not name it (a sheet whose records
    // cannot be read); empty otherwise.
    std::filesystem::path path;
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

  static RefactorError rejected(std::string_view message) { return RefactorError(Rejected{std::string(message), {}}); }
  static RefactorError rejected_at(const std::filesystem::path& path, std::string_view message) {
    return RefactorError(Rejected{std::string(message), path});
  }
  // Any error of another component that offers message() and structured().
  template <class Error>
  static RefactorError upstream(const Error& error) {
    return RefactorError(Upstream{core::CarriedError::of(error), {}});
  }
  // The same, about the file `path`, which the error's texts do not name.
  template <class Error>
  static RefactorError upstream_at(const std::filesystem::path& path, const Error& error) {
    return RefactorError(Upstream{core::CarriedError::of(error), path});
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
  // The file the error is about: a refusal's own, an Upstream error's when its texts do not name
  // it, an unverified output's source's; none for a refusal about no file.
  const std::filesystem::path* path() const;
  // The message as a command tells it: "{path}: " before it when the error is about a file, so
  // that the user learns which source was refused.
  std::string located_message() const;
  // A refusal about no file yet made about `path`, the file the refusing stage was working on;
  // any other error unchanged.
  RefactorError about(const std::filesystem::path& path) &&;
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
// The same, about the file the rule refuses.
inline std::unexpected<RefactorError> refusal_at(const std::filesystem::path& path, std::string_view message) {
  return std::unexpected(RefactorError::rejected_at(path, message));
}

}  // namespace norvex::refactor
