#pragma once

// The strict check of one JSON text, given whole or in pieces as a writer emits it, so that a
// text the program writes only to prove it sound need never be held whole. It reads each token
// where it stands in its piece, keeps only a token that a piece boundary cuts, the keys of the
// open objects and those of a few objects closed at each depth and place, and builds no value.
// However the text is cut, the verdict is the same, in this order: the input ceiling, a
// byte-order mark, the first UTF-8 fault anywhere in the text, then the first fault of the JSON
// itself (exactly one value; finite numbers; integers within 64 signed bits; no key twice in an
// object; the depth, value, element, member and string ceilings), each with its code, pointer
// and description.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvex::core {

// The ceilings the check applies; the caller has checked them against its own.
struct StrictJsonLimits {
  std::uint64_t max_input_bytes = 0;
  std::uint64_t max_recursion_depth = 0;
  std::uint64_t max_json_values = 0;
  std::uint64_t max_array_elements = 0;
  std::uint64_t max_object_members = 0;
  std::uint64_t max_string_bytes = 0;
  std::uint64_t max_total_string_bytes = 0;
};

// A refusal: a fixed snake_case code, the JSON pointer of the value concerned (empty for the
// root) and a description.
struct StrictJsonFault {
  std::string_view code;
  std::string path;
  std::string detail;
  bool operator==(const StrictJsonFault&) const = default;
};

// Appends "/" and the name with "~" written "~0" and "/" written "~1": one step of a JSON pointer.
void append_json_pointer_segment(std::string& pointer, std::string_view name);

class StrictJsonStream {
 public:
  explicit StrictJsonStream(const StrictJsonLimits& limits);
  StrictJsonStream(const StrictJsonStream&) = delete;
  StrictJsonStream& operator=(const StrictJsonStream&) = delete;
  StrictJsonStream(StrictJsonStream&&) = default;
  StrictJsonStream& operator=(StrictJsonStream&&) = default;

  // The next bytes of the text. False only when the memory for the token being read was
  // refused; the check cannot go on then.
  bool write(std::string_view piece);
  // The end of the text: none when it passed, else its first fault.
  std::optional<StrictJsonFault> finish();
  // The bytes written so far.
  std::uint64_t size() const { return size_; }

 private:
  // What the JSON reading expects next.
  enum class Mode : std::uint8_t {
    Value,         // a value, after white space
    ArrayFirst,    // just after "[": "]" or the first element
    ArrayAfter,    // after an element: "," or "]"
    ObjectFirst,   // just after "{": "}" or the first key
    ObjectKey,     // a key after ","
    ObjectColon,   // after a key
    ObjectAfter,   // after a member's value: "," or "}"
    Done,          // the value is read; only white space may follow
    String,        // inside a string token (a value or a key)
    Number,        // inside the run of bytes a number may be made of
    Word,          // inside a literal or a word the value may not begin with
    MinusWord,     // after a "-" that begins a value
    Stopped,       // a fault was found
  };
  // A key of an open object: its bytes in keys_, and a digest of its first and last bytes that
  // tells most unequal keys apart without reading them. Its size is a power of two, so that
  // measuring the spans' room, which every key does, takes a shift rather than a division.
  struct alignas(32) KeySpan {
    std::size_t begin = 0;
    std::size_t size = 0;
    std::uint64_t print = 0;
    // In a key run: no byte of the key needs an escape, so its token is the key between
    // quotation marks, and it is within the string ceiling.
    bool quick = false;
  };
  struct Frame {
    bool is_object = false;
    Mode after_value = Mode::ArrayAfter;  // what follows one of its values
    bool in_value = false;         // inside an element or a member's value, not between them
    // While an object's keys are those of the depth's key run, one by one from its first, they
    // are counted in `replayed` and kept nowhere else.
    bool replaying = false;
    std::uint64_t index = 0;       // an array's element being read
    std::size_t first_key = 0;     // an object's keys: from here in key_spans_
    std::size_t key_bytes = 0;     // and from here in keys_
    // For a small object: one bit per key, picked by key_bit(); a key whose bit is clear is new
    // without reading the others.
    std::uint64_t key_bits = 0;
    std::size_t replayed = 0;
    // While it replays: the run's next key, its end and its bytes, so that a key is compared
    // without finding the run; nothing past the last key replayed otherwise. The run they point
    // into is not changed while the object is open, as only an object of its depth changes it.
    const KeySpan* replay_next = nullptr;
    const KeySpan* replay_end = nullptr;
    const char* replay_bytes = nullptr;
    // Where the container stands: a digest of the places of the containers around it (a
    // member's place among its object's keys, or any element of an array). An object's key run
    // is the one of its depth that this picks.
    std::uint32_t place = 0;
    std::size_t run = 0;
  };
  // The keys of one of the last objects closed at a depth and place that repeated no run there,
  // in order, each span's begin counted in `bytes`, where each key is followed by the
  // quotation mark and colon that follow it in compact text, so that one comparison reads all
  // three. They are distinct, so a key of the next object there that repeats them one by one
  // from the first is new without a search: rows of one kind, one after another, all have the
  // same keys, and so have the objects each row holds under one name. The bytes are a vector,
  // so that they stay where they are when the runs are moved.
  struct KeyRun {
    std::vector<char> bytes;
    std::vector<KeySpan> spans;
  };
  // A large object's keys' places in key_spans_, plus one (0: an empty slot), in an
  // open-addressed table by the key's hash, at most half full. Only one object of a depth is
  // open at a time, so each depth keeps one table, its room kept for the next large object there.
  using KeyTable = std::vector<std::size_t>;

