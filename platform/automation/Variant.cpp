/*
 * Stores automation values, converts them between types and translates dates to and from ISO text.
 * A variant pairs a type tag with one of a few storage forms. The plain accessors read the stored
 * form and fall back to a neutral value, while the As methods go through ChangeType. ChangeType
 * brings numeric targets down to one double through NumericValue, then applies the range and
 * rounding rules of the target. Safe arrays sit behind a shared pointer and are copied on first
 * write access, so copying a variant is cheap yet arrays still behave as values. Failures are
 * reported as false plus a filled error, not by exceptions.
 */
#include "platform/automation/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace zorvik::platform::automation {
namespace {

// Changes only A to Z, whatever the locale, so bytes of non-ASCII text pass through unaltered and
// must match exactly in name comparisons.
char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct TTypeName {
  TVarType Type;
  const char* Name;
};
// Read in both directions, by VarTypeName and VarTypeFromName. A new enumerator needs a row here,
// or it would be named "variant" and could not be found by name.
constexpr TTypeName kTypeNames[] = {
    {TVarType::Empty, "empty"},
    {TVarType::Null, "null"},
    {TVarType::Bool, "bool"},
    {TVarType::I2, "i2"},
    {TVarType::I4, "i4"},
    {TVarType::UI1, "ui1"},
    {TVarType::UI2, "ui2"},
    {TVarType::UI4, "ui4"},
    {TVarType::R4, "r4"},
    {TVarType::R8, "r8"},
    {TVarType::BStr, "bstr"},
    {TVarType::Date, "date"},
    {TVarType::Dispatch, "dispatch"},
    {TVarType::Stream, "stream"},
    {TVarType::Array, "array"},
    {TVarType::Variant, "variant"},
};

// Returns false so that callers can fail with a single return statement. Only the code and
// description are set; source, member, argument and expected type keep what the caller put there.
bool Fail(TAutomationError& error, std::int32_t code, const char* text) {
  error.Code = code;
  error.Description = text;
  return false;
}
bool Mismatch(TAutomationError& error) { return Fail(error, kErrTypeMismatch, "Type mismatch."); }
bool Overflow(TAutomationError& error) { return Fail(error, kErrOverflow, "Overflow."); }

bool IsIntegerType(TVarType t) {
  return t == TVarType::I2 || t == TVarType::I4 || t == TVarType::UI1 || t == TVarType::UI2 ||
         t == TVarType::UI4;
}
// Date counts as real because it is stored as a double number of days, so it converts to and from
// numbers without a special case.
bool IsRealType(TVarType t) {
  return t == TVarType::R4 || t == TVarType::R8 || t == TVarType::Date;
}

// The default branch gives the signed 32-bit range and is how I4 is served. Callers must pass an
// integer type, since any other type would silently get that range too.
void IntegerRange(TVarType t, std::int64_t& lo, std::int64_t& hi) {
  switch (t) {
    case TVarType::I2:
      lo = -32768;
      hi = 32767;
      break;
    case TVarType::UI1:
      lo = 0;
      hi = 255;
      break;
    case TVarType::UI2:
      lo = 0;
      hi = 65535;
      break;
    case TVarType::UI4:
      lo = 0;
      hi = 4294967295LL;
      break;
    default:
      lo = std::numeric_limits<std::int32_t>::min();
      hi = std::numeric_limits<std::int32_t>::max();
  }
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// A finite number written with "."; false for anything else.
bool ParseNumber(const std::string& text, double& value) {
  // from_chars skips no blanks and takes no leading plus sign, so both are removed first.
  std::string t = Trim(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  const char* end = t.data() + t.size();
  auto [p, ec] = std::from_chars(t.data(), end, value);
  // Requiring the parse to reach the end rejects text such as "12abc", and the finite check
  // rejects "inf" and "nan", which from_chars itself accepts.
  return ec == std::errc() && p == end && std::isfinite(value);
}

// The value as a real number for the numeric conversions; false when it has none.
bool NumericValue(const TVariant& v, double& x, TAutomationError& error) {
  switch (v.Type()) {
    case TVarType::Empty:
      x = 0;
      return true;
    case TVarType::Bool:
      x = v.BoolValue() ? -1 : 0;
      return true;
    case TVarType::BStr:
      if (ParseNumber(v.Text(), x)) return true;
      return Mismatch(error);
    default:
      if (IsIntegerType(v.Type())) {
        x = static_cast<double>(v.IntValue());
        return true;
      }
      if (IsRealType(v.Type())) {
        x = v.RealValue();
        return true;
      }
      return Mismatch(error);
  }
}

// Gives the shortest text that reads back as the same number. A single must be formatted as a
// float: the R4 value 0.1 becomes "0.1", whereas its double form would show the digits of the
// widening, 0.10000000149011612.
std::string RealText(double x, bool single) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto r = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(x))
                  : std::to_chars(buf, buf + sizeof buf, x);
  // to_chars writes no terminating zero, so the end pointer it returns sets the length.
  return std::string(buf, r.ptr);
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the end of the year; January and
  // February therefore belong to the year before.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to get the floor. An era
  // is 400 years or 146097 days, after which the calendar repeats.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
// Inverse of DaysFromCivil, using the same March-based years and 400-year eras. Day 0 gives era 4,
// year 369 of the era and day 306 of that year, which is month 10 counted from March: 1 January
// 1970.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out of the day count before dividing by 365, so the last day of a leap
  // year does not slip into the next year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}
// Works out to -25569, the distance from 1970-01-01 back to day 0 of automation dates. Adding it
// turns an automation day into the day number that CivilFromDays expects.
const std::int64_t kDateEpoch = DaysFromCivil(1899, 12, 30);

}  // namespace

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  return true;
}

