/*
 * Translates automation calls into calls on the shared TBrisoltForm. CAMRuvantoInterface describes
 * the members; Invoke picks one by DispId, unpacks Args, calls the form and puts an output back
 * into Args, while the success flag becomes the return value. A failed call thus comes back as
 * false, with its text in the form's LastError. The form clears that text when its next operation
 * starts, so a client must ask for it right after the failure.
 */
#include "apps/readers/brisolt/CAMRuvanto.h"

#include <algorithm>
#include <cstring>

#include "core/Utf8.h"

namespace brisolt {

namespace pa = zorvik::platform::automation;
using pa::TVariant;
using pa::TVarType;

namespace {

pa::TParamInfo In(const char* Name, TVarType Type) {
  return {Name, Type, pa::TParamDir::In, false, {}};
}
pa::TParamInfo Out(const char* Name, TVarType Type) {
  return {Name, Type, pa::TParamDir::Out, false, {}};
}
// Variant, because what comes back can differ in type from what was passed: GetSpectrum puts an
// array there, and GetParam_Variant reads the passed type to choose its getter.
pa::TParamInfo InOut(const char* Name) {
  return {Name, TVarType::Variant, pa::TParamDir::InOut, false, {}};
}

// Texts of the file are taken as UTF-8, the system's code page here; bytes
// that are no UTF-8 are taken one character each (Latin-1), so that every
// text can go over the wire.
std::string TextFromFile(const std::string& Bytes) {
  // The first misfit ends the walk and sends the whole text, not just the bad byte, to the Latin-1
  // branch. Take "caf" plus byte E9: E9 >> 4 is 14, so three bytes are expected where one is left,
  // and the byte becomes C3 A9.
  std::size_t i = 0;
  bool valid = true;
  while (i < Bytes.size() && valid) {
    const auto c = static_cast<unsigned char>(Bytes[i]);
    const std::size_t n = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
    if (n == 0 || i + n > Bytes.size()) valid = false;
    for (std::size_t k = 1; valid && k < n; ++k)
      if ((static_cast<unsigned char>(Bytes[i + k]) >> 6) != 2) valid = false;
    i += n;
  }
  if (valid) return Bytes;
  std::string text;
  for (char c : Bytes) text += Utf8Encode(static_cast<unsigned char>(c));
  return text;
}

// The code of a member's first argument, as the form takes it.
std::uint32_t Code(const TVariant& V) { return static_cast<std::uint32_t>(V.IntValue()); }

// T decides both the buffer and the byte count given to the form: 2 for int16_t, 8 for double. The
// argument named Code hides the function, hence the qualified call.
template <class T>
bool Get(TBrisoltForm& F, const TVariant& Code, T& Value) {
  return F.GetParam(brisolt::Code(Code), &Value, sizeof Value);
}

// The byte count follows from T here too, so callers cast to the exact type first.
template <class T>
bool Set(TBrisoltForm& F, const TVariant& Code, T Value) {
  return F.SetParam(brisolt::Code(Code), &Value, sizeof Value);
}

}  // namespace

const pa::TInterfaceInfo& CAMRuvantoInterface() {
  // Built at first use and kept until the process ends, since callers hold its address. The first
  // ten entries follow the DispId order, which GetParamVariant relies on; after them GetSpectrum
  // (212) stands before SetParam_Long (211), so position and DispId differ for those two.
  static const pa::TInterfaceInfo info = [] {
    using K = pa::TMemberKind;
    using T = TVarType;
    const pa::TParamInfo code = In("Parameter", T::UI4);
    // The setters from SetParam_uLong to SetParam_String take their code signed. Code() converts
    // modulo 2^32, so -2 arrives as 4294967294 and the high codes stay reachable.
    const pa::TParamInfo signedCode = In("Parameter", T::I4);
    pa::TInterfaceInfo i;
    i.Name = "ICAMRuvanto";
    i.Guid = "{2F8D4C61-7A0B-4E93-B5C2-98E1D3A6047F}";
    i.HelpString = "Dispatch interface for CAMRuvanto Object";
    i.Members = {
        {"OpenFileDataSource",
         K::Method,
         idOpenFileDataSource,
         {In("FileName", T::BStr)},
         T::Bool,
         "Value"},
        {"GetLastError", K::Method, idGetLastError, {}, T::BStr, "Value"},
        {"CloseFileDataSource", K::Method, idCloseFileDataSource, {}, T::Bool, "Value"},
        {"GetParam_Long", K::Method, idGetParam_Long, {code, Out("Value", T::I4)}, T::Bool, "Res"},
        {"GetParam_Short",
         K::Method,
         idGetParam_Short,
         {code, Out("Value", T::I2)},
         T::Bool,
         "Param3"},
        {"GetParam_uLong",
         K::Method,
         idGetParam_uLong,
         {code, Out("Value", T::UI4)},
         T::Bool,
         "Res"},
        {"GetParam_uShort",
         K::Method,
         idGetParam_uShort,
         {code, Out("Value", T::UI2)},
         T::Bool,
         "Res"},
        {"GetParam_Float",
         K::Method,
         idGetParam_Float,
         {code, Out("Value", T::R4)},
         T::Bool,
         "Res"},
        {"GetParam_Double",
         K::Method,
         idGetParam_Double,
         {code, Out("Value", T::R8)},
         T::Bool,
         "Res"},
        {"GetParam_String",
         K::Method,
         idGetParam_String,
         {code, Out("Value", T::BStr)},
         T::Bool,
         "Res"},
        {"GetSpectrum", K::Method, idGetSpectrum, {InOut("Spectrum")}, T::Bool, "Res"},
        {"SetParam_Long", K::Method, idSetParam_Long, {code, In("Value", T::I4)}, T::Bool, "Res"},
        {"SetParam_Short", K::Method, idSetParam_Short, {code, In("Value", T::I2)}, T::Bool, "Res"},
        {"SetParam_uLong",
         K::Method,
         idSetParam_uLong,
         {signedCode, In("Value", T::UI4)},
         T::Bool,
         "Res"},
        {"SetParam_uShort",
         K::Method,
         idSetParam_uShort,
         {signedCode, In("Value", T::UI2)},
         T::Bool,
         "Res"},
        {"SetParam_Float",
         K::Method,
         idSetParam_Float,
         {signedCode, In("Value", T::R4)},
         T::Bool,
         "Res"},
        {"SetParam_Double",
         K::Method,
         idSetParam_Double,
         {signedCode, In("Value", T::R8)},
         T::Bool,
         "Res"},
        {"SetParam_String",
         K::Method,
         idSetParam_String,
         {signedCode, In("Value", T::BStr)},
         T::Bool,
         "Res"},
        {"GetParam_Variant", K::Method, idGetParam_Variant, {code, InOut("Value")}, T::Bool, "Res"},
    };
    return i;
  }();
  return info;
}

// Args must already hold an entry for each parameter of the member, since entries are indexed
// directly.
TVariant TCAMRuvanto::Invoke(const pa::TMemberInfo& Member, pa::TInvokeKind,
                             std::vector<TVariant>& Args) {
  switch (Member.DispId) {
    case idOpenFileDataSource:
      return F.OpenFileDataSource(Args[0].Text());
    case idGetLastError:
      return F.LastError;
    case idCloseFileDataSource:
      return F.CloseFileDataSource();
    // Pattern of the six numeric getters: v starts at 0 and is stored even when ok is false, so a
    // read that wrote nothing hands back 0 and the caller must look at the result.
    case idGetParam_Long: {
      std::int32_t v = 0;
      const bool ok = Get(F, Args[0], v);
      Args[1] = TVariant(v);
      return ok;
    }
    case idGetParam_Short: {
      std::int16_t v = 0;
      const bool ok = Get(F, Args[0], v);
      Args[1] = TVariant::I2(v);
      return ok;
    }
    case idGetParam_uLong: {
      std::uint32_t v = 0;
      const bool ok = Get(F, Args[0], v);
      Args[1] = TVariant::UI4(v);
      return ok;
    }
    case idGetParam_uShort: {
      std::uint16_t v = 0;
      const bool ok = Get(F, Args[0], v);
      Args[1] = TVariant::UI2(v);
      return ok;
    }
    case idGetParam_Float: {
      float v = 0;
      const bool ok = Get(F, Args[0], v);
      Args[1] = TVariant::R4(v);
      return ok;
    }
    case idGetParam_Double: {
      double v = 0;
      const bool ok = Get(F, Args[0], v);
      Args[1] = TVariant(v);
      return ok;
    }
    case idGetParam_String: {
      // A buffer of 255 bytes; the text ends at its first zero byte, and
      // at the buffer's end when it has none.
      char buffer[255] = {};
      const bool ok = F.GetParam(Code(Args[0]), buffer, sizeof buffer);
      const std::size_t n =
          static_cast<std::size_t>(std::find(buffer, buffer + sizeof buffer, '\0') - buffer);
      // After a failed read the buffer is ignored and an empty text goes back.
      Args[1] = TVariant(ok ? TextFromFile(std::string(buffer, n)) : std::string());
      return ok;
    }
    case idGetSpectrum: {
      TBrisoltForm::TSpectrum a;
      // On failure the caller's variant stays as it was.
      if (!F.GetSpectrum(a)) return false;
      try {
        std::vector<TVariant> data;
        data.reserve(a.size());
        // Element 0 of the form's spectrum is a filler, so with lower bound 0 the array index is
        // the channel number: 4096 channels give 4097 elements, 0 to 4096.
        for (std::uint32_t count : a) data.emplace_back(static_cast<std::int32_t>(count));
        Args[0] = TVariant(pa::TSafeArray::Vector(TVarType::I4, 0, std::move(data)));
      } catch (...) {
        // The form's own call succeeded and left LastError empty, so the text has to be set here.
        F.LastError = "Error in routine GetSpectrum\r\nError using SafeArray Variant variable";
        return false;
      }
      return true;
    }
    case idSetParam_Long:
      return Set(F, Args[0], static_cast<std::int32_t>(Args[1].IntValue()));
    case idSetParam_Short:
      return Set(F, Args[0], static_cast<std::int16_t>(Args[1].IntValue()));
    case idSetParam_uLong:
      return Set(F, Args[0], static_cast<std::uint32_t>(Args[1].IntValue()));
    case idSetParam_uShort:
      // Keeps the low 16 bits: 70000 is sent as 4464.
      return Set(F, Args[0], static_cast<std::uint16_t>(Args[1].IntValue()));
    case idSetParam_Float:
      return Set(F, Args[0], static_cast<float>(Args[1].RealValue()));
    case idSetParam_Double:
      return Set(F, Args[0], Args[1].RealValue());
    case idSetParam_String: {
      // The text's bytes without a terminating zero.
      const std::string& text = Args[1].Text();
      // The form takes a 16-bit size. Without the cap a text of 65536 bytes would wrap to size 0;
      // with it, longer texts are cut at 65535 bytes.
      const auto size = static_cast<std::uint16_t>(std::min<std::size_t>(text.size(), 0xFFFF));
      return F.SetParam(Code(Args[0]), text.data(), size);
    }
    case idGetParam_Variant:
      return GetParamVariant(Args);
  }
  throw pa::EOleError(pa::kErrMemberNotFound, "Member not found.");
}

bool TCAMRuvanto::GetParamVariant(std::vector<TVariant>& Args) {
  // The getter follows the type of the value passed in.
  const TVariant& code = Args[0];
  switch (Args[1].Type()) {
    case TVarType::I2: {
      std::int16_t v = 0;
      const bool ok = Get(F, code, v);
      Args[1] = TVariant::I2(v);
      return ok;
    }
    case TVarType::I4: {
      std::int32_t v = 0;
      const bool ok = Get(F, code, v);
      Args[1] = TVariant(v);
      return ok;
    }
    case TVarType::R4: {
      float v = 0;
      const bool ok = Get(F, code, v);
      // Goes back widened to double, whereas GetParam_Float answers with R4.
      Args[1] = TVariant(static_cast<double>(v));
      return ok;
    }
    case TVarType::R8: {
      double v = 0;
      const bool ok = Get(F, code, v);
      Args[1] = TVariant(v);
      return ok;
    }
    case TVarType::BStr: {
      // Runs GetParam_String on an argument list of its own, so the buffer size and the text
      // conversion are kept in one place. The index is 210 - 201 = 9.
      std::vector<TVariant> args{code, TVariant()};
      const bool ok = Invoke(CAMRuvantoInterface().Members[idGetParam_String - 201],
                             pa::TInvokeKind::Call, args)
                          .BoolValue();
      Args[1] = args[1];
      return ok;
    }
    case TVarType::UI2: {
      std::uint16_t v = 0;
      const bool ok = Get(F, code, v);
      Args[1] = TVariant::UI2(v);
      return ok;
    }
    case TVarType::UI4: {
      std::uint32_t v = 0;
      const bool ok = Get(F, code, v);
      Args[1] = TVariant::UI4(v);
      return ok;
    }
    default:
      // The form is not called, so LastError still holds the text of an earlier call.
      return false;  // nothing read, the value as it was
  }
}

pa::TAutomationClass CAMRuvantoClass(TBrisoltForm& Form) {
  // The maker and the objects it creates hold a reference to Form, so Form must outlive them.
  return {ProgId, ClassGuid, pa::TInstancing::MultiUse, &CAMRuvantoInterface(),
          [&Form] { return std::make_shared<TCAMRuvanto>(Form); }};
}

}  // namespace brisolt
