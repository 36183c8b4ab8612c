/*
 * Keeps the state of a list build and turns the count of processed files into texts and a
 * percentage. Show must come first, because it clears the counters and the Stop flag; then the
 * expected number is set, and SetFileNameLabel is called once per file. Registered factories
 * decide whether the forms are real windows or the plain state holders.
 */
#include "formats/CrSecListProgress.h"

#include <algorithm>
#include <cmath>

#include "core/FileUtils.h"
#include "core/MessageDlgX.h"
#include "core/StringUtils.h"

namespace {

TReactListProgressFormFactory ProgressFactory = nullptr;
TReactIgnoredFormFactory IgnoredFactory = nullptr;

}  // namespace

void TReactListProgressForm::Show() {
  FormShow();
  ShowWindow();
}

void TReactListProgressForm::FormShow() {
  NumFileNames = 0;
  Set_MaxFileNames(0);
  ProgressBarPosition = 0;
  Abort = false;
}

void TReactListProgressForm::Set_MaxFileNames(int Value) {
  FMaxFileNames = Value;
  // The reciprocal keeps its old value for 0, which avoids a division by zero; SetFileNameLabel
  // does not use it while the expected number is 0.
  if (Value != 0) MaxFileNames1 = 1.0 / Value;
}

void TReactListProgressForm::SetBaseDirNameLabel(const std::string& BaseDirName) {
  Set_MaxFileNames(NumberOfFilesX(BaseDirName, "r33"));
  BaseDirNameLabel = ConcatWords("Base directory:", BaseDirName);
  Repaint();
}

void TReactListProgressForm::SetFileNameLabel(const std::string& Value,
                                              TSimulationMode SimulationMode) {
  ++NumFileNames;
  // Data folders hold thousands of files; the texts follow every 50th.
  if (NumFileNames != 1 && NumFileNames % 50 != 0) return;
  const char* kind = SimulationMode == TSimulationMode::Particles    ? "EBS, ERD and NRA"
                     : SimulationMode == TSimulationMode::GammaLines ? "PIGE"
                                                                     : "";
  Caption = ConcatWords("Creating list of", kind, "cross-section data files");
  FileNameLabel = ConcatWords("Processing file", std::to_string(NumFileNames), "of",
                              std::to_string(FMaxFileNames), ":", Value);
  // With 200 files expected the 50th gives 50 * 100 * 0.005 = 25. The limit of 100 holds when more
  // files turn up than were counted.
  if (FMaxFileNames > 0)
    ProgressBarPosition =
        std::min(100, static_cast<int>(std::nearbyint(NumFileNames * 100 * MaxFileNames1)));
  Repaint();
}

void TReactIgnoredForm::ShowModal() {
  if (MessageDlgX == nullptr) return;
  std::string text;
  for (const std::string& name : ListBox) text += name + "\r\n";
  text += "The above files were ignored.\r\nThey are not readable by ZORVIK and may be corrupt.";
  MessageDlgX->ShowWarning("Files Ignored", text);
}

void RegisterCrSecListForms(TReactListProgressFormFactory Progress,
                            TReactIgnoredFormFactory Ignored) {
  ProgressFactory = Progress;
  IgnoredFactory = Ignored;
}

std::unique_ptr<TReactListProgressForm> CreateReactListProgressForm() {
  // Without a registered maker the base class serves, whose window hooks do nothing.
  if (ProgressFactory) return ProgressFactory();
  return std::make_unique<TReactListProgressForm>();
}

std::unique_ptr<TReactIgnoredForm> CreateReactIgnoredForm() {
  if (IgnoredFactory) return IgnoredFactory();
  return std::make_unique<TReactIgnoredForm>();
}
