/*
 * Turns one root object into a byte stream in a single forward pass. The root's class record and
 * member values go out first; an array met on the way leaves only a reference and joins a queue,
 * which is emptied after the last member. Strings and arrays draw their ids from one counter, so a
 * reference is unambiguous across the stream. Anything the format subset cannot hold throws, and
 * the public entry point turns that into an error text without bytes.
 */
#include "persistence/NrbfWriter.h"

#include <cstring>
#include <deque>
#include <stdexcept>
#include <unordered_map>

namespace qf {

namespace {

// Write catches this type alone, so other exceptions, such as a failed allocation, pass through to
// the caller.
struct WriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Ids 1 and 2 are fixed, so the counter for strings and arrays starts at 3.
constexpr int32_t ROOT_ID = 1;
constexpr int32_t LIBRARY_ID = 2;

class Emitter {
 public:
  std::vector<uint8_t> Run(const NrbfObject& root) {
    U8(0);  // header: root id, header id, version 1.0
    I32(ROOT_ID);
    I32(-1);
    I32(1);
    I32(0);

    U8(12);  // the library of our classes
    I32(LIBRARY_ID);
    String(root.libraryName);

    U8(5);  // class with members and types
    I32(ROOT_ID);
    String(root.className);
    I32(static_cast<int32_t>(root.members.size()));
    // The record is laid out by column: all names, then all type bytes, then the extra type
    // details. For an Int32 member a and a String member b that is "a", "b", then 0, 1, then a
    // single 8, as String has no detail.
    for (const NrbfMember& m : root.members) String(m.name);
    for (const NrbfMember& m : root.members) U8(static_cast<uint8_t>(m.type));
    for (const NrbfMember& m : root.members) {
      switch (m.type) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray: U8(static_cast<uint8_t>(m.primitive)); break;
        case NrbfBinaryType::SystemClass: String(m.typeName); break;
        case NrbfBinaryType::Class:
          String(m.typeName);
          I32(LIBRARY_ID);
          break;
        default: break;
      }
    }
    I32(LIBRARY_ID);

    for (const NrbfMember& m : root.members) {
      if (m.type == NrbfBinaryType::Primitive) {
        // A primitive member is written as bare bytes without a tag, so a value of another type
        // would change the width and shift everything after it.
        if (m.value.kind != NrbfValue::Kind::Primitive || m.value.primitive != m.primitive)
          throw WriteError("member " + m.name + " does not hold its declared primitive type");
        Primitive(m.value);
      } else {
        Value(m.value, m.name);
      }
    }
    // Ends after the arrays queued by the members, because Array refuses nested arrays and so
    // never adds to the queue.
    while (!mPending.empty()) {
      auto [id, array] = mPending.front();
      mPending.pop_front();
      Array(id, *array);
    }
    U8(11);  // message end
    // The buffer is moved out, so an Emitter serves one Run.
    return std::move(mOut);
  }

