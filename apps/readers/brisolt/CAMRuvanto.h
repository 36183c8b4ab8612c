#pragma once
// The automation face of Brisolt: the interface ICAMRuvanto of the type
// library "Brisolt" and its class "Brisolt.CAMRuvanto". Every object of a
// process works on the process's one TBrisoltForm, so all clients of the
// process share its data source and its last error.

#include <memory>

#include "apps/readers/cam/BrisoltForm.h"
#include "platform/automation/Server.h"

namespace brisolt {

inline constexpr char LibraryName[] = "Brisolt";
inline constexpr char LibraryGuid[] = "{6B0E3F52-91C4-4A7D-8E25-3D9A0C71F4B8}";
inline constexpr char ProgId[] = "Brisolt.CAMRuvanto";
inline constexpr char ClassGuid[] = "{C41A7E09-5D63-4B8F-A2E1-7F06B93D58C2}";

// DISPIDs of the members, 201 .. 219.
enum TDispId : std::int32_t {
  idOpenFileDataSource = 201,
  idGetLastError,
  idCloseFileDataSource,
  idGetParam_Long,
  idGetParam_Short,
  idGetParam_uLong,
  idGetParam_uShort,
  idGetParam_Float,
  idGetParam_Double,
  idGetParam_String,
  idSetParam_Long,
  idGetSpectrum,
  idSetParam_Short,
  idSetParam_uLong,
  idSetParam_uShort,
  idSetParam_Float,
  idSetParam_Double,
  idSetParam_String,
  idGetParam_Variant,
};

// ICAMRuvanto: the 19 members in slot order.
const zorvik::platform::automation::TInterfaceInfo& CAMRuvantoInterface();

class TCAMRuvanto : public zorvik::platform::automation::TDispatchObject {
 public:
  explicit TCAMRuvanto(TBrisoltForm& Form) : F(Form) {}
  const zorvik::platform::automation::TInterfaceInfo& Interface() const override {
    return CAMRuvantoInterface();
  }
  zorvik::platform::automation::TVariant Invoke(
      const zorvik::platform::automation::TMemberInfo& Member,
      zorvik::platform::automation::TInvokeKind Kind,
      std::vector<zorvik::platform::automation::TVariant>& Args) override;

 private:
  bool GetParamVariant(std::vector<zorvik::platform::automation::TVariant>& Args);
  TBrisoltForm& F;
};

// The class object: multi use, its objects over Form.
zorvik::platform::automation::TAutomationClass CAMRuvantoClass(TBrisoltForm& Form);

}  // namespace brisolt
