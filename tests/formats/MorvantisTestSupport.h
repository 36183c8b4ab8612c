#pragma once
// Stand-ins for the outside cross-section calculator ("QM.exe") and the Mott
// calculator: small shell scripts written into the program folder that the
// test gives, started by the program as it starts the real ones.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zorvik::test {

// What the fake calculator does. It records its working folder and its
// arguments, one per line, in Folder/"fake.args"; then it writes an R33 file
// of the reaction R33Body describes (the angle is the first argument) as
// OutputFolder + fourth argument + ".r33", and exits with ExitCode. With
// Hang it waits (at most 20 s) for Folder/"release" first.
struct TFakeMorvantis {
  std::string OutputFolder;  // Path->ProgramPath + "CrSec/"
  int ExitCode = 0;
  bool WriteOutput = true;
  bool Hang = false;
  std::string Source = "Source: Morvantis 2.1 evaluated cross-section, test calculator";
  std::string R33Body =
      "Reaction: 16O(p,p)16O\r\nDistribution: Energy\r\nComposition: Isotopic\r\n"
      "Masses: 1.007825, 15.994915, 1.007825, 15.994915\r\nZeds: 1, 8, 1, 8\r\n"
      "Qvalue: 0.0, 0.0, 0.0, 0.0, 0.0\r\n";
  std::string R33Data =
      "Units: rr\r\nData:\r\n1000.0, 0.0, 1.05, 0.0\r\n2000.0, 0.0, 1.30, 0.0\r\n"
      "3000.0, 0.0, 2.10, 0.0\r\nEndData:\r\n";
};

inline std::string ReadFakeText(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Lines of Folder/"fake.args": the working folder, then the arguments.
inline std::vector<std::string> FakeRecord(const std::filesystem::path& Folder) {
  std::ifstream in(Folder / "fake.args");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline void WriteScript(const std::filesystem::path& File, const std::string& Text) {
  std::filesystem::create_directories(File.parent_path());
  std::ofstream(File, std::ios::binary) << Text;
  ::chmod(File.c_str(), 0755);
}

// Single-quoted for the shell.
inline std::string ShellQuoted(const std::string& S) {
  std::string q = "'";
  for (char c : S) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Writes the fake calculator as Folder/"QM.exe".
inline void InstallFakeMorvantis(const std::filesystem::path& Folder, const TFakeMorvantis& Fake) {
  const std::string folder = ShellQuoted(Folder.string());
  std::string s = "#!/bin/sh\n# Stand-in for the outside cross-section calculator.\n";
  s += "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > " + folder + "/fake.args\n";
  if (Fake.Hang)
    s += "i=0; while [ ! -e " + folder +
         "/release ] && [ $i -lt 400 ]; do sleep 0.05; "
         "i=$((i+1)); done\n";
  if (Fake.WriteOutput) {
    s += "mkdir -p " + ShellQuoted(Fake.OutputFolder) + "\n";
    s += "printf '%s\\r\\n' 'COMMENT: Evaluated test data' " + ShellQuoted(Fake.Source) +
         " 'Version: R33' > " + ShellQuoted(Fake.OutputFolder) + "\"$4.r33\"\n";
    s += "printf '%s' " + ShellQuoted(Fake.R33Body) + " >> " + ShellQuoted(Fake.OutputFolder) +
         "\"$4.r33\"\n";
    s += "printf 'Theta: %s\\r\\n' \"$1\" >> " + ShellQuoted(Fake.OutputFolder) + "\"$4.r33\"\n";
    s += "printf '%s' " + ShellQuoted(Fake.R33Data) + " >> " + ShellQuoted(Fake.OutputFolder) +
         "\"$4.r33\"\n";
  }
  s += "exit " + std::to_string(Fake.ExitCode) + "\n";
  WriteScript(Folder / "QM.exe", s);
}

// Writes the fake Mott calculator as Folder/Name. It records its working
// folder and process id in Folder/"fake.args" and "fake.pid", waits (at
// most 20 s) for Folder/"go" and then writes "ok" (or "late") into
// Folder/"fake.done".
inline void InstallFakePernalto(const std::filesystem::path& Folder, const std::string& Name) {
  const std::string folder = ShellQuoted(Folder.string());
  std::string s = "#!/bin/sh\n# Stand-in for the Mott cross-section calculator.\n";
  s += "pwd > " + folder + "/fake.args\necho $$ > " + folder + "/fake.pid\n";
  s += "i=0; while [ ! -e " + folder + "/go ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n";
  s += "if [ -e " + folder + "/go ]; then r=ok; else r=late; fi\n";
  s += "echo $r > " + folder + "/fake.done.tmp && mv " + folder + "/fake.done.tmp " + folder +
       "/fake.done\n";
  WriteScript(Folder / Name, s);
}

}  // namespace zorvik::test
