/*
 * Keeps a table from unit numbers to files and moves records between them and the format routines.
 * The first read loads the whole file into memory and later reads take records by index; writes
 * stream to a temporary file that Close or Commit renames and Discard removes. A unit goes one way
 * until it is closed: reading after writing, or the reverse, throws an EngineStop. A FormatError
 * from a transfer also becomes an EngineStop naming the unit.
 */
#include "engines/reaction/runtime/RunTime.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

RunTime::~RunTime() { Discard(); }

void RunTime::Open(int unit, const std::string& name, FileStatus status, bool emptyWhenMissing) {
  // Closing commits the earlier file before the check below, so a file just written can be
  // reopened as Old under the same number.
  if (units_.count(unit)) Close(unit);
  if (status == FileStatus::Old) {
    std::error_code ec;
    if (!fs::is_regular_file(name, ec)) throw EngineStop({name + ": file not found"});
  }
  Unit u;
  u.name = name;
  u.emptyWhenMissing = emptyWhenMissing;
  units_.emplace(unit, std::move(u));
}

std::string RunTime::FileName(int unit) const {
  auto it = units_.find(unit);
  return it == units_.end() ? "fort." + std::to_string(unit) : it->second.name;
}

std::size_t RunTime::RecordNumber(int unit) const {
  auto it = units_.find(unit);
  return it == units_.end() ? 0 : it->second.next;
}

// Connects an unknown unit to its default name, so a mere lookup can add an entry. Map nodes do
// not move, so the reference holds until that unit is erased.
RunTime::Unit& RunTime::Get(int unit) {
  auto it = units_.find(unit);
  if (it != units_.end()) return it->second;
  Unit u;
  u.name = "fort." + std::to_string(unit);
  return units_.emplace(unit, std::move(u)).first->second;
}

void RunTime::Close(int unit) {
  auto it = units_.find(unit);
  if (it == units_.end()) return;
  CommitUnit(it->second);
  units_.erase(it);
}

void RunTime::CommitUnit(Unit& u) {
  if (!u.out) return;
  u.out->close();
  // Put does not test the stream, but a failed state persists, so this check after the closing
  // flush also catches earlier write errors.
  bool ok = !u.out->fail();
  u.out.reset();
  std::error_code ec;
  if (ok) fs::rename(u.temp, u.name, ec);
  if (!ok || ec) {
    fs::remove(u.temp, ec);
    throw EngineStop({u.name + ": cannot be written"});
  }
  u.temp.clear();
}

void RunTime::Rewind(int unit) {
  Unit& u = Get(unit);
  u.next = 0;
  if (u.out) {  // writing starts again at the first record
    u.out->close();
    u.out->open(u.temp, std::ios::binary | std::ios::trunc);
  }
}

RunTime::Unit& RunTime::ForRead(int unit) {
  Unit& u = Get(unit);
  if (u.out) InputError(unit, &u, "read after write");
  if (!u.loaded) {
    std::ifstream in(u.name, std::ios::binary);
    if (!in) {
      if (!u.emptyWhenMissing) throw EngineStop({u.name + ": file not found"});
    } else {
      std::string line;
      while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        u.records.push_back(std::move(line));
      }
    }
    u.loaded = true;
  }
  return u;
}

std::ostream& RunTime::ForWrite(int unit) {
  if (unit == kConsole || unit == kDefaultUnit) return *console_;
  Unit& u = Get(unit);
  if (!u.out) {
    if (u.loaded) InputError(unit, &u, "write after read");
    fs::path p(u.name);
    fs::path dir = p.parent_path();
    // With process id 77, "out/res.dat" is written as "out/.res.dat.77.tmp"; staying in the same
    // folder lets the commit be a plain rename.
    u.temp =
        (dir / ("." + p.filename().string() + "." + std::to_string(::getpid()) + ".tmp")).string();
    u.out = std::make_unique<std::ofstream>(u.temp, std::ios::binary | std::ios::trunc);
    if (!*u.out) {
      // Without a stream, CommitUnit and Discard both skip this unit.
      u.out.reset();
      throw EngineStop({u.name + ": cannot be written"});
    }
  }
  return *u.out;
}

void RunTime::Put(int unit, std::string record) { ForWrite(unit) << record << '\n'; }

const Format& RunTime::Parsed(std::string_view format) {
  auto it = formats_.find(format);
  // ParseFormat runs before the insertion, so a format that throws is not cached.
  if (it == formats_.end()) it = formats_.emplace(std::string(format), ParseFormat(format)).first;
  return it->second;
}

void RunTime::InputError(int unit, const Unit* u, const std::string& what) const {
  std::ostringstream m;
  m << "Input error on unit " << unit;
  // next is the index of the coming record and also the count taken, so a bad field in the third
  // record reports record 3.
  if (u) m << " (" << u->name << "), record " << u->next;
  m << ": " << what;
  throw EngineStop({m.str()});
}

void RunTime::Read(int unit, std::string_view format, const InList& list) {
  Unit& u = ForRead(unit);
  try {
    const Format& f = Parsed(format);
    FormattedRead(
        f,
        [&u]() -> std::optional<std::string> {
          if (u.next >= u.records.size()) return std::nullopt;
          return u.records[u.next++];
        },
        list);
  } catch (const FormatError& e) {
    InputError(unit, &u, e.what());
  }
}

void RunTime::ReadList(int unit, const InList& list) {
  Unit& u = ForRead(unit);
  try {
    ListRead(
        [&u]() -> std::optional<std::string> {
          if (u.next >= u.records.size()) return std::nullopt;
          return u.records[u.next++];
        },
        list);
  } catch (const FormatError& e) {
    InputError(unit, &u, e.what());
  }
}

void RunTime::Write(int unit, std::string_view format, const OutList& values) {
  try {
    const Format& f = Parsed(format);
    FormattedWrite(
        f, [this, unit](std::string r) { Put(unit, std::move(r)); }, values);
  } catch (const FormatError& e) {
    throw EngineStop({"Output error on unit " + std::to_string(unit) + ": " + e.what()});
  }
}

void RunTime::WriteList(int unit, const OutList& values) { Put(unit, ListWrite(values)); }

// Loads the file if needed, so a unit tested here can no longer be written until it is closed.
bool RunTime::AtEnd(int unit) {
  const Unit& u = ForRead(unit);
  return u.next >= u.records.size();
}

void RunTime::Commit() {
  console_->flush();
  std::vector<std::string> failed;
  // One failure does not stop the others: if the second of three files fails, the first and third
  // still get their final names.
  for (auto& [unit, u] : units_) {
    try {
      CommitUnit(u);
    } catch (const EngineStop& e) {
      failed.push_back(e.Lines().front());
    }
  }
  units_.clear();
  if (!failed.empty()) throw EngineStop(failed);
}

void RunTime::Discard() {
  for (auto& [unit, u] : units_) {
    if (!u.out) continue;
    u.out->close();
    u.out.reset();
    std::error_code ec;
    fs::remove(u.temp, ec);
  }
  units_.clear();
}

void ReadListFrom(const std::string& text, const InList& list) {
  bool given = false;
  ListRead(
      [&]() -> std::optional<std::string> {
        if (given) return std::nullopt;
        given = true;
        return text;
      },
      list);
}

}  // namespace engine