std::string LowerName(std::string s) {
  for (char& c : s) c = LowerChar(c);
  return s;
}

const char* VarTypeName(TVarType type) {
  for (const auto& n : kTypeNames)
    if (n.Type == type) return n.Name;
  return "variant";
}

bool VarTypeFromName(const std::string& name, TVarType& type) {
  for (const auto& n : kTypeNames)
    if (SameName(name, n.Name)) {
      type = n.Type;
      return true;
    }
  return false;
}

// ---------------------------------------------------------------- TVariant

TVariant::TVariant(TSafeArray array)
    : FType(TVarType::Array), FValue(std::make_shared<TSafeArray>(std::move(array))) {}
// A null handle becomes Empty, so a Dispatch variant built here has an object to dereference,
// which the comparison operator relies on. The type is decided before the pointer is moved,
// because FType is declared ahead of FValue.
TVariant::TVariant(std::shared_ptr<TObjectHandle> object)
    : FType(object ? TVarType::Dispatch : TVarType::Empty), FValue(std::move(object)) {
  if (FType == TVarType::Empty) FValue = std::monostate{};
}

TVariant TVariant::Null() { return TVariant(TVarType::Null, std::monostate{}); }
// Integer types of every width share the 64-bit storage form, and R4, R8 and Date share double;
// only the type tag tells them apart.
TVariant TVariant::I2(std::int16_t value) { return TVariant(TVarType::I2, std::int64_t{value}); }
TVariant TVariant::UI2(std::uint16_t value) { return TVariant(TVarType::UI2, std::int64_t{value}); }
TVariant TVariant::UI4(std::uint32_t value) { return TVariant(TVarType::UI4, std::int64_t{value}); }
TVariant TVariant::R4(float value) { return TVariant(TVarType::R4, double{value}); }
TVariant TVariant::Date(double days) { return TVariant(TVarType::Date, days); }
TVariant TVariant::Stream(std::vector<std::uint8_t> bytes) {
  return TVariant(TVarType::Stream, std::move(bytes));
}
// Does no range check. ChangeType calls it after comparing the value with IntegerRange, and other
// callers must make sure of the fit themselves.
TVariant TVariant::Integer(TVarType type, std::int64_t value) { return TVariant(type, value); }

