/*
 * Builds scalar and text values with kind, type tag and payload set together, and reads integers
 * and members back out. The decoding side relies on the failure results here to tell a wrong type
 * or a missing member from a real value.
 */
#include "persistence/NrbfValue.h"

#include <limits>
#include <utility>

namespace qf {

NrbfValue NrbfValue::Int32(int32_t v) {
  NrbfValue value;
  value.kind = Kind::Primitive;
  value.primitive = NrbfPrimitive::Int32;
  value.i = v;
  return value;
}

NrbfValue NrbfValue::Boolean(bool v) {
  NrbfValue value;
  value.kind = Kind::Primitive;
  value.primitive = NrbfPrimitive::Boolean;
  value.i = v ? 1 : 0;
  return value;
}

NrbfValue NrbfValue::String(std::string v) {
  NrbfValue value;
  value.kind = Kind::String;
  value.text = std::move(v);
  return value;
}

// Leaves out untouched on failure. The signed types and Boolean are read from i, the unsigned ones
// from u.
bool NrbfValue::AsInt32(int32_t& out) const {
  if (kind != Kind::Primitive) return false;
  int64_t v = 0;
  switch (primitive) {
    case NrbfPrimitive::Boolean:
    case NrbfPrimitive::SByte:
    case NrbfPrimitive::Int16:
    case NrbfPrimitive::Int32:
    case NrbfPrimitive::Int64: v = i; break;
    case NrbfPrimitive::Byte:
    case NrbfPrimitive::UInt16:
    case NrbfPrimitive::UInt32:
    case NrbfPrimitive::UInt64:
      // Checked before the cast: a UInt64 of 2^64-1 would otherwise turn into -1 and pass the
      // range check below.
      if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
      v = static_cast<int64_t>(u);
      break;
    default: return false;
  }
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return false;
  out = static_cast<int32_t>(v);
  return true;
}

// Linear search in which the first of two equal names wins; the pointer is valid until members
// changes.
const NrbfMember* NrbfObject::Find(std::string_view name) const {
  for (const NrbfMember& m : members) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

}  // namespace qf
