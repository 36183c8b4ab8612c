/*
 * Runs the channel-width question with or without a window: a registered factory supplies the
 * dialog, otherwise the plain form accepts the proposed width. BinWidth is the value that counts,
 * and the edit's text is rewritten from it after each change.
 */
#include "formats/spectra/Rebin.h"

#include "core/MessageDlgX.h"

namespace {

TRebinFormFactory& Factory() {
  static TRebinFormFactory factory = nullptr;
  return factory;
}

THelpOpener& HelpOpener() {
  static THelpOpener opener = nullptr;
  return opener;
}

}  // namespace

TRebinForm::TRebinForm(std::unique_ptr<TNumEdit> Edit)
    : FBinWidthEdit(Edit ? std::move(Edit) : std::make_unique<TNumEdit>()) {}

void TRebinForm::SetValues() {
  // Writing to the edit may call back into this method; the flag ends such a nested call at once.
  if (PerformingSetValues) return;
  PerformingSetValues = true;
  // The destructor resets the flag even when SetNumber throws, so later updates are not blocked.
  struct TClear {
    bool& Flag;
    ~TClear() { Flag = false; }
  } clear{PerformingSetValues};
  FBinWidthEdit->SetNumber(4, BinWidth);
}

void TRebinForm::BinWidthEditChange() {
  BinWidth = FBinWidthEdit->GetNumber();
  SetValues();
}

int TRebinForm::ShowModal() {
  FormShow();
  if (MessageDlgX && MessageDlgX->ShowMessage) return ShowWindow();
  return mrOK;
}

void TRebinForm::HelpButtonClick() {
  if (HelpOpener()) HelpOpener()("RebinForm", 1);
}

void RegisterHelpOpener(THelpOpener Opener) { HelpOpener() = Opener; }

void RegisterRebinForm(TRebinFormFactory AFactory) { Factory() = AFactory; }

std::unique_ptr<TRebinForm> CreateRebinForm() {
  if (Factory()) return Factory()();
  return std::make_unique<TRebinForm>();
}
