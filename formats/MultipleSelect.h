#pragma once
// The choice of one item when a file holds several (spectra of a data file,
// active ADCs of a multi-channel file). The form keeps what the dialog
// shows and the selected line; a window derives from it and shows itself in
// ShowWindow. Without a window, and whenever the message object only
// records messages (automation), the first item is taken without asking.

#include <memory>
#include <string>
#include <vector>

class TMultipleSelectForm {
 public:
  static constexpr int mrOK = 1;
  static constexpr int mrCancel = 2;

  virtual ~TMultipleSelectForm() = default;

  const std::string& FileText() const { return FFileText; }
  void SetFileText(const std::string& Value) { FFileText = Value; }
  const std::string& MultipleItemText() const { return FMultipleItemText; }
  void SetMultipleItemText(const std::string& Value) { FMultipleItemText = Value; }
  // The file "name" contains multiple <items>.
  std::string MultipleLabelText() const;

  void AddItem(const std::string& Item) { FItems.push_back(Item); }
  void AddItems(const std::vector<std::string>& Items);
  const std::vector<std::string>& Items() const { return FItems; }

  // -1 when nothing is selected; setting selects line 0 for a value outside
  // the list and nothing for an empty list.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);

  // Selects line 0, then asks the window when messages are shown; mrOK or
  // mrCancel.
  int ShowModal();

 protected:
  // The window: shown modally with line 0 selected, it returns the modal
  // result and leaves the user's line in ItemIndex. Headless: mrOK.
  virtual int ShowWindow() { return mrOK; }

 private:
  std::string FFileText;
  std::string FMultipleItemText;
  std::vector<std::string> FItems;
  int FItemIndex = -1;
};

// The windowing layer registers the maker of its dialog; null restores the
// headless form.
using TMultipleSelectFormFactory = std::unique_ptr<TMultipleSelectForm> (*)();
void RegisterMultipleSelectForm(TMultipleSelectFormFactory Factory);
std::unique_ptr<TMultipleSelectForm> CreateMultipleSelectForm();