  void scan_utf8(std::string_view piece);
  void step(int byte);
  void begin_value();
  void begin_element();
  void open_container(bool is_object);
  template <bool kInObject>
  void take_after_value(char c);
  bool take_value_byte(char c);
  // Between tokens, the white space after the byte at hand; true when a byte follows it.
  bool pass_space_after();
  bool take_whole_literal(std::string_view literal);
  // The innermost open array or object closes.
  void close_container();
  void begin_string(bool is_key);
  // At the quotation mark that opens a key, `at` in the piece of `size` bytes: a key that repeats
  // its object's run and stands whole in the piece with the colon after it is taken at once with
  // the colon, leaving `at` on the colon and the member's value begun; else false.
  bool take_replayed_key(const char* bytes, std::size_t size, std::size_t& at);
  // At the quotation mark that opens a string value or element, `at` in the piece: one that
  // stands whole in the piece and needs no decoding is taken at once, leaving `at` on its closing
  // quotation mark; else false.
  bool take_plain_value_string(const char* bytes, std::size_t size, std::size_t& at);
  void chain_after_taken_string();
  void take_key_at_quote();
  void key_colon();
  void next_element();
  void value_done();
  void begin_token(Mode mode);
  std::string_view token_through(std::size_t end);
  void string_done(std::size_t end);
  [[gnu::noinline]] void string_done_gathered(std::size_t end);
  void text_done(std::string_view text);
  bool chain_after_string();
  [[gnu::noinline]] bool decode_string(std::string_view token, std::string_view& text);
  void number_done(std::size_t end);
  bool add_key(std::string_view key);
  [[gnu::noinline]] bool add_key_to_table(Frame& frame, std::string_view key, std::uint64_t print);
  [[gnu::noinline]] bool make_room_for_key(std::size_t size);
  void push_key(std::string_view key, std::uint64_t print);
  // The keys an object repeated from its depth's run, kept as any other object's are, for the
  // key that does not repeat it. False when their memory was refused.
  [[gnu::noinline]] bool stop_replaying(Frame& frame);
  // The keys of the innermost object, which repeated no run of its place, become the place's
  // first run, in the room of its least recently used one.
  [[gnu::noinline]] void remember_key_run(const Frame& frame);
  // The run a replaying object repeated, when it is not its place's first, becomes the first.
  [[gnu::noinline]] void promote_key_run(std::size_t run);
  // At a key that does not repeat the object's run: another run of its place whose first keys
  // are those replayed so far and whose next is this key is replayed from here on; else false.
  [[gnu::noinline]] bool switch_key_run(Frame& frame, std::string_view key);
  // Whether the key is in the large object's table; if not, `slot` is where it goes.
  bool in_key_table(const KeyTable& table, std::string_view key, std::size_t& slot) const;
  void fill_key_table(const Frame& frame, KeyTable& table, std::size_t slots) const;
  [[gnu::noinline]] bool grow_frames();
  std::string_view key_text(std::size_t begin, std::size_t size) const { return std::string_view(keys_).substr(begin, size); }
  std::string pointer() const;
  // Out of line and cold, so that the checks that may fail cost the reading only their test.
  [[gnu::cold, gnu::noinline]] void fail(std::string_view code, std::string path, std::string detail);
  [[gnu::cold, gnu::noinline]] void fail_here(std::string_view code, std::string_view detail);

  StrictJsonLimits limits_;
  std::uint64_t size_ = 0;
  bool refused_ = false;
  // The text's first bytes, for the byte-order mark.
  unsigned char head_[3] = {0, 0, 0};
  // UTF-8: the first fault, and the start of a sequence the last piece cut short.
  std::optional<StrictJsonFault> utf8_fault_;
  std::string utf8_pending_;
  std::uint64_t utf8_pending_at_ = 0;
  // The JSON reading.
  std::optional<StrictJsonFault> json_fault_;
  Mode mode_ = Mode::Value;
  bool string_is_key_ = false;
  bool string_escape_ = false;
  bool string_plain_ = true;  // no escape and no control byte so far: the token is its text
  // The piece being read and the place of the byte at hand. A token is read where it stands in
  // its piece; only one that a piece boundary cuts is gathered in token_.
  std::string_view piece_;
  std::size_t at_ = 0;
  std::size_t token_begin_ = 0;
  bool token_cut_ = false;
  std::string token_;
  std::string scratch_;
  std::string_view word_;      // the word being matched, whole
  std::size_t word_matched_ = 0;
  bool word_non_finite_ = false;  // a match is a non-finite number, a mismatch its other fault
  std::string_view word_mismatch_;
  // The open containers are the first depth_ of frames_, whose room only grows; top_ is the
  // innermost, or none.
  std::vector<Frame> frames_;
  std::size_t depth_ = 0;
  Frame* top_ = nullptr;
  std::vector<KeyTable> key_tables_;  // by depth, in use while the object there is a large one
  std::vector<KeyRun> key_runs_;      // by depth, a few places each, a few runs each place
  std::string keys_;  // the keys of the open objects, back to back in its first key_bytes_
  std::size_t key_bytes_ = 0;
  std::vector<KeySpan> key_spans_;  // the open objects' keys in its first key_count_
  std::size_t key_count_ = 0;
  // What the ceilings leave of the values, elements, members and string bytes.
  std::uint64_t value_room_ = 0;
  std::uint64_t element_room_ = 0;
  std::uint64_t member_room_ = 0;
  std::uint64_t string_room_ = 0;
};

}  // namespace norvex::core
