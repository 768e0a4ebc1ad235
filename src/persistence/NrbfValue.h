#pragma once

// The object graph of one binary object stream, as the save files hold it: a root object of a
// named class whose members are numbers, strings, nulls and arrays. The reader builds it, the
// writer writes it, and the save tool prints it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

// Binary type of a member or of an array's elements.
enum class NrbfBinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum class NrbfPrimitive : uint8_t {
  None = 0,
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
};

struct NrbfObject;
struct NrbfArray;

struct NrbfValue {
  enum class Kind : uint8_t { Null, Primitive, String, Object, Array };

  Kind kind = Kind::Null;
  NrbfPrimitive primitive = NrbfPrimitive::None;  // for Kind::Primitive
  int64_t i = 0;                                  // Boolean (0/1), the signed integers, TimeSpan
  uint64_t u = 0;                                 // the unsigned integers, DateTime
  double d = 0;                                   // Single, Double
  std::string text;  // Kind::String, and Char and Decimal primitives (UTF-8)
  std::shared_ptr<const NrbfObject> object;
  std::shared_ptr<const NrbfArray> array;

  static NrbfValue Null() { return {}; }
  static NrbfValue Int32(int32_t v);
  static NrbfValue Boolean(bool v);
  static NrbfValue String(std::string v);

  bool IsNull() const { return kind == Kind::Null; }
  // True for a primitive of an integer type (or Boolean) whose value fits an int32.
  bool AsInt32(int32_t& out) const;
};

struct NrbfMember {
  std::string name;
  NrbfBinaryType type = NrbfBinaryType::Object;
  NrbfPrimitive primitive = NrbfPrimitive::None;  // for Primitive and PrimitiveArray
  std::string typeName;                           // for SystemClass and Class
  NrbfValue value;
};

struct NrbfObject {
  std::string className;
  std::string libraryName;  // empty for a system class
  std::vector<NrbfMember> members;

  // The member of that name, or nullptr.
  const NrbfMember* Find(std::string_view name) const;
};

struct NrbfArray {
  NrbfBinaryType elementType = NrbfBinaryType::Object;  // Primitive, String or Object (or a class)
  NrbfPrimitive primitive = NrbfPrimitive::None;        // for Primitive elements
  std::vector<int32_t> lengths;                         // one per dimension
  std::vector<NrbfValue> items;                         // row-major
};

}  // namespace qf
