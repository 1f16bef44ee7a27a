#include "design_review/validation/review_validation.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

#include "core/json.hpp"
#include "core/json_string_decoder.hpp"
#include "core/json_text_reader.hpp"
#include "core/processor_features.hpp"
#include "core/unicode_text.hpp"
#include "design_review/notes/notes_builder.hpp"
#include "design_review/pcb_context/routing_context_check.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design_review::validation {

using design::CompilationC0;
using design::ContractLimits;
using documents::ReviewArtifact;
using documents::ReviewArtifactKind;

namespace {

constexpr std::string_view kTaggedSchema = "norvex_tembly.schdoc.interop.a0";

using ScopeKey = std::tuple<ReviewArtifactKind, std::string, std::optional<std::vector<std::string>>,
                            std::optional<std::string>, std::optional<std::string>>;

ScopeKey scope_of(const ReviewArtifact& a) {
  return {a.kind, a.definition_ref, a.instance_path, a.realized_page_ref, a.document_path};
}

bool blank(std::string_view text) { return core::trim_unicode_white_space(text).empty(); }

ReviewResult<void> check_incoming_limits(const ContractLimits& limits) {
  if (auto valid = design::validate_contract_limits(limits); !valid) {
    return std::unexpected(ReviewError::of(valid.error()));
  }
  return {};
}

// The file of a written artifact, read back whole but never past the read limit.
ReviewResult<std::string> read_written(const publication::ReviewOutputRoot& root, std::string_view file,
                                       std::uint64_t limit, std::string_view too_long) {
  auto read = publication::read_published_file(root, file, limit);
  if (!read) return platform::forward_error(read);
  if (read->exceeded) return review_failure(std::string(too_long));
  return std::move(read->bytes);
}

}  // namespace

ReviewResult<void> check_artifact_scope(const ReviewArtifact& scope, const CompilationC0& compilation,
                                        const inventory::DefinitionIndex& definitions,
                                        std::uint64_t max_hierarchy_levels, const ReviewOperationPlan* plan) {
  if (scope.definition_ref.empty() || (scope.realized_page_ref && scope.realized_page_ref->empty()) ||
      (scope.document_path && scope.document_path->empty())) {
    return review_failure("Review scope references and source paths must be nonempty");
  }
  auto definition = definitions.find(scope.definition_ref);
  if (!definition) return platform::forward_error(definition);
  if (scope.instance_path) {
    const auto& path = *scope.instance_path;
    if (path.size() > max_hierarchy_levels || std::any_of(path.begin(), path.end(), [](const auto& s) { return s.empty(); })) {
      return review_failure("Review occurrence path is invalid or exceeds existing limits");
    }
    auto current = definitions.find(compilation.root_definition_ref);
    if (!current) return platform::forward_error(current);
    for (const auto& step : path) {
      const auto* instance = definitions.find_instance(**current, step);
      if (!instance || !instance->definition_ref) {
        return review_failure("Review occurrence step does not select a child definition");
      }
      current = definitions.find(*instance->definition_ref);
      if (!current) return platform::forward_error(current);
    }
    if ((*current)->id != scope.definition_ref) return review_failure("Review occurrence resolves to another definition");
  }
  if (scope.realized_page_ref) {
    const auto* page = definitions.find_page(**definition, *scope.realized_page_ref);
    if (!page) return review_failure("Review realized page is unresolved");
    if (!scope.document_path || *scope.document_path != page->document_path) {
      return review_failure("Review page and source document disagree");
    }
  }
  if (scope.kind == ReviewArtifactKind::SystemSchematic || scope.kind == ReviewArtifactKind::SystemAssembly) {
    if (!(*definition)->system || (*definition)->id != compilation.root_definition_ref || scope.instance_path ||
        scope.realized_page_ref || !plan || !plan->retained_root) {
      return review_failure("System drawing inventory requires the retained root operation plan");
    }
    return {};
  }
  if (!scope.document_path) return review_failure("Review artifact requires its source document path");
  if (scope.kind == ReviewArtifactKind::SchematicGraphics && (*definition)->system && !scope.instance_path &&
      !scope.realized_page_ref) {
    // A page of a board project the System could not prepare: listed on the root, never drawn.
    if ((*definition)->id != compilation.root_definition_ref || !plan || !plan->retained_root ||
        !std::holds_alternative<documents::ArtifactUnavailable>(scope.status)) {
      return review_failure("An unprepared board page requires the retained System root and stays unavailable");
    }
    return {};
  }
  const auto& schematic = definitions.schematic_documents(**definition);
  const auto& boards = definitions.board_documents(**definition);
  const std::string& document = *scope.document_path;
  bool fits = !(*definition)->system;
  switch (scope.kind) {
    case ReviewArtifactKind::SourceDocumentJson:
      fits = fits && !scope.instance_path && !scope.realized_page_ref &&
             (schematic.contains(document) || boards.contains(document));
      break;
    case ReviewArtifactKind::Notes:
      fits = fits && !scope.instance_path && !scope.realized_page_ref && schematic.contains(document);
      break;
    case ReviewArtifactKind::SchematicGraphics:
      fits = fits && scope.instance_path && scope.realized_page_ref && schematic.contains(document);
      break;
    default:
      fits = fits && !scope.instance_path && !scope.realized_page_ref && boards.contains(document);
      break;
  }
  if (!fits) return review_failure("Review artifact has invalid kind or scope");
  return {};
}

