#pragma once

#include <cstddef>
#include <optional>

namespace norvex::platform {

// Asks the system to back the whole pages within [data, data + size) with memory now, in one
// call, rather than one page fault at a time as each page is first written: a large output
// written into freshly reserved memory then costs less. Only a hint: where the system cannot,
// nothing happens and the pages are backed as they are written.
void prepare_pages_for_writing(char* data, std::size_t size);

// Asks the system to back the whole huge pages within [data, data + size) with huge pages as
// they are first written: a buffer of tens of MiB then costs a few page faults rather than
// thousands, which on some systems cost more than writing the bytes. Only a hint; a buffer
// smaller than two huge pages is left as it is.
void prefer_huge_pages(char* data, std::size_t size);

// The memory for one request of the program's operator new, refused with std::bad_alloc when the
// allocator has none or when the request is larger than all the machine's memory (its RAM and
// swap together): a request no machine could keep is refused at once, as the system's allocator
// refuses it, and not promised and then taken back by the system when its pages are written.
void* allocate_or_refuse(std::size_t size);

// Room taken from the system itself and given back to it when let go, for a buffer of tens of
// MiB held only for a moment: the program's allocator keeps the room of such a request for its
// thread's later requests, so that the room stays in the run's memory from then on, where given
// back it no longer counts. Its pages are zeros until written, as the system's fresh pages are;
// room of 4 MiB or more is taken in whole 2 MiB pages where the system offers them.
class SystemPages {
 public:
  // The room, none where the system has none.
  static std::optional<SystemPages> take(std::size_t size);
  SystemPages(SystemPages&& other) noexcept;
  SystemPages& operator=(SystemPages&& other) noexcept;
  SystemPages(const SystemPages&) = delete;
  SystemPages& operator=(const SystemPages&) = delete;
  ~SystemPages();

  unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  SystemPages(unsigned char* data, std::size_t size, std::size_t mapped) : data_(data), size_(size), mapped_(mapped) {}
  unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // what the system maps: the size, or whole 2 MiB pages of it
};

// Lets go of what a value holds, its room with it: `list = {}` on a vector assigns an empty
// list and keeps the room the vector had, which a list let go to lower the heap must not.
template <class Held>
void release_room(Held& held) {
  held = Held();
}

}  // namespace norvex::platform
