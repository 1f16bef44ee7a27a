#pragma once

// Copying, moving and destroying a large record made out of line, in one source.
//
// A record that many sources copy, move or destroy would otherwise have those members
// instantiated and emitted again in each of them. Its class declares them with one line, and one
// source defines them as the defaults:
//
//   struct Row {
//     std::vector<Item> items;
//     Row() = default;              // stays in the class, so that `Row{}` still zero-initialises
//     NORVEX_DECLARE_COPY_MOVE(Row);
//   };
//   NORVEX_DEFAULT_COPY_MOVE(Row);  // in row.cpp, inside the record's namespace
//
// Moves are declared noexcept, as the implicit moves of these records are, so that a vector of
// them still moves its elements when it grows rather than copying them. A record that is not to
// be copied takes the MOVE_ONLY pair instead, which keeps its copies deleted. A record declaring
// any of these is no longer an aggregate: records built with braces keep their implicit members.

#define NORVEX_DECLARE_COPY_MOVE(Type)    \
  Type(const Type& other);                \
  Type(Type&& other) noexcept;            \
  Type& operator=(const Type& other);     \
  Type& operator=(Type&& other) noexcept; \
  ~Type()

#define NORVEX_DEFAULT_COPY_MOVE(Type)                    \
  Type::Type(const Type& other) = default;                \
  Type::Type(Type&& other) noexcept = default;            \
  Type& Type::operator=(const Type& other) = default;     \
  Type& Type::operator=(Type&& other) noexcept = default; \
  Type::~Type() = default

#define NORVEX_DECLARE_MOVE_ONLY(Type)           \
  Type(const Type& other) = delete;              \
  Type(Type&& other) noexcept;                   \
  Type& operator=(const Type& other) = delete;   \
  Type& operator=(Type&& other) noexcept;        \
  ~Type()

#define NORVEX_DEFAULT_MOVE_ONLY(Type)                    \
  Type::Type(Type&& other) noexcept = default;            \
  Type& Type::operator=(Type&& other) noexcept = default; \
  Type::~Type() = default