ReviewResult<void> check_written_review_path(std::string_view relative, const publication::ReviewOutputRoot& root,
                                             const publication::ReviewPathSet& published, SeenPaths& seen) {
  if (auto portable = publication::check_review_output_path(relative); !portable) return portable;
  if (!seen.folded.insert(core::ascii_lower(relative)).second) return review_failure("Review output paths alias one another");
  if (!published.contains(relative)) return review_failure("Review file was not published by this operation");
  auto folder = root.folder_of(relative, false);
  if (!folder) return platform::forward_error(folder);
  return publication::check_published_regular_file(*folder, publication::last_segment(relative));
}

ReviewResult<void> check_artifact_reason(std::string_view reason) {
  if (blank(reason)) return review_failure("Artifact reason must be nonempty");
  return {};
}

namespace {

// What the shape check asks of an envelope, taken in one pass of the reader.
struct EnvelopeShape {
  bool object = false;
  std::size_t members = 0;
  bool schema = false;
  bool schema_exact = false;  // a string equal to the tagged schema
  bool document = false;
  bool document_object = false;
  std::size_t document_members = 0;
  bool header = false;
  bool header_object = false;
  bool objects = false;
  bool objects_array = false;
  bool entries_objects = true;
};

// The value at hand when it is an object (`is_object` says whether it was), each member's name
// handed to `member`, which reads or steps over its value; any other value is stepped over.
template <class Member>
bool read_object_members(core::JsonTextReader& reader, bool& is_object, Member&& member) {
  core::JsonValueKind kind;
  if (!reader.peek_kind(kind)) return false;
  is_object = kind == core::JsonValueKind::Object;
  if (!is_object) return reader.skip_value();
  if (!reader.begin_object()) return false;
  bool first = true;
  bool has = false;
  std::string_view key;
  while (reader.next_key(first, key, has) && has) {
    if (!member(key)) return false;
  }
  return !reader.failed();
}

bool read_objects_member(core::JsonTextReader& reader, EnvelopeShape& shape) {
  core::JsonValueKind kind;
  if (!reader.peek_kind(kind)) return false;
  shape.objects_array = kind == core::JsonValueKind::Array;
  if (!shape.objects_array) return reader.skip_value();
  if (!reader.begin_array()) return false;
  bool first = true;
  bool has = false;
  while (reader.next_element(first, has) && has) {
    if (!reader.peek_kind(kind)) return false;
    if (kind != core::JsonValueKind::Object) shape.entries_objects = false;
    if (!reader.skip_value()) return false;
  }
  return !reader.failed();
}

bool read_document_member(core::JsonTextReader& reader, EnvelopeShape& shape) {
  return read_object_members(reader, shape.document_object, [&](std::string_view key) {
    ++shape.document_members;
    if (key == "Header" && !shape.header) {
      shape.header = true;
      core::JsonValueKind kind;
      if (!reader.peek_kind(kind)) return false;
      shape.header_object = kind == core::JsonValueKind::Object;
    } else if (key == "Objects" && !shape.objects) {
      shape.objects = true;
      return read_objects_member(reader, shape);
    }
    return reader.skip_value();
  });
}

// The envelope's members read as they stand, nothing built: the document's rows are only
// stepped over. The reader is the one strict parsing uses, so the text is refused by the same
// faults; the shape is judged only once the whole text has been read, so that such a fault
// anywhere is reported before any fault of the shape.
std::expected<EnvelopeShape, core::JsonSyntaxError> read_envelope_shape(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::unexpected(core::json_byte_order_mark_error());
  core::JsonTextReader reader(bytes);
  EnvelopeShape shape;
  const bool read = read_object_members(reader, shape.object, [&](std::string_view key) {
    ++shape.members;
    if (key == "schema" && !shape.schema) {
      shape.schema = true;
      core::JsonValueKind kind;
      if (!reader.peek_kind(kind)) return false;
      if (kind != core::JsonValueKind::String) return reader.skip_value();
      std::string_view schema;
      if (!reader.read_string(schema)) return false;
      shape.schema_exact = schema == kTaggedSchema;
      return true;
    }
    if (key == "document" && !shape.document) {
      shape.document = true;
      return read_document_member(reader, shape);
    }
    return reader.skip_value();
  });
  if (!read || !reader.finish()) return std::unexpected(core::json_syntax_error_of(reader));
  return shape;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The bits of the 64 bytes in two halves that equal `byte`.
[[gnu::target("avx2")]] inline std::uint64_t bytes_equal(__m256i low, __m256i high, char byte) {
  const __m256i wanted = _mm256_set1_epi8(byte);
  const auto low_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
  const auto high_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
  return low_bits | (std::uint64_t{high_bits} << 32);
}

// The bits of the 32 bytes from `low` to `high` (unsigned, both included): moved so that the
// range starts at the least signed byte, then told by one signed comparison.
[[gnu::target("avx2")]] inline std::uint32_t half_between(__m256i half, char low, char high) {
  const __m256i moved = _mm256_add_epi8(half, _mm256_set1_epi8(static_cast<char>(-128 - low)));
  const __m256i top = _mm256_set1_epi8(static_cast<char>(-128 + (high - low)));
  return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(moved, top)));
}

