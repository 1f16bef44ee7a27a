#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "cli/commands/commands.hpp"
#include "cli/console.hpp"
#include "cli/sheet_reading_warning.hpp"
#include "core/file_extension.hpp"
#include "core/unicode_text.hpp"
#include "platform/forward_error.hpp"
#include "sch/json/schdoc_json.hpp"
#include "sch/json/schlib_json.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schlib/reader.hpp"

namespace norvex::cli {

namespace {

constexpr std::string_view kHelpLine = "Usage: norvex-skelder json-dump [--tagged] <INPUT.SchDoc|INPUT.SchLib>\n";
constexpr std::string_view kUsageLine = "Usage: norvex-skelder json-dump <INPUT>";

int usage_error() {
  print_error_line(kUsageLine);
  return 2;
}

// An input of another kind is refused by name before the usage line, so that a folder or a
// board document given by mistake is seen as the reason.
int not_a_sheet_error(const std::filesystem::path& input) {
  print_error_line("error: " + input.string() + ": not a SchDoc or SchLib file");
  return usage_error();
}

// A dump is the last work of its run, which ends once the text is printed: the sheet's streams
// and the text go with the process rather than each being given back to the system first, page
// by page, which cost a dump of a large sheet about a thirtieth of its time. The text and the
// streams are held together while it is made, so keeping them holds no more at once. The last
// ones are kept, so that a caller that dumps again and again holds no more than one sheet's.
template <class T>
void keep_to_the_end(T value) {
  static std::optional<T> kept;
  kept.emplace(std::move(value));
}

sch::SchResult<sch::json::SchDocJsonText> render_schdoc(const std::filesystem::path& input, bool tagged) {
  auto streams = sch::schdoc::open_schdoc_streams(input);
  if (!streams) return platform::forward_error(streams);
  // Nothing of the document but its streams' bytes is held once its text is made.
  keep_to_the_end(streams->streams);
  std::vector<std::string> findings;
  auto text = sch::json::render_schdoc_streams_json(std::move(*streams), tagged, &findings);
  // A sheet read in part is told beside the dump, which lists the same findings.
  if (text) warn_sheet_read_in_part(input, findings);
  return text;
}

sch::SchResult<sch::json::SchDocJsonText> render_schlib(const std::filesystem::path& input, bool tagged) {
  auto library = sch::schlib::open_schlib(input);
  if (!library) return platform::forward_error(library);
  auto text = tagged ? sch::json::serialize_schlib_json_tagged(*library) : sch::json::serialize_schlib_json(*library);
  if (!text) return platform::forward_error(text);
  // The library's document has no member for what the reading lost, so only the console tells it.
  warn_sheet_read_in_part(input, sch::schlib::unread_symbol_findings(*library));
  return sch::json::SchDocJsonText{std::move(*text), 0};
}

}  // namespace

int run_json_dump_command(const ArgumentList& args) {
  if (args.size() == 2 && (args[1] == "-h" || args[1] == "--help")) return print_to_stdout(kHelpLine);
  if (args.empty() || args[0] != "json-dump") return usage_error();
  bool tagged = false;
  std::string input;
  if (args.size() == 2) {
    input = args[1];
  } else if (args.size() == 3 && args[1] == "--tagged") {
    tagged = true;
    input = args[2];
  } else {
    return usage_error();
  }
  const std::filesystem::path path(input);
  sch::SchResult<sch::json::SchDocJsonText> text;
  if (core::has_extension_ignore_case(path, "SchDoc")) {
    text = render_schdoc(path, tagged);
  } else if (core::has_extension_ignore_case(path, "SchLib")) {
    text = render_schlib(path, tagged);
  } else {
    // An option in the input's place is a misplaced word, not a file.
    return input.empty() || input.starts_with('-') ? usage_error() : not_a_sheet_error(path);
  }
  if (!text) {
    // Named first, as every refusal names its file: the error's own text says what broke, not where.
    print_error_line("error: " + path.string() + ": " + text.error().structured());
    return 1;
  }
  const int status = print_json_to_stdout(text->text());
  keep_to_the_end(std::move(*text));
  return status;
}

}  // namespace norvex::cli
