/*
 * Turns variants into JSON and back, and carries JSON lines over a Unix socket in a folder private
 * to the user. Incoming bytes pass through TLineReader::Read, which queues complete lines for
 * NextLine; ParseLine checks a line's size and shape before building it, and VariantFromJson makes
 * variants of the values in it. On the way out VariantToJson makes the JSON, and WriteAll sends
 * text that the caller has already serialized and ended with a newline. TLineReader alone keeps
 * state between calls, so each connection needs its own reader. CheckRuntimeFolder should succeed
 * before a path from SocketPath is relied on, since SocketPath itself tests nothing.
 */
#include "platform/automation/Wire.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace zorvik::platform::automation {
namespace {

using nlohmann::json;

// JSON has no number for NaN or the infinities, so these become tagged strings whatever tagFinite
// says. With tagFinite a finite number is tagged as well, for types that would otherwise come back
// as R8.
json RealJson(double x, const char* vt, bool tagFinite) {
  if (std::isnan(x)) return {{"vt", vt}, {"v", "NaN"}};
  if (std::isinf(x)) return {{"vt", vt}, {"v", x > 0 ? "Infinity" : "-Infinity"}};
  if (tagFinite) return {{"vt", vt}, {"v", x}};
  return x;
}

// Reverses RealJson for the "v" member: a number, or one of exactly three spellings. On false x
// keeps its old value, so a caller can go on to another source.
bool RealFromJson(const json& v, double& x) {
  if (v.is_number()) {
    x = v.get<double>();
    return true;
  }
  if (!v.is_string()) return false;
  const auto& s = v.get_ref<const std::string&>();
  if (s == "NaN")
    x = std::numeric_limits<double>::quiet_NaN();
  else if (s == "Infinity")
    x = std::numeric_limits<double>::infinity();
  else if (s == "-Infinity")
    x = -std::numeric_limits<double>::infinity();
  else
    return false;
  return true;
}

bool IsScalarNumberType(TVarType t) {
  return t == TVarType::I2 || t == TVarType::I4 || t == TVarType::UI1 || t == TVarType::UI2 ||
         t == TVarType::UI4 || t == TVarType::R4 || t == TVarType::R8;
}

// An element of a typed array: its value without the tag that the array's
// element type already gives.
json ElementJson(const TVariant& e, TVarType elementType) {
  // In an array declared Variant each element may have its own type, so the short form is used
  // only where the array names the type. An I2 of 3 is written as 3 in an "i2" array, but as
  // {"vt":"i2","v":3} in a Variant array.
  if (elementType != TVarType::Variant && IsScalarNumberType(e.Type())) {
    if (e.Type() == TVarType::R4 || e.Type() == TVarType::R8) {
      // NaN and the infinities fall through to VariantToJson, which writes them as tagged strings.
      if (std::isfinite(e.RealValue())) return e.RealValue();
    } else {
      return e.IntValue();
    }
  }
  return VariantToJson(e);
}

// Writes dimension dim and, below it, the next one. The index k is shared by all levels and
// advances only at the innermost, so elements leave in storage order: a 2 by 3 array gives
// [[e0,e1,e2],[e3,e4,e5]].
json RowsJson(const TSafeArray& a, std::size_t& k, int dim) {
  json rows = json::array();
  for (std::int32_t i = 0; i < a.Count(dim); ++i) {
    if (dim < a.Dimensions())
      rows.push_back(RowsJson(a, k, dim + 1));
    else
      rows.push_back(ElementJson(a.Elements()[k++], a.ElementType()));
  }
  return rows;
}

// The result is false in every case, so a failing check can set its message and leave in one
// return statement.
bool Error(std::string& error, const std::string& text) {
  error = text;
  return false;
}

// Expects that j has "lbound"; VariantFromJson tests this before the call. The value is assigned
// only at the two successful ends, so a failure halfway through the elements leaves the caller's
// variant as it was.
bool ArrayFromJson(const json& j, const TObjectResolver& resolve, TVariant& value,
                   std::string& error) {
  TVarType elementType = TVarType::Variant;
  if (j.contains("vt")) {
    if (!j["vt"].is_string() || !VarTypeFromName(j["vt"].get<std::string>(), elementType))
      return Error(error, "Unknown array element type.");
  }
  // The form of "lbound" decides the number of dimensions: a single integer means one, a list of
  // one or two integers means that many. Counts start at 0 here and are filled in from the data
  // below.
  const json& lb = j["lbound"];
  std::vector<TSafeArray::TBound> bounds;
  auto int32 = [](const json& b) {
    return b.is_number_integer() && b.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
           b.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
  };
  if (lb.is_number_integer() && !int32(lb))
    return Error(error, "Array bounds must be integers of 32 bits.");
  if (lb.is_number_integer())
    bounds.push_back({lb.get<std::int32_t>(), 0});
  else if (lb.is_array() && !lb.empty() && lb.size() <= 2) {
    for (const auto& b : lb) {
      if (!int32(b)) return Error(error, "Array bounds must be integers of 32 bits.");
      bounds.push_back({b.get<std::int32_t>(), 0});
    }
  } else {
    return Error(error, "Arrays have one or two dimensions.");
  }
  // Packed bytes are accepted only for a one-dimensional UI1 array, and they win over "data" if
  // both are present. A UI1 array without "base64" is read from its list like any other.
  if (elementType == TVarType::UI1 && bounds.size() == 1 && j.contains("base64")) {
    std::vector<std::uint8_t> bytes;
    if (!j["base64"].is_string() || !Base64Decode(j["base64"].get<std::string>(), bytes))
      return Error(error, "Invalid base64 text.");
    std::vector<TVariant> data;
    data.reserve(bytes.size());
    for (auto b : bytes) data.push_back(TVariant::Integer(TVarType::UI1, b));
    value = TVariant(TSafeArray::Vector(TVarType::UI1, bounds[0].Lower, std::move(data)));
    return true;
  }
  const json& data = j.contains("data") ? j["data"] : json::array();
  if (!data.is_array()) return Error(error, "Array data must be a list.");
  // The outer list gives the first extent. For two dimensions the rows give the second:
  // "lbound":[1,1] with [[1,2,3],[4,5,6]] yields counts 2 and 3, so the upper bounds are 2 and 3.
  bounds[0].Count = static_cast<std::int32_t>(data.size());
  if (bounds.size() == 2) {
    // -1 means that no row has been seen yet; 0 cannot serve, because an empty row is a valid
    // first row that later rows must match.
    bounds[1].Count = -1;
    for (const auto& row : data) {
      if (!row.is_array()) return Error(error, "Rows of a 2-D array must be lists.");
      if (bounds[1].Count >= 0 && static_cast<std::int32_t>(row.size()) != bounds[1].Count)
        return Error(error, "Rows of a 2-D array must have one length.");
      bounds[1].Count = static_cast<std::int32_t>(row.size());
    }
    if (bounds[1].Count < 0) {  // no rows: the second extent is given apart
      const json ub = j.contains("ubound") ? j["ubound"] : json();
      // Worked in 64 bits so that extreme bounds cannot overflow. With "lbound":[1,1] and
      // "ubound":[0,3] the second count is 3 - 1 + 1 = 3; without a usable "ubound" it is 0.
      const std::int64_t count =
          ub.is_array() && ub.size() == 2 && int32(ub[1])
              ? ub[1].get<std::int64_t>() - bounds[1].Lower + 1
              : 0;
      if (count < 0 || count > std::numeric_limits<std::int32_t>::max())
        return Error(error, "The bounds of an array lie beyond integers of 32 bits.");
      bounds[1].Count = static_cast<std::int32_t>(count);
    }
  }
  // The last index of each dimension is an integer of 32 bits, too.
  for (const auto& b : bounds)
    if (b.Count < 0 || std::int64_t{b.Lower} + b.Count - 1 > std::numeric_limits<std::int32_t>::max())
      return Error(error, "The bounds of an array lie beyond integers of 32 bits.");
  // The bounds are settled before the array is made, because the elements are then stored by
  // position. Equal row lengths, checked above, make the number of items read match the product of
  // the counts.
  TSafeArray a(elementType, bounds);
  // Elements in storage order: the rows of a 2-D array one after another.
  std::size_t k = 0;
  auto element = [&](const json& item) {
    TVariant e;
    if (!VariantFromJson(item, resolve, e, error)) return false;
    // Items in short form arrive as the type their JSON suggests, such as I4 for 3 in an "r8"
    // array, and are converted to the declared type here. Elements of a Variant array stay as they
    // were read.
    if (elementType != TVarType::Variant) {
      TAutomationError conversion;
      TVariant converted;
      if (!ChangeType(e, elementType, converted, conversion))
        return Error(error, conversion.Description);
      e = std::move(converted);
    }
    a.Elements()[k++] = std::move(e);
    return true;
  };
  for (const auto& item : data) {
    if (bounds.size() == 1) {
      if (!element(item)) return false;
      continue;
    }
    for (const auto& e : item)
      if (!element(e)) return false;
  }
  value = TVariant(std::move(a));
  return true;
}

// Counts nesting and values of a line without building it; stops at the
// first limit passed.
class TLineCounter {
 public:
  using json_t = nlohmann::json;
  // Tells why the parser stopped. ParseLine reads it after a failed pass, when a limit and a
  // syntax error must be told apart.
  TLineParse Result = TLineParse::Ok;

