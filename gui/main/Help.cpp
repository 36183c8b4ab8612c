/*
 * Opens the user's guide at a place found by form name and number. ShowHelp looks up the named
 * destination in a table, which is read from its file on first use, and OpenPDF builds a command
 * line from the user's setting and starts it as a separate process. HelpInitialization creates the
 * table and registers ShowHelp as the help opener; HelpFinalization undoes both. Failures to start
 * a viewer are reported through MessageDlgX when it exists.
 */
#include "gui/main/Help.h"

#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTextStream>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "formats/spectra/Rebin.h"
#include "platform/ProcessRunner.h"
#include "platform/SettingsStore.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

THelpDestinations* HelpDestinations = nullptr;

std::string UsersGuideFileName() {
  // Without a Path object the bare name remains, which is relative to the current directory.
  return (Path ? Path->ManualPath : std::string()) + "ZORVIK-Users-Guide.pdf";
}

std::string DestinationsFileName() {
  return (Path ? Path->ManualPath : std::string()) + "destination.txt";
}

// --- Destinations -----------------------------------------------------------

void ReadItem(QTextStream& Reader, std::string& Key, std::string& Value) {
  // An item takes three lines: one that is skipped, the key and the value. Past the end of the
  // file readLine gives empty texts.
  Reader.readLine();
  Key = Trim(Reader.readLine().toStdString());
  Value = Trim(Reader.readLine().toStdString());
}

bool THelpDestinations::ReadHelpDestinationsFile(const std::string& FileName) {
  FItems.clear();
  QFile file(QString::fromStdString(FileName));
  if (!file.open(QIODevice::ReadOnly)) return false;
  QTextStream reader(&file);
  reader.setCodec("UTF-8");
  reader.setAutoDetectUnicode(true);
  // The body runs at least once, so even an empty file leaves an entry, and GetHelpDestination
  // does not read it again.
  do {
    std::string key, value;
    ReadItem(reader, key, value);
    // Repeated keys are numbered in file order: the first "Main" is stored with 1, the second with
    // 2. Moving items of the same key in the file therefore changes which number finds them.
    for (int n = 1;; ++n) {
      const std::string name = ConcatWords(key, std::to_string(n));
      if (FItems.count(name) == 0) {
        FItems.emplace(name, value);
        break;
      }
    }
  } while (!reader.atEnd());
  return true;
}

std::string THelpDestinations::GetHelpDestination(const std::string& FileName,
                                                  const std::string& Topic, int Number) {
  // FileName counts only while the table is empty. A file that could not be opened leaves it
  // empty, so the next lookup tries again.
  if (FItems.empty() && !ReadHelpDestinationsFile(FileName)) return {};
  const auto it = FItems.find(ConcatWords(Topic, std::to_string(Number)));
  return it == FItems.end() ? std::string() : it->second;
}

void HelpInitialization() {
  // Releases the table of an earlier call, which would otherwise leak.
  HelpFinalization();
  HelpDestinations = new THelpDestinations;
  RegisterHelpOpener([](const std::string& FormName, int Number) { ShowHelp(FormName, Number); });
}

void HelpFinalization() {
  // The opener goes first, so that no help request arrives through it once the table is deleted.
  RegisterHelpOpener(nullptr);
  delete HelpDestinations;
  HelpDestinations = nullptr;
}

std::string GetHelpDestination(const std::string& FileName, const std::string& Topic, int Number) {
  return HelpDestinations ? HelpDestinations->GetHelpDestination(FileName, Topic, Number)
                          : std::string();
}

// --- Viewer -----------------------------------------------------------------

