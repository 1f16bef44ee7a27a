#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <variant>

namespace norvex::core {

// The one error type of the compound-file reader and writer. Other components carry it inside
// their own errors and show its message or its structured form.
struct CompoundFileError {
  struct Io { std::string message; };
  struct TooSmall { std::uint64_t len; };
  struct InvalidMagic {};
  struct UnsupportedSectorShift { std::uint16_t sector_shift; };
  struct SectorOutOfBounds { std::uint32_t sector; };
  struct ChainCycle { std::uint32_t start_sector; };
  struct PathNotFound { std::string path; };
  struct NotAStream { std::string path; };
  struct StreamSizeMismatch {
    std::string path;
    std::uint64_t expected;
    std::uint64_t actual;
  };
  struct InvalidPath {
    std::string path;
    std::string reason;
  };
  struct LayoutDidNotConverge {};
  // A directory the reader refuses to walk: a root whose children lie outside the directory,
  // an entry shared by several storages, or paths beyond the directory budget.
  struct InvalidDirectory {
    std::uint32_t entry;
    std::string reason;
  };

  using Kind = std::variant<Io, TooSmall, InvalidMagic, UnsupportedSectorShift, SectorOutOfBounds,
                            ChainCycle, PathNotFound, NotAStream, StreamSizeMismatch, InvalidPath,
                            LayoutDidNotConverge, InvalidDirectory>;
  Kind kind;

  // Making, copying, moving and destroying the error are defined once, in compound_file_error.cpp:
  // the errors of every reader of these files carry it, and each source that made these inline
  // would instantiate and emit the variant's machinery again.
  CompoundFileError();
  CompoundFileError(Kind error_kind);
  // One constructor for each alternative, so that making an error does not make a variant.
  CompoundFileError(Io error);
  CompoundFileError(TooSmall error);
  CompoundFileError(InvalidMagic error);
  CompoundFileError(UnsupportedSectorShift error);
  CompoundFileError(SectorOutOfBounds error);
  CompoundFileError(ChainCycle error);
  CompoundFileError(PathNotFound error);
  CompoundFileError(NotAStream error);
  CompoundFileError(StreamSizeMismatch error);
  CompoundFileError(InvalidPath error);
  CompoundFileError(LayoutDidNotConverge error);
  CompoundFileError(InvalidDirectory error);
  CompoundFileError(const CompoundFileError& other);
  CompoundFileError(CompoundFileError&& other) noexcept;
  CompoundFileError& operator=(const CompoundFileError& other);
  CompoundFileError& operator=(CompoundFileError&& other) noexcept;
  ~CompoundFileError();

  // What a command prints after its own prefix.
  std::string message() const;
  // The debug form, built with the shared structured-form writer.
  std::string structured() const;
};

template <class T>
using CfbResult = std::expected<T, CompoundFileError>;

// The three reasons a path given to the writer can be refused.
inline constexpr const char* kPathHasBackslash = "path contains a backslash";
inline constexpr const char* kPathComponentHasNul = "path component contains NUL";
inline constexpr const char* kPathComponentTooLong = "path component exceeds 31 UTF-16 code units";

// The reasons a directory is refused.
inline constexpr const char* kEntryShared = "entry is reachable from more than one storage";
inline constexpr const char* kDirectoryPathsTooLong = "entry paths exceed 268435456 bytes";
inline constexpr const char* kRootChildOutside = "root entry's child link is outside the directory";
inline constexpr const char* kNoRootEntry = "directory holds no root entry";
inline constexpr const char* kRootNotRootStorage = "root entry is not a root storage";
inline constexpr const char* kRootStreamShort = "root entry's stream has fewer sectors than its size needs";

}  // namespace norvex::core
