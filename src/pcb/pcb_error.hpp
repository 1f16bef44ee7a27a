#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace norvex::pcb {

// Where a failure of the board-file layer arose. Every field is optional; a context with all
// fields absent is the default context, used where an internal guarantee fails.
struct PcbErrorContext {
  std::optional<std::string> operation;
  std::optional<std::string> path;
  std::optional<std::string> stream;
  std::optional<std::string> section;
  std::optional<std::uint64_t> record_index;
  std::optional<std::uint64_t> byte_offset;
  std::optional<std::uint32_t> record_type;
  std::optional<std::string> field;

  bool operator==(const PcbErrorContext&) const = default;
};

struct PcbErrorDetail {
  PcbErrorContext context;
  std::string message;

  bool operator==(const PcbErrorDetail&) const = default;
};

// The kinds in the order of their numeric tags (alphabetical by name).
enum class PcbErrorKind : std::uint8_t {
  Decode,
  Decompression,
  InvalidJsonSyntax,
  InvalidJsonValue,
  InvalidLayer,
  InvalidOwnership,
  InvalidValue,
  Invariant,
  Io,
  MalformedRecord,
  MissingEntropy,
  Ole,
  TruncatedRecord,
  UnknownRecordType,
  UnsupportedVersion,
};
inline constexpr std::size_t kPcbErrorKindCount = 15;

// "TruncatedRecord" (the structured form) and "truncated record" (the printed label).
std::string_view pcb_error_kind_name(PcbErrorKind kind);
std::string_view pcb_error_kind_label(PcbErrorKind kind);

// The error of every fallible operation on board and footprint-library files: a kind and one
// owned detail, so that the value stays two words wide however deep it is returned. Copies are
// deep.
class PcbError {
 public:
  PcbError(PcbErrorKind kind, PcbErrorDetail detail);
  PcbError(const PcbError& other);
  PcbError& operator=(const PcbError& other);
  PcbError(PcbError&&) noexcept = default;
  PcbError& operator=(PcbError&&) noexcept = default;
  ~PcbError() = default;

  PcbErrorKind kind() const { return kind_; }
  const PcbErrorDetail& detail() const { return *detail_; }
  const PcbErrorContext& context() const { return detail_->context; }

  // The printed text: label, ": ", message, then " [stream=..., offset=...]" when the context
  // names a stream.
  std::string message() const;
  std::string structured() const;

 private:
  PcbErrorKind kind_;
  std::unique_ptr<PcbErrorDetail> detail_;
};

template <class T>
using PcbResult = std::expected<T, PcbError>;
using PcbStatus = std::expected<void, PcbError>;

inline PcbErrorContext default_error_context() { return {}; }
PcbErrorContext error_context_for_stream(std::string_view operation, std::string_view section, std::string stream);
// A copy of the context that names the byte offset and the field being read.
PcbErrorContext error_context_at_field(const PcbErrorContext& context, std::uint64_t byte_offset,
                                       std::string_view field);
PcbErrorContext clone_error_context(const PcbErrorContext& context);
PcbErrorDetail new_error_detail(PcbErrorContext context, std::string_view message);
// A new error of the kind holding a deep copy of the detail; the caller keeps its detail.
PcbError pcb_error_from_detail(PcbErrorKind kind, const PcbErrorDetail& detail);
// Shorthand for the common pattern: a context, a message, a kind.
PcbError make_pcb_error(PcbErrorKind kind, PcbErrorContext context, std::string_view message);

// The error of the PCB text codec and of UTF-16 text decoding.
struct PcbTextError {
  struct Truncated {
    std::uint64_t offset = 0;
  };
  struct TooLong {
    std::uint64_t bytes = 0;
  };
  struct OddLength {
    std::uint64_t bytes = 0;
  };
  struct UnpairedSurrogate {
    std::uint64_t offset = 0;
  };
  std::variant<Truncated, TooLong, OddLength, UnpairedSurrogate> kind;

  std::string message() const;
  std::string structured() const;
};

}  // namespace norvex::pcb