[[gnu::target("avx2")]] inline std::uint64_t bytes_between(__m256i low_half, __m256i high_half, char low, char high) {
  return half_between(low_half, low, high) | (std::uint64_t{half_between(high_half, low, high)} << 32);
}
#endif

// A text the strict check has passed, followed through its structure alone: it is one
// well-formed value of valid UTF-8, so its strings are stepped over to their closing quotation
// marks and its other scalars to the byte that ends them, nothing decoded. The shape is given only
// where the full reading could not refuse the text: a text nested as deep as that reading allows,
// holding a number it might find out of range, an escaped code point, or a name written with an
// escape, gives none, and is read in full.
class StructureScan {
 public:
  explicit StructureScan(std::string_view text) : text_(text) {}

  bool failed() const { return failed_; }

  bool peek(char& c) {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return fail();
    c = text_[pos_];
    return true;
  }

  // The string at hand, its bytes as they stand between the quotation marks; `raw` says whether
  // they hold no escape at all.
  bool string(std::string_view& bytes, bool& raw) {
    char c = 0;
    if (!peek(c) || c != '"') return fail();
    const std::size_t start = ++pos_;
    raw = true;
    for (;;) {
      pos_ += core::json_plain_run_length(text_, pos_);
      if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\\')) return fail();
      if (text_[pos_++] == '"') break;
      raw = false;
      if (pos_ >= text_.size() || text_[pos_] == 'u') return fail();
      ++pos_;
    }
    bytes = text_.substr(start, pos_ - 1 - start);
    return true;
  }

  // Steps over the value at hand, containers and all.
  bool skip_value() {
    const std::size_t base = depth_;
#if defined(__x86_64__) && defined(__GNUC__)
    if (char c = 0; peek(c) && (c == '{' || c == '[') && core::has_avx2() && skip_container_in_blocks()) return true;
#endif
    do {
      char c = 0;
      if (!peek(c)) return false;
      if (c == '"') {
        std::string_view bytes;
        bool raw = false;
        if (!string(bytes, raw)) return false;
      } else if (c == '{' || c == '[') {
        if (!open()) return false;
      } else if (c == '}' || c == ']') {
        if (depth_ <= base) return fail();
        --depth_;
        ++pos_;
      } else if (c == ',' || c == ':') {
        if (depth_ <= base) return fail();
        ++pos_;
      } else if (!scalar()) {
        return false;
      }
    } while (depth_ > base);
    return true;
  }

  // At the opening brace or bracket of a container, or of none (`is` false, the value stepped over).
  bool enter(char opening, bool& is) {
    char c = 0;
    if (!peek(c)) return false;
    is = c == opening;
    return is ? open() : skip_value();
  }

  // The next member's name of the object entered, or `has` false at its end.
  bool next_key(bool& first, std::string_view& key, bool& has) {
    if (!next(first, '}', has) || !has) return !failed_;
    bool raw = false;
    char c = 0;
    if (!string(key, raw) || !raw || !peek(c) || c != ':') return fail();
    ++pos_;
    return true;
  }

