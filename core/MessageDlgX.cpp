/*
 * Brings every message request to Show, which settles where a box goes: to the innermost capture
 * of the calling thread, else into the object's record and then, if boxes are shown, to the
 * installed presenter. The other Show methods only word the title and text and choose the icon and
 * buttons. The record has two forms, raw and on one line, which are set and emptied together.
 * Captures form a chain per thread, so they have to end in the reverse order of their creation.
 */
#include "core/MessageDlgX.h"

#include <cctype>

#include "core/MessageCapture.h"
#include "core/StringUtils.h"

using zorvik::platform::MessageButtons;
using zorvik::platform::MessageIcon;
namespace mb = zorvik::platform;

TMessageDlgX* MessageDlgX = nullptr;

namespace {

constexpr std::string_view kCRLF = "\r\n";

std::string WithDetails(std::string Text, std::string_view Details) {
  if (!Details.empty()) {
    Text += kCRLF;
    Text += Details;
  }
  return Text;
}

// The record of a box on one line: the title, one blank and the text, whose
// line breaks become blanks; a text that begins with its title has it once.
std::string LineOf(std::string_view Title, std::string_view Text) {
  std::string record(Title);
  // A title counts as repeated only when the text stops after it or goes on with something other
  // than a letter or digit. Title "File" with text "File: x" gives "File: x", but with "Files
  // missing" it gives "File Files missing".
  const bool repeated = !Title.empty() && Text.substr(0, Title.size()) == Title &&
                        (Text.size() == Title.size() ||
                         !std::isalnum(static_cast<unsigned char>(Text[Title.size()])));
  if (repeated)
    Text.remove_prefix(Title.size());
  else
    record += ' ';
  // Tells whether the record already ends in a blank, so that CR LF or several line breaks add a
  // single one: "a\r\nb" becomes "a b". Blanks of the text itself are copied unchanged.
  bool blank = !record.empty() && record.back() == ' ';
  for (char c : Text) {
    if (c == '\r' || c == '\n') {
      if (!blank) record += ' ';
      blank = true;
      continue;
    }
    record += c;
    blank = c == ' ';
  }
  while (record.size() > 1 && record.back() == ' ') record.pop_back();
  return record;
}

}  // namespace

TMessageDlgX::TMessageDlgX() : FCaption("Zorvik") {}

namespace {
// Innermost capture of this thread; FOuter links it to the next one out. Boxes raised on other
// threads don't see it.
thread_local TMessageCapture* ThreadCapture = nullptr;
}  // namespace

TMessageCapture::TMessageCapture() : FOuter(ThreadCapture) { ThreadCapture = this; }

// Right only on the thread that made the capture and while it is the innermost; otherwise the
// chain would lead to a wrong or destroyed capture.
TMessageCapture::~TMessageCapture() { ThreadCapture = FOuter; }

int TMessageDlgX::Show(std::string_view ATitle, std::string_view Msg, MessageIcon Icon,
                       MessageButtons Buttons) {
  // A captured box returns before the record and the error count are touched, so two ErrorCount
  // readings around it are equal.
  if (ThreadCapture != nullptr) {
    ThreadCapture->FMessages.push_back({std::string(ATitle), std::string(Msg)});
    return mb::UnattendedAnswer(Buttons);
  }
  FLastMessage = std::string(ATitle) + " " + std::string(Msg);
  // Counted ahead of the ShowMessage test, so quiet and shown errors count alike.
  if (Icon == MessageIcon::Error) ++FErrorCount;
  FLastLine = LineOf(ATitle, Msg);
  if (!ShowMessage) return mb::UnattendedAnswer(Buttons);
  mb::MessagePresenter* presenter = mb::InstalledMessagePresenter();
  if (!presenter) return mb::UnattendedAnswer(Buttons);
  return presenter->Present({FCaption, std::string(ATitle), std::string(Msg), Icon, Buttons});
}

int TMessageDlgX::ShowError(std::string_view ATitle, std::string_view Msg) {
  return Show(ATitle, Msg, MessageIcon::Error, mb::mbClose);
}

