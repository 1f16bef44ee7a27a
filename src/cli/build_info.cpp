/*
 * Turns the build identity embedded at compile time into one line of JSON on standard output. The
 * embedded text is not printed as it stands: it is read strictly into a struct, two flags are
 * overwritten, and the struct is written out again through the row descriptions. Reading reports
 * failure as a message, while printing treats any failure as a broken invariant. The reader's name
 * lists and the row descriptions must name the same members, or the written document could not be
 * read back.
 */
#include "cli/build_info.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "cli/console.hpp"
#include "platform/invariant.hpp"
#include "core/json.hpp"
#include "core/json_rows/row_fields.hpp"
#include "core/json_rows/row_writer.hpp"
#include "core/json_writer.hpp"
#include "platform/forward_error.hpp"

namespace norvex::cli {

// The document written in the order of its members, each state by its word.
constexpr std::string_view kBuildStateWords[] = {"clean", "dirty", "unknown"};
// The unnamed argument carries only a type, which selects this overload. The position of a word is
// the numeric value of its state, as read_build_info casts one to the other, so the words must
// keep the order of the enumerators.
constexpr const auto& value_names(core::json_rows::RowOf<NativeBuildState>) { return kBuildStateWords; }

constexpr auto describe(core::json_rows::RowOf<NativeBuildSource>) {
  using R = NativeBuildSource;
  using core::json_rows::field;
  return core::json_rows::row_fields("NativeBuildSource", field("commit", &R::commit), field("tree", &R::tree),
                                     field("state", &R::state));
}

constexpr auto describe(core::json_rows::RowOf<NativeBuildInfoA0>) {
  using R = NativeBuildInfoA0;
  using core::json_rows::field;
  return core::json_rows::row_fields(
      "NativeBuildInfoA0", field("schema", &R::schema), field("version", &R::version), field("source", &R::source),
      field("compiler", &R::compiler), field("target", &R::target), field("profile", &R::profile),
      field("opt_level", &R::opt_level), field("debug_assertions", &R::debug_assertions),
      field("overflow_checks", &R::overflow_checks), field("static_crt", &R::static_crt),
      field("dependency_lock_sha256", &R::dependency_lock_sha256),
      field("toolchain_file_sha256", &R::toolchain_file_sha256),
      field("compiler_flags_sha256", &R::compiler_flags_sha256));
}

namespace {

// The included file has to supply a constant expression, such as a string literal. The semicolon
// stands on its own line because an include directive takes up the whole of its line.
constexpr std::string_view kBuildInfoText =
#include "build_info_text.inc"
    ;

constexpr std::string_view kSchema = "norvex_skelder.native_build_info.a0";

// Checks that an object has exactly the listed members, each once, and returns them in
// that order.
template <std::size_t N>
std::expected<std::array<const core::JsonValue*, N>, std::string> exact_members(
    const core::JsonValue& value, const std::array<std::string_view, N>& names, std::string_view what) {
  if (!value.is_object()) return std::unexpected(std::string(what) + " is not an object");
  // Null marks a name not met yet, which serves both the duplicate check and the final search for
  // gaps. The pointers refer into the given value, so the caller must keep that value alive while
  // using them.
  std::array<const core::JsonValue*, N> found{};
  for (const auto& [key, member] : value.as_object()) {
    bool known = false;
    for (std::size_t i = 0; i < N; ++i) {
      if (key == names[i]) {
        if (found[i] != nullptr) return std::unexpected("duplicate field `" + key + "`");
        found[i] = &member;
        known = true;
      }
    }
    if (!known) return std::unexpected("unknown field `" + key + "`");
  }
  // Unknown and duplicate members have already been turned away, so only gaps remain. An object
  // with `commit` twice and no `tree` is therefore reported as a duplicate, not as a missing
  // field.
  for (std::size_t i = 0; i < N; ++i) {
    if (found[i] == nullptr) return std::unexpected("missing field `" + std::string(names[i]) + "`");
  }
  return found;
}

}  // namespace

std::string_view embedded_build_info_text() { return kBuildInfoText; }

// The first failure ends the reading, in this order: syntax, member names, member types, schema,
// then the nested source. Apart from the schema and the state word, strings are taken as found,
// with no check of their form.
std::expected<NativeBuildInfoA0, std::string> read_build_info(std::string_view json) {
  auto parsed = core::parse_json_strict(json);
  if (!parsed) return std::unexpected(parsed.error().message());
  // The positions matter below: 2 is the nested source, 7 to 9 are the flags and the rest are
  // strings. Moving a name means changing those indexes too.
  static constexpr std::array<std::string_view, 13> kNames = {
      "schema",           "version",         "source",     "compiler",
      "target",           "profile",         "opt_level",  "debug_assertions",
      "overflow_checks",  "static_crt",      "dependency_lock_sha256",
      "toolchain_file_sha256", "compiler_flags_sha256"};
  auto members = exact_members(*parsed, kNames, "build identity");
  if (!members) return platform::forward_error(members);
  const auto& m = *members;

  NativeBuildInfoA0 info;
  auto text = [&](std::size_t i, std::string& out) -> bool {
    if (!m[i]->is_string()) return false;
    out = m[i]->as_string();
    return true;
  };
  auto flag = [&](std::size_t i, bool& out) -> bool {
    if (!m[i]->is_bool()) return false;
    out = m[i]->as_bool();
    return true;
  };
  // The list leaves out 2, 7, 8 and 9, the slots that hold null in the table of targets, so no
  // null pointer is dereferenced.
  for (std::size_t i : {0u, 1u, 3u, 4u, 5u, 6u, 10u, 11u, 12u}) {
    std::string* targets[] = {&info.schema, &info.version, nullptr, &info.compiler, &info.target, &info.profile,
                              &info.opt_level, nullptr, nullptr, nullptr, &info.dependency_lock_sha256,
                              &info.toolchain_file_sha256, &info.compiler_flags_sha256};
    if (!text(i, *targets[i])) return std::unexpected("invalid type for `" + std::string(kNames[i]) + "`, expected a string");
  }
  if (!flag(7, info.debug_assertions) || !flag(8, info.overflow_checks) || !flag(9, info.static_crt)) {
    return std::unexpected(std::string("invalid type for a flag, expected a boolean"));
  }
  // A document of another schema gets this message only if its members and their types match;
  // otherwise an earlier check answers first.
  if (info.schema != kSchema) return std::unexpected("unexpected schema `" + info.schema + "`");

  static constexpr std::array<std::string_view, 3> kSourceNames = {"commit", "tree", "state"};
  auto source = exact_members(*m[2], kSourceNames, "source");
  if (!source) return platform::forward_error(source);
  const auto& s = *source;
  if (!s[0]->is_string() || !s[1]->is_string() || !s[2]->is_string()) {
    return std::unexpected(std::string("invalid type in `source`, expected a string"));
  }
  info.source.commit = s[0]->as_string();
  info.source.tree = s[1]->as_string();
  const std::string& state = s[2]->as_string();
  const auto* word = std::ranges::find(kBuildStateWords, state);
  if (word == std::ranges::end(kBuildStateWords)) {
    return std::unexpected("unknown variant `" + state + "`, expected one of `clean`, `dirty`, `unknown`");
  }
  // The distance from the first word is the enumerator's value: `dirty` is at position 1 and
  // becomes state 1.
  info.source.state = static_cast<NativeBuildState>(word - std::ranges::begin(kBuildStateWords));
  return info;
}

std::string write_build_info_json(const NativeBuildInfoA0& info) {
  std::string out;
  core::JsonStringSink sink(out);
  core::json_rows::write_row(sink, info);
  return out;
}

void write_build_info() {
  auto info = read_build_info(kBuildInfoText);
  // The lines below dereference the result unchecked, so they rely on this call not returning.
  if (!info) platform::invariant_failure("compiled build identity matches its generated carrier: " + info.error());
  // These two describe the program as compiled, whatever the generated text says.
#ifdef NDEBUG
  info->debug_assertions = false;
#else
  info->debug_assertions = true;
#endif
  info->static_crt = false;
  std::string line = write_build_info_json(*info);
  line += '\n';
  // The flush is checked as well, since a buffered write can succeed and the output still fail
  // later. It is skipped when the write has already failed.
  if (!write_stream(StreamId::Stdout, line) || !flush_stream(StreamId::Stdout)) {
    platform::invariant_failure("print the build identity");
  }
}

}  // namespace norvex::cli
