/*
 * Turns a .NET binary serialization stream into a tree of NrbfValue objects, or into an error text
 * when the stream is malformed or too large. Parser works in two passes: the first reads the
 * records in order into a table of pending objects keyed by id, and the second follows the
 * references from the root id and builds the tree. Bytes are taken through Cursor, which checks
 * the remaining length before it reads. Errors deep in the recursion are thrown as StreamError and
 * turned into a result at the entry point. Limits on depth, value count and expanded size bound
 * the work a small stream can ask for.
 */
#include "persistence/NrbfReader.h"

// Sections: byte cursor and strings; records to pending objects; resolving references into
// the object graph; the entry point.

#include <cstring>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace qf {

namespace {

// The tag byte in front of a record. The values are fixed by the stream format and compared with
// raw bytes, so they must not be renumbered.
enum RecordType : uint8_t {
  SERIALIZED_STREAM_HEADER = 0,
  CLASS_WITH_ID = 1,
  SYSTEM_CLASS_WITH_MEMBERS = 2,
  CLASS_WITH_MEMBERS = 3,
  SYSTEM_CLASS_WITH_MEMBERS_AND_TYPES = 4,
  CLASS_WITH_MEMBERS_AND_TYPES = 5,
  BINARY_OBJECT_STRING = 6,
  BINARY_ARRAY = 7,
  MEMBER_PRIMITIVE_TYPED = 8,
  MEMBER_REFERENCE = 9,
  OBJECT_NULL = 10,
  MESSAGE_END = 11,
  BINARY_LIBRARY = 12,
  OBJECT_NULL_MULTIPLE_256 = 13,
  OBJECT_NULL_MULTIPLE = 14,
  ARRAY_SINGLE_PRIMITIVE = 15,
  ARRAY_SINGLE_OBJECT = 16,
  ARRAY_SINGLE_STRING = 17,
};

// A type of its own lets Read tell a malformed stream from other exceptions, which it does not
// catch except for std::bad_alloc.
struct StreamError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& what) { throw StreamError(what); }

// ---- byte cursor and strings ----

class Cursor {
 public:
  // Borrows the bytes without copying them, so the buffer must outlive the cursor.
  explicit Cursor(std::span<const uint8_t> bytes) : mBytes(bytes) {}

  // mPos moves only after a successful Need, so it never passes the end and the subtraction cannot
  // wrap.
  size_t Left() const { return mBytes.size() - mPos; }

  void Need(size_t n, const char* what) const {
    // Comparing with the bytes left avoids mPos + n, which could overflow for a huge n.
    if (n > Left())
      Fail(std::string("stream ends inside ") + what + " at byte " + std::to_string(mPos));
  }
  uint8_t Peek() const { return mBytes[mPos]; }  // only when Left() > 0
  uint8_t U8(const char* what) {
    Need(1, what);
    return mBytes[mPos++];
  }
  // Reads n bytes, at most 8, with the lowest byte first: 01 02 gives 0x0201, which is 513.
  uint64_t Le(size_t n, const char* what) {
    Need(n, what);
    uint64_t v = 0;
    for (size_t k = 0; k < n; ++k) v |= static_cast<uint64_t>(mBytes[mPos + k]) << (8 * k);
    mPos += n;
    return v;
  }
  int32_t I32(const char* what) { return static_cast<int32_t>(static_cast<uint32_t>(Le(4, what))); }
  // Returns a view into the stream buffer; callers that keep the text have to copy it.
  std::string_view Bytes(size_t n, const char* what) {
    Need(n, what);
    std::string_view s(reinterpret_cast<const char*>(mBytes.data() + mPos), n);
    mPos += n;
    return s;
  }

 private:
  std::span<const uint8_t> mBytes;
  size_t mPos = 0;
};

