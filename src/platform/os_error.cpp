/*
 * Turns errno values into IoError records holding a kind and the system's text, and turns records
 * and kinds back into words. A number given to from_errno is classified and its text fetched at
 * once, so display later needs only the stored fields. Errors raised by the program itself enter
 * through simple with a kind and message of their own. The one state read from outside is the
 * calling thread's errno, so last has to be called before another library call can overwrite it.
 */
#include "platform/os_error.hpp"

#include <cerrno>
#include <cstring>
#include <string>

namespace norvex::platform {

std::string_view io_error_kind_name(IoErrorKind kind) {
  switch (kind) {
    case IoErrorKind::NotFound: return "NotFound";
    case IoErrorKind::PermissionDenied: return "PermissionDenied";
    case IoErrorKind::ConnectionRefused: return "ConnectionRefused";
    case IoErrorKind::ConnectionReset: return "ConnectionReset";
    case IoErrorKind::AlreadyExists: return "AlreadyExists";
    case IoErrorKind::WouldBlock: return "WouldBlock";
    case IoErrorKind::NotADirectory: return "NotADirectory";
    case IoErrorKind::IsADirectory: return "IsADirectory";
    case IoErrorKind::DirectoryNotEmpty: return "DirectoryNotEmpty";
    case IoErrorKind::ReadOnlyFilesystem: return "ReadOnlyFilesystem";
    case IoErrorKind::StorageFull: return "StorageFull";
    case IoErrorKind::FileTooLarge: return "FileTooLarge";
    case IoErrorKind::ResourceBusy: return "ResourceBusy";
    case IoErrorKind::CrossesDevices: return "CrossesDevices";
    case IoErrorKind::TooManyLinks: return "TooManyLinks";
    case IoErrorKind::InvalidFilename: return "InvalidFilename";
    case IoErrorKind::InvalidInput: return "InvalidInput";
    case IoErrorKind::InvalidData: return "InvalidData";
    case IoErrorKind::UnexpectedEof: return "UnexpectedEof";
    case IoErrorKind::BrokenPipe: return "BrokenPipe";
    case IoErrorKind::Interrupted: return "Interrupted";
    case IoErrorKind::Unsupported: return "Unsupported";
    case IoErrorKind::OutOfMemory: return "OutOfMemory";
    case IoErrorKind::WriteZero: return "WriteZero";
    case IoErrorKind::Other: return "Other";
    case IoErrorKind::Uncategorized: return "Uncategorized";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast. The switch has no
  // default, so a compiler can warn when a new kind lacks a name.
  return "Other";
}

namespace {

// Numbers may share a kind: EACCES and EPERM both give PermissionDenied, and only IoError::code
// still tells them apart.
IoErrorKind kind_of_errno(int code) {
  switch (code) {
    case ENOENT: return IoErrorKind::NotFound;
    case EACCES:
    case EPERM: return IoErrorKind::PermissionDenied;
    case ECONNREFUSED: return IoErrorKind::ConnectionRefused;
    case ECONNRESET: return IoErrorKind::ConnectionReset;
    case EEXIST: return IoErrorKind::AlreadyExists;
    // On Linux EWOULDBLOCK is the same number, so it lands here too, and a second label for it
    // would not compile.
    case EAGAIN: return IoErrorKind::WouldBlock;
    case ENOTDIR: return IoErrorKind::NotADirectory;
    case EISDIR: return IoErrorKind::IsADirectory;
    case ENOTEMPTY: return IoErrorKind::DirectoryNotEmpty;
    case EROFS: return IoErrorKind::ReadOnlyFilesystem;
    case ENOSPC:
    case EDQUOT: return IoErrorKind::StorageFull;
    case EFBIG: return IoErrorKind::FileTooLarge;
    case EBUSY: return IoErrorKind::ResourceBusy;
    case EXDEV: return IoErrorKind::CrossesDevices;
    case EMLINK: return IoErrorKind::TooManyLinks;
    case ENAMETOOLONG: return IoErrorKind::InvalidFilename;
    case EINVAL: return IoErrorKind::InvalidInput;
    case EPIPE: return IoErrorKind::BrokenPipe;
    case EINTR: return IoErrorKind::Interrupted;
    case ENOSYS:
    case EOPNOTSUPP: return IoErrorKind::Unsupported;
    case ENOMEM: return IoErrorKind::OutOfMemory;
    default: return IoErrorKind::Uncategorized;
  }
}

}  // namespace

IoError IoError::from_errno(int code) {
  IoError e;
  e.form = Form::Os;
  e.code = code;
  e.kind = kind_of_errno(code);
  char buffer[256];
  // GNU strerror_r returns the text, which may or may not live in the buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  // Copied into the string now, since the text may sit in the buffer, which ends with this call.
  e.message = text;
  return e;
}

IoError IoError::last() { return from_errno(errno); }

IoError IoError::simple(IoErrorKind kind, std::string message) {
  IoError e;
  // The code stays 0 for this form, and display leaves it out.
  e.form = Form::Simple;
  e.kind = kind;
  e.message = std::move(message);
  return e;
}

std::string IoError::display() const {
  if (form == Form::Os) return message + " (os error " + std::to_string(code) + ")";
  return message;
}

}  // namespace norvex::platform
