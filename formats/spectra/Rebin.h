#pragma once
// The question for a constant channel width when the energies of an
// energy/counts file are not equidistant. The form keeps the width and the
// text of its numeric edit; a window derives from it, supplies an edit bound
// to its own control and shows itself in ShowWindow. Without a window, and
// whenever the message object only records messages (automation), the
// proposed width is taken without asking.

#include <memory>
#include <string>

#include "core/NumEdit.h"

class TRebinForm {
 public:
  static constexpr int mrOK = 1;
  static constexpr int mrCancel = 2;

  // Edit: the window's control; null gives an edit of the form's own.
  explicit TRebinForm(std::unique_ptr<TNumEdit> Edit = nullptr);
  virtual ~TRebinForm() = default;
  TRebinForm(const TRebinForm&) = delete;
  TRebinForm& operator=(const TRebinForm&) = delete;

  // Channel width, keV: the proposal before ShowModal, the answer after OK.
  double BinWidth = 0;
  // Unit of the energies of the file: MeV when true, keV otherwise; the
  // proposal before ShowModal, the answer after OK.
  bool EnergiesInMeV = false;

  TNumEdit& BinWidthEdit() { return *FBinWidthEdit; }

  // BinWidth into the edit with four decimals.
  virtual void SetValues();
  // On show.
  void FormShow() { SetValues(); }
  // On leaving the edit: the edit's number (the last valid one after an
  // input error) becomes BinWidth, shown again in the edit's format.
  void BinWidthEditChange();

  // Shows the edit's text, then asks the window when messages are shown;
  // mrOK or mrCancel.
  int ShowModal();

  // The Help button: the user's guide at the destination of "RebinForm"
  // number 1, through the registered help opener (nothing without one).
  void HelpButtonClick();

 protected:
  // The window, shown modally; it returns the modal result. Headless: mrOK.
  virtual int ShowWindow() { return mrOK; }

  bool PerformingSetValues = false;

 private:
  std::unique_ptr<TNumEdit> FBinWidthEdit;
};

// The windowing layer registers the maker of its dialog; null restores the
// headless form.
using TRebinFormFactory = std::unique_ptr<TRebinForm> (*)();
void RegisterRebinForm(TRebinFormFactory Factory);
std::unique_ptr<TRebinForm> CreateRebinForm();

// The windowing layer registers the opener of the user's guide at a window's
// destination; null: the Help buttons of the data-file dialogs do nothing.
using THelpOpener = void (*)(const std::string& FormName, int Number);
void RegisterHelpOpener(THelpOpener Opener);
