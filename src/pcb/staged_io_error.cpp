/*
 * Renders a staged I/O failure in two ways: as a sentence led by the first cause, and as a
 * structured form that also keeps the failed path and operation.
 */
#include "pcb/staged_io_error.hpp"

#include "core/error_text.hpp"

namespace norvex::pcb {

std::string StagedIoError::message() const {
  std::string text = source.display();
  if (cleanup_failure) {
    text += "; the staged file " + cleanup_failure->path.string() +
            " could not be removed: " + cleanup_failure->source.display();
  }
  return text;
}

std::string StagedIoError::structured() const {
  core::StructuredForm form("StagedIoError");
  form.text("path", path.string()).text("operation", operation).io_error("source", source);
  if (cleanup_failure) {
    form.form("cleanup_failure", core::StructuredForm("CleanupFailure")
                                     .text("path", cleanup_failure->path.string())
                                     .io_error("source", cleanup_failure->source)
                                     .str());
  } else {
    // Written out even without a cleanup failure, so that the form has the same four fields in
    // both cases.
    form.form("cleanup_failure", "None");
  }
  return form.str();
}

}  // namespace norvex::pcb
