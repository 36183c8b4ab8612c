/*
 * Exposes the main window to automation clients as two dispatch classes, one that controls the
 * window and opens files, and one that reads the final depth resolutions. AddDrevoltaClasses
 * registers both with the server, each with a factory and a static interface table. A call arrives
 * at Invoke, which picks a case by the member's DispId and forwards it to the window. The objects
 * keep no results of their own; they share the caller's window pointer and look it up again on
 * each use.
 */
#include "apps/drevolta/OleAuto.h"

#include <QApplication>
#include <stdexcept>

#include "apps/drevolta/LogViewForm.h"
#include "apps/drevolta/model/DataColumn.h"

namespace zorvik::drevolta {

namespace pa = zorvik::platform::automation;
using pa::TInvokeKind;
using pa::TVariant;
using pa::TVarType;

namespace {

pa::TParamInfo In(const char* Name, TVarType Type) {
  return {Name, Type, pa::TParamDir::In, false, {}};
}

// Both classes act on the main window of the process.
class TDrevoltaObject : public pa::TDispatchObject {
 public:
  // Binds to the caller's pointer variable, not to the window it points to, so an object sees the
  // window appear or go away after its creation. That variable must outlive the object.
  explicit TDrevoltaObject(TLogViewForm*& Window) : FWindow(Window) {}

 protected:
  // Goes through the shared pointer on each use; with no window the call ends in an exception
  // instead of a null dereference.
  TLogViewForm& W() const {
    if (!FWindow) throw std::runtime_error("The main window does not exist.");
    return *FWindow;
  }