bool TVariant::BoolValue() const {
  const bool* b = std::get_if<bool>(&FValue);
  return b && *b;
}
// Reads the storage without converting: a Bool holding true gives 0 here but -1 from AsInteger.
std::int64_t TVariant::IntValue() const {
  const std::int64_t* i = std::get_if<std::int64_t>(&FValue);
  return i ? *i : 0;
}
double TVariant::RealValue() const {
  const double* d = std::get_if<double>(&FValue);
  return d ? *d : 0.0;
}
// The fallback is a static empty string, so the returned reference is valid even when the variant
// holds no text.
const std::string& TVariant::Text() const {
  static const std::string none;
  const std::string* s = std::get_if<std::string>(&FValue);
  return s ? *s : none;
}
const std::vector<std::uint8_t>& TVariant::Bytes() const {
  static const std::vector<std::uint8_t> none;
  const auto* b = std::get_if<std::vector<std::uint8_t>>(&FValue);
  return b ? *b : none;
}
const TSafeArray& TVariant::Array() const {
  static const TSafeArray none;
  const auto* a = std::get_if<std::shared_ptr<TSafeArray>>(&FValue);
  return a && *a ? **a : none;
}
// Write access. A variant of another type loses its value and becomes an empty array, and this
// overload is chosen for any non-const variant, so read through a const reference when the type is
// uncertain. Storage shared with other variants is cloned first. Fetch the reference again after
// copying the variant: one obtained earlier still points into storage that the copy now shares.
TSafeArray& TVariant::Array() {
  auto* a = std::get_if<std::shared_ptr<TSafeArray>>(&FValue);
  if (!a) {
    FType = TVarType::Array;
    FValue = std::make_shared<TSafeArray>();
    a = std::get_if<std::shared_ptr<TSafeArray>>(&FValue);
  } else if (a->use_count() > 1) {
    *a = std::make_shared<TSafeArray>(**a);  // arrays are values
  }
  return **a;
}
const std::shared_ptr<TObjectHandle>& TVariant::Object() const {
  static const std::shared_ptr<TObjectHandle> none;
  const auto* o = std::get_if<std::shared_ptr<TObjectHandle>>(&FValue);
  return o ? *o : none;
}

// The error is dropped, so a failed conversion looks the same as a real 0; call ChangeType where
// the difference matters. The text "12.5" gives 12, as the half rounds to even.
std::int32_t TVariant::AsInteger() const {
  TVariant r;
  TAutomationError e;
  return ChangeType(*this, TVarType::I4, r, e) ? static_cast<std::int32_t>(r.IntValue()) : 0;
}
double TVariant::AsDouble() const {
  TVariant r;
  TAutomationError e;
  return ChangeType(*this, TVarType::R8, r, e) ? r.RealValue() : 0.0;
}
bool TVariant::AsBool() const {
  TVariant r;
  TAutomationError e;
  return ChangeType(*this, TVarType::Bool, r, e) && r.BoolValue();
}
std::string TVariant::AsString() const {
  TVariant r;
  TAutomationError e;
  return ChangeType(*this, TVarType::BStr, r, e) ? r.Text() : std::string();
}

bool TVariant::operator==(const TVariant& other) const {
  // No conversion takes place: I4 1 and R8 1.0 are different values.
  if (FType != other.FType) return false;
  switch (FType) {
    case TVarType::Empty:
    case TVarType::Null:
      return true;
    case TVarType::Bool:
      return BoolValue() == other.BoolValue();
    case TVarType::R4:
    case TVarType::R8:
    case TVarType::Date: {
      const double a = RealValue(), b = other.RealValue();
      // NaN never equals itself in floating-point comparison, so it is matched explicitly.
      return a == b || (std::isnan(a) && std::isnan(b));
    }
    case TVarType::BStr:
      return Text() == other.Text();
    case TVarType::Stream:
      return Bytes() == other.Bytes();
    case TVarType::Array:
      return Array() == other.Array();
    case TVarType::Dispatch: {
      const auto &a = Object(), &b = other.Object();
      // Two different handles are equal when they name the same object number at the same
      // endpoint; key and class name are not compared.
      return a == b || (a->Endpoint() == b->Endpoint() && a->ObjectId() == b->ObjectId());
    }
    default:
      return IntValue() == other.IntValue();
  }
}