  // Whether the array entered has another element, stepping over the comma before it.
  bool next_element(bool& first, bool& has) { return next(first, ']', has); }

  // Only white space is left.
  bool finish() {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
    return pos_ == text_.size() && depth_ == 0 && !failed_;
  }

 private:
  static bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

  bool fail() {
    failed_ = true;
    return false;
  }

  bool open() {
    // The full reading lets one level fewer be open than the strict check does.
    if (depth_ + 1 >= core::JsonTextReader::kDefaultNestingAllowance) return fail();
    ++depth_;
    ++pos_;
    return true;
  }

#if defined(__x86_64__) && defined(__GNUC__)
  // The container that opens at the byte at hand, stepped over 64 bytes at a time: its strings are
  // told by their quotation marks, one that a backslash escapes by the odd run of backslashes
  // before it, and the brackets outside them are counted to the one that closes the container.
  // Where the scan byte by byte might refuse what the container holds (an escaped code point, a
  // control byte in a string, a number with an exponent, a stretch of 64 bytes that may all be one
  // number's, nesting past the reading's allowance) or the text ends first, it gives up and leaves
  // the scan where it was, for the scan byte by byte to read the container and find what it finds.
  [[gnu::target("avx2")]] bool skip_container_in_blocks() {
    constexpr std::uint64_t kOddBits = 0xAAAAAAAAAAAAAAAAULL;
    std::size_t depth = depth_;
    std::uint64_t next_escaped = 0;  // the first byte of the next block is escaped
    std::uint64_t in_string = 0;     // all bits set while the block before ended inside a string
    std::uint64_t last_digit = 0;    // the block before ended in a digit outside strings
    for (std::size_t block = pos_; block < text_.size(); block += 64) {
      char padded[64];
      const char* bytes = text_.data() + block;
      if (text_.size() - block < 64) {
        std::memset(padded, ' ', sizeof padded);
        std::memcpy(padded, bytes, text_.size() - block);
        bytes = padded;
      }
      const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
      const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
      // The bytes a backslash escapes: after each run of backslashes, the byte after its odd ones.
      const std::uint64_t backslash = bytes_equal(low, high, '\\');
      std::uint64_t escaped = next_escaped;
      next_escaped = 0;
      if (backslash != 0) {
        const std::uint64_t starts = backslash & ~escaped;
        const std::uint64_t codes = (((starts << 1) | kOddBits) - starts) ^ kOddBits;
        escaped = codes ^ (backslash | escaped);
        next_escaped = (codes & backslash) >> 63;
      }
      // Inside strings: from an unescaped quotation mark that opens one up to the one that closes it.
      std::uint64_t quotes = bytes_equal(low, high, '"') & ~escaped;
      for (int step = 1; step < 64; step *= 2) quotes ^= quotes << step;
      const std::uint64_t inside = quotes ^ in_string;
      in_string = static_cast<std::uint64_t>(-static_cast<std::int64_t>(inside >> 63));
      const std::uint64_t digits = bytes_between(low, high, '0', '9') & ~inside;
      const std::uint64_t exponents = (bytes_equal(low, high, 'e') | bytes_equal(low, high, 'E')) & ~inside;
      const std::uint64_t signs = bytes_equal(low, high, '-') | bytes_equal(low, high, '+') | bytes_equal(low, high, '.');
      if ((escaped & bytes_equal(low, high, 'u')) != 0 || (bytes_between(low, high, 0, 0x1F) & inside) != 0 ||
          (exponents & ((digits << 1) | last_digit)) != 0 || ((digits | exponents | (signs & ~inside)) == ~std::uint64_t{0})) {
        return false;
      }
      last_digit = digits >> 63;
      const std::uint64_t opening = (bytes_equal(low, high, '{') | bytes_equal(low, high, '[')) & ~inside;
      const std::uint64_t closing = (bytes_equal(low, high, '}') | bytes_equal(low, high, ']')) & ~inside;
      for (std::uint64_t brackets = opening | closing; brackets != 0; brackets &= brackets - 1) {
        const std::uint64_t bit = brackets & -brackets;
        if ((opening & bit) != 0) {
          if (depth + 1 >= core::JsonTextReader::kDefaultNestingAllowance) return false;
          ++depth;
        } else if (--depth == depth_) {
          pos_ = block + static_cast<std::size_t>(std::countr_zero(bit)) + 1;
          return true;
        }
      }
    }
    return false;
  }
#endif

