/*
 * Backs a choice dialog: lines are added first, ShowModal then preselects and asks the window, and
 * the caller reads ItemIndex.
 */
#include "formats/MultipleSelect.h"

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"

namespace {

TMultipleSelectFormFactory& Factory() {
  static TMultipleSelectFormFactory factory = nullptr;
  return factory;
}

}  // namespace

std::string TMultipleSelectForm::MultipleLabelText() const {
  return ConcatWords("The file", QuotedFileName(FFileText), "contains multiple", FMultipleItemText,
                     ".");
}

void TMultipleSelectForm::AddItems(const std::vector<std::string>& Items) {
  for (const std::string& item : Items) AddItem(item);
}

void TMultipleSelectForm::SetItemIndex(int Value) {
  if (FItems.empty()) return;
  // With three lines, 2 stays 2, while 3 and -1 both become 0.
  FItemIndex = Value >= 0 && Value < static_cast<int>(FItems.size()) ? Value : 0;
}

int TMultipleSelectForm::ShowModal() {
  // Done before the test for a window, so the silent path also leaves a usable index when there
  // are lines.
  SetItemIndex(0);
  if (MessageDlgX && MessageDlgX->ShowMessage) return ShowWindow();
  return mrOK;
}

void RegisterMultipleSelectForm(TMultipleSelectFormFactory AFactory) { Factory() = AFactory; }

std::unique_ptr<TMultipleSelectForm> CreateMultipleSelectForm() {
  if (Factory()) return Factory()();
  return std::make_unique<TMultipleSelectForm>();
}