  // The callbacks answer the SAX parser: true goes on, false ends the parse at once, which is how
  // a limit stops the work early.
  bool null() { return Value(); }
  bool boolean(bool) { return Value(); }
  bool number_integer(json_t::number_integer_t) { return Value(); }
  bool number_unsigned(json_t::number_unsigned_t) { return Value(); }
  bool number_float(json_t::number_float_t, const json_t::string_t&) { return Value(); }
  bool string(json_t::string_t&) { return Value(); }
  bool binary(json_t::binary_t&) { return Value(); }
  bool start_object(std::size_t) { return Open(); }
  // Names of members are not counted; only their values are.
  bool key(json_t::string_t&) { return true; }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    Result = TLineParse::NoJson;
    return false;
  }

 private:
  bool Value() {
    if (++FValues <= kMaxValues) return true;
    Result = TLineParse::TooManyValues;
    return false;
  }
  // A list or object counts both as a level and as a value. For {"a":[1,2]} the depth reaches 2
  // and the count 4: the object, the list and two numbers.
  bool Open() {
    if (++FDepth > kMaxNesting) {
      Result = TLineParse::TooDeep;
      return false;
    }
    return Value();
  }
  bool Close() {
    --FDepth;
    return true;
  }
  std::size_t FValues = 0;
  int FDepth = 0;
};

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The value of each character of the base64 alphabet; -1 for the others.
constexpr auto kBase64Value = [] {
  // Built from kBase64 at compile time, so encoding and decoding share one alphabet. All 256
  // entries exist, so any byte can be used as an index.
  std::array<int, 256> v{};
  v.fill(-1);
  for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kBase64[i])] = i;
  return v;
}();

}  // namespace

