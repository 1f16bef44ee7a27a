/*
 * Builds the index of a board document from its inventory of streams and serves the later lookups.
 * parse_pcbdoc opens each section by name, skips those that are absent, and hands the rest to a
 * reader for their record layout; property, rule and pair records share one loop, while primitives
 * are framed by index_primitive_frames. A record that cannot be read ends its section and is
 * reported as a byte count, so only errors passed up by the readers stop the whole parse. The
 * accessors for side sections work later, from the same shared inventory, and cache what they
 * parse.
 */
#include "pcb/board/pcbdoc.hpp"

#include <array>
#include <string>

#include "core/bytes.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb {
namespace {

// Indexed by the enum's value, so the order must follow PrimitiveSection exactly; the same strings
// are used to find the sections in the inventory.
constexpr std::array<std::string_view, kPrimitiveSectionCount> kPrimitiveSectionNames = {
    "Tracks6",  "Arcs6",        "Pads6",           "Vias6",           "Texts6", "Fills6",
    "Regions6", "BoardRegions", "ShapeBasedRegions6", "ComponentBodies6", "ShapeBasedComponentBodies6"};
// Must likewise keep the order of PropertySectionKind.
constexpr std::array<std::string_view, kPropertySectionCount> kPropertySectionNames = {
    "Board6", "Components6", "Nets6", "Classes6", "Polygons6"};

constexpr std::string_view kPrimitiveOperation = "parse PcbDoc counted primitive section";
constexpr std::string_view kPropertyOperation = "parse PcbDoc property section";
constexpr std::string_view kRulesOperation = "parse PcbDoc Rules6 section";
constexpr std::string_view kPairsOperation = "parse PcbDoc DifferentialPairs6 section";

RecordReader section_reader(std::string_view operation, std::string_view name, std::string_view data) {
  return RecordReader(error_context_for_stream(operation, name, std::string(name) + "/Data"), data);
}

// Drops one final NUL only: a payload ending in two keeps the first of them, and a NUL in the
// middle stays. record_property_text, by contrast, cuts at the first NUL.
std::string_view property_text(std::string_view payload) {
  return !payload.empty() && payload.back() == '\0' ? payload.substr(0, payload.size() - 1) : payload;
}

// The reader's context holds the index of the record being stored, so the error tells how far the
// section got.
PcbError reservation_error(const RecordReader& reader) {
  return make_pcb_error(PcbErrorKind::InvalidValue, reader.context, "could not reserve PcbDoc section records");
}

// Reads records with `read_one` (nothing: the record at the reader's position cannot be read)
// until the data ends or `count` records are read. Gives the bytes left unread because a
// record could not be read.
template <class Record, class ReadOne>
PcbResult<std::uint64_t> read_records(RecordReader& reader, std::uint32_t count, std::vector<Record>& out,
                                      ReadOne read_one) {
  std::uint64_t attempted = 0;
  // Stops at whichever comes first, the stated count or the end of the data, so a count that is
  // too large does no harm by itself.
  while (!reader.at_end() && attempted < count) {
    const std::size_t start = reader.position();
    // Set before the read so that anything raised for this record carries its zero-based index.
    reader.context.record_index = attempted;
    std::optional<Record> record = read_one(reader, start);
    if (!record) {
      // The failed read may have consumed part of the record. If three bytes are left in Rules6,
      // the two-byte leader is taken before the length fails; going back to the start makes the
      // result 3 rather than 1.
      reader.rewind_to(start);
      return reader.remaining();
    }
    ++attempted;
    // The record's views are cheap to move; the vector's growth is what can fail, and this is the
    // loop's only error.
    if (!platform::try_emplace_back(out, std::move(*record))) return std::unexpected(reservation_error(reader));
  }
  // Zero means that no record failed, not that the count was met: data may end early on a record
  // boundary, and bytes beyond the last counted record are not reported either.
  return 0;
}

// A u32 length and min(length, what remains) payload bytes.
std::optional<std::string_view> clamped_payload(RecordReader& reader) {
  auto length = reader.take_u32("record_length");
  if (!length) return std::nullopt;
  // A length of 100 with 20 bytes left gives a 20-byte payload, so a cut-off last record is kept
  // and leaves no unread bytes.
  const std::size_t n = std::min<std::size_t>(*length, reader.remaining());
  // The size cannot exceed what remains, which is why the result is used without a check.
  return *reader.take_bytes(n, "record_payload");
}

PcbResult<PropertySection> read_property_section(PropertySectionKind kind, const OpenedSection& opened) {
  const std::string_view name = property_section_name(kind);
  RecordReader reader = section_reader(kPropertyOperation, name, opened.data);
  PropertySection section{kind, opened.header, opened.data, opened.record_count, {}, 0};
  auto unread = read_records(reader, opened.record_count, section.records,
                             [](RecordReader& r, std::size_t start) -> std::optional<PropertyRecord> {
                               const auto payload = clamped_payload(r);
                               if (!payload) return std::nullopt;
                               // The whole-record view runs from the start to wherever the reader
                               // now stands, so it must be taken after the payload has been read.
                               return PropertyRecord{r.data().substr(start, r.position() - start), *payload,
                                                     property_text(*payload), start};
                             });
  if (!unread) return platform::forward_error(unread);
  section.unreadable_bytes = *unread;
  return section;
}

PcbResult<RulesSection> read_rules_section(const OpenedSection& opened) {
  RecordReader reader = section_reader(kRulesOperation, "Rules6", opened.data);
  RulesSection section{opened.header, opened.data, opened.record_count, {}, 0};
  auto unread = read_records(reader, opened.record_count, section.records,
                             [](RecordReader& r, std::size_t start) -> std::optional<RuleRecord> {
                               // Rule records differ from other property records by two leading
                               // bytes before the length.
                               const auto leader = r.take_bytes(2, "record_leader");
                               if (!leader) return std::nullopt;
                               const auto payload = clamped_payload(r);
                               if (!payload) return std::nullopt;
                               return RuleRecord{r.data().substr(start, r.position() - start), *leader, *payload,
                                                 property_text(*payload), start};
                             });
  if (!unread) return platform::forward_error(unread);
  section.unreadable_bytes = *unread;
  // A rule without payload carries nothing; the count above has already counted it.
  std::erase_if(section.records, [](const RuleRecord& r) { return r.payload.empty(); });
  return section;
}

PcbResult<DifferentialPairsSection> read_differential_pairs_section(const OpenedSection& opened) {
  RecordReader reader = section_reader(kPairsOperation, "DifferentialPairs6", opened.data);
  DifferentialPairsSection section{opened.header, opened.data, opened.record_count, {}, 0};
  auto unread = read_records(reader, opened.record_count, section.records,
                             [](RecordReader& r, std::size_t) -> std::optional<FramedSubrecord> {
                               // A framing error is reduced to "nothing" here, which turns it into
                               // unread bytes instead of a failed parse.
                               auto framed = r.read_subrecord();
                               if (!framed) return std::nullopt;
                               return *framed;
                             });
  if (!unread) return platform::forward_error(unread);
  section.unreadable_bytes = *unread;
  return section;
}

PcbResult<CountedSection> read_counted_section(PrimitiveSection kind, const OpenedSection& opened) {
  const std::string_view name = primitive_section_name(kind);
  PcbErrorContext context = error_context_for_stream(kPrimitiveOperation, name, std::string(name) + "/Data");
  RecordReader reader(context, opened.data);
  auto frames = index_primitive_frames(reader, std::move(context), opened.record_count);
  if (!frames) return platform::forward_error(frames);
  // Worked out before the frames are moved into the section, since their size could not be relied
  // on afterwards. Bytes left after the full count of frames do not count as unreadable.
  const bool stopped_early = frames->size() < opened.record_count && !reader.at_end();
  CountedSection section{kind, opened.header, opened.data, opened.record_count, std::move(*frames), 0};
  if (stopped_early) section.unreadable_bytes = reader.remaining();
  return section;
}

}  // namespace