// Invalid UTF-8 becomes U+FFFD, as the platform serializer's decoder does, so that every
// string we hand on is valid text.
std::string CleanUtf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    const auto c = static_cast<uint8_t>(in[i]);
    size_t len = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    }
    // A length of 0 marks a byte that cannot start a character: a stray continuation byte or one
    // from F8 up. A sequence cut off by the end of the text fails here as well.
    bool ok = len != 0 && i + len <= in.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const auto cc = static_cast<uint8_t>(in[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (ok) {
      // An overlong form spells a character in more bytes than it needs, such as C0 80 for 0.
      // Surrogates and values above 0x10FFFF are not characters in UTF-8 either.
      const bool overlong =
          (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
      ok = !overlong && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (ok) {
      out.append(in.substr(i, len));
      i += len;
    } else {
      out.append("\xEF\xBF\xBD");
      // Only one byte is skipped, so the text after a broken lead survives: E3 41 becomes U+FFFD
      // followed by "A".
      ++i;
    }
  }
  return out;
}

// The length comes in groups of 7 bits, lowest first, and the high bit says that another byte
// follows. AC 02 gives 44 + (2 << 7) = 300. The length counts bytes, not characters.
std::string LengthPrefixedString(Cursor& c, const char* what) {
  uint32_t length = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t b = c.U8(what);
    // The fifth byte may add three bits only, 28 + 3 = 31, so the length fits a positive Int32.
    // The mask also covers the continuation bit, which ends the loop here at the latest.
    if (shift == 28 && (b & 0xF8) != 0) Fail(std::string("bad string length in ") + what);
    length |= static_cast<uint32_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) break;
  }
  // Bytes checks the length against the rest of the stream before any text is copied, so a false
  // length cannot cause a large allocation.
  return CleanUtf8(c.Bytes(length, what));
}

// The fewest bytes one value can take. Char and Decimal vary in length and count as 1. The result
// 0 means an unknown type, which ReadPrimitiveType rejects, so ReadEntries can divide by the size
// of a type that was read there.
size_t MinPrimitiveSize(NrbfPrimitive p) {
  switch (p) {
    case NrbfPrimitive::Boolean:
    case NrbfPrimitive::Byte:
    case NrbfPrimitive::SByte:
    case NrbfPrimitive::Char:
    case NrbfPrimitive::Decimal: return 1;
    case NrbfPrimitive::Int16:
    case NrbfPrimitive::UInt16: return 2;
    case NrbfPrimitive::Int32:
    case NrbfPrimitive::UInt32:
    case NrbfPrimitive::Single: return 4;
    case NrbfPrimitive::Double:
    case NrbfPrimitive::Int64:
    case NrbfPrimitive::UInt64:
    case NrbfPrimitive::TimeSpan:
    case NrbfPrimitive::DateTime: return 8;
    default: return 0;
  }
}

NrbfPrimitive ReadPrimitiveType(Cursor& c) {
  const uint8_t t = c.U8("a primitive type");
  const auto p = static_cast<NrbfPrimitive>(t);
  if (MinPrimitiveSize(p) == 0) Fail("unknown primitive type " + std::to_string(t));
  return p;
}