json VariantToJson(const TVariant& v) {
  switch (v.Type()) {
    case TVarType::Empty:
      return nullptr;
    case TVarType::Null:
      // A braced list of pairs that begin with a string becomes a JSON object, here {"vt":"null"}.
      // Plain null is already taken by Empty.
      return {{"vt", "null"}};
    case TVarType::Bool:
      return v.BoolValue();
    case TVarType::I4:
      return v.IntValue();
    // These types need the tag because a bare integer is read back as I4, or as R8 when it exceeds
    // 32 signed bits.
    case TVarType::I2:
    case TVarType::UI1:
    case TVarType::UI2:
    case TVarType::UI4:
      return {{"vt", VarTypeName(v.Type())}, {"v", v.IntValue()}};
    case TVarType::R4:
      return RealJson(v.RealValue(), "r4", true);
    case TVarType::R8:
      return RealJson(v.RealValue(), "r8", false);
    case TVarType::BStr:
      return v.Text();
    case TVarType::Date: {
      json j = RealJson(v.RealValue(), "date", true);
      // The ISO text accompanies the number; on reading, a usable number takes precedence and the
      // text is not looked at.
      if (std::isfinite(v.RealValue())) j["iso"] = DateToIso(v.RealValue());
      return j;
    }
    case TVarType::Stream:
      return {{"vt", "stream"}, {"base64", Base64Encode(v.Bytes())}};
    case TVarType::Dispatch: {
      // Only the reference is written, not the object's contents. The key goes with it, since the
      // receiver needs it to reach the object.
      const auto& o = v.Object();
      return {{"vt", "dispatch"},
              {"endpoint", o->Endpoint()},
              {"object", o->ObjectId()},
              {"key", o->Key()},
              {"class", o->ClassName()}};
    }
    case TVarType::Array: {
      const TSafeArray& a = v.Array();
      json j;
      if (a.Dimensions() == 1)
        j["lbound"] = a.LowerBound();
      else
        j["lbound"] = {a.LowerBound(1), a.LowerBound(2)};
      j["vt"] = VarTypeName(a.ElementType());
      // Bytes are packed as base64 instead of a list of numbers. ArrayFromJson takes this form
      // under the same condition, so the two must change together.
      if (a.ElementType() == TVarType::UI1 && a.Dimensions() == 1) {
        std::vector<std::uint8_t> bytes;
        for (const auto& e : a.Elements()) bytes.push_back(static_cast<std::uint8_t>(e.IntValue()));
        j["base64"] = Base64Encode(bytes);
        return j;
      }
      std::size_t k = 0;
      j["data"] = RowsJson(a, k, 1);
      // With no rows the data list is empty and cannot show the length of a row, so the upper
      // bounds are written out for ArrayFromJson to recover it.
      if (a.Dimensions() == 2 && a.Count(1) == 0) j["ubound"] = {a.UpperBound(1), a.UpperBound(2)};
      return j;
    }
    default:
      return nullptr;
  }
}

