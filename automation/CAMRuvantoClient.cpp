/*
 * Reads CAM spectra through an automation server by turning each method of TCAMRuvantoObject into
 * a call by name. All calls go through Call, which keeps the text of the last failure on the
 * client's side and stops calling a server once it is lost. Output values come back in the
 * argument list of the call's result.
 */
#include "automation/CAMRuvantoClient.h"

#include "platform/automation/Client.h"

namespace pa = zorvik::platform::automation;

namespace {

// In milliseconds, so 30 seconds. An object takes the value when it is created; a later change
// holds for objects created after it.
int gTimeoutMs = 30000;

class TCAMRuvantoAutomation : public TCAMRuvantoObject {
 public:
  explicit TCAMRuvantoAutomation(pa::TAutoObject Object) : FObject(std::move(Object)) {
    FObject.SetCallTimeout(gTimeoutMs);
  }

  bool OpenFileDataSource(const std::string& FileName) override {
    pa::TCallResult r = Call("OpenFileDataSource", {pa::TVariant(FileName)});
    return r && r.Value.AsBool();
  }

  std::string GetLastError() override {
    // A failure on the client's side comes first and is returned without a call, since Call would
    // clear the text. Otherwise the server is asked, and if that fails too, Call has just stored
    // the reason.
    if (!FClientError.empty()) return FClientError;
    pa::TCallResult r = Call("GetLastError", {});
    return r ? r.Value.AsString() : FClientError;
  }

  bool GetParam_Double(std::uint32_t Code, double& Value) override {
    pa::TCallResult r = Call("GetParam_Double", {CodeArgument(Code), pa::TVariant(Value)});
    if (!Succeeded(r)) return false;
    // The server writes its answer into the second argument, index 1 after the code. When the call
    // fails or the server reports no success, Value keeps what the caller put in.
    Value = r.Args[1].AsDouble();
    return true;
  }

  bool GetParam_Float(std::uint32_t Code, float& Value) override {
    pa::TCallResult r = Call("GetParam_Float", {CodeArgument(Code), pa::TVariant::R4(Value)});
    if (!Succeeded(r)) return false;
    Value = static_cast<float>(r.Args[1].AsDouble());
    return true;
  }

  bool GetParam_Long(std::uint32_t Code, std::int32_t& Value) override {
    pa::TCallResult r = Call("GetParam_Long", {CodeArgument(Code), pa::TVariant(Value)});
    if (!Succeeded(r)) return false;
    Value = r.Args[1].AsInteger();
    return true;
  }

  bool GetSpectrum(std::vector<double>& Values, std::int32_t& LowerBound) override {
    pa::TCallResult r = Call("GetSpectrum", {pa::TVariant()});
    if (!Succeeded(r)) return false;
    const pa::TVariant& v = r.Args[0];
    if (v.Type() != pa::TVarType::Array || v.Array().Dimensions() != 1) {
      // Stored as the client's error, so that the next GetLastError returns this text instead of
      // asking the server.
      FClientError = "The spectrum of the CAM reading server is no array of counts.";
      return false;
    }
    const pa::TSafeArray& a = v.Array();
    Values.clear();
    Values.reserve(a.Size());
    for (const pa::TVariant& e : a.Elements()) Values.push_back(e.AsDouble());
    LowerBound = a.LowerBound();
    return true;
  }

  bool CloseFileDataSource() override {
    pa::TCallResult r = Call("CloseFileDataSource", {});
    return r && r.Value.AsBool();
  }

 private:
  // The code as the 32-bit integer of the server's interface.
  static pa::TVariant CodeArgument(std::uint32_t Code) {
    // Codes from 0x80000000 up become negative with the same bits: 0xFFFFFFFF is passed as -1.
    return pa::TVariant(static_cast<std::int32_t>(Code));
  }

  // One call; a lost server is called no more.
  pa::TCallResult Call(const char* Member, std::vector<pa::TVariant> Args) {
    // FClientError is not cleared on this path, so the reason of the loss stays readable through
    // GetLastError.
    if (FLost) {
      pa::TCallResult r;
      r.Args = std::move(Args);
      r.Error = {pa::kErrDisconnected, CAMRuvantoProgId, FClientError};
      return r;
    }
    FClientError.clear();
    pa::TCallResult r = FObject.Call(Member, std::move(Args));
    if (!r) {
      FClientError = r.Error.Description;
      // A timeout counts as a loss too; otherwise each further call could wait for the full time
      // again.
      if (r.Error.Code == pa::kErrTimeout || r.Error.Code == pa::kErrDisconnected) FLost = true;
    }
    return r;
  }

  // True when the call reached the server and the server reports success.
  static bool Succeeded(const pa::TCallResult& r) { return r && r.Value.AsBool(); }

  pa::TAutoObject FObject;
  std::string FClientError;
  bool FLost = false;
};

}  // namespace

void SetCAMRuvantoTimeoutMs(int Ms) { gTimeoutMs = Ms; }
int CAMRuvantoTimeoutMs() { return gTimeoutMs; }

// Returns null with the reason when the server cannot be created, and an empty Reason on success.
std::unique_ptr<TCAMRuvantoObject> CreateCAMRuvantoAutomation(std::string& Reason) {
  pa::TAutomationError error;
  pa::TAutoObject object = pa::CreateOleObject(CAMRuvantoProgId, error, gTimeoutMs);
  if (object.Empty()) {
    Reason = error.Description;
    return nullptr;
  }
  Reason.clear();
  return std::make_unique<TCAMRuvantoAutomation>(std::move(object));
}

void RegisterCAMRuvantoAutomation() { RegisterCAMRuvantoCreator(CreateCAMRuvantoAutomation); }
