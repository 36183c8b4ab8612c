#pragma once
// Automation variants: the values that cross the late-bound dispatch interface
// (Booleans, integers, reals, text, dates, safe arrays, streams and object
// references), with the conversions the dispatch applies to arguments.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace zorvik::platform::automation {

// Result codes of failed calls (the values of the automation platform).
inline constexpr std::int32_t kErrUnexpected = static_cast<std::int32_t>(0x8000FFFF);
inline constexpr std::int32_t kErrFail = static_cast<std::int32_t>(0x80004005);
inline constexpr std::int32_t kErrMemberNotFound = static_cast<std::int32_t>(0x80020003);
inline constexpr std::int32_t kErrTypeMismatch = static_cast<std::int32_t>(0x80020005);
inline constexpr std::int32_t kErrUnknownName = static_cast<std::int32_t>(0x80020006);
inline constexpr std::int32_t kErrOverflow = static_cast<std::int32_t>(0x8002000A);
inline constexpr std::int32_t kErrBadParamCount = static_cast<std::int32_t>(0x8002000E);
inline constexpr std::int32_t kErrClassNotRegistered = static_cast<std::int32_t>(0x80040154);
inline constexpr std::int32_t kErrServerStart = static_cast<std::int32_t>(0x80080005);
inline constexpr std::int32_t kErrDisconnected = static_cast<std::int32_t>(0x80010108);
inline constexpr std::int32_t kErrTimeout = static_cast<std::int32_t>(0x8001011F);
inline constexpr std::int32_t kErrClassNotAvailable = static_cast<std::int32_t>(0x80040111);
inline constexpr std::int32_t kErrBadRequest = static_cast<std::int32_t>(0x80070057);

// Error information of a failed call: code, source (a ProgID) and
// description (the documented text first, then what went wrong); where the
// dispatch knows them, the member, the argument (1-based as written, a put's
// value last; 0 none) and the type expected.
struct TAutomationError {
  TAutomationError() = default;
  TAutomationError(std::int32_t code, std::string source, std::string description)
      : Code(code), Source(std::move(source)), Description(std::move(description)) {}
  std::int32_t Code = 0;
  std::string Source;
  std::string Description;
  std::string Member;
  int Argument = 0;
  std::string Expected;
  bool Failed() const { return Code != 0; }
};

// Thrown by a member to fail its call with a code of its own; any other
// exception that escapes a member fails the call with kErrUnexpected.
class EOleError : public std::runtime_error {
 public:
  EOleError(std::int32_t code, const std::string& description, std::string expected = {})
      : std::runtime_error(description), FCode(code), FExpected(std::move(expected)) {}
  std::int32_t Code() const { return FCode; }
  const std::string& Expected() const { return FExpected; }

 private:
  std::int32_t FCode;
  std::string FExpected;
};

enum class TVarType {
  Empty,
  Null,
  Bool,
  I2,
  I4,
  UI1,  // element type of byte arrays only
  UI2,
  UI4,
  R4,
  R8,
  BStr,
  Date,
  Dispatch,
  Stream,
  Array,
  Variant,  // element type of arrays of mixed variants, or a parameter taking any value
};

// Names (members, ProgIDs, type names) compared without regard to the case of
// ASCII letters, and their lower-case form.
bool SameName(const std::string& a, const std::string& b);
std::string LowerName(std::string s);

// Wire name of a type ("i2", "r8", "bstr", ...).
const char* VarTypeName(TVarType type);
bool VarTypeFromName(const std::string& name, TVarType& type);

class TSafeArray;
class TVariant;

enum class TInvokeKind { Get, Put, Call };

// Reference to an automation object: in this process or in a server process.
class TObjectHandle {
 public:
  virtual ~TObjectHandle() = default;
  // Socket of the server process holding the object, its number there and
  // the ProgID of its class.
  virtual const std::string& Endpoint() const = 0;
  virtual std::int64_t ObjectId() const = 0;
  // The random key without which its server does not let the object be called.
  virtual const std::string& Key() const = 0;
  virtual const std::string& ClassName() const = 0;
  // One late-bound call: by Name (any case), or by DISPID when Name is empty.
  virtual bool Invoke(const std::string& name, std::int32_t dispId, TInvokeKind kind,
                      std::vector<TVariant>& args, TVariant& result, TAutomationError& error) = 0;
  // Time-out of calls in milliseconds; negative: none.
  virtual void SetCallTimeout(int) {}
};

class TVariant {
 public:
  TVariant() = default;  // Empty
  TVariant(bool value) : FType(TVarType::Bool), FValue(value) {}
  TVariant(std::int32_t value) : FType(TVarType::I4), FValue(std::int64_t{value}) {}
  TVariant(double value) : FType(TVarType::R8), FValue(value) {}
  TVariant(std::string value) : FType(TVarType::BStr), FValue(std::move(value)) {}
  TVariant(const char* value) : TVariant(std::string(value)) {}
  TVariant(TSafeArray array);
  TVariant(std::shared_ptr<TObjectHandle> object);

