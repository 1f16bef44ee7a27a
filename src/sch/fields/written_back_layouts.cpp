// Reading a record by the layouts its kind was seen in before: most records of a document repeat
// the keys of an earlier record of their kind, so the keys are compared with those of the
// records seen and each value is checked for the form its kind writes back as stored, in one
// walk over the payload. The map made is the one the plain walk would make; what the walk found
// is kept with it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_words.hpp"
#include "core/record_encoding.hpp"
#include "core/text_decoders.hpp"
#include "core/unicode_text.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/fields/written_back_form.hpp"

namespace norvex::sch {

namespace detail {

// The layouts remembered for one RECORD number, as a tree of their fields: the root is the
// RECORD field every one of them begins with, and the children of a field are the fields that
// follow it in some layout. A payload is read along the one path its keys take, however many
// layouts there are.
struct KnownLayouts {
  // The most fields of a layout, and the most nodes and key bytes of a tree; a tree that would
  // grow past them is forgotten and grown again.
  static constexpr std::size_t kMostFields = 24;
  static constexpr std::size_t kMostNodes = 512;
  static constexpr std::size_t kMostKeyBytes = 0xFFFF;
  static constexpr std::uint16_t kNoNode = 0xFFFF;

  struct Node {
    // The key's place in `keys` and its size; for an empty field, the size of its placeholder key.
    std::uint16_t key_at = 0;
    std::uint8_t key_size = 0;
    // A key of up to 16 bytes is also held as words: its first 8 bytes (those it has, under
    // `head_mask`) and its last 8, so that it is compared with a field's bytes in one or two steps.
    std::uint64_t head = 0;
    std::uint64_t head_mask = 0;
    std::uint64_t tail = 0;
    // Whether a layout ends with this field, and then the key filter of its keys.
    bool ends = false;
    std::uint64_t key_filter = 0;
    WrittenBackValue value;
    // The children: the empty field that may follow, and a list of the keyed ones.
    std::uint16_t empty_child = kNoNode;
    std::uint16_t first_child = kNoNode;
    std::uint16_t next_sibling = kNoNode;
  };

  KnownLayouts() { nodes.emplace_back(); }