// Where the value ends up depends on its type: Boolean, the signed integers and TimeSpan in i, the
// unsigned integers and DateTime in u, Single and Double in d, Char and Decimal in text.
NrbfValue ReadPrimitive(Cursor& c, NrbfPrimitive p) {
  NrbfValue v;
  v.kind = NrbfValue::Kind::Primitive;
  v.primitive = p;
  switch (p) {
    case NrbfPrimitive::Boolean: v.i = c.U8("a Boolean") != 0 ? 1 : 0; break;
    case NrbfPrimitive::Byte: v.u = c.U8("a Byte"); break;
    case NrbfPrimitive::SByte: v.i = static_cast<int8_t>(c.U8("an SByte")); break;
    case NrbfPrimitive::Int16: v.i = static_cast<int16_t>(c.Le(2, "an Int16")); break;
    case NrbfPrimitive::UInt16: v.u = c.Le(2, "a UInt16"); break;
    // The narrowing cast restores the sign: FE FF FF FF is -2 and would be 4294967294 without it.
    case NrbfPrimitive::Int32: v.i = static_cast<int32_t>(c.Le(4, "an Int32")); break;
    case NrbfPrimitive::UInt32: v.u = c.Le(4, "a UInt32"); break;
    case NrbfPrimitive::Int64:
    case NrbfPrimitive::TimeSpan: v.i = static_cast<int64_t>(c.Le(8, "an Int64")); break;
    case NrbfPrimitive::UInt64:
    case NrbfPrimitive::DateTime: v.u = c.Le(8, "a UInt64"); break;
    case NrbfPrimitive::Single: {
      const auto bits = static_cast<uint32_t>(c.Le(4, "a Single"));
      float f = 0;
      // Copying the bits is the defined way to reinterpret them; a pointer cast would break the
      // aliasing rules.
      std::memcpy(&f, &bits, sizeof f);
      v.d = f;
      break;
    }
    case NrbfPrimitive::Double: {
      const uint64_t bits = c.Le(8, "a Double");
      double d = 0;
      std::memcpy(&d, &bits, sizeof d);
      v.d = d;
      break;
    }
    case NrbfPrimitive::Char: {
      // One UTF-8 encoded character. A broken one is one U+FFFD that takes only the bytes
      // that could belong to it, so that a Char always stays one character.
      const uint8_t lead = c.U8("a Char");
      // The lead byte tells how many continuation bytes belong to the character: E3 asks for 2.
      const size_t extra = lead < 0x80             ? 0
                           : (lead & 0xE0) == 0xC0 ? 1
                           : (lead & 0xF0) == 0xE0 ? 2
                           : (lead & 0xF8) == 0xF0 ? 3
                                                   : 0;
      std::string raw(1, static_cast<char>(lead));
      bool ok = lead < 0x80 || extra > 0;
      for (size_t k = 0; ok && k < extra; ++k) {
        // Peeks before taking, so a byte that is no continuation stays for the next value. In E3
        // 81 41 the first two bytes become one U+FFFD and 41 is read next.
        if (c.Left() == 0 || (c.Peek() & 0xC0) != 0x80) ok = false;
        else raw.push_back(static_cast<char>(c.U8("a Char")));
      }
      // Overlong forms and surrogates have the right byte pattern but are changed by CleanUtf8, so
      // the comparison catches them and yields one U+FFFD.
      v.text = ok && CleanUtf8(raw) == raw ? raw : "\xEF\xBF\xBD";
      break;
    }
    case NrbfPrimitive::Decimal: v.text = LengthPrefixedString(c, "a Decimal"); break;
    default: Fail("unknown primitive type");
  }
  return v;
}

// ---- records to pending objects ----

// A member value or array entry before references are resolved.
struct RawValue {
  // Ref stands for an object known by its id alone, since a reference may come before the object
  // it names.
  enum class Kind : uint8_t { Value, Ref } kind = Kind::Value;
  NrbfValue value;  // null or primitive
  int32_t ref = 0;
};

// The vectors run parallel to memberNames. types, primitives and typeNames stay empty when
// hasTypes is false, so check that flag before indexing them.
struct ClassMeta {
  std::string name;
  std::string libraryName;
  std::vector<std::string> memberNames;
  bool hasTypes = false;
  std::vector<NrbfBinaryType> types;
  std::vector<NrbfPrimitive> primitives;
  std::vector<std::string> typeNames;
};

// One object as read from the stream, with its references still open; `kind` decides which of the
// fields below carry meaning.
struct Pending {
  enum class Kind : uint8_t { Object, String, Array } kind = Kind::Object;
  std::shared_ptr<const ClassMeta> meta;                // Object
  std::string text;                                     // String
  NrbfBinaryType elementType = NrbfBinaryType::Object;  // Array
  NrbfPrimitive primitive = NrbfPrimitive::None;
  // One length per dimension. The entries themselves lie flat in `values`, in stream order.
  std::vector<int32_t> lengths;
  std::vector<RawValue> values;  // members or entries
};

