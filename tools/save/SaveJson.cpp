/*
 * Turns a save stream's value tree into JSON and builds a stream from such JSON. ToJson walks the
 * tree recursively and takes each kind of value, while Encode is strict: a default record of the
 * named class serves as the template for member names, order and types, and the JSON only supplies
 * values. The helpers reject a value by throwing Bad, which Encode catches and returns as
 * Result.error. Bytes are handed out only after the codec has decoded them again.
 */
#include "SaveJson.h"

#include <cmath>
#include <limits>
#include <memory>

#include "persistence/NrbfWriter.h"
#include "persistence/SaveDataCodec.h"

namespace qf {

SaveJson::Json SaveJson::ToJson(const NrbfValue& v) {
  switch (v.kind) {
    case NrbfValue::Kind::Null: return nullptr;
    case NrbfValue::Kind::String: return v.text;
    case NrbfValue::Kind::Primitive:
      switch (v.primitive) {
        case NrbfPrimitive::Boolean: return v.i != 0;
        case NrbfPrimitive::Byte:
        case NrbfPrimitive::UInt16:
        case NrbfPrimitive::UInt32:
        case NrbfPrimitive::UInt64:
        // These kinds read the unsigned field, so a UInt64 above the signed range keeps its value.
        // A DateTime comes out as its raw number.
        case NrbfPrimitive::DateTime: return v.u;
        case NrbfPrimitive::Single:
        case NrbfPrimitive::Double:
          if (!std::isfinite(v.d)) return nullptr;  // JSON has no NaN or infinity
          return v.d;
        case NrbfPrimitive::Char:
        case NrbfPrimitive::Decimal: return v.text;
        // The remaining primitives are read from the signed field.
        default: return v.i;
      }
    case NrbfValue::Kind::Array: {
      Json a = Json::array();
      // An array value without storage becomes an empty JSON array, not null.
      if (v.array) {
        for (const NrbfValue& item : v.array->items) a.push_back(ToJson(item));
      }
      return a;
    }
    case NrbfValue::Kind::Object: {
      Json members = Json::object();
      if (v.object) {
        // Json is an ordered type, so members print in the order the object holds them.
        for (const NrbfMember& m : v.object->members) members[m.name] = ToJson(m.value);
      }
      Json o = Json::object();
      o["class"] = v.object ? v.object->className : "";
      o["members"] = std::move(members);
      return o;
    }
  }
  return nullptr;
}

namespace {

// Carries a message from the helpers to the catch in Encode. It does not derive from
// std::exception, so a handler for that type would miss it.
struct Bad {
  std::string what;
};

NrbfValue Int32From(const SaveJson::Json& j, const std::string& where) {
  if (!j.is_number_integer()) throw Bad{where + " must be an integer"};
  // Unsigned input is capped at INT64_MAX before the cast, so 18446744073709551615 fails the range
  // test below instead of wrapping round to -1.
  const auto wide = j.is_number_unsigned()
                        ? static_cast<int64_t>(std::min<uint64_t>(j.get<uint64_t>(), INT64_MAX))
                        : j.get<int64_t>();
  if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max())
    throw Bad{where + " does not fit a 32-bit integer"};
  return NrbfValue::Int32(static_cast<int32_t>(wide));
}

// The template member m decides the entry type, never the JSON: strings or nulls for a
// StringArray, true or false for Boolean, and 32-bit integers for the rest. A JSON null gives a
// null value, which is distinct from an empty array.
NrbfValue ArrayFrom(const SaveJson::Json& j, const NrbfMember& m) {
  if (j.is_null()) return NrbfValue::Null();
  if (!j.is_array()) throw Bad{"member " + m.name + " must be an array or null"};
  auto array = std::make_shared<NrbfArray>();
  array->elementType =
      m.type == NrbfBinaryType::StringArray ? NrbfBinaryType::String : NrbfBinaryType::Primitive;
  array->primitive = m.primitive;
  for (size_t k = 0; k < j.size(); ++k) {
    const SaveJson::Json& item = j[k];
    const std::string where = "entry " + std::to_string(k) + " of " + m.name;
    if (m.type == NrbfBinaryType::StringArray) {
      if (item.is_string()) {
        array->items.push_back(NrbfValue::String(item.get<std::string>()));
      } else if (item.is_null()) {
        array->items.push_back(NrbfValue::Null());
      } else {
        throw Bad{where + " must be a string or null"};
      }
    } else if (m.primitive == NrbfPrimitive::Boolean) {
      if (!item.is_boolean()) throw Bad{where + " must be true or false"};
      array->items.push_back(NrbfValue::Boolean(item.get<bool>()));
    } else {
      array->items.push_back(Int32From(item, where));
    }
  }
  // The count is stored as a 32-bit integer next, and a larger one would not survive the cast.
  if (array->items.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw Bad{m.name + " is too long"};
  array->lengths = {static_cast<int32_t>(array->items.size())};
  NrbfValue v;
  v.kind = NrbfValue::Kind::Array;
  v.array = std::move(array);
  return v;
}

}  // namespace

SaveJson::Result SaveJson::Encode(const Json& json) {
  Result result;
  try {
    // The order of the tests matters: json is const, and indexing a const object with an absent
    // key is undefined, so contains has to come first.
    if (!json.is_object() || !json.contains("class") || !json["class"].is_string())
      throw Bad{"the JSON must be an object with a \"class\" name"};
    if (!json.contains("members") || !json["members"].is_object())
      throw Bad{"the JSON has no \"members\" object"};
    const std::string className = json["class"].get<std::string>();
    NrbfObject object;
    if (className == SaveDataCodec::SYSTEM_CLASS_NAME) {
      // Only the shape of this default record is used; its values are replaced below.
      object = SaveDataCodec::ToObject(SystemSaveData{});
    } else if (className == SaveDataCodec::RANKING_CLASS_NAME) {
      object = SaveDataCodec::ToObject(RankingSaveData{});
    } else {
      throw Bad{"unknown class \"" + className +
                "\" (the save files hold SystemSaveData or RankingSaveData)"};
    }
    const Json& members = json["members"];
    // Runs before the search for missing members, so a misspelt name is reported as unknown and
    // not as the absence of the right one.
    for (const auto& [name, value] : members.items()) {
      if (!object.Find(name)) throw Bad{"unknown member " + name + " for " + className};
    }
    // Walking the template and not the JSON writes the members in the class's own order, however
    // the JSON sorts them.
    for (NrbfMember& m : object.members) {
      if (!members.contains(m.name)) throw Bad{"member " + m.name + " is missing"};
      const Json& j = members[m.name];
      switch (m.type) {
        // A scalar member must be a whole number: true and 1.5 are both rejected.
        case NrbfBinaryType::Primitive: m.value = Int32From(j, "member " + m.name); break;
        case NrbfBinaryType::String:
          if (j.is_string()) {
            m.value = NrbfValue::String(j.get<std::string>());
          } else if (j.is_null()) {
            m.value = NrbfValue::Null();
          } else {
            throw Bad{"member " + m.name + " must be a string or null"};
          }
          break;
        // Whatever is neither a primitive nor a string in the template is treated as an array.
        default: m.value = ArrayFrom(j, m); break;
      }
    }
    NrbfWriter::Result w = NrbfWriter::Write(object);
    if (!w.bytes) throw Bad{w.error};
    // Refuse what the game itself would refuse to load.
    std::string why;
    SystemSaveData record;
    RankingSaveData list;
    // The decoded records are thrown away; only the verdict and its reason count.
    const bool loads = className == SaveDataCodec::SYSTEM_CLASS_NAME
                           ? SaveDataCodec::Decode(*w.bytes, record, why)
                           : SaveDataCodec::Decode(*w.bytes, list, why);
    if (!loads) throw Bad{"the game would not load this file: " + why};
    // Set last, so any rejection leaves bytes empty and error filled.
    result.bytes = std::move(w.bytes);
  } catch (const Bad& b) {
    result.error = b.what;
  }
  return result;
}

}  // namespace qf