 private:
  void U8(uint8_t v) { mOut.push_back(v); }
  // Writes the n lowest bytes, lowest first. Negative numbers work through their two's complement
  // form: an Int16 of -2 gives FE FF.
  void Le(uint64_t v, size_t n) {
    for (size_t k = 0; k < n; ++k) mOut.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
  void I32(int32_t v) { Le(static_cast<uint32_t>(v), 4); }
  void String(const std::string& s) {
    uint64_t n = s.size();
    if (n > 0x7FFFFFFF) throw WriteError("string too long");
    // The byte length goes out in groups of seven bits, lowest first, with the high bit meaning
    // that more follow: 300 becomes AC 02. The loop runs at least once, so an empty string still
    // gets its 0 byte.
    do {
      uint8_t b = n & 0x7F;
      n >>= 7;
      if (n) b |= 0x80;
      U8(b);
    } while (n);
    mOut.insert(mOut.end(), s.begin(), s.end());
  }

  void Primitive(const NrbfValue& v) {
    switch (v.primitive) {
      case NrbfPrimitive::Boolean: U8(v.i ? 1 : 0); break;
      case NrbfPrimitive::Byte: U8(static_cast<uint8_t>(v.u)); break;
      case NrbfPrimitive::SByte: U8(static_cast<uint8_t>(v.i)); break;
      case NrbfPrimitive::Int16: Le(static_cast<uint64_t>(v.i), 2); break;
      case NrbfPrimitive::UInt16: Le(v.u, 2); break;
      case NrbfPrimitive::Int32: Le(static_cast<uint64_t>(v.i), 4); break;
      case NrbfPrimitive::UInt32: Le(v.u, 4); break;
      case NrbfPrimitive::Int64:
      case NrbfPrimitive::TimeSpan: Le(static_cast<uint64_t>(v.i), 8); break;
      case NrbfPrimitive::UInt64:
      case NrbfPrimitive::DateTime: Le(v.u, 8); break;
      case NrbfPrimitive::Single: {
        // Narrowed to float first, since the stream holds the four bytes of a float and not part
        // of a double.
        const float f = static_cast<float>(v.d);
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        Le(bits, 4);
        break;
      }
      case NrbfPrimitive::Double: {
        uint64_t bits = 0;
        std::memcpy(&bits, &v.d, sizeof bits);
        Le(bits, 8);
        break;
      }
      case NrbfPrimitive::Char:
        // A Char has no length prefix; its UTF-8 lead byte tells how many bytes belong to it,
        // hence the limit of 1 to 4.
        if (v.text.empty() || v.text.size() > 4) throw WriteError("bad Char value");
        mOut.insert(mOut.end(), v.text.begin(), v.text.end());
        break;
      case NrbfPrimitive::Decimal: String(v.text); break;
      default: throw WriteError("unknown primitive type");
    }
  }

  // A string object the first time a text appears, a reference to it afterwards.
  void StringValue(const std::string& text) {
    // The table covers the whole stream, so a member and an array entry with the same text share
    // one id. The first "A" might go out as 6, id 3 and the text, the next as 9 and id 3.
    if (const auto it = mStrings.find(text); it != mStrings.end()) {
      U8(9);
      I32(it->second);
      return;
    }
    const int32_t id = mNextId++;
    mStrings.emplace(text, id);
    U8(6);
    I32(id);
    String(text);
  }

  // Writes a value with a leading record byte, for slots whose declaration does not fix the bytes.
  // The where text only serves error messages.
  void Value(const NrbfValue& v, const std::string& where) {
    switch (v.kind) {
      case NrbfValue::Kind::Null: U8(10); break;
      case NrbfValue::Kind::String: StringValue(v.text); break;
      case NrbfValue::Kind::Array: {
        if (!v.array) throw WriteError("array value without entries in " + where);
        // The id is given out now and the entries follow under it later, so this is a forward
        // reference. Two members that share one array get two ids and two copies.
        const int32_t id = mNextId++;
        U8(9);
        I32(id);
        mPending.emplace_back(id, v.array.get());
        break;
      }
      case NrbfValue::Kind::Primitive:
        U8(8);  // a boxed value in an untyped slot
        U8(static_cast<uint8_t>(v.primitive));
        Primitive(v);
        break;
      case NrbfValue::Kind::Object:
        throw WriteError("nested object in " + where + " cannot be written");
    }
  }

  // Picks the shortest record for a run of nulls: one byte for 1, two bytes for 2 to 255, five
  // bytes from 256 on. Callers pass at least 1.
  void Nulls(int32_t n) {
    if (n == 1) {
      U8(10);
    } else if (n < 256) {
      U8(13);
      U8(static_cast<uint8_t>(n));
    } else {
      U8(14);
      I32(n);
    }
  }

  void Array(int32_t id, const NrbfArray& a) {
    // A negative length becomes a huge size_t and fails the comparison too. Once it passes, the
    // item count is known to fit the int32 below.
    if (a.lengths.size() != 1 || static_cast<size_t>(a.lengths[0]) != a.items.size())
      throw WriteError("only single-dimension arrays can be written");
    const auto length = static_cast<int32_t>(a.items.size());
    if (a.elementType == NrbfBinaryType::Primitive) {
      U8(15);
      I32(id);
      I32(length);
      U8(static_cast<uint8_t>(a.primitive));
      for (const NrbfValue& v : a.items) {
        // Entries carry no tag of their own, so each must match the array's type; a null entry is
        // refused here as well.
        if (v.kind != NrbfValue::Kind::Primitive || v.primitive != a.primitive)
          throw WriteError("array entry does not hold the array's primitive type");
        Primitive(v);
      }
      return;
    }
    U8(a.elementType == NrbfBinaryType::String ? 17 : 16);
    I32(id);
    I32(length);
    // Counts nulls not yet written. The entries null, null, "a", null give a run record for 2, the
    // string, then a single null record.
    int32_t nulls = 0;
    for (const NrbfValue& v : a.items) {
      if (v.IsNull()) {
        ++nulls;
        continue;
      }
      // The run must go out before the entry that ends it, or the entries would change places.
      if (nulls) Nulls(nulls);
      nulls = 0;
      if (a.elementType == NrbfBinaryType::String && v.kind != NrbfValue::Kind::String)
        throw WriteError("string array holds a value that is not a string");
      if (v.kind == NrbfValue::Kind::Array) throw WriteError("nested arrays cannot be written");
      Value(v, "an array");
    }
    // Nulls at the end have no later entry to flush them, and without this the stream would hold
    // fewer entries than the length claims.
    if (nulls) Nulls(nulls);
  }

  std::vector<uint8_t> mOut;
  int32_t mNextId = LIBRARY_ID + 1;
  std::unordered_map<std::string, int32_t> mStrings;
  // Borrowed pointers: the root passed to Run owns the arrays and must stay alive and unchanged
  // until Run returns.
  std::deque<std::pair<int32_t, const NrbfArray*>> mPending;
};

}  // namespace

// A throw skips the assignment, so a failed write has an error and no bytes, even if part of the
// stream was already built.
NrbfWriter::Result NrbfWriter::Write(const NrbfObject& root) {
  Result result;
  try {
    Emitter emitter;
    result.bytes = emitter.Run(root);
  } catch (const WriteError& e) {
    result.error = e.what();
  }
  return result;
}

}  // namespace qf