bool VariantFromJson(const json& j, const TObjectResolver& resolve, TVariant& value,
                     std::string& error) {
  switch (j.type()) {
    case json::value_t::null:
      value = TVariant();
      return true;
    case json::value_t::boolean:
      value = TVariant(j.get<bool>());
      return true;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: {
      // Unsigned and signed numbers are tested apart, as a large unsigned value read as signed
      // would wrap. 2147483647 becomes I4, while 2147483648 becomes a double.
      const bool fits = j.is_number_unsigned()
                            ? j.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max()
                            : j.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                                  j.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
      value = fits ? TVariant(j.get<std::int32_t>()) : TVariant(j.get<double>());
      return true;
    }
    case json::value_t::number_float:
      value = TVariant(j.get<double>());
      return true;
    case json::value_t::string:
      value = TVariant(j.get<std::string>());
      return true;
    case json::value_t::array: {  // a plain list: a variant array from 0
      std::vector<TVariant> data;
      // Calls itself for each element. For a line accepted by ParseLine the depth of these calls
      // is bounded by kMaxNesting.
      for (const auto& e : j) {
        TVariant x;
        if (!VariantFromJson(e, resolve, x, error)) return false;
        data.push_back(std::move(x));
      }
      value = TVariant(TSafeArray::Vector(TVarType::Variant, 0, std::move(data)));
      return true;
    }
    case json::value_t::object:
      break;
    default:
      return Error(error, "Not a value.");
  }
  // Must come before "vt" is read as a value type: in an array "vt" names the type of the elements
  // and may be absent.
  if (j.contains("lbound")) return ArrayFromJson(j, resolve, value, error);
  TVarType t;
  if (!j.contains("vt") || !j["vt"].is_string() || !VarTypeFromName(j["vt"].get<std::string>(), t))
    return Error(error, "Unknown value type.");
  // A missing "v" becomes JSON null, which the checks for numbers, strings and Booleans below
  // refuse with their own messages.
  const json v = j.contains("v") ? j["v"] : json();
  switch (t) {
    case TVarType::Null:
      value = TVariant::Null();
      return true;
    case TVarType::Empty:
      value = TVariant();
      return true;
    case TVarType::R4:
    case TVarType::R8: {
      double x = 0;
      if (!RealFromJson(v, x)) return Error(error, "A real value must be a number.");
      value = t == TVarType::R4 ? TVariant::R4(static_cast<float>(x)) : TVariant(x);
      return true;
    }
    case TVarType::Date: {
      double x = 0;
      // The number is tried first; the ISO text serves when "v" is missing or cannot be read as a
      // real.
      if (RealFromJson(v, x)) {
        value = TVariant::Date(x);
        return true;
      }
      if (j.contains("iso") && j["iso"].is_string() && IsoToDate(j["iso"].get<std::string>(), x)) {
        value = TVariant::Date(x);
        return true;
      }
      return Error(error, "A date needs its number or its ISO text.");
    }
    case TVarType::Stream: {
      std::vector<std::uint8_t> bytes;
      if (!j.contains("base64") || !j["base64"].is_string() ||
          !Base64Decode(j["base64"].get<std::string>(), bytes))
        return Error(error, "Invalid base64 text.");
      value = TVariant::Stream(std::move(bytes));
      return true;
    }
    case TVarType::Dispatch: {
      if (!j.contains("endpoint") || !j["endpoint"].is_string() || !j.contains("object") ||
          !j["object"].is_number_integer())
        return Error(error, "An object reference needs its endpoint and number.");
      // Class and key are optional here: if absent or not strings they are passed on as empty
      // text, and the resolver decides whether to make a handle. An empty resolver or a null
      // handle makes the reading fail.
      const std::string cls =
          j.contains("class") && j["class"].is_string() ? j["class"].get<std::string>() : "";
      const std::string key =
          j.contains("key") && j["key"].is_string() ? j["key"].get<std::string>() : "";
      auto handle = resolve ? resolve(j["endpoint"].get<std::string>(),
                                      j["object"].get<std::int64_t>(), key, cls)
                            : nullptr;
      if (!handle) return Error(error, "The object reference cannot be used here.");
      value = TVariant(std::move(handle));
      return true;
    }
    case TVarType::Bool:
      if (!v.is_boolean()) return Error(error, "A Boolean must be true or false.");
      value = TVariant(v.get<bool>());
      return true;
    case TVarType::BStr:
      if (!v.is_string()) return Error(error, "A text must be a string.");
      value = TVariant(v.get<std::string>());
      return true;
    default: {
      if (!v.is_number()) return Error(error, "An integer value must be a number.");
      TAutomationError conversion;
      // Going through double loses nothing for 32-bit integers: {"vt":"ui4","v":4294967295}
      // arrives at ChangeType exact. The conversion to the tagged type, and the message if it
      // fails, come from there.
      if (!ChangeType(TVariant(v.get<double>()), t, value, conversion))
        return Error(error, conversion.Description);
      return true;
    }
  }
}