class Parser {
 public:
  explicit Parser(std::span<const uint8_t> bytes) : mCursor(bytes) {}

  // Reads the header and then records up to the end mark. Resolving waits until then, because a
  // reference may point forward. Objects that the root does not reach are parsed but left out of
  // the result.
  NrbfValue Run() {
    if (mCursor.U8("the header") != SERIALIZED_STREAM_HEADER)
      Fail("not a binary object stream (no header record)");
    const int32_t rootId = mCursor.I32("the header");
    // Read to move the cursor on; the value is not used.
    mCursor.I32("the header");  // header id
    const int32_t major = mCursor.I32("the header");
    const int32_t minor = mCursor.I32("the header");
    if (major != 1 || minor != 0)
      Fail("unsupported stream version " + std::to_string(major) + "." + std::to_string(minor));

    for (;;) {
      const uint8_t type = mCursor.U8("a record");
      if (type == MESSAGE_END) break;
      if (type == OBJECT_NULL_MULTIPLE || type == OBJECT_NULL_MULTIPLE_256)
        Fail("null run outside an array");
      ReadRecord(type, 0);
    }
    return Resolve(rootId, 0);
  }

 private:
  // One budget for the members and array entries of the whole stream, charged before their storage
  // is reserved.
  void Count(size_t n) {
    mValueCount += n;
    if (mValueCount > NrbfReader::MAX_TOTAL_VALUES) Fail("stream holds too many values");
  }

  // Ids must be unique: a second object under the same id would make references to it ambiguous.
  void Register(int32_t id, Pending&& p) {
    if (!mObjects.emplace(id, std::move(p)).second)
      Fail("object id " + std::to_string(id) + " used twice");
  }

  // A record in a value position: returns the value, or the number of nulls of a null run
  // through `nullRun` (only allowed when `inArray`).
  RawValue ReadValue(int depth, bool inArray, int64_t* nullRun) {
    // Loops because a library record may stand in front of the value; the other cases return or
    // fail.
    for (;;) {
      const uint8_t type = mCursor.U8("a value");
      switch (type) {
        // A default RawValue holds a null, so nothing has to be filled in.
        case OBJECT_NULL: return {};
        case OBJECT_NULL_MULTIPLE:
        case OBJECT_NULL_MULTIPLE_256: {
          if (!inArray) Fail("null run outside an array");
          const int64_t n =
              type == OBJECT_NULL_MULTIPLE ? mCursor.I32("a null run") : mCursor.U8("a null run");
          // A run of 0 would look to ReadEntries like an ordinary value, since it tells the two
          // apart by nullRun > 0.
          if (n < 1) Fail("bad null run length");
          *nullRun = n;
          return {};
        }
        case MEMBER_REFERENCE: {
          RawValue r;
          r.kind = RawValue::Kind::Ref;
          r.ref = mCursor.I32("a reference");
          return r;
        }
        case MEMBER_PRIMITIVE_TYPED: {
          const NrbfPrimitive p = ReadPrimitiveType(mCursor);
          RawValue r;
          r.value = ReadPrimitive(mCursor, p);
          return r;
        }
        case BINARY_LIBRARY: ReadLibrary(); continue;  // the object it introduces follows
        case MESSAGE_END:
        case SERIALIZED_STREAM_HEADER:
          Fail("record " + std::to_string(type) + " where a value was expected");
        default: {
          RawValue r;
          r.kind = RawValue::Kind::Ref;
          // An object defined in place is stored in mObjects like a top-level one, and the value
          // keeps just its id.
          r.ref = ReadRecord(type, depth);
          return r;
        }
      }
    }
  }

  void ReadLibrary() {
    const int32_t id = mCursor.I32("a library");
    std::string name = LengthPrefixedString(mCursor, "a library name");
    if (!mLibraries.emplace(id, std::move(name)).second)
      Fail("library id " + std::to_string(id) + " used twice");
  }