  bool next(bool& first, char closing, bool& has) {
    char c = 0;
    if (!peek(c)) return false;
    if (c == closing) {
      --depth_;
      ++pos_;
      has = false;
      return true;
    }
    if (!first) {
      if (c != ',') return fail();
      ++pos_;
    }
    first = false;
    has = true;
    return true;
  }

  // A number or a literal, to the byte that ends it. A number with an exponent, or one long enough
  // to pass the range of a double, is left to the full reading.
  bool scalar() {
    const std::size_t start = pos_;
    bool exponent = false;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == ',' || c == ']' || c == '}' || is_space(c)) break;
      exponent = exponent || c == 'e' || c == 'E';
      ++pos_;
    }
    const bool number = text_[start] == '-' || (text_[start] >= '0' && text_[start] <= '9');
    if (pos_ == start || (number && (exponent || pos_ - start > 300))) return fail();
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  bool failed_ = false;
};

template <class Member>
bool scan_object_members(StructureScan& scan, bool& is_object, Member&& member) {
  if (!scan.enter('{', is_object) || !is_object) return !scan.failed();
  bool first = true;
  bool has = false;
  std::string_view key;
  while (scan.next_key(first, key, has) && has) {
    if (!member(key)) return false;
  }
  return !scan.failed();
}

std::optional<EnvelopeShape> scan_envelope_shape(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  StructureScan scan(bytes);
  EnvelopeShape shape;
  const auto objects = [&]() {
    if (!scan.enter('[', shape.objects_array) || !shape.objects_array) return !scan.failed();
    bool first = true;
    bool has = false;
    while (scan.next_element(first, has) && has) {
      char c = 0;
      if (!scan.peek(c)) return false;
      if (c != '{') shape.entries_objects = false;
      if (!scan.skip_value()) return false;
    }
    return !scan.failed();
  };
  const auto document = [&]() {
    return scan_object_members(scan, shape.document_object, [&](std::string_view key) {
      ++shape.document_members;
      if (key == "Header" && !shape.header) {
        shape.header = true;
        char c = 0;
        if (!scan.peek(c)) return false;
        shape.header_object = c == '{';
      } else if (key == "Objects" && !shape.objects) {
        shape.objects = true;
        return objects();
      }
      return scan.skip_value();
    });
  };
  const bool read = scan_object_members(scan, shape.object, [&](std::string_view key) {
    ++shape.members;
    if (key == "schema" && !shape.schema) {
      shape.schema = true;
      char c = 0;
      if (!scan.peek(c)) return false;
      if (c != '"') return scan.skip_value();
      std::string_view schema;
      bool raw = false;
      if (!scan.string(schema, raw) || !raw) return false;
      shape.schema_exact = schema == kTaggedSchema;
      return true;
    }
    if (key == "document" && !shape.document) {
      shape.document = true;
      return document();
    }
    return scan.skip_value();
  });
  if (!read || !scan.finish()) return std::nullopt;
  return shape;
}

}  // namespace

ReviewResult<void> check_tagged_source_shape(std::string_view bytes) {
  // The structure alone where it answers as the full reading would; else the full reading.
  std::optional<std::expected<EnvelopeShape, core::JsonSyntaxError>> scanned;
  if (auto fast = scan_envelope_shape(bytes)) scanned.emplace(*fast);
  auto shape = scanned ? std::move(*scanned) : read_envelope_shape(bytes);
  if (!shape) return std::unexpected(ReviewError::of(shape.error()));
  if (!shape->object) return review_failure("Tagged source envelope must be an object");
  if (shape->members != 2 || !shape->schema || !shape->document || !shape->schema_exact) {
    return review_failure("Tagged source envelope must contain only its exact schema and document");
  }
  if (!shape->document_object) return review_failure("Tagged source document must be an object");
  if (shape->document_members != 2 || !shape->header || !shape->header_object) {
    return review_failure("Tagged source document must contain exactly Header and Objects");
  }
  if (!shape->objects || !shape->objects_array) return review_failure("Tagged source Objects must be an array");
  if (!shape->entries_objects) return review_failure("Tagged source Objects entries must be objects");
  return {};
}

ReviewResult<void> check_tagged_source_envelope(std::string_view bytes, const ContractLimits& limits) {
  if (auto strict = design::validate_strict_json(bytes, limits); !strict) {
    return std::unexpected(ReviewError::of(strict.error()));
  }
  return check_tagged_source_shape(bytes);
}