std::string Base64Encode(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Three bytes form a 24-bit number that is cut into four groups of 6 bits; missing bytes count
    // as 0 and their characters become '='. The single byte 1 gives groups 0 and 16, thus "AQ==".
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) |
                            (i + 1 < bytes.size() ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                            (i + 2 < bytes.size() ? std::uint32_t{bytes[i + 2]} : 0);
    out += kBase64[(n >> 18) & 63];
    out += kBase64[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64[n & 63] : '=';
  }
  return out;
}

bool Base64Decode(const std::string& text, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  std::uint32_t acc = 0;
  int bits = 0;
  std::size_t pad = 0;
  for (char c : text) {
    if (c == '=') {
      ++pad;
      continue;
    }
    // Padding may stand only at the end, so any other character after '=' is refused. Line breaks
    // and spaces are refused too, being outside the alphabet.
    if (pad) return false;
    const int v = kBase64Value[static_cast<unsigned char>(c)];
    if (v < 0) return false;
    // Old bits leave acc at the top without harm, since at most 12 of the lowest bits are still
    // needed. For "AQ==" acc is 16 with 12 bits held; shifting right by 4 gives the byte 1.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
    }
  }
  // Unpadded text is accepted at lengths that are no multiple of 4; once '=' is used, the whole
  // length must be a multiple of 4.
  return pad <= 2 && (text.size() % 4 == 0 || pad == 0);
}

