#pragma once
// The three tool windows that read values off the spectra of the chart and
// mark what they read in it: the data reader (counts and energy of one
// channel), the integration window (sum of counts between two channels)
// and the nearest-elements window (which elements or isotopes give a
// signal at a channel). Each is one window created on first use and kept;
// it stays on top of its owner. Closing hides it and removes its marks.

#include <QPointer>
#include <QString>
#include <functional>

#include "gui/main/RBSChart.h"
#include "gui/main/SpectrumToolForm.h"

class QComboBox;
class QLabel;

namespace zorvik::gui {

class TEdit;
class TNumEdit;
class TSpectrumSeries;
class TUpDown;

class TDataReaderForm : public TSpectrumToolForm {
  Q_OBJECT

 public:
  explicit TDataReaderForm(QWidget* AOwner = nullptr);

  int Channel = 1;
  TNumEdit* ChannelEdit = nullptr;
  TUpDown* UpDown = nullptr;
  QLabel* CountsLabel = nullptr;
  QLabel* EnergyLabel = nullptr;
  QLabel* EnergyMinLabel = nullptr;
  QLabel* EnergyMaxLabel = nullptr;

 protected:
  void ResetResult() override;
  void HideOwnMarks(TRBSChart& Chart) override;
  void OwnPart(TRBSChart& Chart, const TSpectrumSeries& Series) override;
  void HideMarks(TRBSChart& Chart) override;
};

class TIntegrateForm : public TSpectrumToolForm {
  Q_OBJECT

 public:
  explicit TIntegrateForm(QWidget* AOwner = nullptr);

  // Sum of the counts of the channels Lower..Upper of Series.
  static double Integrate(const TSpectrumSeries* Series, int Lower, int Upper);

  int Min = 1, Max = 8192;  // the integration bounds
  TNumEdit* FromEdit = nullptr;
  TUpDown* FromUpDown = nullptr;
  TNumEdit* ToEdit = nullptr;
  TUpDown* ToUpDown = nullptr;
  QLabel* IntegralLabel = nullptr;

 protected:
  void ResetResult() override;
  void HideOwnMarks(TRBSChart&) override {}
  void OwnPart(TRBSChart& Chart, const TSpectrumSeries& Series) override;
  void HideMarks(TRBSChart& Chart) override;
};

class TNearestElementForm : public TSpectrumToolForm {
  Q_OBJECT

 public:
  explicit TNearestElementForm(QWidget* AOwner = nullptr);

  int Channel = 1;
  TNumEdit* ChannelEdit = nullptr;
  TUpDown* UpDown = nullptr;
  QLabel* WarningLabel = nullptr;

 protected:
  void ResetResult() override {}
  void HideOwnMarks(TRBSChart& Chart) override;
  void OwnPart(TRBSChart& Chart, const TSpectrumSeries& Series) override;
  void HideMarks(TRBSChart& Chart) override;
};

// The windows, created with Owner on first use and kept; null before.
extern TDataReaderForm* DataReaderForm;
extern TIntegrateForm* IntegrateForm;
extern TNearestElementForm* NearestElementForm;

// The window, created hidden with Owner when there is none yet.
TDataReaderForm& GetDataReaderForm(QWidget* Owner);
TIntegrateForm& GetIntegrateForm(QWidget* Owner);
TNearestElementForm& GetNearestElementForm(QWidget* Owner);
// Tools > Data reader..., Integrate spectrum..., Nearest elements...: shows
// the window and hands it the chart.
void ShowDataReaderForm(TRBSChart& Chart, QWidget* Owner);
void ShowIntegrateForm(TRBSChart& Chart, QWidget* Owner);
void ShowNearestElementForm(TRBSChart& Chart, QWidget* Owner);
// After a change of the spectra: the windows that exist refill from Chart.
void UpdateInspectionForms(TRBSChart* Chart);
// Frees the three windows.
void FreeInspectionForms();

}  // namespace zorvik::gui
