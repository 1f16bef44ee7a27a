// Writes the inputs of the damage sweep (scripts/damage-sweep) that only our own writers can
// make: a small board, a hierarchical one, multi-board systems of written boards (one holding a
// copy of a given board project), and a sheet whose record stream is damaged in one of the ways a
// broken file or a careless edit leaves it; and it unpacks a compound file into a folder and packs it again, so
// that the sweep can damage any stream or storage with our own reader and writer. Every other
// kind of damage (missing files, links, project texts, records inside an unpacked stream) the
// sweep makes itself.
//
//   norvex_damage_fixtures system ROOT [BOARD_FOLDER BOARD_FILE]
//       writes below ROOT (which must exist) a system that every command accepts whole:
//       System.PrjMbd, its system document, the boards Power and Sensor, a harness project, a
//       BOM document and, when given, the board project of BOARD_FOLDER copied in as Main and
//       placed by a module of its own
//   norvex_damage_fixtures board ROOT
//       writes a small flat board of two sheets below ROOT: Board.PrjPcb, Main.SchDoc and
//       Other.SchDoc, with a part of four pins, wires, labels and power ports to damage
//   norvex_damage_fixtures board-system ROOT PROJECT...
//       writes ROOT/System.PrjMbd and its system document, placing each board project (a path
//       relative to ROOT) by one module: a System whose rename template covers those boards
//   norvex_damage_fixtures hierarchy ROOT
//       writes below ROOT the hierarchical board of the compile tests: Board/Board.PrjPcb, whose
//       Top.SchDoc places Channel.SchDoc four times and Leaf.SchDoc twice by sheet symbols
//   norvex_damage_fixtures sheet KIND SHEET
//       writes SHEET again with its FileHeader stream damaged by KIND (kinds lists them), every
//       other stream and storage as it was
//   norvex_damage_fixtures kinds
//       lists the kinds, one a line
//   norvex_damage_fixtures unpack FILE DIR
//       writes each stream of the compound file FILE as a file below DIR (which must not exist)
//       and each storage as a folder, by their paths; a name's bytes below 0x20, '%' and the
//       names "." and ".." are written as %XX
//   norvex_damage_fixtures pack DIR FILE
//       writes FILE again as a compound file of what DIR holds (the inverse of unpack), with
//       the root class of the FILE it replaces, so that a sweep damages any stream or storage
//       by changing DIR
//   norvex_damage_fixtures retype FILE PATH TYPE
//       writes FILE again with the object type its directory records for the entry at PATH
//       changed to TYPE (0 to 255), every other byte as it was: a stream recorded as a storage,
//       or a storage as a stream
//   norvex_damage_fixtures cut-chain FILE PATH
//       writes FILE again with the chain of sectors of the stream at PATH ending after half of
//       them (its FAT or mini FAT entry), its recorded size and every other byte as they were;
//       status 3 when the chain holds fewer than two sectors
//   norvex_damage_fixtures cut-directory FILE
//       the same for the chain of the file's directory; status 3 when it fills one sector
//   norvex_damage_fixtures resize FILE PATH SIZE
//       writes FILE again with the size its directory records for the stream at PATH set to
//       SIZE, its sectors and every other byte as they were: a stream that reads as shorter
//       than it is; status 3 when SIZE is not below the recorded size, or when it would move the
//       stream across the cutoff between mini sectors and whole ones (that reads other bytes)
//
// The damage is deterministic: the same sheet and kind always give the same bytes.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/bytes.hpp"
#include "core/compound_file_reader.hpp"
#include "core/compound_file_test_support.hpp"
#include "core/compound_file_writer.hpp"
#include "core/testing_frames.hpp"
#include "core/testing_temp_dir.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/assembly_parts/written_project_test_support.hpp"
#include "refactor/system/system_refactor_test_support.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"