TLineParse ParseLine(const std::string& line, json& value) {
  TLineCounter counter;
  // A first pass only counts, so a line beyond the limits never becomes a tree in memory. Text
  // after the value and comments are errors. If this pass fails, value is left unchanged.
  if (!json::sax_parse(line, &counter, json::input_format_t::json, true, false))
    return counter.Result == TLineParse::Ok ? TLineParse::NoJson : counter.Result;
  value = json::parse(line, nullptr, false);
  // Ok means valid JSON of any kind, even a bare number; a caller that needs an object must test
  // for it.
  return value.is_discarded() ? TLineParse::NoJson : TLineParse::Ok;
}

std::string LineParseError(const std::string& what, TLineParse result) {
  switch (result) {
    case TLineParse::TooDeep:
      return what + " is nested deeper than " + std::to_string(kMaxNesting) + " levels.";
    case TLineParse::TooManyValues:
      return what + " holds more than " + std::to_string(kMaxValues) + " values.";
    default:
      return what + " is no JSON object.";
  }
}

std::string RandomKey() {
  std::uint8_t bytes[16] = {};
  std::size_t got = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop asks
  // for the rest until all 16 are there.
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0)
      got += static_cast<std::size_t>(n);
    else if (errno != EINTR)
      break;
  }
  // A guessable key would be no key: without random bits no object is made.
  if (got < sizeof bytes) throw std::runtime_error("No random bits for an object key.");
  static const char digits[] = "0123456789abcdef";
  std::string key;
  // Each byte gives two digits, the high half first, so the key always has 32 characters, leading
  // zeros included.
  for (auto b : bytes) {
    key += digits[b >> 4];
    key += digits[b & 15];
  }
  return key;
}

// ------------------------------------------------------------ the runtime folder

std::string RuntimeFolder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  // A variable that is set but empty counts as unset. The fallback carries the effective user id,
  // so users sharing /tmp get different folders.
  if (xdg && *xdg) return std::string(xdg) + "/zorvik";
  return "/tmp/zorvik-" + std::to_string(::geteuid());
}

bool CheckRuntimeFolder(bool create, std::string& error) {
  const std::string folder = RuntimeFolder();
  // A folder that already exists is no error at this point; the checks below judge it in the same
  // way as a new one.
  if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error =
        "The automation folder '" + folder + "' cannot be created: " + std::strerror(errno) + ".";
    return false;
  }
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link is refused as no folder, even when its
  // target would pass.
  if (::lstat(folder.c_str(), &st) != 0) {
    error = "The automation folder '" + folder + "' does not exist.";
    return false;
  }
  // The mask 07777 includes the set-id and sticky bits, so the mode must be exactly 0700; 01700 is
  // refused as well.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700) {
    error = "The automation folder '" + folder +
            "' is refused: it must be a folder of this user with mode 0700.";
    return false;
  }
  return true;
}