  // The library has to be defined earlier in the stream than the class that names it.
  const std::string& Library(int32_t id) {
    const auto it = mLibraries.find(id);
    if (it == mLibraries.end()) Fail("class refers to unknown library " + std::to_string(id));
    return it->second;
  }

  // An object-defining record (or a library) at the top level or inside a value; returns its id.
  int32_t ReadRecord(uint8_t type, int depth) {
    // Nested objects recurse through ReadValue and back to here, so this limit bounds the call
    // stack.
    if (depth > NrbfReader::MAX_DEPTH) Fail("objects nested too deeply");
    switch (type) {
      // The 0 is no object id. Run ignores the result, and ReadValue handles library records
      // before it gets here.
      case BINARY_LIBRARY: ReadLibrary(); return 0;
      case BINARY_OBJECT_STRING: {
        const int32_t id = mCursor.I32("a string");
        Pending p;
        p.kind = Pending::Kind::String;
        p.text = LengthPrefixedString(mCursor, "a string");
        Register(id, std::move(p));
        return id;
      }
      // A further object of a known class: the stream gives the id of the object that introduced
      // the class instead of repeating names and types, and the ClassMeta is shared.
      case CLASS_WITH_ID: {
        const int32_t id = mCursor.I32("a class record");
        const int32_t metaId = mCursor.I32("a class record");
        const auto it = mMetas.find(metaId);
        if (it == mMetas.end())
          Fail("class record refers to unknown class " + std::to_string(metaId));
        return ReadMembers(id, it->second, depth);
      }
      case SYSTEM_CLASS_WITH_MEMBERS:
      case CLASS_WITH_MEMBERS:
      case SYSTEM_CLASS_WITH_MEMBERS_AND_TYPES:
      case CLASS_WITH_MEMBERS_AND_TYPES: {
        auto meta = std::make_shared<ClassMeta>();
        const int32_t id = mCursor.I32("a class record");
        meta->name = LengthPrefixedString(mCursor, "a class name");
        const int32_t count = mCursor.I32("a member count");
        // Each member name takes at least its length byte, so a count above the bytes left cannot
        // be true.
        if (count < 0 || count > NrbfReader::MAX_MEMBER_NUM ||
            static_cast<size_t>(count) > mCursor.Left())
          Fail("bad member count " + std::to_string(count) + " in class " + meta->name);
        for (int32_t k = 0; k < count; ++k)
          meta->memberNames.push_back(LengthPrefixedString(mCursor, "a member name"));
        meta->hasTypes =
            type == SYSTEM_CLASS_WITH_MEMBERS_AND_TYPES || type == CLASS_WITH_MEMBERS_AND_TYPES;
        // The type information comes before the library id in the stream, so these two steps
        // cannot be swapped.
        if (meta->hasTypes) ReadMemberTypes(*meta);
        if (type == CLASS_WITH_MEMBERS || type == CLASS_WITH_MEMBERS_AND_TYPES)
          meta->libraryName = Library(mCursor.I32("a library id"));
        // The class is entered before its members are read, because a member may be another object
        // of the same class that refers to this id.
        if (!mMetas.emplace(id, meta).second)
          Fail("object id " + std::to_string(id) + " used twice");
        return ReadMembers(id, meta, depth);
      }
      case ARRAY_SINGLE_PRIMITIVE:
      case ARRAY_SINGLE_OBJECT:
      case ARRAY_SINGLE_STRING: {
        const int32_t id = mCursor.I32("an array");
        const int32_t length = mCursor.I32("an array length");
        Pending p;
        p.kind = Pending::Kind::Array;
        p.lengths = {length};
        if (type == ARRAY_SINGLE_PRIMITIVE) {
          p.elementType = NrbfBinaryType::Primitive;
          p.primitive = ReadPrimitiveType(mCursor);
        } else {
          p.elementType =
              type == ARRAY_SINGLE_STRING ? NrbfBinaryType::String : NrbfBinaryType::Object;
        }
        // Entries come first and the array is registered after them, so objects defined inside the
        // array are already in the table by then.
        ReadEntries(p, length, depth);
        Register(id, std::move(p));
        return id;
      }
      case BINARY_ARRAY: {
        const int32_t id = mCursor.I32("an array");
        const uint8_t shape = mCursor.U8("an array shape");
        if (shape > 5) Fail("unknown array shape " + std::to_string(shape));
        const int32_t rank = mCursor.I32("an array rank");
        if (rank < 1 || rank > NrbfReader::MAX_RANK) Fail("bad array rank " + std::to_string(rank));
        Pending p;
        p.kind = Pending::Kind::Array;
        int64_t total = 1;
        for (int32_t k = 0; k < rank; ++k) {
          const int32_t len = mCursor.I32("an array length");
          if (len < 0) Fail("negative array length");
          p.lengths.push_back(len);
          // Both factors fit 31 bits, so the product fits int64_t, and the cap keeps it so for the
          // next dimension. With 65536 by 65536 the total becomes 2147483647 instead of wrapping
          // to 0 in 32 bits.
          total = std::min<int64_t>(total * len, std::numeric_limits<int32_t>::max());
        }
        // These shapes carry a lower bound per dimension. The bounds are read to keep the cursor
        // in step and then dropped.
        if (shape >= 3) {
          for (int32_t k = 0; k < rank; ++k) mCursor.I32("an array lower bound");
        }
        p.elementType = ReadBinaryType();
        // Arrays pass no typeName: the name is still read from the stream but not kept.
        ReadAdditionalInfo(p.elementType, p.primitive, nullptr);
        ReadEntries(p, static_cast<int32_t>(total), depth);
        Register(id, std::move(p));
        return id;
      }
      default: Fail("unknown record type " + std::to_string(type));
    }
  }