std::string DescribeValue(const TVariant& v) {
  switch (v.Type()) {
    case TVarType::Empty:
      return "no value";
    case TVarType::Null:
      return "Null";
    case TVarType::Bool:
      return v.BoolValue() ? "true" : "false";
    case TVarType::BStr: {
      const std::string& t = v.Text();
      // Long text is cut to its first 40 bytes to keep messages short.
      return "the text \"" + (t.size() > 40 ? t.substr(0, 40) + "..." : t) + "\"";
    }
    case TVarType::Stream:
      return "a stream";
    case TVarType::Dispatch:
      return "an object";
    case TVarType::Array: {
      const TSafeArray& a = v.Array();
      std::string s = std::string("an array (") + VarTypeName(a.ElementType()) + ")";
      for (int d = 1; d <= a.Dimensions(); ++d)
        s += " " + std::to_string(a.LowerBound(d)) + ".." + std::to_string(a.UpperBound(d));
      return s;
    }
    case TVarType::R4:
    case TVarType::R8:
    case TVarType::Date: {
      const double x = v.RealValue();
      if (std::isnan(x)) return "the number NaN";
      if (std::isinf(x)) return x > 0 ? "the number Infinity" : "the number -Infinity";
      char buf[40];
      // Fifteen digits hide binary rounding noise, so 0.1 + 0.2 is shown as 0.3. This form is for
      // messages; RealText is the one that preserves the exact value.
      std::snprintf(buf, sizeof buf, "%.15g", x);
      return std::string(v.Type() == TVarType::Date ? "the date " : "the number ") + buf;
    }
    default:
      return "the number " + std::to_string(v.IntValue());
  }
}

// -------------------------------------------------------------- TSafeArray

TSafeArray::TSafeArray(TVarType elementType, std::vector<TBound> bounds)
    : FElementType(elementType), FBounds(std::move(bounds)) {
  // Keeps at least one dimension, because the bound accessors index dimension 1 by default.
  if (FBounds.empty()) FBounds.push_back({0, 0});
  std::size_t n = 1;
  for (auto& b : FBounds) {
    if (b.Count < 0) b.Count = 0;
    // A dimension with a count of 0 makes the product 0, so the whole array then has no elements.
    n *= static_cast<std::size_t>(b.Count);
  }
  TVariant init;
  TAutomationError e;
  // Elements start as Empty converted to the element type: 0 for numbers, false, or empty text.
  // Where that conversion fails, as for Stream, the error is ignored and the elements stay Empty.
  if (elementType != TVarType::Variant) ChangeType(TVariant(), elementType, init, e);
  FElements.assign(n, init);
}

TSafeArray TSafeArray::Vector(TVarType elementType, std::int32_t lower,
                              std::vector<TVariant> data) {
  // Starts with a count of 0 so that no elements are built only to be replaced. The count is then
  // set from the data, since At checks the bounds and not the element vector. The data is not
  // converted to the element type.
  TSafeArray a(elementType, {{lower, 0}});
  a.FBounds[0].Count = static_cast<std::int32_t>(data.size());
  a.FElements = std::move(data);
  return a;
}

TVariant* TSafeArray::At(std::int32_t i) {
  return const_cast<TVariant*>(static_cast<const TSafeArray*>(this)->At(i));
}
TVariant* TSafeArray::At(std::int32_t i, std::int32_t j) {
  return const_cast<TVariant*>(static_cast<const TSafeArray*>(this)->At(i, j));
}
const TVariant* TSafeArray::At(std::int32_t i) const {
  if (FBounds.size() != 1) return nullptr;
  // Widened to 64 bits because the difference of two 32-bit indexes can overflow.
  const std::int64_t k = std::int64_t{i} - FBounds[0].Lower;
  if (k < 0 || k >= FBounds[0].Count) return nullptr;
  return &FElements[static_cast<std::size_t>(k)];
}
const TVariant* TSafeArray::At(std::int32_t i, std::int32_t j) const {
  if (FBounds.size() != 2) return nullptr;
  const std::int64_t a = std::int64_t{i} - FBounds[0].Lower, b = std::int64_t{j} - FBounds[1].Lower;
  if (a < 0 || a >= FBounds[0].Count || b < 0 || b >= FBounds[1].Count) return nullptr;
  // With bounds 1..2 and 0..2, element (2, 1) has offsets 1 and 1 and lies at position 1 * 3 + 1 =
  // 4.
  return &FElements[static_cast<std::size_t>(a * FBounds[1].Count + b)];
}

