/*
 * Writes texts to three panels, each of which may still be null. An empty text travels down: Show
 * passes it to ShowMinor, and that to ShowAuxiliary; a null panel on the way ends the chain.
 * StatusInitialization must run before other code uses Status.
 */
#include "core/Status.h"

#include <string>

#include "core/StringUtils.h"

TStatus* Status = nullptr;

void TStatus::Show(std::string_view Text) {
  if (!StatusPanel) return;
  if (Text.empty()) {
    StatusPanel->SetText("Ready");
    ShowMinor("");
  } else {
    StatusPanel->SetText(Text);
  }
}

void TStatus::ShowMinor(std::string_view Text) {
  if (!StatusMinorPanel) return;
  StatusMinorPanel->SetText(Text);
  if (Text.empty()) ShowAuxiliary("");
}

void TStatus::ShowAuxiliary(std::string_view Text) {
  if (AuxiliaryPanel) AuxiliaryPanel->SetText(Text);
}

void TStatus::ShowInfo1(double E, double x) {
  ShowMinor("Incident ion: " + FloatToStrX(0, E) + " keV   " + FloatToStrX(0, x) +
            "\u00D710\u00B9\u2075 at/cm\u00B2");
  zorvik::platform::ProcessPendingMessages();
}

void TStatus::ShowInfo2(double Psi, double Phi) {
  ShowAuxiliary("Dual scattering: Altitude " + FloatToStrX(0, Psi) + "\u00B0    Azimuth " +
                FloatToStrX(0, Phi) + "\u00B0");
  zorvik::platform::ProcessPendingMessages();
}

void TStatus::ShowInfo3(int Channel) {
  ShowMinor(ConcatWords("Channel", std::to_string(Channel)));
  zorvik::platform::ProcessPendingMessages();
}

void StatusInitialization() {
  // A repeated call keeps the existing object with its panels and flag.
  if (!Status) Status = new TStatus();
}

void StatusFinalization() {
  delete Status;
  // The null lets a later StatusInitialization create a new object.
  Status = nullptr;
}