 private:
  TLogViewForm*& FWindow;
};

class TApp : public TDrevoltaObject {
 public:
  using TDrevoltaObject::TDrevoltaObject;
  const pa::TInterfaceInfo& Interface() const override { return AppInterface(); }
  TVariant Invoke(const pa::TMemberInfo& Member, TInvokeKind Kind,
                  std::vector<TVariant>& Args) override {
    switch (Member.DispId) {
      case appHide:
        W().hide();
        return {};
      case appShow:
        W().show();
        return {};
      case appMaximize:
        // Clears the minimized bit as well, since a window with both bits set would stay
        // minimized. Other state bits are kept.
        W().setWindowState((W().windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        return {};
      case appMinimize:
        // Leaves the maximized bit set, so the window remembers that state while minimized.
        W().setWindowState(W().windowState() | Qt::WindowMinimized);
        return {};
      case appRestore:
        // Clears both bits: a window minimized from the maximized state returns to its normal
        // size, not to maximized.
        W().setWindowState(W().windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        return {};
      case appBringToFront:
        W().raise();
        W().activateWindow();
        return {};
      case appBringToRear:
        W().BringToRear();
        return {};
      case appOpen:
        // The result is true when the main program opened the file.
        return W().OpenFile(Args[0].Text());
      case appFileName:
        return W().ActiveFileName();
      case appOLEUser:
        // The one member that can be both read and written, so only here does Kind matter. It
        // never calls W() and therefore works without a window.
        if (Kind == TInvokeKind::Put) {
          OLEUser() = Args.back().Text();
          return {};
        }
        return OLEUser();
      default:
        throw std::runtime_error("Member not found.");
    }
  }
};

class TDepthResolutions : public TDrevoltaObject {
 public:
  using TDrevoltaObject::TDrevoltaObject;
  const pa::TInterfaceInfo& Interface() const override { return DepthResolutionsInterface(); }
  TVariant Invoke(const pa::TMemberInfo& Member, TInvokeKind,
                  std::vector<TVariant>& Args) override {
    // Passes the client's number on unchanged: the window's accessors count depth resolutions from
    // 1, so with a Count of 3 the valid values are 1 to 3.
    const auto index = [&Args](std::size_t i) { return static_cast<int>(Args[i].IntValue()); };
    switch (Member.DispId) {
      case drCount:
        return static_cast<std::int32_t>(W().NumberOfFinalDepthResolutions());
      case drTitle:
        return W().FinalDepthResolutionTitle(index(0));
      case drReaction:
        // Derived from the title on each call, so it follows the title and takes the same index.
        return TitleReaction(W().FinalDepthResolutionTitle(index(0)));
      case drResolution:
        return W().FinalDepthResolution(index(0), Args[1].AsDouble());
      case drNodeCount:
        return static_cast<std::int32_t>(W().NumberOfFinalDepthResolutionNodes(index(0)));
      case drNodeDepth:
        // Arguments are read by position: first the depth resolution, then the node within it, as
        // the Members table declares them.
        return W().FinalDepthResolutionNodeX(index(0), index(1));
      case drNodeResolution:
        return W().FinalDepthResolutionNodeY(index(0), index(1));
      case drNodeBreak:
        return W().FinalDepthResolutionNodeBreak(index(0), index(1));
      default:
        throw std::runtime_error("Member not found.");
    }
  }
};

}  // namespace

const pa::TInterfaceInfo& AppInterface() {
  // Built on the first call and kept until the program ends, so the address stored at registration
  // stays valid.
  static const pa::TInterfaceInfo info = [] {
    using K = pa::TMemberKind;
    using T = TVarType;
    pa::TInterfaceInfo i;
    i.Name = "IApp";
    i.Guid = "{2C4E8A17-95B3-4F60-8D1A-E7F30B62C94D}";
    i.HelpString = "Dispatch interface for App Object";
    // Each DispId here needs its case in TApp::Invoke, otherwise the call ends in "Member not
    // found."
    i.Members = {
        {"Hide", K::Method, appHide, {}, T::Empty, ""},
        {"Maximize", K::Method, appMaximize, {}, T::Empty, ""},
        {"Minimize", K::Method, appMinimize, {}, T::Empty, ""},
        {"Restore", K::Method, appRestore, {}, T::Empty, ""},
        {"Show", K::Method, appShow, {}, T::Empty, ""},
        {"BringToFront", K::Method, appBringToFront, {}, T::Empty, ""},
        {"BringToRear", K::Method, appBringToRear, {}, T::Empty, ""},
        {"Open", K::Method, appOpen, {In("FileName", T::BStr)}, T::Bool, "Value"},
        {"FileName", K::Get, appFileName, {}, T::BStr, "Value"},
        {"OLEUser", K::GetPut, appOLEUser, {}, T::BStr, "Value"},
    };
    return i;
  }();
  return info;
}

const pa::TInterfaceInfo& DepthResolutionsInterface() {
  static const pa::TInterfaceInfo info = [] {
    using K = pa::TMemberKind;
    using T = TVarType;
    const pa::TParamInfo index = In("Index", T::I4);
    // Same number as Index under another parameter name: both select the depth resolution.
    const pa::TParamInfo column = In("ColumnIndex", T::I4);
    const pa::TParamInfo node = In("NodeIndex", T::I4);
    pa::TInterfaceInfo i;
    i.Name = "IDepthResolutions";
    i.Guid = "{F1A5D3C8-2B7E-4A09-96C4-58E0D2B71A3F}";
    i.HelpString = "Dispatch interface for DepthResolutions Object";
    i.Members = {
        {"Count", K::Method, drCount, {}, T::I4, "Value"},
        {"Title", K::Method, drTitle, {index}, T::BStr, "Value"},
        {"Reaction", K::Method, drReaction, {index}, T::BStr, "Value"},
        {"Resolution", K::Method, drResolution, {index, In("Depth", T::R8)}, T::R8, "Value"},
        {"NodeCount", K::Method, drNodeCount, {index}, T::I4, "Value"},
        {"NodeDepth", K::Method, drNodeDepth, {column, node}, T::R8, "Value"},
        {"NodeResolution", K::Method, drNodeResolution, {column, node}, T::R8, "Value"},
        {"NodeBreak", K::Method, drNodeBreak, {column, node}, T::Bool, "Value"},
    };
    return i;
  }();
  return info;
}

void AddDrevoltaClasses(pa::TAutomationServer& Server, TLogViewForm*& Window) {
  // The factories capture this address by value and dereference it only when an object is created,
  // so the classes can be registered while the window pointer is still null.
  TLogViewForm** window = &Window;
  pa::TAutomationClass app;
  app.ProgId = AppProgId;
  app.ClassId = AppClassGuid;
  app.Instancing = pa::TInstancing::MultiUse;
  app.Interface = &AppInterface();
  app.Create = [window] { return std::make_shared<TApp>(*window); };
  Server.AddClass(std::move(app));
  pa::TAutomationClass dr;
  dr.ProgId = DepthResolutionsProgId;
  dr.ClassId = DepthResolutionsClassGuid;
  dr.Instancing = pa::TInstancing::MultiUse;
  dr.Interface = &DepthResolutionsInterface();
  dr.Create = [window] { return std::make_shared<TDepthResolutions>(*window); };
  Server.AddClass(std::move(dr));
}

}  // namespace zorvik::drevolta