  NrbfBinaryType ReadBinaryType() {
    const uint8_t t = mCursor.U8("a member type");
    // The range check makes the cast below valid, as the byte comes straight from the stream.
    if (t > 7) Fail("unknown member type " + std::to_string(t));
    return static_cast<NrbfBinaryType>(t);
  }

  // Reads what follows a type code: a primitive type, a class name, a class name with a library
  // id, or nothing for the remaining codes. Skipping a part would shift the reading of what comes
  // after it.
  void ReadAdditionalInfo(NrbfBinaryType t, NrbfPrimitive& primitive, std::string* typeName) {
    std::string name;
    switch (t) {
      case NrbfBinaryType::Primitive:
      case NrbfBinaryType::PrimitiveArray: primitive = ReadPrimitiveType(mCursor); break;
      case NrbfBinaryType::SystemClass: name = LengthPrefixedString(mCursor, "a class name"); break;
      case NrbfBinaryType::Class:
        name = LengthPrefixedString(mCursor, "a class name");
        // The id is not looked up here, so it need not name a known library.
        mCursor.I32("a library id");
        break;
      default: break;
    }
    if (typeName) *typeName = std::move(name);
  }

  // The stream lists the type codes of all members first and the extra information afterwards,
  // hence two loops. For an Int32 and a String member that is two codes, then one primitive type
  // for the first and nothing for the second.
  void ReadMemberTypes(ClassMeta& meta) {
    const size_t n = meta.memberNames.size();
    for (size_t k = 0; k < n; ++k) meta.types.push_back(ReadBinaryType());
    meta.primitives.resize(n, NrbfPrimitive::None);
    meta.typeNames.resize(n);
    for (size_t k = 0; k < n; ++k)
      ReadAdditionalInfo(meta.types[k], meta.primitives[k], &meta.typeNames[k]);
  }