// The argument must be a declared enumerator, as its value is the array index.
std::string_view primitive_section_name(PrimitiveSection section) {
  return kPrimitiveSectionNames[static_cast<std::size_t>(section)];
}

std::string_view property_section_name(PropertySectionKind kind) {
  return kPropertySectionNames[static_cast<std::size_t>(kind)];
}

PcbDocument::PcbDocument(std::shared_ptr<const OleInventory> inventory) : inventory_(std::move(inventory)) {}

// The pointer leads into the public vector, so adding sections to that vector can invalidate it.
const CountedSection* PcbDocument::primitive_section(PrimitiveSection section) const {
  for (const CountedSection& s : primitive_sections) {
    if (s.section == section) return &s;
  }
  return nullptr;
}

const PropertySection* PcbDocument::property_section(PropertySectionKind kind) const {
  for (const PropertySection& s : property_sections) {
    if (s.section == kind) return &s;
  }
  return nullptr;
}

template <class T>
const T* PcbDocument::lazily(LazySection<T>& slot, std::optional<SideSection> (*open)(const OleInventory&),
                             T (*parse)(const SideSection&)) const {
  // `opened` has two levels: the outer one is empty until the first call, the inner one is empty
  // when the section is absent. Storing the inner answer spares an absent section from being
  // searched for again.
  if (!slot.opened) slot.opened = open(*inventory_);
  if (!*slot.opened) return nullptr;
  // The result lives inside the document, so returned pointers end with it. The method is const
  // but writes the mutable slot, so first calls from several threads need a lock held by the
  // caller.
  if (!slot.parsed) slot.parsed = parse(**slot.opened);
  return &*slot.parsed;
}

