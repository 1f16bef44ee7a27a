/*
 * Carries a refactor failure as one of several alternatives and renders it as a plain message, a
 * structured form or a message led by its path. An unverified output wraps another error, so the
 * rendering and path lookups pass through it to the error inside, however deep the nesting goes.
 */
#include "refactor/refactor_error.hpp"

#include <utility>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"
#include "core/unicode_text.hpp"

namespace norvex::refactor {

RefactorError::RefactorError(Rejected error) : kind_(std::move(error)) {}
RefactorError::RefactorError(Upstream error) : kind_(std::move(error)) {}
RefactorError::RefactorError(UnverifiedOutput error) : kind_(std::move(error)) {}
// Copies of an unverified output share the wrapped error through its shared pointer. It is const,
// so no copy can change it for another.
RefactorError::RefactorError(const RefactorError& other) = default;
RefactorError::RefactorError(RefactorError&& other) noexcept = default;
RefactorError& RefactorError::operator=(const RefactorError& other) = default;
RefactorError& RefactorError::operator=(RefactorError&& other) noexcept = default;
RefactorError::~RefactorError() = default;

RefactorError RefactorError::unverified_output(std::filesystem::path directory, RefactorError source) {
  return RefactorError(
      UnverifiedOutput{std::move(directory), std::make_shared<const RefactorError>(std::move(source))});
}

std::string RefactorError::message() const {
  return std::visit(core::Overloaded{
                        [](const Rejected& r) { return r.message; },
                        [](const Upstream& u) { return u.inner.message; },
                        [](const UnverifiedOutput& u) {
                          // The cause comes first and the directory last; nested wrappers
                          // therefore add their directories from the inside out.
                          return u.source->message() + "; isolated output remains unverified: " + core::utf8_lossy(u.directory.native());
                        },
                    },
                    kind_);
}

std::string RefactorError::structured() const {
  return std::visit(core::Overloaded{
                        [](const Rejected& r) { return core::tuple_form("Rejected", core::quote_text(r.message)); },
                        [](const Upstream& u) { return core::tuple_form("Upstream", u.inner.structured); },
                        [](const UnverifiedOutput& u) {
                          return core::StructuredForm("UnverifiedOutput")
                              .text("directory", core::utf8_lossy(u.directory.native()))
                              .form("source", u.source->structured())
                              .str();
                        },
                    },
                    kind_);
}

// The pointer leads into this error or one it wraps, so it must not outlive them. An empty stored
// path is reported as null. For an unverified output the answer is the path of the cause, not the
// output directory.
const std::filesystem::path* RefactorError::path() const {
  if (const auto* r = std::get_if<Rejected>(&kind_)) return r->path.empty() ? nullptr : &r->path;
  if (const auto* u = std::get_if<Upstream>(&kind_)) return u->path.empty() ? nullptr : &u->path;
  if (const auto* u = std::get_if<UnverifiedOutput>(&kind_)) return u->source->path();
  return nullptr;
}

// A rejection "bad" about a.json reads "a.json: bad". Without a path it is the same as message().
std::string RefactorError::located_message() const {
  if (const auto* u = std::get_if<UnverifiedOutput>(&kind_)) {
    return u->source->located_message() + "; isolated output remains unverified: " + core::utf8_lossy(u->directory.native());
  }
  const std::filesystem::path* about = path();
  if (about == nullptr) return message();
  return core::utf8_lossy(about->native()) + ": " + message();
}

// Fills in a path only for a rejection that has none yet, so the innermost caller to name a file
// wins; other kinds pass through unchanged. It works on an rvalue, which is moved into the result.
RefactorError RefactorError::about(const std::filesystem::path& path) && {
  if (auto* r = std::get_if<Rejected>(&kind_); r != nullptr && r->path.empty()) r->path = path;
  return std::move(*this);
}

// The wrapped error stays owned by this one; the other kinds have no source and give null.
const RefactorError* RefactorError::source() const {
  if (const auto* u = std::get_if<UnverifiedOutput>(&kind_)) return u->source.get();
  return nullptr;
}

}  // namespace norvex::refactor
