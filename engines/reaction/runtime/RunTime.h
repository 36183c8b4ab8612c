#pragma once

// Units of an engine run: files connected to unit numbers, the console, formatted and
// list-directed transfers, REWIND. A unit read from is loaded at its first read; a
// missing file then stops the run with "<name>: file not found", unless it was opened
// as one the run may skip, which reads as empty. A unit written to goes to a temporary
// file in the destination folder that `Commit` renames into place at the normal end,
// so a stopped run never destroys the previous result; a unit written without being
// opened goes to "fort.<unit>" in the working directory.

#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engines/reaction/runtime/EngineStop.h"
#include "engines/reaction/runtime/FormatIO.h"

namespace engine {

enum class FileStatus { None, Old, Unknown };

// The console: unit 6 and the default unit.
constexpr int kConsole = 6;
constexpr int kDefaultUnit = -1;

class RunTime {
 public:
  explicit RunTime(std::ostream& console = std::cout) : console_(&console) {}
  ~RunTime();  // discards what was not committed
  RunTime(const RunTime&) = delete;
  RunTime& operator=(const RunTime&) = delete;

  // Connects `unit` to the file `name`. Status "OLD" requires the file to exist.
  void Open(int unit, const std::string& name, FileStatus status = FileStatus::None,
            bool emptyWhenMissing = false);
  void Close(int unit);
  void Rewind(int unit);
  bool IsOpen(int unit) const { return units_.count(unit) != 0; }
  std::string FileName(int unit) const;
  // Number of the record a read from `unit` took last (1 for the first; 0 before any).
  std::size_t RecordNumber(int unit) const;

  void Read(int unit, std::string_view format, const InList& list);
  void ReadList(int unit, const InList& list);
  void Write(int unit, std::string_view format, const OutList& values);
  void WriteList(int unit, const OutList& values);
  // True when a read from `unit` would meet the end of its file.
  bool AtEnd(int unit);
  // Starts writing `unit` now, so that a run that writes no record still replaces the
  // file by an empty one at the commit.
  void StartWrite(int unit) { ForWrite(unit); }

  // Closes every unit; written files take their final names.
  void Commit();
  // Removes the temporary files of every written unit; the previous files stay.
  void Discard();

  std::ostream& Console() { return *console_; }
  const Format& Parsed(std::string_view format);

 private:
  struct Unit {
    std::string name;
    bool emptyWhenMissing = false;
    // Reading
    bool loaded = false;
    std::vector<std::string> records;
    std::size_t next = 0;
    // Writing
    std::unique_ptr<std::ofstream> out;
    std::string temp;
  };

  Unit& Get(int unit);
  Unit& ForRead(int unit);
  std::ostream& ForWrite(int unit);
  void Put(int unit, std::string record);
  [[noreturn]] void InputError(int unit, const Unit* u, const std::string& what) const;
  void CommitUnit(Unit& u);

  std::ostream* console_;
  std::map<int, Unit> units_;
  std::map<std::string, Format, std::less<>> formats_;
};

// Reads one list-directed value list from a text (an internal file of one record).
void ReadListFrom(const std::string& text, const InList& list);

}  // namespace engine