const CornerRadiusChamferRecords* PcbDocument::corner_radius_chamfer() const {
  return lazily(corner_radius_chamfer_, open_corner_radius_chamfer_section, parse_corner_radius_chamfer_records);
}

const SideSectionRecords* PcbDocument::custom_shapes() const {
  return lazily(custom_shapes_, open_custom_shapes_section, parse_custom_shape_records);
}

const SideSectionRecords* PcbDocument::extended_primitive_information() const {
  return lazily(extended_primitive_information_, open_extended_primitive_information_section,
                parse_extended_primitive_records);
}

const std::vector<ViaStructureDefinition>* PcbDocument::via_structure_definitions() const {
  return lazily(via_structure_definitions_, open_via_structure_manager_section,
                parse_via_structure_definitions);
}

const std::vector<ViaStructureLink>* PcbDocument::via_structure_links() const {
  return lazily(via_structure_links_, open_via_structures_section, parse_via_structure_links);
}

// Unlike the other side sections, this one was already opened by parse_pcbdoc, and only its
// parsing is deferred. The table is not rebuilt if `wide_strings` is replaced after the first
// call.
const WideStringsTable* PcbDocument::wide_strings_table() const {
  if (!wide_strings) return nullptr;
  if (!wide_strings_parsed_) wide_strings_parsed_ = parse_wide_strings(*wide_strings);
  return &*wide_strings_parsed_;
}

PcbResult<PcbDocument> parse_pcbdoc(std::shared_ptr<const OleInventory> inventory) {
  PcbDocument document(std::move(inventory));
  // Refers to the shared inventory, not to a part of the document, so the views made from it
  // survive the move of the document on return. The inventory pointer must not be null.
  const OleInventory& streams = document.inventory();

  // Going by enum value leaves the found sections in enum order, with absent ones simply missing;
  // a position in the vector is therefore not the enum value.
  for (std::size_t i = 0; i < kPrimitiveSectionCount; ++i) {
    const auto kind = static_cast<PrimitiveSection>(i);
    const auto opened = open_counted_section(streams, primitive_section_name(kind), kPrimitiveOperation);
    if (!opened) continue;
    auto section = read_counted_section(kind, *opened);
    if (!section) return platform::forward_error(section);
    document.primitive_sections.push_back(std::move(*section));
  }

  for (std::size_t i = 0; i < kPropertySectionCount; ++i) {
    const auto kind = static_cast<PropertySectionKind>(i);
    const auto opened = open_counted_section(streams, property_section_name(kind), kPropertyOperation);
    if (!opened) continue;
    auto section = read_property_section(kind, *opened);
    if (!section) return platform::forward_error(section);
    document.property_sections.push_back(std::move(*section));
  }

  // Only the first Board6 record carries the layer stack; its pairs are read without companions.
  const PropertySection* board = document.property_section(PropertySectionKind::Board6);
  // The pointer was taken after the last push_back, so it still holds. A Board6 section without
  // records leaves `layer_stack` unset, just as a missing section does.
  if (board != nullptr && !board->records.empty()) {
    BoardLayerStack layers;
    layers.stack = read_layer_stack(board->records.front().text);
    // The table and the groups are derived from the stack, so the stack has to be read first.
    layers.board_layers = build_board_layer_table(layers.stack);
    layers.substack_groups = group_substack_records(layers.stack.substack_records);
    document.layer_stack = std::move(layers);
  }

  // An absent section leaves the optional empty, which callers can tell from a section present
  // without records.
  if (const auto opened = open_counted_section(streams, "Rules6", kRulesOperation)) {
    auto rules = read_rules_section(*opened);
    if (!rules) return platform::forward_error(rules);
    document.rules = std::move(*rules);
  }
  if (const auto opened = open_counted_section(streams, "DifferentialPairs6", kPairsOperation)) {
    auto pairs = read_differential_pairs_section(*opened);
    if (!pairs) return platform::forward_error(pairs);
    document.differential_pairs = std::move(*pairs);
  }
  // Neither of these two steps returns an error to pass on.
  document.wide_strings = open_wide_strings_section(streams);
  document.models = find_model_streams(streams);
  return document;
}

}  // namespace norvex::pcb