// Bounds count as part of the value: 0..2 and 1..3 differ even when their elements are equal.
bool TSafeArray::operator==(const TSafeArray& other) const {
  if (FElementType != other.FElementType || FBounds.size() != other.FBounds.size()) return false;
  for (std::size_t d = 0; d < FBounds.size(); ++d)
    if (FBounds[d].Lower != other.FBounds[d].Lower || FBounds[d].Count != other.FBounds[d].Count)
      return false;
  return FElements == other.FElements;
}

// -------------------------------------------------------------- conversion

bool ChangeType(const TVariant& value, TVarType type, TVariant& result, TAutomationError& error) {
  const TVarType from = value.Type();
  // An array passes to type Array whatever its element type, and the copy shares storage until one
  // side asks for write access.
  if (type == TVarType::Variant || type == from) {
    result = value;
    return true;
  }
  switch (type) {
    case TVarType::Empty:
      return Mismatch(error);
    case TVarType::Null:
      return Mismatch(error);
    case TVarType::Bool: {
      // Only the words true and false are special, in any case and with blanks around them; other
      // text must be a number, so "2" is true, "0" is false and "yes" is a type mismatch.
      if (from == TVarType::BStr) {
        const std::string t = Trim(value.Text());
        if (SameName(t, "true")) {
          result = TVariant(true);
          return true;
        }
        if (SameName(t, "false")) {
          result = TVariant(false);
          return true;
        }
      }
      double x = 0;
      if (!NumericValue(value, x, error)) return false;
      result = TVariant(x != 0);
      return true;
    }
    case TVarType::I2:
    case TVarType::I4:
    case TVarType::UI1:
    case TVarType::UI2:
    case TVarType::UI4: {
      double x = 0;
      if (!NumericValue(value, x, error)) return false;
      // Must come before the range test: comparisons with NaN are false, so NaN would pass that
      // test and reach the integer cast.
      if (!std::isfinite(x)) return Overflow(error);
      const double r = std::nearbyint(x);  // halves to even
      std::int64_t lo = 0, hi = 0;
      IntegerRange(type, lo, hi);
      // The range applies to the rounded value: for I2, 32767.4 becomes 32767 and fits, while
      // 32767.5 becomes 32768 and overflows.
      if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) return Overflow(error);
      result = TVariant::Integer(type, static_cast<std::int64_t>(r));
      return true;
    }
    case TVarType::R4:
    case TVarType::R8: {
      double x = 0;
      if (!NumericValue(value, x, error)) return false;
      if (type == TVarType::R4) {
        // Only finite values can overflow; infinities and NaN carry over to the single type as
        // they are.
        if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<float>::max())
          return Overflow(error);
        result = TVariant::R4(static_cast<float>(x));
      } else {
        result = TVariant(x);
      }
      return true;
    }
    case TVarType::Date: {
      double x = 0;
      // ISO text is tried first, then the text is read as a plain day number, so "45275.25" and
      // "2023-12-15T06:00:00" give the same date.
      if (from == TVarType::BStr && IsoToDate(Trim(value.Text()), x)) {
        result = TVariant::Date(x);
        return true;
      }
      if (!NumericValue(value, x, error)) return false;
      result = TVariant::Date(x);
      return true;
    }
    case TVarType::BStr: {
      switch (from) {
        case TVarType::Empty:
          result = TVariant(std::string());
          return true;
        case TVarType::Bool:
          result = TVariant(value.BoolValue() ? "True" : "False");
          return true;
        case TVarType::R4:
          result = TVariant(RealText(value.RealValue(), true));
          return true;
        case TVarType::R8:
          result = TVariant(RealText(value.RealValue(), false));
          return true;
        case TVarType::Date:
          result = TVariant(DateToIso(value.RealValue()));
          return true;
        case TVarType::Stream:
          // The bytes are taken over one for one with no change of encoding, and the conversion
          // from text to Stream does the same in reverse.
          result = TVariant(std::string(value.Bytes().begin(), value.Bytes().end()));
          return true;
        default:
          if (IsIntegerType(from)) {
            result = TVariant(std::to_string(value.IntValue()));
            return true;
          }
          return Mismatch(error);
      }
    }
    case TVarType::Dispatch:
      // Succeeds with the result still Empty, so callers must be ready for a missing object after
      // a successful conversion. An omitted array is treated the same way below.
      if (from == TVarType::Empty) {
        result = value;
        return true;
      }
      return Mismatch(error);
    case TVarType::Stream:
      if (from == TVarType::BStr) {
        result = TVariant::Stream({value.Text().begin(), value.Text().end()});
        return true;
      }
      if (from == TVarType::Array && value.Array().Dimensions() == 1) {
        std::vector<std::uint8_t> bytes;
        for (const TVariant& e : value.Array().Elements()) {
          TVariant b;
          // Each element goes through the UI1 rules, so 256 or a negative number fails the whole
          // conversion with Overflow. The bytes are gathered separately, which leaves the result
          // untouched in that case.
          if (!ChangeType(e, TVarType::UI1, b, error)) return false;
          bytes.push_back(static_cast<std::uint8_t>(b.IntValue()));
        }
        result = TVariant::Stream(std::move(bytes));
        return true;
      }
      return Mismatch(error);
    case TVarType::Array:
      if (from == TVarType::Empty) {
        result = value;
        return true;
      }
      return Mismatch(error);
    default:
      return Mismatch(error);
  }
}