int TMessageDlgX::ShowInputError(std::string_view Msg) {
  // The Information icon keeps a typing mistake out of ErrorCount. With the empty title both forms
  // of the record begin with a blank.
  return Show("", Msg, MessageIcon::Information, mb::mbClose);
}

int TMessageDlgX::ShowWarning(std::string_view ATitle, std::string_view Msg) {
  return Show(ATitle, Msg, MessageIcon::Warning, mb::mbClose);
}

int TMessageDlgX::ShowInformation(std::string_view ATitle, std::string_view Msg) {
  return Show(ATitle, Msg, MessageIcon::Information, mb::mbOK);
}

int TMessageDlgX::ShowConfirmation(std::string_view ATitle, std::string_view Msg) {
  return Show(ATitle, Msg, MessageIcon::None, mb::mbYes | mb::mbNo | mb::mbCancel);
}

int TMessageDlgX::ShowReadFileError(std::string_view FileName, std::string_view Details) {
  return ShowError(
      "Unable to read file",
      WithDetails(ConcatWords("Unable to read file", QuotedFileName(FileName), "."), Details));
}

int TMessageDlgX::ShowWriteFileError(std::string_view FileName, std::string_view Details) {
  return ShowError(
      "Unable to write file",
      WithDetails(ConcatWords("Unable to write file", QuotedFileName(FileName), "."), Details));
}

int TMessageDlgX::ShowTooManyPointsWarning(std::string_view FileName, int MaxPoints,
                                           std::string_view Details) {
  // Without a name the text begins with its title and a dot follows, so the one-line record has
  // "Too many data points." once; with a name the title and the text differ and both stay.
  const bool named = !FileName.empty();
  std::string text = named ? ConcatWords("File", FileName, "contains too many data points.")
                           : std::string("Too many data points.");
  text += kCRLF;
  text += ConcatWords("Points >", std::to_string(MaxPoints), "are ignored.");
  return ShowWarning(named ? "File contains too many data points" : "Too many data points",
                     WithDetails(std::move(text), Details));
}

int TMessageDlgX::ShowFileOverwriteConfirmation(std::string_view FileName,
                                                std::string_view Details) {
  return ShowConfirmation(
      "", WithDetails(ConcatWords("File", FileName, "already exists. Overwrite?"), Details));
}

int TMessageDlgX::ShowSaveChangesConfirmation(std::string_view FileName, std::string_view Details) {
  return ShowConfirmation(
      "", WithDetails(ConcatWords("Save changes to document", FileName, "?"), Details));
}

std::string TMessageDlgX::GetLastMessage() {
  std::string result = std::move(FLastMessage);
  // A moved-from string has no guaranteed content, hence the clear. The other form goes too, so
  // one box isn't read twice.
  FLastMessage.clear();
  FLastLine.clear();
  return result;
}

std::string TMessageDlgX::GetLastMessageLine() {
  std::string result = std::move(FLastLine);
  FLastMessage.clear();
  FLastLine.clear();
  return result;
}

void TMessageDlgX::SetLastMessage(std::string AMessage) {
  // LineOf puts a blank after the empty title, and substr(1) drops it: "a\r\nb" gives " a b", then
  // "a b". This has to precede the move, which takes AMessage's content.
  FLastLine = AMessage.empty() ? std::string() : LineOf("", AMessage).substr(1);
  FLastMessage = std::move(AMessage);
}

TMessageDlgX& ReaderMessages() {
  if (MessageDlgX != nullptr) return *MessageDlgX;
  thread_local TMessageDlgX quiet;
  // Set on every call, so a caller that turns ShowMessage on does so only until the next call. The
  // record and error count do last between calls, and the object ends with its thread.
  quiet.ShowMessage = false;
  return quiet;
}

void MessageDlgXInitialization() {
  if (!MessageDlgX) MessageDlgX = new TMessageDlgX();
}

void MessageDlgXFinalization() {
  // References handed out by ReaderMessages to this object end here; later calls get the quiet
  // one.
  delete MessageDlgX;
  MessageDlgX = nullptr;
}