namespace {

namespace fs = std::filesystem;

// One frame of a record stream: a text record's payload (without its closing NUL), or the
// frame's bytes as they are when it is not a text record.
struct Frame {
  bool text = false;
  std::string bytes;
};

std::vector<Frame> split_frames(const std::string& stream) {
  std::vector<Frame> frames;
  std::size_t p = 0;
  while (p + 4 <= stream.size()) {
    const std::uint32_t prefix = norvex::core::load_le<std::uint32_t>(stream.data() + p);
    const std::size_t length = prefix & 0xFFFFFF;
    if (p + 4 + length > stream.size()) break;
    Frame frame;
    frame.text = (prefix >> 24) == 0 && length > 0 && stream[p + 4 + length - 1] == '\0';
    frame.bytes = frame.text ? stream.substr(p + 4, length - 1) : stream.substr(p, 4 + length);
    frames.push_back(std::move(frame));
    p += 4 + length;
  }
  if (p < stream.size()) frames.push_back({false, stream.substr(p)});
  return frames;
}

std::string join_frames(const std::vector<Frame>& frames) {
  std::string out;
  for (const Frame& frame : frames) out += frame.text ? norvex::testing::framed_text_record(frame.bytes) : frame.bytes;
  return out;
}

// Where the value of `key` starts and ends in a payload of |KEY=VALUE fields.
std::optional<std::pair<std::size_t, std::size_t>> field_value(std::string_view payload, std::string_view key) {
  std::size_t at = 0;
  while ((at = payload.find('|', at)) != std::string_view::npos) {
    const std::size_t equals = payload.find('=', at + 1);
    const std::size_t next = payload.find('|', at + 1);
    const std::size_t end = next == std::string_view::npos ? payload.size() : next;
    if (equals != std::string_view::npos && equals < end && norvex::core::ascii_equal_ignore_case(payload.substr(at + 1, equals - at - 1), key)) {
      return std::pair{equals + 1, end};
    }
    at = end;
  }
  return std::nullopt;
}

std::optional<std::string> get_field(std::string_view payload, std::string_view key) {
  const auto value = field_value(payload, key);
  if (!value) return std::nullopt;
  return std::string(payload.substr(value->first, value->second - value->first));
}

void set_field(std::string& payload, std::string_view key, std::string_view value) {
  if (const auto at = field_value(payload, key)) {
    payload.replace(at->first, at->second - at->first, value);
  } else {
    payload.append("|").append(key).append("=").append(value);
  }
}

// The records after the header, as the owner indexes count them.
struct Sheet {
  std::vector<Frame> frames;  // frames[0] is the header
  Frame& record(std::size_t index) { return frames[index + 1]; }
  std::size_t records() const { return frames.size() - 1; }
  std::optional<std::string> kind(std::size_t index) const {
    const Frame& frame = frames[index + 1];
    if (!frame.text) return std::nullopt;
    return get_field(frame.bytes, "RECORD");
  }
  std::vector<std::size_t> of_kind(std::string_view wanted) const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < records(); ++i) {
      if (kind(i) == wanted) out.push_back(i);
    }
    return out;
  }
  std::vector<std::size_t> owned_by(std::size_t owner, std::string_view wanted) const {
    std::vector<std::size_t> out;
    for (std::size_t i : of_kind(wanted)) {
      if (get_field(frames[i + 1].bytes, "OwnerIndex") == std::to_string(owner)) out.push_back(i);
    }
    return out;
  }
};

// The component the damage of one component takes: the first that owns four pins or more, so
// that what it loses reaches the nets and the terminals of every product.
std::optional<std::size_t> target_component(const Sheet& sheet) {
  for (std::size_t i : sheet.of_kind("1")) {
    if (sheet.owned_by(i, "2").size() >= 4) return i;
  }
  return std::nullopt;
}

using Damage = std::function<bool(Sheet&)>;

bool set_on_target_pins(Sheet& sheet, const std::function<std::string(const Sheet&)>& owner) {
  const auto component = target_component(sheet);
  if (!component) return false;
  const std::string value = owner(sheet);
  if (value.empty()) return false;
  for (std::size_t pin : sheet.owned_by(*component, "2")) set_field(sheet.record(pin).bytes, "OwnerIndex", value);
  return true;
}

bool on_target_component(Sheet& sheet, const std::function<bool(Sheet&, std::size_t)>& change) {
  const auto component = target_component(sheet);
  return component && change(sheet, *component);
}