  std::vector<Node> nodes;
  std::string keys;
};

}  // namespace detail

namespace {

using Layouts = detail::KnownLayouts;

constexpr std::string_view kRecordLead = "|RECORD=";

// Whether the `room` bytes at `at` begin with the node's key.
inline bool begins_with_key(const char* at, std::size_t room, const Layouts::Node& node, const char* keys) {
  if (node.key_size <= 16 && room >= 8) {
    if ((core::word_at(at) & node.head_mask) != node.head) return false;
    return node.key_size <= 8 || core::word_at(at + node.key_size - 8) == node.tail;
  }
  return node.key_size <= room && core::same_bytes(at, keys + node.key_at, node.key_size);
}

// The layouts one thread has remembered, by RECORD number.
thread_local std::array<std::unique_ptr<Layouts>, 256> known_layouts;

}  // namespace

bool RawFields::read_known_layout(const StoreRef& store, std::string_view payload) {
  const std::size_t size = payload.size();
  const char* bytes = payload.data();
  if (size <= kRecordLead.size() || size > kPlainPayloadBytes ||
      !core::same_bytes(bytes, kRecordLead.data(), kRecordLead.size())) {
    return false;
  }
  // The number as a writer writes it, 1 to 255, ending its field.
  const std::size_t digits =
      written_back_integer_size(bytes + kRecordLead.size(), size - kRecordLead.size(), 1, 255);
  const std::size_t number_end = kRecordLead.size() + digits;
  if (digits == static_cast<std::size_t>(-1) || (number_end < size && bytes[number_end] != '|')) return false;
  unsigned number = 0;
  for (std::size_t i = kRecordLead.size(); i < number_end; ++i) number = number * 10 + (bytes[i] - '0');
  const Layouts* layouts = known_layouts[number].get();
  const char* base = store->base();
  if (layouts == nullptr || base == nullptr || bytes < base ||
      static_cast<std::uint64_t>(bytes + size - base) > 0xFFFFFFFFu) {
    return false;
  }
  return read_by_layouts(*layouts, store, payload, number_end, static_cast<std::uint8_t>(number));
}

bool RawFields::read_by_layouts(const detail::KnownLayouts& layouts, const StoreRef& store, std::string_view payload,
                                std::size_t number_end, std::uint8_t number) {
  const char* bytes = payload.data();
  const std::size_t size = payload.size();
  const auto offset = static_cast<std::uint32_t>(bytes - store->base());
  const Layouts::Node* nodes = layouts.nodes.data();
  const char* keys = layouts.keys.data();
  Field* fields = store->take(Layouts::kMostFields);
  const auto mismatch = [&] {
    store->give_back(Layouts::kMostFields);
    return false;
  };
  constexpr std::uint32_t kRecordKeySize = kRecordLead.size() - 2;
  fields[0] = Field{offset + 1, kRecordKeySize | static_cast<std::uint32_t>((number_end - kRecordLead.size()) << 8)};
  std::size_t count = 1;
  std::size_t start = number_end + 1;
  std::uint32_t empties = 0;
  const Layouts::Node* at = &nodes[0];
  // A closing '|' ends the payload without a field.
  while (start < size) {
    // A layout holds no more fields than a map holds, so a path never runs past the room taken.
    if (bytes[start] == '|') {
      if (at->empty_child == Layouts::kNoNode) return mismatch();
      at = &nodes[at->empty_child];
      fields[count++] = Field{empties++, kPlaceholderKey | (std::uint32_t{at->key_size} << 8)};
      ++start;
      continue;
    }
    // A key holds no '=' or '|', so a field with the key's bytes and then '=' is cut there. A
    // child is followed when its key is the field's and the value has the form it wants.
    std::size_t end = size;
    std::uint16_t child = at->first_child;
    for (; child != Layouts::kNoNode; child = nodes[child].next_sibling) {
      const Layouts::Node& next = nodes[child];
      const std::size_t equals = start + next.key_size;
      if (equals >= size || bytes[equals] != '=' || !begins_with_key(bytes + start, size - start, next, keys)) {
        continue;
      }
      const std::size_t value_at = equals + 1;
      if (next.value.form == WrittenBackForm::Integer) {
        // A number is read where it lies and must end the field; a number never names a probe.
        const std::size_t digits =
            written_back_integer_size(bytes + value_at, size - value_at, next.value.low, next.value.high);
        if (digits == static_cast<std::size_t>(-1)) continue;
        end = value_at + digits;
        if (end < size && bytes[end] != '|') continue;
      } else {
        end = size;
        if (const void* bar = std::memchr(bytes + value_at, '|', size - value_at)) {
          end = static_cast<std::size_t>(static_cast<const char*>(bar) - bytes);
        }
        const std::string_view value(bytes + value_at, end - value_at);
        if (!has_written_back_value(next.value, value, number)) continue;
        // Only a twin's text may hold bytes other than ASCII, which are then well-formed UTF-8.
        if (next.value.form == WrittenBackForm::Twin && !core::is_ascii_text(value) && core::find_utf8_error(value)) {
          continue;
        }
      }
      break;
    }
    if (child == Layouts::kNoNode) return mismatch();
    at = &nodes[child];
    fields[count++] = Field{offset + static_cast<std::uint32_t>(start),
                            at->key_size | static_cast<std::uint32_t>((end - start - at->key_size - 1) << 8)};
    start = end + 1;
  }
  if (!at->ends) return mismatch();
  store->give_back(Layouts::kMostFields - count);
  store_ = store;
  fields_ = fields;
  key_filter_ = at->key_filter;
  flags_ |= kReadPlain | kKnowsReadFields | static_cast<std::uint16_t>(number << kWrittenBackShift);
  finish_reading(count);
  return true;
}

void RawFields::remember_written_back_layout(const RawFields& read, std::uint8_t number,
                                             std::span<const WrittenBackValue> values) {
  static_assert(Layouts::kMostFields <= kIndexThreshold, "a layout's maps are searched directly");
  constexpr std::uint16_t kAsRead = kReadPlain | kKnowsReadFields;
  const std::size_t count = read.size_;
  if ((read.flags_ & (kAsRead | kOwnFields)) != kAsRead || number == 0 || count == 0 || count > Layouts::kMostFields ||
      values.size() != count || read.key_at(0) != "RECORD" || !is_written_back_integer(read.value_at(0), number, number) ||
      !read.keys_write_as_stored()) {
    return;
  }
  // Keys of ASCII, and no '%' but that of an exact twin prefix, leave the walk's rules for bytes
  // other than ASCII to the values: a twin of a twin, or a text other than ASCII in a field not a
  // twin's, is left to the plain walk. Keys hold no NUL or DEL, as values of the forms wanted do
  // not. Every value, an empty field's none, must be as wanted.
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t kind = read.fields_[i].sizes & 0xFF;
    if (kind >= kRemovedKey && kind != kPlaceholderKey) return;
    if (!has_written_back_value(values[i], read.value_at(i), number)) return;
    if (kind == kPlaceholderKey) continue;
    const std::string_view key = read.key_at(i);
    const bool twin = key.starts_with(core::kUtf8Prefix);
    for (std::size_t k = 0; k < key.size(); ++k) {
      const auto byte = static_cast<unsigned char>(key[k]);
      if (byte == 0 || byte >= 0x7F || (byte == '%' && (!twin || k >= core::kUtf8Prefix.size()))) return;
    }
    if (values[i].form == WrittenBackForm::Twin && !twin) return;
  }
  std::unique_ptr<Layouts>& layouts = known_layouts[number];
  if (!layouts) layouts = std::make_unique<Layouts>();
  // The path of the fields, each found among the children of the one before it or added.
  const auto same = [](const WrittenBackValue& a, const WrittenBackValue& b) {
    return a.form == b.form && a.refuses_probe_name == b.refuses_probe_name && a.low == b.low && a.high == b.high;
  };
  const auto add_path = [&](Layouts& tree) {
    std::size_t at = 0;
    for (std::size_t i = 1; i < count; ++i) {
      const bool empty = (read.fields_[i].sizes & 0xFF) == kPlaceholderKey;
      const std::string_view key = empty ? std::string_view() : read.key_at(i);
      std::uint16_t child = empty ? tree.nodes[at].empty_child : tree.nodes[at].first_child;
      while (child != Layouts::kNoNode && !empty) {
        const Layouts::Node& node = tree.nodes[child];
        if (same(node.value, values[i]) && std::string_view(tree.keys).substr(node.key_at, node.key_size) == key) break;
        child = node.next_sibling;
      }
      // An empty field's child stands for the same field whatever its value is wanted to be:
      // that of the layout remembered first.
      if (child == Layouts::kNoNode) {
        if (tree.nodes.size() >= Layouts::kMostNodes || tree.keys.size() + key.size() > Layouts::kMostKeyBytes) return false;
        Layouts::Node node;
        node.value = values[i];
        node.key_at = static_cast<std::uint16_t>(tree.keys.size());
        node.key_size = static_cast<std::uint8_t>(empty ? read.fields_[i].sizes >> 8 : key.size());
        tree.keys += key;
        if (!empty && key.size() <= 16) {
          const std::size_t head_size = std::min<std::size_t>(key.size(), 8);
          std::memcpy(&node.head, key.data(), head_size);
          std::array<unsigned char, 8> ones{};
          std::fill_n(ones.begin(), head_size, 0xFF);
          std::memcpy(&node.head_mask, ones.data(), ones.size());
          if (key.size() > 8) node.tail = core::word_at(key.data() + key.size() - 8);
        }
        child = static_cast<std::uint16_t>(tree.nodes.size());
        if (empty) {
          tree.nodes[at].empty_child = child;
        } else {
          node.next_sibling = tree.nodes[at].first_child;
          tree.nodes[at].first_child = child;
        }
        tree.nodes.push_back(node);
      }
      at = child;
    }
    tree.nodes[at].ends = true;
    tree.nodes[at].key_filter = read.key_filter_;
    return true;
  };
  if (!add_path(*layouts)) {
    // A tree grown past its bounds is forgotten; the layout begins a new one.
    *layouts = Layouts();
    add_path(*layouts);
  }
}

}  // namespace norvex::sch
