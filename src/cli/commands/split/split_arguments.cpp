/*
 * Turns the words after "split" into a SplitArguments, a help request or one error message.
 * Parsing makes two passes: the first looks only for help, the second reads options and the one
 * input from left to right and stops at the first error. A repeated option replaces its earlier
 * value. The UTF-8 helpers decide which words may be compared with options and how undecodable
 * bytes appear in messages.
 */
#include "cli/commands/split/split_arguments.hpp"

#include <cstdint>

#include "core/checked_reserve.hpp"

namespace norvex::cli {
namespace {

// The length of the valid UTF-8 sequence at `i`, or 0 when the bytes there are not one.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
  // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative.
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t c = byte(i);
  if (c < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t value = 0;
  std::uint32_t low = 0;
  // Here low is the smallest code point that needs this many bytes; it serves to refuse overlong
  // forms below.
  if ((c & 0xE0) == 0xC0) {
    length = 2, value = c & 0x1F, low = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    length = 3, value = c & 0x0F, low = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    length = 4, value = c & 0x07, low = 0x10000;
  } else {
    return 0;
  }
  // Needs i < s.size(), which both loops calling this ensure; the subtraction then cannot wrap.
  if (s.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // C0 80 decodes to 0, under its low of 0x80, and ED A0 80 to the surrogate 0xD800; both give 0.
  if (value < low || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

bool is_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t length = utf8_sequence_length(s, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

bool looks_like_option(std::string_view arg) { return lossy_utf8(arg).starts_with('-'); }

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  core::reserve_bounded(out, bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = utf8_sequence_length(bytes, i);
    // One bad byte is replaced at a time, so a cut sequence E2 82 becomes two U+FFFD, not one.
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string split_usage_text() {
  return "Usage: norvex-skelder split <INPUT.SchLib|INPUT.PcbLib> [OPTIONS]\n"
         "\n"
         "Options:\n"
         "  -o, --output DIR    Output directory (default: ./output/split)\n"
         "  --pattern PATTERN   SchLib-only filename pattern (default: {symbol_name}.SchLib)\n"
         "  --symbols NAME...   SchLib-only exact case-sensitive symbol selection\n"
         "  -h, --help          Show this help\n";
}

SplitParse parse_split_arguments(const ArgumentList& args) {
  // Help is found even as an option's value, after "--" or beside a wrong argument.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-h" || args[i] == "--help") return SplitHelpRequested{};
  }
  SplitArguments parsed;
  bool have_input = false;
  bool positional_only = false;
  const auto error = [](std::string message) { return SplitArgumentError{std::move(message)}; };

  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool positional = positional_only;
    if (!positional) {
      if (arg == "--") {
        positional_only = true;
        continue;
      }
      // Such a word can match no option: with a leading dash it is refused, otherwise it is taken
      // as the input path, bytes unchanged.
      if (!is_utf8(arg)) {
        const std::string text = lossy_utf8(arg);
        if (text.starts_with('-')) return error("unrecognized argument: " + text);
        positional = true;
      }
    }
    if (!positional) {
      if (arg == "--pattern") {
        // An empty value passes both checks and gives an empty pattern.
        if (i + 1 >= args.size() || !is_utf8(args[i + 1])) return error("--pattern needs UTF-8 text");
        if (args[i + 1].starts_with('-')) return error("--pattern needs text");
        parsed.pattern = args[++i];
        continue;
      }
      if (arg.starts_with("--pattern=")) {
        // The attached form also takes text that begins with a dash, which the separate form
        // refuses.
        parsed.pattern = arg.substr(10);
        continue;
      }
      if (arg == "--symbols") {
        std::vector<std::string> names;
        // Names run up to the next word with a leading dash, "--" included, so an input placed
        // after them is read as a name. An empty name is kept.
        while (i + 1 < args.size()) {
          const std::string& next = args[i + 1];
          if (!next.empty() && looks_like_option(next)) break;
          if (!is_utf8(next)) return error("symbol names must be UTF-8");
          names.push_back(next);
          ++i;
        }
        if (names.empty()) return error("--symbols needs at least one name");
        parsed.symbols = std::move(names);
        continue;
      }
      if (arg.starts_with("--symbols=")) {
        // The whole rest is a single name; it is not divided at commas or blanks.
        parsed.symbols = std::vector<std::string>{arg.substr(10)};
        continue;
      }
      if (arg == "-o" || arg == "--output") {
        if (i + 1 >= args.size()) return error("--output needs a directory");
        const std::string& next = args[++i];
        if (!next.empty() && looks_like_option(next)) return error("--output needs a directory");
        parsed.output_dir = next;
        continue;
      }
      if (arg.starts_with("--output=")) {
        parsed.output_dir = arg.substr(9);
        continue;
      }
      // Both -oout and -o=out give "out"; just one equals sign is dropped, so -o==d gives "=d".
      if (arg.size() > 2 && arg.starts_with("-o")) {
        std::string_view rest = std::string_view(arg).substr(2);
        if (rest.starts_with('=')) rest.remove_prefix(1);
        parsed.output_dir = std::string(rest);
        continue;
      }
      // A lone "-" ends here too; it does not stand for standard input.
      if (arg.starts_with('-')) return error("unrecognized argument: " + arg);
    }
    if (have_input) return error("only one input library is accepted");
    parsed.input = arg;
    have_input = true;
  }
  if (!have_input) return error("an input library is required");
  return parsed;
}

}  // namespace norvex::cli
