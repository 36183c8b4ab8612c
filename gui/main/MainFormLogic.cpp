/*
 * Turns plain values such as arguments, filter numbers and dialog answers into the decisions the
 * main window acts on, without touching a widget. Command-line reading takes two steps: an
 * argument is reduced to its switch word, then that word sets flags, and the last argument becomes
 * the document name when it yields no word. The globals defined here are shared with the window's
 * other code, and a new document puts its two flags back to their start values.
 */
#include "gui/main/MainFormLogic.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "core/StringUtils.h"
#include "formats/ZVKUtils.h"
#include "simulation/PIGEList.h"

namespace zorvik::gui {

bool ReactionsChoosen = false;
bool DataSaved = true;
std::string OLEUser;
int InitialDPI = 96;

namespace {

// An argument with "/" counts as a switch only when its word stands here. REGSERVER and the other
// words without a flag in TStartOptions are listed so that "/REGSERVER" is not taken for a
// document path.
constexpr std::array<std::string_view, 10> kSwitchWords = {
    "EMBEDDING",   "AUTOMATION",       "REGISTER", "UNREGISTER", "REGSERVER",
    "UNREGSERVER", "REGSERVERPERUSER", "PIGE",     "TIMING",     "UNREGSERVERPERUSER"};

bool SameWord(std::string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) ==
                  std::toupper(static_cast<unsigned char>(b));
         });
}

// The switch word of an argument, "" when it is none.
std::string_view SwitchWord(std::string_view Arg) {
  if (Arg.size() < 2 || (Arg[0] != '-' && Arg[0] != '/')) return {};
  const std::string_view word = Arg.substr(1);
  if (Arg[0] == '-') return word;
  for (std::string_view s : kSwitchWords)
    if (SameWord(word, s)) return word;
  return {};
}

}  // namespace

TStartOptions ReadStartOptions(const std::vector<std::string>& Args) {
  TStartOptions o;
  for (std::size_t i = 1; i < Args.size(); ++i) {
    const std::string_view word = SwitchWord(Args[i]);
    if (word.empty()) continue;
    o.Server |= SameWord(word, "EMBEDDING") || SameWord(word, "AUTOMATION");
    o.Register |= SameWord(word, "REGISTER");
    o.Unregister |= SameWord(word, "UNREGISTER");
    o.PIGE |= SameWord(word, "PIGE");
    o.Timing |= SameWord(word, "TIMING");
  }
  // A lone "-" gives no switch word, so it needs its own test to keep it from becoming the
  // document name. "/home/a.xzvk" gives none either and is taken as the document.
  if (Args.size() >= 2 && !Args.back().empty() && Args.back() != "-" &&
      SwitchWord(Args.back()).empty())
    o.DocumentName = Args.back();
  return o;
}

std::uint32_t StartUpWaitTime(std::uint32_t ShowTime, bool Server) {
  // The test against 2000 keeps the unsigned subtraction from wrapping around; a window shown for
  // 500 ms waits another 1500.
  if (Server || ShowTime == 0 || ShowTime >= 2000) return 0;
  return 2000 - ShowTime;
}

std::string CaptionProgramPart(TSimulationMode SimulationMode) {
  return SimulationMode == TSimulationMode::GammaLines ? "ZORVIK/PIGE" : "ZORVIK";
}

std::vector<std::string> PIGEMemoLines(const TPIGEList& List) {
  std::vector<std::string> lines;
  lines.push_back("Number of Gamma lines: " + std::to_string(List.NumGammas));
  lines.emplace_back();
  if (List.NumGammas > 0) {
    lines.emplace_back("Energy       Counts");
    lines.emplace_back(" (keV)");
  }
  // The gamma arrays are read from index 1 up to and including NumGammas.
  for (int i = 1; i <= List.NumGammas; ++i)
    lines.push_back(FloatToStrX(3, List.EGamma[i]) + "   " + FloatToStrX(3, List.CountsGamma[i]));
  return lines;
}

int OpenDialogFileType(int FilterIndex) {
  switch (FilterIndex) {
    case 2:
      return ZVKFileType_XZVK;
    case 3:
      return ZVKFileType_Legacy;
    case 4:
      return ZVKFileType_IDF;
    default:
      return ZVKFileType_Unknown;
  }
}

std::string SaveDialogFileName(const std::string& FileName, int FilterIndex) {
  if (FilterIndex == 2) return GetFileNameWithExtension(FileName, ZVKFileType_IDF);
  return GetFileNameWithExtension(FileName, ZVKFileType_XZVK);
}

const char* const OpenDocumentFilter =
    "All Zorvik data files (*.xzvk; *.zvk)|*.xzvk;*.zvk|Zorvik data files (*.xzvk)|*.xzvk|Zorvik "
    "data files version 6 and earlier (*.zvk)|*.zvk|IBA data format files (*.xml; "
    "*.idf)|*.xml;*.idf";
const char* const SaveDocumentFilter =
    "Zorvik data files (*.xzvk)|*.xzvk|IBA data format files (*.xml; *.idf)|*.xml;*.idf";

TSaveQueryAction SaveQueryAction(bool Saved, int Answer) {
  // A saved document goes on whatever Answer holds, so the question need not have been asked.
  if (Saved) return TSaveQueryAction::GoOn;
  switch (Answer) {
    case 6:
      return TSaveQueryAction::Save;
    case 7:
      return TSaveQueryAction::GoOn;
    default:
      return TSaveQueryAction::Stop;
  }
}

void TMainFormState::ResetDocumentFlags() {
  ReactionsChoosen = false;
  DataSaved = true;
  ShowDualScatteringWarningAgain = true;
}

}  // namespace zorvik::gui