  int32_t ReadMembers(int32_t id, const std::shared_ptr<const ClassMeta>& meta, int depth) {
    Pending p;
    p.kind = Pending::Kind::Object;
    p.meta = meta;
    const size_t n = meta->memberNames.size();
    Count(n);
    p.values.reserve(n);
    for (size_t k = 0; k < n; ++k) {
      // A member declared as primitive is stored as bare bytes without a record tag. Without
      // declared types a primitive arrives as a tagged record through ReadValue.
      if (meta->hasTypes && meta->types[k] == NrbfBinaryType::Primitive) {
        RawValue r;
        r.value = ReadPrimitive(mCursor, meta->primitives[k]);
        p.values.push_back(std::move(r));
      } else {
        // Null runs are refused for members, so no counter is passed.
        p.values.push_back(ReadValue(depth + 1, false, nullptr));
      }
    }
    // Nested objects register themselves first; the id must still be free.
    Register(id, std::move(p));
    return id;
  }

  // Fills p.values with exactly `length` entries or fails. The element type must be set before the
  // call, since it decides how the entries are stored.
  void ReadEntries(Pending& p, int32_t length, int depth) {
    if (length < 0) Fail("negative array length");
    const auto n = static_cast<size_t>(length);
    if (p.elementType == NrbfBinaryType::Primitive) {
      // Dividing the bytes left avoids the overflow that n times the size could give: with 10
      // bytes left, 3 Int32 entries are refused because 10 / 4 is 2.
      if (n > mCursor.Left() / MinPrimitiveSize(p.primitive))
        Fail("array of " + std::to_string(n) + " entries is longer than the stream");
      Count(n);
      p.values.resize(n);
      for (size_t k = 0; k < n; ++k) p.values[k].value = ReadPrimitive(mCursor, p.primitive);
      return;
    }
    Count(
        n);  // null runs can describe many entries in few bytes, so the budget is checked up front
    // The reservation is capped by the bytes left, as an entry outside a null run takes at least
    // one byte.
    p.values.reserve(std::min(n, mCursor.Left()));
    while (p.values.size() < n) {
      int64_t nullRun = 0;
      RawValue r = ReadValue(depth + 1, true, &nullRun);
      // A run stands for several entries at once: in an array of 5, a string, a run of 3 and a
      // string fill 1 + 3 + 1 places. The resize adds default values, which are nulls.
      if (nullRun > 0) {
        if (static_cast<uint64_t>(nullRun) > n - p.values.size())
          Fail("null run past the end of an array");
        p.values.resize(p.values.size() + static_cast<size_t>(nullRun));
      } else {
        p.values.push_back(std::move(r));
      }
    }
  }

  // ---- resolving references into the object graph ----

  NrbfValue ResolveRaw(const RawValue& r, int depth, uint64_t& weight) {
    // A reference adds the weight of its whole target; a plain value weighs 1 plus its text size
    // divided by 16.
    if (r.kind == RawValue::Kind::Ref) return Resolve(r.ref, depth, weight);
    weight = AddWeight(weight, 1 + r.value.text.size() / 16);
    return r.value;
  }

  // Fails as soon as the sum passes the limit, so the weights that are kept stay within it.
  static uint64_t AddWeight(uint64_t a, uint64_t b) {
    const uint64_t sum = a + b;
    if (sum > NrbfReader::MAX_EXPANDED_WEIGHT) Fail("object graph expands to too many values");
    return sum;
  }

  // Entry for the root: counting starts at 0, and the total is dropped because passing the limit
  // has already thrown.
  NrbfValue Resolve(int32_t id, int depth) {
    uint64_t weight = 0;
    return Resolve(id, depth, weight);
  }