// A written artifact: its paths are the plan's for its scope, each a file this review wrote, and
// what it holds reads back as its kind's document.
ReviewResult<void> check_written_artifact(const ValidationInputs& in, const ReviewOperationPlan& plan,
                                          const ReviewArtifact& artifact, const documents::ArtifactWritten& written,
                                          const GraphicsRequest* request, SeenPaths& seen,
                                          const graphics::PublishedReceipts& on_disk_receipts) {
  const auto& limits = in.limits;
  const std::uint64_t read_limit = std::min(limits.max_input_bytes, limits.max_output_bytes);
  const bool extra_paths = written.paint_ir || written.bindings;
  switch (artifact.kind) {
    case ReviewArtifactKind::SourceDocumentJson: {
      if (!artifact.document_path) return review_failure("Written source requires its exact source document");
      const auto* planned = plan.source_exports.find(artifact.definition_ref, *artifact.document_path);
      if (!planned) return review_failure("Written source scope is not in the operation plan");
      if (written.file != planned->file) return review_failure("Written source path does not match its exact definition/document plan");
      if (extra_paths) return review_failure("Only schematic graphics may declare Paint IR/bindings paths");
      if (auto path = check_written_review_path(written.file, in.root, in.published, seen); !path) return path;
      constexpr std::string_view too_long = "Source artifact exceeds the caller JSON byte limit";
      // The export this run checked and wrote, found on disk with the digest of what it wrote,
      // is the same bytes and would pass again: it is only digested as it is read.
      if (in.checked_sources != nullptr) {
        const auto found = in.checked_sources->find(written.file);
        if (found != in.checked_sources->end()) {
          auto on_disk = on_disk_receipts.of(in.root, written.file, read_limit);
          if (!on_disk) return platform::forward_error(on_disk);
          if (on_disk->exceeded) return review_failure(std::string(too_long));
          if (on_disk->receipt == found->second) break;
        }
      }
      auto bytes = read_written(in.root, written.file, read_limit, too_long);
      if (!bytes) return platform::forward_error(bytes);
      if (auto envelope = check_tagged_source_envelope(*bytes, limits); !envelope) return envelope;
      break;
    }
    case ReviewArtifactKind::Notes: {
      if (!artifact.document_path) return review_failure("Written notes requires its source document");
      const auto* planned = plan.notes_exports.find(artifact.definition_ref, *artifact.document_path);
      if (!planned) return review_failure("Written notes scope is not in the operation plan");
      if (written.file != planned->file || extra_paths) return review_failure("Written notes paths differ from their exact document export plan");
      if (auto path = check_written_review_path(written.file, in.root, in.published, seen); !path) return path;
      auto bytes = read_written(in.root, written.file, read_limit, "Notes artifact exceeds the caller JSON byte limit");
      if (!bytes) return platform::forward_error(bytes);
      if (auto checked = notes::read_checked_notes(*bytes, *artifact.document_path, limits); !checked) return checked;
      break;
    }
    case ReviewArtifactKind::PcbRulesAndClasses: {
      if (!artifact.document_path) return review_failure("Written PCB context requires its source document");
      const auto* planned = plan.pcb_context_exports.find(artifact.definition_ref, *artifact.document_path);
      if (!planned) return review_failure("Written PCB context is not in the operation plan");
      if (written.file != planned->file || extra_paths) return review_failure("Written PCB context paths differ from the exact document plan");
      if (auto path = check_written_review_path(written.file, in.root, in.published, seen); !path) return path;
      auto bytes = read_written(in.root, written.file, read_limit, "PCB routing context exceeds the caller JSON byte limit");
      if (!bytes) return platform::forward_error(bytes);
      auto board = pcb_context::pcb_source_basename(*artifact.document_path);
      if (!board) return review_failure(std::move(board.error()));
      if (auto checked = pcb_context::read_checked_routing_context(*bytes, *artifact.document_path, *board, limits); !checked) {
        return review_failure(std::move(checked.error()));
      }
      break;
    }
    case ReviewArtifactKind::SchematicGraphics: {
      if (written.file != request->svg_path || written.paint_ir != request->paint_ir_path ||
          written.bindings != request->bindings_path) {
        return review_failure("Written graphics paths differ from their operation plan");
      }
      for (const std::string* path : {&written.file, &*written.paint_ir, &*written.bindings}) {
        if (auto checked = check_written_review_path(*path, in.root, in.published, seen); !checked) return checked;
      }
      break;
    }
    default: return review_failure("Only planned schematic source exports may be written in this review slice");
  }
  return {};
}

