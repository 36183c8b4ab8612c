#pragma once
// The main window: for now the frame of the program, titled "ZORVIK" and,
// with a document open, "ZORVIK - " and the document's file name. It
// registers itself as the receiver of the private messages. When it is
// shown, a last command-line argument that is no switch is opened as the
// document (into the global model objects, its spectra and chart state kept
// here) and its spectra are put into the chart, which fills the window.

#include <memory>
#include <string>
#include <vector>

#include "gui/main/ZorvikForm.h"

namespace zorvik::gui {

class TRBSChart;

class TMainForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* AOwner = nullptr);
  ~TMainForm() override;

  const std::string& ZVKFileName() const { return FZVKFileName; }
  void SetZVKFileName(const std::string& Value);
  void SetCaption();

  // Reads a whole data file; on success it becomes the document. A file
  // that cannot be read is reported by the reader.
  bool ReadDocument(const std::string& FileName);

  TRBSChart* RBSChart() const { return FRBSChart; }

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  struct TDocument;
  std::unique_ptr<TDocument> FDocument;
  std::string FZVKFileName;
  TRBSChart* FRBSChart = nullptr;
};

// The document named last on the command line: the last argument after the
// program when it is no switch, else "". Switches begin with "-", or with "/"
// and one of the program's switch words; any other "/" begins an absolute
// path.
std::string DocumentArgument(const std::vector<std::string>& Args);

// The program's main window; null outside its life.
extern TMainForm* MainForm;

}  // namespace zorvik::gui