std::string SocketPath(const std::string& library, pid_t pid) {
  return RuntimeFolder() + "/" + library + "-" + std::to_string(pid) + ".sock";
}

bool PeerUid(int fd, uid_t& uid) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  // The kernel supplies these credentials, not the peer's messages. They are those recorded when
  // the connection was made.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  uid = cred.uid;
  return true;
}

int ConnectSocket(const std::string& path, int& errorNumber) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path and its terminating zero must both fit, hence >= and the copy of size + 1 bytes
  // below. A longer path is refused rather than cut, as a cut one would name another socket.
  if (path.size() >= sizeof addr.sun_path) {
    errorNumber = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    errorNumber = errno;
    return -1;
  }
  int r;
  do r = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    // Saved before close, which may change errno.
    errorNumber = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

// On false some of the data may already have been sent, so the peer can be left with part of a
// line.
bool WriteAll(int fd, const std::string& data, int timeoutMs) {
  std::size_t done = 0;
  while (done < data.size()) {
    // MSG_DONTWAIT keeps a blocking socket from waiting here, so that poll alone governs the time.
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that could end the
    // process.
    const ssize_t n =
        ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      // The limit holds for each wait, not for the whole call: a peer that keeps taking a little
      // can stretch the total beyond timeoutMs.
      const int r = ::poll(&p, 1, timeoutMs);
      if (r == 0) return false;
      if (r < 0 && errno != EINTR) return false;
      continue;
    }
    return false;
  }
  return true;
}

// Makes one successful receive of at most 65536 bytes, which may hold several lines or only a
// piece of one. Data therefore does not promise a complete line; HasLine or NextLine tells.
TLineReader::TRead TLineReader::Read(int fd) {
  char buf[1 << 16];
  ssize_t n;
  do n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
  while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return TRead::WouldBlock;
  // 0 is the orderly end of the stream. Lines queued earlier stay available, but an unfinished
  // last line is never queued.
  if (n <= 0) return TRead::Closed;
  const char* p = buf;
  const char* end = buf + n;
  while (p < end) {
    const char* nl =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* stop = nl ? nl : end;
    if (!FDiscarding) {
      const std::size_t length = static_cast<std::size_t>(stop - p);
      // Grown by doubling, but never beyond the longest line kept.
      if (FPartial.size() + length > FPartial.capacity() &&
          FPartial.size() + length <= kMaxLineBytes)
        FPartial.reserve(
            std::min(std::max(2 * FPartial.capacity(), FPartial.size() + length), kMaxLineBytes));
      FPartial.append(p, length);
      // Checked after appending, so a line of exactly kMaxLineBytes is kept and one byte more
      // drops it. The text is released at once, and the rest is skipped up to the next newline.
      if (FPartial.size() > kMaxLineBytes) {
        FPartial.clear();
        FPartial.shrink_to_fit();
        FDiscarding = true;
      }
    }
    if (nl) {
      // An overlong line still takes its place in the queue, with empty text, so the caller meets
      // it in the order of arrival.
      if (FDiscarding)
        FLines.push_back({std::string(), true});
      else {
        if (!FPartial.empty() && FPartial.back() == '\r') FPartial.pop_back();
        FLines.push_back({std::move(FPartial), false});
      }
      // A moved-from string has no specified content; clearing it makes the next line start empty
      // and keeps HasPartial correct.
      FPartial.clear();
      FDiscarding = false;
    }
    p = nl ? nl + 1 : end;
  }
  return TRead::Data;
}

// Hands out lines in order of arrival without touching the socket. When none is queued, both
// outputs keep their old values.
bool TLineReader::NextLine(std::string& line, bool& overlong) {
  if (FLines.empty()) return false;
  line = std::move(FLines.front().Text);
  overlong = FLines.front().Overlong;
  FLines.pop_front();
  return true;
}

}  // namespace zorvik::platform::automation