const std::vector<std::pair<std::string_view, Damage>>& damages() {
  static const std::vector<std::pair<std::string_view, Damage>> table = {
      // A fixed permutation of everything after the header.
      {"records-shuffled",
       [](Sheet& sheet) {
         std::mt19937 random(146);
         for (std::size_t i = sheet.frames.size() - 1; i > 1; --i) {
           const std::size_t j = 1 + random() % i;
           std::swap(sheet.frames[i], sheet.frames[j]);
         }
         return sheet.frames.size() > 2;
       }},
      {"current-part-beyond-parts",
       [](Sheet& sheet) {
         const auto components = sheet.of_kind("1");
         for (std::size_t c : components) {
           const int parts = std::atoi(get_field(sheet.record(c).bytes, "PartCount").value_or("1").c_str());
           set_field(sheet.record(c).bytes, "CurrentPartId", std::to_string(std::max(parts, 1) + 1));
         }
         return !components.empty();
       }},
      {"pin-owner-out-of-range",
       [](Sheet& sheet) {
         return set_on_target_pins(sheet, [](const Sheet& s) { return std::to_string(s.records() + 100); });
       }},
      {"pin-owner-negative", [](Sheet& sheet) { return set_on_target_pins(sheet, [](const Sheet&) { return "-3"; }); }},
      {"pin-owner-at-wire",
       [](Sheet& sheet) {
         return set_on_target_pins(sheet, [](const Sheet& s) {
           const auto wires = s.of_kind("27");
           return wires.empty() ? std::string() : std::to_string(wires.front());
         });
       }},
      {"component-owns-itself",
       [](Sheet& sheet) {
         return on_target_component(sheet, [](Sheet& s, std::size_t c) {
           set_field(s.record(c).bytes, "OwnerIndex", std::to_string(c));
           return true;
         });
       }},
      {"component-owned-by-its-child",
       [](Sheet& sheet) {
         return on_target_component(sheet, [](Sheet& s, std::size_t c) {
           set_field(s.record(c).bytes, "OwnerIndex", std::to_string(s.owned_by(c, "2").front()));
           return true;
         });
       }},
      {"component-kind-garbled",
       [](Sheet& sheet) {
         return on_target_component(sheet, [](Sheet& s, std::size_t c) {
           set_field(s.record(c).bytes, "RECORD", "1#");
           return true;
         });
       }},
      // The separator after the record's first field, so that the next field joins its value.
      {"component-pipe-as-semicolon",
       [](Sheet& sheet) {
         return on_target_component(sheet, [](Sheet& s, std::size_t c) {
           std::string& payload = s.record(c).bytes;
           const std::size_t second = payload.find('|', 1);
           if (second == std::string::npos) return false;
           payload[second] = ';';
           return true;
         });
       }},
      {"wire-coordinate-not-a-number",
       [](Sheet& sheet) {
         const auto wires = sheet.of_kind("27");
         if (wires.empty()) return false;
         set_field(sheet.record(wires.front()).bytes, "X1", "1O0");
         return true;
       }},
      {"every-designator-empty",
       [](Sheet& sheet) {
         bool any = false;
         for (std::size_t d : sheet.of_kind("34")) {
           if (!norvex::core::ascii_equal_ignore_case(get_field(sheet.record(d).bytes, "Name").value_or(""), "Designator")) continue;
           set_field(sheet.record(d).bytes, "Text", "");
           any = true;
         }
         return any;
       }},
  };
  return table;
}

int usage() {
  std::fputs(
      "usage: norvex_damage_fixtures system ROOT [BOARD_FOLDER BOARD_FILE]\n"
      "       norvex_damage_fixtures board ROOT\n"
      "       norvex_damage_fixtures hierarchy ROOT\n"
      "       norvex_damage_fixtures board-system ROOT PROJECT...\n"
      "       norvex_damage_fixtures sheet KIND SHEET\n"
      "       norvex_damage_fixtures kinds\n"
      "       norvex_damage_fixtures unpack FILE DIR\n"
      "       norvex_damage_fixtures retype FILE PATH TYPE\n"
      "       norvex_damage_fixtures cut-chain FILE PATH\n"
      "       norvex_damage_fixtures cut-directory FILE\n"
      "       norvex_damage_fixtures resize FILE PATH SIZE\n"
      "       norvex_damage_fixtures pack DIR FILE\n",
      stderr);
  return 2;
}