  static TVariant Null();
  static TVariant I2(std::int16_t value);
  static TVariant UI2(std::uint16_t value);
  static TVariant UI4(std::uint32_t value);
  static TVariant R4(float value);
  // Automation date: days since 1899-12-30 00:00, the fraction the time of day.
  static TVariant Date(double days);
  static TVariant Stream(std::vector<std::uint8_t> bytes);
  // Scalar of the given type holding an integer value known to fit.
  static TVariant Integer(TVarType type, std::int64_t value);

  TVarType Type() const { return FType; }
  bool IsEmpty() const { return FType == TVarType::Empty; }
  bool IsNull() const { return FType == TVarType::Null; }

  // Stored values; each is meaningful for its own types only.
  bool BoolValue() const;
  std::int64_t IntValue() const;                   // I2, I4, UI1, UI2, UI4
  double RealValue() const;                        // R4, R8, Date
  const std::string& Text() const;                 // BStr
  const std::vector<std::uint8_t>& Bytes() const;  // Stream
  const TSafeArray& Array() const;
  TSafeArray& Array();
  const std::shared_ptr<TObjectHandle>& Object() const;

  // Values converted by the rules of the dispatch; the fallback (0, false,
  // empty text) when the value does not convert.
  std::int32_t AsInteger() const;
  double AsDouble() const;
  bool AsBool() const;
  std::string AsString() const;

  // Same type and same value (NaN equal to NaN, arrays element by element).
  bool operator==(const TVariant& other) const;

 private:
  using TStorage = std::variant<std::monostate, bool, std::int64_t, double, std::string,
                                std::vector<std::uint8_t>, std::shared_ptr<TSafeArray>,
                                std::shared_ptr<TObjectHandle>>;
  TVariant(TVarType type, TStorage value) : FType(type), FValue(std::move(value)) {}
  TVarType FType = TVarType::Empty;
  TStorage FValue;
};

// A safe array of one or two dimensions; each dimension has its lower bound
// and element count (bounds 1..0 and 0..-1 are empty). Elements are stored
// with the last index running fastest.
class TSafeArray {
 public:
  struct TBound {
    std::int32_t Lower = 0;
    std::int32_t Count = 0;
  };

  TSafeArray() = default;  // 1-D, 0..-1, of variants
  TSafeArray(TVarType elementType, std::vector<TBound> bounds);
  // A 1-D array with the given lower bound holding Data.
  static TSafeArray Vector(TVarType elementType, std::int32_t lower, std::vector<TVariant> data);

  TVarType ElementType() const { return FElementType; }
  int Dimensions() const { return static_cast<int>(FBounds.size()); }
  // Dimension Dim counts from 1.
  std::int32_t LowerBound(int dim = 1) const { return FBounds[dim - 1].Lower; }
  std::int32_t UpperBound(int dim = 1) const {
    return static_cast<std::int32_t>(std::int64_t{FBounds[dim - 1].Lower} + FBounds[dim - 1].Count -
                                     1);
  }
  std::int32_t Count(int dim = 1) const { return FBounds[dim - 1].Count; }
  const std::vector<TBound>& Bounds() const { return FBounds; }
  std::size_t Size() const { return FElements.size(); }

  // Elements by their index (with the array's own bounds); null outside.
  TVariant* At(std::int32_t i);
  TVariant* At(std::int32_t i, std::int32_t j);
  const TVariant* At(std::int32_t i) const;
  const TVariant* At(std::int32_t i, std::int32_t j) const;
  std::vector<TVariant>& Elements() { return FElements; }
  const std::vector<TVariant>& Elements() const { return FElements; }

  bool operator==(const TSafeArray& other) const;

 private:
  TVarType FElementType = TVarType::Variant;
  std::vector<TBound> FBounds{{0, 0}};
  std::vector<TVariant> FElements;
};

// Converts Value to Type as the dispatch does with arguments: numbers to
// integers when finite and in range (halves to even, else "Overflow."), text
// to numbers with "." (else "Type mismatch."), Booleans to -1 and 0, numbers
// to Booleans by "not 0". Type Variant takes any value unchanged. False with
// Error filled when the value does not convert.
bool ChangeType(const TVariant& value, TVarType type, TVariant& result, TAutomationError& error);

// What a value is, for messages: "the text \"abc\"", "the number 3e+09",
// "true", "an array (r8) 1..3", "no value" and so on.
std::string DescribeValue(const TVariant& value);

// Automation date and ISO text "2023-12-15T06:00:00" (whole seconds; negative
// dates count the time of day forward from the date, as the platform does).
std::string DateToIso(double days);
bool IsoToDate(const std::string& text, double& days);

}  // namespace zorvik::platform::automation
