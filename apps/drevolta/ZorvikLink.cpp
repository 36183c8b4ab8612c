#include "apps/drevolta/ZorvikLink.h"

#include <QApplication>

#include "core/MessageDlgX.h"

namespace zorvik::drevolta {

bool TZorvikLink::Connect() {
  FProblem.clear();
  if (FConnection.Connect()) return true;
  // The reason of the failure's box, as the message object keeps it after
  // the box's title and a blank.
  if (MessageDlgX) {
    const std::string last = MessageDlgX->GetLastMessage();
    MessageDlgX->SetLastMessage(last);
    const std::string title = std::string(ConnectProblemTitle) + " ";
    FProblem = last.rfind(title, 0) == 0 ? last.substr(title.size()) : last;
  }
  if (FProblem.empty()) FProblem = "No connection to ZORVIK.";
  return false;
}

bool TZorvikLink::ZorvikVersion(std::string& Version) {
  if (!FConnection.Connected()) return false;
  const auto r = FConnection.ZORVIK.Get("Version");
  if (!r.Ok) return false;
  Version = r.Value.AsString();
  return true;
}

void TZorvikLink::SetBusy(bool Busy) {
  if (Busy == FCursor) return;
  FCursor = Busy;
  if (Busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

}  // namespace zorvik::drevolta