ReviewResult<void> validate_review_bundle(const ValidationInputs& in) {
  const auto& manifest = in.manifest;
  const auto& limits = in.limits;
  if (auto valid = check_incoming_limits(limits); !valid) return valid;
  if (blank(manifest.input) || std::any_of(manifest.issues.begin(), manifest.issues.end(), blank)) {
    return review_failure("Review input and issue text must be nonempty");
  }
  if (manifest.artifacts.size() > limits.max_array_elements || manifest.issues.size() > limits.max_array_elements) {
    return review_failure("Review manifest arrays exceed max_array_elements");
  }
  auto rendered = documents::write_review_manifest(manifest, limits.max_output_bytes);
  if (!rendered) return std::unexpected(ReviewError::from_io(std::move(rendered.error().io)));
  if (auto strict = design::validate_strict_json(*rendered, limits); !strict) {
    return std::unexpected(ReviewError::of(strict.error()));
  }

  SeenPaths seen;
  const std::pair<const std::optional<std::string>*, std::string_view> top_level[] = {
      {&manifest.compilation, publication::kCompilationFile}, {&manifest.readme, publication::kReadmeFile}};
  for (const auto& [member, expected] : top_level) {
    if (!*member) {
      if (manifest.complete) return review_failure("Complete review requires compilation and README");
      continue;
    }
    if (**member != expected) return review_failure("Review top-level paths must name the writer's deterministic files");
    if (auto written = check_written_review_path(**member, in.root, in.published, seen); !written) return written;
  }

  if (!in.compilation) {
    if (!manifest.artifacts.empty() || manifest.compilation || manifest.readme || manifest.complete || !in.receipts.empty()) {
      return review_failure("Unprepared review must be incomplete without artifact or data references");
    }
    return {};
  }
  const CompilationC0& compilation = *in.compilation;
  const inventory::DefinitionIndex definitions(compilation);
  auto entry = inventory::root_source_entry_path(compilation, definitions);
  if (!entry) return platform::forward_error(entry);
  if (*entry != manifest.input) return review_failure("Review input must equal the prepared natural root's source entry");

  const ReviewOperationPlan* plan = in.plan;
  std::optional<inventory::ReviewInventory> derived;
  const inventory::ReviewInventory* requests = nullptr;
  if (plan) {
    if (plan->root_definition_ref != compilation.root_definition_ref) {
      return review_failure("Review operation plan belongs to another natural root");
    }
    if (auto expanded = inventory::expand_review_occurrences(compilation, definitions, limits); !expanded) {
      return platform::forward_error(expanded);
    }
    if (plan->inventory.rows.size() > limits.max_array_elements) {
      return review_failure("Review operation plan exceeds current artifact row limits");
    }
    const auto& graphics_requests = plan->graphics_requests.entries();
    if (in.receipts.size() > graphics_requests.size() ||
        (manifest.complete && in.receipts.size() != graphics_requests.size())) {
      return review_failure("Graphics receipts must cover exactly the completed request prefix");
    }
    for (std::size_t i = 0; i < in.receipts.size(); ++i) {
      if (auto scoped = check_graphics_request_scope(graphics_requests[i], compilation, definitions); !scoped) return scoped;
      if (!(in.receipts[i].request == graphics_requests[i])) {
        return review_failure("Graphics receipt scope differs from the completed request prefix");
      }
    }
    requests = &plan->inventory;
  } else {
    auto planned = inventory::plan_review_inventory(compilation, definitions, limits);
    if (!planned) return platform::forward_error(planned);
    derived = std::move(*planned);
    requests = &*derived;
    if (!in.receipts.empty()) return review_failure("Graphics receipts require their trusted operation plan");
  }

  std::set<ScopeKey> requested;
  for (const auto& row : requests->rows) requested.insert(scope_of(row));
  // The first receipt of each request, by position: receipts answer the requests in order.
  std::map<const GraphicsRequest*, const graphics::GraphicsReceipt*> receipt_of_request;
  if (plan) {
    const auto& graphics_requests = plan->graphics_requests.entries();
    for (std::size_t i = 0; i < in.receipts.size(); ++i) receipt_of_request.try_emplace(&graphics_requests[i], &in.receipts[i]);
  }
  // The files whose receipts this run holds are digested side by side before the artifacts are
  // checked one by one, each check then handed the digest it would have taken itself.
  const std::uint64_t read_limit = std::min(limits.max_input_bytes, limits.max_output_bytes);
  std::vector<std::pair<std::string, std::uint64_t>> receipted;
  for (const graphics::GraphicsReceipt& receipt : in.receipts) {
    if (const auto digested = graphics::files_checked_by_digest(receipt, limits)) {
      for (const auto& [path, expected] : *digested) receipted.emplace_back(*path, expected->bytes);
    }
  }
  if (in.checked_sources != nullptr) {
    for (const auto& [file, receipt] : *in.checked_sources) receipted.emplace_back(file, receipt.bytes);
  }
  const graphics::PublishedReceipts on_disk = graphics::PublishedReceipts::take(in.root, std::move(receipted), read_limit);
  std::set<ScopeKey> seen_scopes;
  std::size_t matched_graphics = 0;
  for (const ReviewArtifact& artifact : manifest.artifacts) {
    if (auto scoped = check_artifact_scope(artifact, compilation, definitions, limits.max_hierarchy_levels, plan); !scoped) {
      return scoped;
    }
    const ScopeKey key = scope_of(artifact);
    if (!seen_scopes.insert(key).second) return review_failure("Duplicate review artifact scope");
    if (!requested.contains(key)) return review_failure("Review artifact scope was not requested");
    const GraphicsRequest* request = nullptr;
    if (artifact.kind == ReviewArtifactKind::SchematicGraphics && artifact.instance_path) {
      if (!plan) return review_failure("Graphics outcomes require their trusted current-operation plan and actual receipts");
      request = plan->graphics_requests.find(artifact);
      if (!request) return review_failure("Graphics scope is not in the current operation plan");
      auto receipt = receipt_of_request.find(request);
      if (receipt == receipt_of_request.end()) return review_failure("Graphics outcome has no current-operation receipt");
      if (auto checked = graphics::check_graphics_receipts(*receipt->second, *request, artifact, in.root, limits, on_disk);
          !checked) {
        return checked;
      }
      ++matched_graphics;
    }
    if (artifact.kind == ReviewArtifactKind::PcbRulesAndClasses) {
      if (in.pcb_sources) {
        const PlannedExport* planned = plan && artifact.document_path
                                           ? plan->pcb_context_exports.find(artifact.definition_ref, *artifact.document_path)
                                           : nullptr;
        if (!planned) return review_failure("PCB context requires its trusted current-operation plan");
        if (auto agrees = pcb_context::check_routing_context_outcome(*in.pcb_sources, planned->document_path, artifact);
            !agrees) {
          return review_failure(std::move(agrees.error()));
        }
      } else if (std::holds_alternative<documents::ArtifactWritten>(artifact.status)) {
        return review_failure("Written PCB context requires its initial retained board availability");
      }
    }
    if (const auto* unavailable = std::get_if<documents::ArtifactUnavailable>(&artifact.status)) {
      if (auto reason = check_artifact_reason(unavailable->reason); !reason) return reason;
      if (manifest.complete && plan && artifact.document_path &&
          ((artifact.kind == ReviewArtifactKind::SourceDocumentJson &&
            plan->source_exports.find(artifact.definition_ref, *artifact.document_path)) ||
           (artifact.kind == ReviewArtifactKind::Notes &&
            plan->notes_exports.find(artifact.definition_ref, *artifact.document_path)))) {
        return review_failure("A complete review must write every planned schematic source and notes export");
      }
      continue;
    }
    if (const auto* failed = std::get_if<documents::ArtifactFailed>(&artifact.status)) {
      if (auto reason = check_artifact_reason(failed->reason); !reason) return reason;
      if (manifest.complete) return review_failure("Complete review cannot contain failed artifacts");
      continue;
    }
    const auto& written = std::get<documents::ArtifactWritten>(artifact.status);
    if (!plan) return review_failure("Written source artifacts require a trusted current-operation plan");
    if (auto checked = check_written_artifact(in, *plan, artifact, written, request, seen, on_disk); !checked) {
      return checked;
    }
  }
  if (matched_graphics != in.receipts.size()) return review_failure("Graphics receipts are not the actual completed artifact prefix");
  if (manifest.complete) {
    if (seen_scopes != requested) return review_failure("Complete review must contain exactly its requested artifact inventory");
    for (const auto& issue : requests->issues) {
      if (std::find(manifest.issues.begin(), manifest.issues.end(), issue) == manifest.issues.end()) {
        return review_failure("Review must report unavailable System drawing inventory");
      }
    }
  } else {
    const std::size_t n = std::min(manifest.artifacts.size(), requests->rows.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (scope_of(manifest.artifacts[i]) != scope_of(requests->rows[i])) {
        return review_failure("Incomplete review inventory must be an ordered prefix of its requests");
      }
    }
  }
  return {};
}

}  // namespace norvex::design_review::validation
