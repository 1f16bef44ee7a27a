#pragma once

#include <string>
#include <string_view>

namespace norvex::platform {

// The kinds of operating-system failure, named the same on every system we run on,
// so that error texts read alike whatever errno value produced them.
enum class IoErrorKind {
  NotFound,
  PermissionDenied,
  ConnectionRefused,
  ConnectionReset,
  AlreadyExists,
  WouldBlock,
  NotADirectory,
  IsADirectory,
  DirectoryNotEmpty,
  ReadOnlyFilesystem,
  StorageFull,
  FileTooLarge,
  ResourceBusy,
  CrossesDevices,
  TooManyLinks,
  InvalidFilename,
  InvalidInput,
  InvalidData,
  UnexpectedEof,
  BrokenPipe,
  Interrupted,
  Unsupported,
  OutOfMemory,
  WriteZero,
  Other,
  Uncategorized,
};

std::string_view io_error_kind_name(IoErrorKind kind);

// An I/O failure: either reported by the operating system with its error number, or raised
// by our own code with a kind and a fixed message (a short write, an unexpected end of file).
struct IoError {
  enum class Form { Os, Simple };
  Form form = Form::Os;
  int code = 0;
  IoErrorKind kind = IoErrorKind::Other;
  std::string message;  // the system's text for Os, the fixed text for Simple

  static IoError from_errno(int code);
  static IoError last();  // from the current errno
  static IoError simple(IoErrorKind kind, std::string message);

  bool is(IoErrorKind k) const { return kind == k; }
  // The text shown to users: "No such file or directory (os error 2)" or the fixed message.
  std::string display() const;
};

}  // namespace norvex::platform