int write_system(const fs::path& root, const std::optional<fs::path>& board_folder, const std::string& board_file) {
  namespace fixture = norvex::refactor::system::testing;
  fixture::CleanSystemOptions options{.with_bom = true};
  if (board_folder) options.main_from = {{*board_folder, board_file}};
  const auto system = fixture::write_clean_system(fs::canonical(root), options);
  std::printf("%s\n", system.prjmbd.c_str());
  return 0;
}

// One sheet of the small board, written by our SchDoc writer from its records.
bool write_sheet(const fs::path& path, const std::string& tag, std::vector<std::string> records) {
  records.insert(records.begin(), std::string(norvex::sch::schdoc::testing::kSheet));
  const std::string bytes = norvex::sch::schdoc::testing::compound_file(
      {{"FileHeader", norvex::sch::schdoc::testing::warehouse(records, "|UniqueID=" + tag + "DOCUMNT")}});
  auto document = norvex::sch::schdoc::parse_schdoc_bytes(bytes);
  return document && norvex::sch::schdoc::save_schdoc_file(*document, path).has_value();
}

std::string component(const std::string& uid, const char* library, int parts, int x, int y) {
  return "|RECORD=1|OwnerIndex=0|PartCount=" + std::to_string(parts) + "|CurrentPartId=1|LibReference=" + library +
         "|UniqueID=" + uid + "|Location.X=" + std::to_string(x) + "|Location.Y=" + std::to_string(y);
}

std::string designator(int owner, const char* text) {
  return "|RECORD=34|OwnerIndex=" + std::to_string(owner) + "|Name=Designator|Text=" + text;
}

std::string pin(int owner, int number, int x, int y) {
  return "|RECORD=2|OwnerIndex=" + std::to_string(owner) + "|OwnerPartId=1|Designator=" + std::to_string(number) +
         "|Name=P" + std::to_string(number) + "|Location.X=" + std::to_string(x) + "|Location.Y=" + std::to_string(y);
}

std::string at(const char* kind, const std::string& uid, const char* text, int x, int y) {
  return std::string("|RECORD=") + kind + "|OwnerIndex=0|Text=" + text + "|Location.X=" + std::to_string(x) +
         "|Location.Y=" + std::to_string(y) + "|UniqueID=" + uid;
}

std::string wire(const std::string& uid, int x1, int y1, int x2, int y2) {
  return "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=" + std::to_string(x1) + "|Y1=" + std::to_string(y1) +
         "|X2=" + std::to_string(x2) + "|Y2=" + std::to_string(y2) + "|UniqueID=" + uid;
}

// A flat board of two sheets that holds one of each thing the damage reaches: Main.SchDoc a
// four-pin part U1 wired to the resistors R1 and R2 (their other pins on GND), a net label and a
// power port on its last pins; Other.SchDoc the resistor R3 between that label's net and a net
// that one label alone names.
int write_board(const fs::path& root) {
  fs::create_directories(root);
  norvex::testing::write_test_file(root / "Board.PrjPcb",
                                   "[Design]\r\nVersion=1.0\r\nHierarchyMode=0\r\n\r\n[Document1]\r\nDocumentPath=Main.SchDoc\r\n"
                                   "[Document2]\r\nDocumentPath=Other.SchDoc\r\n");
  const bool main = write_sheet(root / "Main.SchDoc", "MAIN",
                                {component("MAINUOO1", "QUAD", 1, 60, 160), designator(1, "U1"), pin(1, 1, 100, 100),
                                 pin(1, 2, 100, 140), pin(1, 3, 100, 180), pin(1, 4, 100, 220),
                                 component("MAINROO1", "RES", 1, 320, 100), designator(7, "R1"), pin(7, 1, 300, 100),
                                 pin(7, 2, 340, 100), component("MAINROO2", "RES", 1, 320, 140), designator(11, "R2"),
                                 pin(11, 1, 300, 140), pin(11, 2, 340, 140), wire("MAINWIR1", 100, 100, 300, 100),
                                 wire("MAINWIR2", 100, 140, 300, 140), at("17", "MAINGND1", "GND", 340, 100),
                                 at("17", "MAINGND2", "GND", 340, 140), at("25", "MAINLAB1", "SIG_C", 100, 180),
                                 at("17", "MAINVCC1", "VCC", 100, 220)});
  const bool other = write_sheet(root / "Other.SchDoc", "OTHR",
                                 {component("OTHRROO3", "RES", 1, 120, 100), designator(1, "R3"), pin(1, 1, 100, 100),
                                  pin(1, 2, 140, 100), at("25", "OTHRLAB1", "SIG_C", 100, 100),
                                  at("25", "OTHRLAB2", "SIG_D", 140, 100)});
  if (!main || !other) {
    std::fputs("the small board's sheets could not be written\n", stderr);
    return 1;
  }
  std::printf("%s\n", (root / "Board.PrjPcb").c_str());
  return 0;
}