std::string DateToIso(double days) {
  if (!std::isfinite(days)) return {};
  // Truncation goes toward zero and the fraction is taken without its sign, because the time runs
  // forward even on negative dates: -1.25 is day -1 plus 0.25, that is 1899-12-29T06:00:00.
  double whole = std::trunc(days);
  std::int64_t seconds = std::llround(std::fabs(days - whole) * 86400.0);
  std::int64_t day = static_cast<std::int64_t>(whole);
  // Rounding to whole seconds can reach 24:00:00, which must carry into the next day. The carry is
  // +1 for negative dates as well, since their time also runs forward.
  if (seconds >= 86400) {
    seconds -= 86400;
    day += 1;
  }
  std::int64_t y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(day + kDateEpoch, y, m, d);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(y),
                m, d, static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return buf;
}

bool IsoToDate(const std::string& text, double& days) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, consumed = 0;
  double s = 0;
  const char* t = text.c_str();
  // The %n count is not included in the return value, so 3 means that year, month and day were all
  // read; the count then shows where the time part starts.
  if (std::sscanf(t, "%5d-%2d-%2d%n", &y, &mo, &d, &consumed) != 3) return false;
  const char* rest = t + consumed;
  if (*rest == 'T' || *rest == ' ') {
    int more = 0;
    if (std::sscanf(rest + 1, "%2d:%2d%n", &h, &mi, &more) != 2) return false;
    rest += 1 + more;
    if (*rest == ':') {
      char* end = nullptr;
      s = std::strtod(rest + 1, &end);
      if (end == rest + 1) return false;
      rest = end;
    }
  }
  // The text must be used up here, so a trailing zone such as "Z" is refused. The time may be left
  // out, which means midnight, and so may the seconds.
  if (*rest != '\0' || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s < 0 ||
      s >= 60)
    return false;
  const std::int64_t day = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
  std::int64_t cy = 0;
  unsigned cm = 0, cd = 0;
  CivilFromDays(day, cy, cm, cd);
  // A day past the end of its month runs over into the next one, so 31 April comes back as day 1.
  // As the day is at most 31, comparing the day alone is enough.
  if (cd != static_cast<unsigned>(d)) return false;  // 31 April and the like
  const double time = (h * 3600.0 + mi * 60.0 + s) / 86400.0;
  const double n = static_cast<double>(day - kDateEpoch);
  // Mirrors DateToIso: before day 0 the time is subtracted to make the number more negative, so
  // 1899-12-29T06:00:00 gives -1 - 0.25 = -1.25. The output is written only on success.
  days = n >= 0 ? n + time : n - time;
  return true;
}

}  // namespace zorvik::platform::automation
