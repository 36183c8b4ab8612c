#pragma once
// The message object: every message box of the program goes through the
// global MessageDlgX. With ShowMessage off (automation server, readers that
// must stay quiet) a box is only recorded in LastMessage and answered so
// that the calling operation goes on: 6 (Yes) when Yes is offered, else 1.
// Boxes are shown through the installed message presenter of the platform
// layer; without one they are answered the same unattended way.

#include <string>
#include <string_view>

#include "platform/MessagePresenter.h"

class TMessageDlgX {
 public:
  TMessageDlgX();
  TMessageDlgX(const TMessageDlgX&) = delete;
  TMessageDlgX& operator=(const TMessageDlgX&) = delete;

  // true: boxes are shown; false: boxes are only recorded.
  bool ShowMessage = true;

  // Window caption of every box.
  const std::string& Caption() const { return FCaption; }

  // Basic boxes; each returns the modal result (1 OK, 2 Cancel, 6 Yes,
  // 7 No, 8 Close) or the unattended answer.
  int ShowError(std::string_view ATitle, std::string_view Msg);
  int ShowInputError(std::string_view Msg);
  int ShowWarning(std::string_view ATitle, std::string_view Msg);
  int ShowInformation(std::string_view ATitle, std::string_view Msg);
  int ShowConfirmation(std::string_view ATitle, std::string_view Msg);

  // File messages; a non-empty Details becomes a last line after CR LF.
  int ShowReadFileError(std::string_view FileName, std::string_view Details = {});
  int ShowWriteFileError(std::string_view FileName, std::string_view Details = {});
  int ShowTooManyPointsWarning(std::string_view FileName, int MaxPoints,
                               std::string_view Details = {});
  int ShowFileOverwriteConfirmation(std::string_view FileName, std::string_view Details = {});
  int ShowSaveChangesConfirmation(std::string_view FileName, std::string_view Details = {});

  // The last box (its title, one blank, its text); reading empties it.
  std::string GetLastMessage();
  // The same record on one line, as automation clients read it: line
  // breaks become blanks, and a text that begins with its title has it
  // once ("Unable to read file \"x\". ..."); reading empties it as well.
  std::string GetLastMessageLine();
  // Sets the record without showing anything.
  void SetLastMessage(std::string AMessage);

  // The number of error boxes shown or recorded so far; a caller compares
  // two readings to learn whether an operation reported an error itself.
  int ErrorCount() const { return FErrorCount; }
  // A caller that records boxes only to discard them sets the count back.
  void SetErrorCount(int Value) { FErrorCount = Value; }

 private:
  int Show(std::string_view ATitle, std::string_view Msg, zorvik::platform::MessageIcon Icon,
           zorvik::platform::MessageButtons Buttons);

  std::string FCaption;
  std::string FLastMessage;
  int FErrorCount = 0;
  std::string FLastLine;
};

// The program's message object; null outside Initialization .. Finalization.
extern TMessageDlgX* MessageDlgX;

// The message object of the data readers, which also run without the
// program's start-up (a run or a fit on a plain model, a test): the
// program's object when there is one, else a quiet one of the calling
// thread. Either way a capture of the thread (MessageCapture.h) takes the
// boxes; without one the quiet object only records them.
TMessageDlgX& ReaderMessages();

void MessageDlgXInitialization();
void MessageDlgXFinalization();