int write_board_system(const fs::path& root, const std::vector<std::string>& projects) {
  const std::vector<fs::path> boards(projects.begin(), projects.end());
  std::printf("%s\n", norvex::refactor::system::testing::write_board_system(root, boards).c_str());
  return 0;
}

// Writes the bytes beside the file and renames them over it, so that a sweep never reads a
// half-written file.
void replace_file(const fs::path& file, const std::string& bytes) {
  const fs::path staged = file.string() + ".staged";
  norvex::testing::write_test_file(staged, bytes);
  fs::rename(staged, file);
}

int damage_sheet(std::string_view kind, const fs::path& path) {
  const auto found = std::find_if(damages().begin(), damages().end(), [&](const auto& d) { return d.first == kind; });
  if (found == damages().end()) return usage();
  bool applied = false;
  const std::string bytes = norvex::sch::schdoc::testing::with_damaged_file_header(path, [&](std::string& stream) {
    Sheet sheet{split_frames(stream)};
    if (sheet.frames.size() < 2) return;
    applied = found->second(sheet);
    stream = join_frames(sheet.frames);
  });
  if (!applied) {
    std::fprintf(stderr, "%s: the sheet has nothing that %.*s can damage\n", path.c_str(), static_cast<int>(kind.size()),
                 kind.data());
    return 1;
  }
  replace_file(path, bytes);
  return 0;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A name of a compound path as a file name, and back.
std::string file_name_of(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || c == '%' || ((name == "." || name == "..") && c == '.')) {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      out.push_back('%');
      out.push_back(kDigits[byte >> 4]);
      out.push_back(kDigits[byte & 15]);
    } else {
      out += c;
    }
  }
  return out;
}

std::string name_of_file(std::string_view file) {
  std::string out;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '%' && i + 2 < file.size()) {
      out += static_cast<char>(std::stoi(std::string(file.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += file[i];
    }
  }
  return out;
}

fs::path file_path_of(const fs::path& root, std::string_view path) {
  fs::path out = root;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    out /= file_name_of(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return out;
    start = slash + 1;
  }
}

int unpack(const fs::path& file, const fs::path& dir) {
  const auto compound = norvex::core::open_compound_file(file);
  if (!compound) {
    std::fprintf(stderr, "%s: not a compound file we can read\n", file.c_str());
    return 1;
  }
  fs::create_directory(dir);
  for (const std::string& storage : compound->list_entries(false, true)) fs::create_directories(file_path_of(dir, storage));
  for (const std::string& path : compound->list_entries(true, false)) {
    const auto bytes = compound->read_stream(path);
    if (!bytes) {
      std::fprintf(stderr, "%s: the stream %s cannot be read\n", file.c_str(), path.c_str());
      return 1;
    }
    const fs::path target = file_path_of(dir, path);
    fs::create_directories(target.parent_path());
    norvex::testing::write_test_file(target, *bytes);
  }
  return 0;
}

int pack(const fs::path& dir, const fs::path& file) {
  norvex::core::CompoundFileTree tree;
  if (const auto earlier = norvex::core::open_compound_file(file); earlier && earlier->root()) {
    tree.root_class_id = earlier->entries()[*earlier->root()].class_id;
  }
  // Sorted, so that one folder always gives the same bytes.
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  for (const fs::path& path : found) {
    std::string name;
    for (const auto& part : fs::relative(path, dir)) {
      if (!name.empty()) name.push_back('/');
      name.append(name_of_file(part.string()));
    }
    if (fs::is_directory(path)) {
      tree.storages.insert(name);
    } else {
      tree.add_stream(name, read_file(path));
    }
  }
  const auto bytes = tree.serialize();
  if (!bytes) {
    std::fprintf(stderr, "%s: cannot be written as a compound file\n", dir.c_str());
    return 1;
  }
  replace_file(file, *bytes);
  return 0;
}

}  // namespace