namespace {

TViewerStarter& Starter() {
  static TViewerStarter starter;
  return starter;
}

bool HasControlCharacters(const std::string& S) {
  // As unsigned char, the bytes of UTF-8 characters stay above 0x7F; as negative values they would
  // pass for control characters.
  for (unsigned char c : S)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// Blank-separated words; double quotes group a word with blanks.
std::vector<std::string> SplitCommand(const std::string& Command) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : Command) {
    if (c == '"') {
      quoted = !quoted;
      // Set even when nothing stands between the quotes, so that "" yields an empty word. The
      // quotes themselves are dropped, and an unclosed one runs to the end.
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string has no specified content, so it is cleared before the next word.
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

// Fills the placeholders of one argument; false when one of them has no value.
bool FillArgument(std::string& Arg, const std::pair<const char*, std::string> (&Values)[3]) {
  for (const auto& [name, value] : Values) {
    const std::string placeholder = name;
    // The search goes on behind the inserted value, so a value that contains its own placeholder
    // cannot make the loop endless.
    for (std::size_t at = Arg.find(placeholder); at != std::string::npos;
         at = Arg.find(placeholder, at + value.size())) {
      if (value.empty()) return false;
      Arg.replace(at, placeholder.size(), value);
    }
  }
  return true;
}

std::string SystemMessage(int ErrorCode) { return std::strerror(ErrorCode); }

}  // namespace

void SetViewerStarter(TViewerStarter Starter_) { Starter() = std::move(Starter_); }

bool StartViewer(const std::string& Program, const std::vector<std::string>& Args, int& ErrorCode) {
  if (Starter()) return Starter()(Program, Args, ErrorCode);
  std::string program = Program;
  // A name with a slash is taken as a path; a bare one is searched in the executable path, and a
  // miss is reported as ENOENT like a failed start.
  if (program.find('/') == std::string::npos) {
    program = QStandardPaths::findExecutable(QString::fromStdString(Program)).toStdString();
    if (program.empty()) {
      ErrorCode = ENOENT;
      return false;
    }
  }
  return pf::StartDetachedProcess(program, Args, "", ErrorCode);
}

std::string PDFViewerCommand() {
  pf::TSettings settings(pf::TSettingsScope::CurrentUser);
  std::string command;
  // When the key or the value cannot be read, the command stays empty and ViewerArguments falls
  // back to the desktop's opener.
  if (settings.OpenKeyReadOnly(ZORVIK_VersionKey())) settings.ReadString("PDF Viewer", command);
  return Trim(command);
}

std::vector<std::string> ViewerArguments(const std::string& Command, const std::string& FileName,
                                         int Page, const std::string& NamedDest) {
  std::vector<std::string> words = SplitCommand(Command);
  if (words.empty()) return {"xdg-open", FileName};
  // An empty value marks a placeholder as unavailable, and an argument that uses it is left out.
  // "viewer --page={page} {file}" gives "viewer --page=3 a.pdf" for page 3 and "viewer a.pdf" for
  // page -1.
  const std::pair<const char*, std::string> values[3] = {
      {"{file}", FileName},
      {"{page}", Page >= 0 ? std::to_string(Page) : std::string()},
      {"{dest}", HasControlCharacters(NamedDest) ? std::string() : NamedDest}};
  bool hasFile = false;
  std::vector<std::string> args;
  for (std::string& word : words) {
    // Tested before FillArgument, which overwrites the placeholder.
    if (word.find("{file}") != std::string::npos) hasFile = true;
    if (FillArgument(word, values)) args.push_back(std::move(word));
  }
  // A command that names no {file} gets the file as its last argument.
  if (!hasFile) args.push_back(FileName);
  return args;
}

bool OpenPDF_GeneralEx(const std::string& FileName, int Page, const std::string& NamedDest) {
  const std::vector<std::string> args =
      ViewerArguments(PDFViewerCommand(), FileName, Page, NamedDest);
  int error = 0;
  // The list is passed whole, with the program's name as its first element.
  if (!args.empty() && StartViewer(args[0], args, error)) return true;
  const std::string text =
      ConcatWords("Unable to open PDF viewer for file", QuotedFileName(FileName), ".") + "\r\n" +
      ConcatWords("Error code:", std::to_string(error), ".") + "\r\n" +
      ConcatWords(SystemMessage(error), ".");
  if (MessageDlgX) MessageDlgX->ShowError("Problem opening PDF viewer", text);
  return false;
}

void OpenPDF(const std::string& FileName, int Page, const std::string& NamedDest) {
  if (!OpenPDF_GeneralEx(FileName, Page, NamedDest) && MessageDlgX)
    MessageDlgX->ShowError("Unable to open PDF file",
                           ConcatWords("Unable to open the file", QuotedFileName(FileName), "."));
}

void ShowHelp(const std::string& FormName, int Number) {
  // Page -1 leaves {page} without a value, so the named destination alone selects the place.
  OpenPDF(UsersGuideFileName(), -1, GetHelpDestination(DestinationsFileName(), FormName, Number));
}

}  // namespace zorvik::gui