  // Builds the value for an id and adds its weight to the caller's total. Each id is built once;
  // later references get a copy of the value that shares the same object or array.
  NrbfValue Resolve(int32_t id, int depth, uint64_t& weight) {
    if (depth > NrbfReader::MAX_DEPTH) Fail("references nested too deeply");
    if (const auto done = mResolved.find(id); done != mResolved.end()) {
      // The full weight is added again although nothing is rebuilt. An array that holds one string
      // of 40 bytes twice weighs 1 + 3 + 3 = 7, where 3 is 1 + 40 / 16.
      weight = AddWeight(weight, done->second.second);
      return done->second.first;
    }
    const auto it = mObjects.find(id);
    if (it == mObjects.end()) Fail("reference to missing object " + std::to_string(id));
    // An id still being built was reached again through its own members, so the graph has a cycle.
    // It could not be expanded to a tree, and shared pointers in a ring would never be freed.
    if (!mInProgress.emplace(id).second) Fail("object " + std::to_string(id) + " refers to itself");
    const Pending& p = it->second;
    NrbfValue v;
    // The weight of this object alone, kept apart from the caller's total so that it can be stored
    // for later references.
    uint64_t own = 1;
    switch (p.kind) {
      case Pending::Kind::String:
        v = NrbfValue::String(p.text);
        own = AddWeight(own, p.text.size() / 16);
        break;
      case Pending::Kind::Object: {
        auto obj = std::make_shared<NrbfObject>();
        obj->className = p.meta->name;
        obj->libraryName = p.meta->libraryName;
        for (size_t k = 0; k < p.values.size(); ++k) {
          NrbfMember m;
          m.name = p.meta->memberNames[k];
          if (p.meta->hasTypes) {
            m.type = p.meta->types[k];
            m.primitive = p.meta->primitives[k];
            m.typeName = p.meta->typeNames[k];
          }
          m.value = ResolveRaw(p.values[k], depth + 1, own);
          // Without declared types the member takes its type from the value that was found, so
          // primitives are labelled alike in both forms. Other values keep the default type of
          // NrbfMember.
          if (!p.meta->hasTypes && m.value.kind == NrbfValue::Kind::Primitive) {
            m.type = NrbfBinaryType::Primitive;
            m.primitive = m.value.primitive;
          }
          obj->members.push_back(std::move(m));
        }
        v.kind = NrbfValue::Kind::Object;
        v.object = std::move(obj);
        break;
      }
      case Pending::Kind::Array: {
        auto arr = std::make_shared<NrbfArray>();
        arr->elementType = p.elementType;
        arr->primitive = p.primitive;
        arr->lengths = p.lengths;
        arr->items.reserve(p.values.size());
        for (const RawValue& r : p.values) arr->items.push_back(ResolveRaw(r, depth + 1, own));
        v.kind = NrbfValue::Kind::Array;
        v.array = std::move(arr);
        break;
      }
    }
    // Removed once finished, so that a second reference from elsewhere counts as sharing and not
    // as a cycle.
    mInProgress.erase(id);
    weight = AddWeight(weight, own);
    mResolved.emplace(id, std::make_pair(v, own));
    return v;
  }

  Cursor mCursor;
  size_t mValueCount = 0;
  std::unordered_map<int32_t, std::string> mLibraries;
  // Keyed by the id of the object that introduced the class, which is what a CLASS_WITH_ID record
  // names.
  std::unordered_map<int32_t, std::shared_ptr<const ClassMeta>> mMetas;
  // Filled by the first pass and only read by the second, so the reference to a Pending held in
  // Resolve stays valid through the recursion.
  std::unordered_map<int32_t, Pending> mObjects;
  // Resolved objects with their weight: the size of the tree they expand to when every
  // reference is followed (text counts by 16 bytes), so that a graph that shares one object
  // many times cannot blow up whoever walks it.
  std::unordered_map<int32_t, std::pair<NrbfValue, uint64_t>> mResolved;
  // The ids on the current path from the root, for finding cycles.
  std::unordered_set<int32_t> mInProgress;
};

}  // namespace

// Malformed input and lack of memory come back as `error` with no root, since root is assigned
// only after Run has finished.
NrbfReader::Result NrbfReader::Read(std::span<const uint8_t> bytes) {
  Result result;
  if (bytes.size() > MAX_STREAM_SIZE) {
    result.error =
        "stream of " + std::to_string(bytes.size()) + " bytes is larger than any save file";
    return result;
  }
  try {
    Parser parser(bytes);
    result.root = parser.Run();
  } catch (const StreamError& e) {
    result.error = e.what();
  } catch (const std::bad_alloc&) {
    result.error = "out of memory while reading the stream";
  }
  return result;
}

}  // namespace qf