int retype(const fs::path& file, const std::string& path, const std::string& type) {
  const int value = std::stoi(type);
  if (value < 0 || value > 255) return usage();
  const std::string bytes = read_file(file);
  const auto compound = norvex::core::parse_compound_file(bytes);
  if (!compound || !compound->find_exact_path(path)) {
    std::fprintf(stderr, "%s: no entry %s we can read\n", file.c_str(), path.c_str());
    return 1;
  }
  replace_file(file, norvex::core::testing::with_entry_type(bytes, path, static_cast<std::uint8_t>(value)));
  return 0;
}

int cut_chain(const fs::path& file, const std::string& path) {
  const std::string bytes = read_file(file);
  const auto compound = norvex::core::parse_compound_file(bytes);
  if (!compound || !compound->find_exact_path(path)) {
    std::fprintf(stderr, "%s: no entry %s we can read\n", file.c_str(), path.c_str());
    return 1;
  }
  const auto cut = norvex::core::testing::with_chain_cut(bytes, path);
  if (!cut) return 3;
  replace_file(file, *cut);
  return 0;
}

int cut_directory(const fs::path& file) {
  const std::string bytes = read_file(file);
  if (!norvex::core::parse_compound_file(bytes)) {
    std::fprintf(stderr, "%s: not a compound file we can read\n", file.c_str());
    return 1;
  }
  const auto cut = norvex::core::testing::with_directory_cut(bytes);
  if (!cut) return 3;
  replace_file(file, *cut);
  return 0;
}

int resize(const fs::path& file, const std::string& path, const std::string& size_text) {
  const unsigned long long size = std::stoull(size_text);
  const std::string bytes = read_file(file);
  const auto compound = norvex::core::parse_compound_file(bytes);
  const auto index = compound ? compound->find_exact_path(path) : std::nullopt;
  if (!index) {
    std::fprintf(stderr, "%s: no entry %s we can read\n", file.c_str(), path.c_str());
    return 1;
  }
  const std::uint64_t recorded = compound->entries()[*index].size;
  const std::uint64_t cutoff = compound->header().mini_stream_cutoff;
  if (size >= recorded || (recorded >= cutoff) != (size >= cutoff)) return 3;
  replace_file(file, norvex::core::testing::with_entry_size(bytes, path, static_cast<std::uint32_t>(size)));
  return 0;
}

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 1 && args[0] == "kinds") {
      for (const auto& [name, damage] : damages()) std::printf("%.*s\n", static_cast<int>(name.size()), name.data());
      return 0;
    }
    if (args.size() == 3 && args[0] == "sheet") return damage_sheet(args[1], args[2]);
    if (args.size() == 3 && args[0] == "unpack") return unpack(args[1], args[2]);
    if (args.size() == 3 && args[0] == "pack") return pack(args[1], args[2]);
    if (args.size() == 4 && args[0] == "retype") return retype(args[1], args[2], args[3]);
    if (args.size() == 3 && args[0] == "cut-chain") return cut_chain(args[1], args[2]);
    if (args.size() == 2 && args[0] == "cut-directory") return cut_directory(args[1]);
    if (args.size() == 4 && args[0] == "resize") return resize(args[1], args[2], args[3]);
    if (args.size() == 4 && args[0] == "system") return write_system(args[1], fs::path(args[2]), args[3]);
    if (args.size() == 2 && args[0] == "system") return write_system(args[1], std::nullopt, {});
    if (args.size() == 2 && args[0] == "board") return write_board(args[1]);
    if (args.size() == 2 && args[0] == "hierarchy") {
      std::printf("%s\n", (norvex::design::internal::assembly_parts::write_hierarchical_project(args[1]) / "Board.PrjPcb").c_str());
      return 0;
    }
    if (args.size() >= 3 && args[0] == "board-system") return write_board_system(args[1], {args.begin() + 2, args.end()});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "norvex_damage_fixtures: %s\n", e.what());
    return 1;
  }
  return usage();
}
