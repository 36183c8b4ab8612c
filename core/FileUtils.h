#pragma once
// Readers of plain ASCII number columns and thin operations on files and
// directories. The readers report problems through MessageDlgX and never
// throw.

#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/SimMath.h"  // TMatrix

// --- ASCII number columns --------------------------------------------------

// Reads x and further columns from FileName. Header lines are skipped up to
// the first numeric line; from there every line must give 1 + Rows(columns)
// numbers, and the first line that does not ends the data. The first number
// goes to x[i], the following ones to columns[j][i]. At most the length of x
// (and of the first row of columns) points are stored; a further line after
// that limit gives the too-many-points warning. False (with the read-error
// box and NumPoints = 0) only when the file cannot be read.
bool ReadASCIIFileXYArray(const std::string& FileName, std::span<double> x, TMatrix& columns,
                          int& NumPoints);
// One column: the first number of each data line into y.
bool ReadASCIIFileY(const std::string& FileName, std::span<double> y, int& NumPoints);
// Two columns; y is 0 past the points read, x keeps its old values there.
bool ReadASCIIFileXY(const std::string& FileName, std::span<double> x, std::span<double> y,
                     int& NumPoints);

// Why FileName cannot be read, for the detail of a read-file error: "The
// file could not be opened." followed by the system's reason ("Is a
// directory.", "Permission denied.", "No such file or directory."); the
// sentence alone when the file can be opened now.
std::string FileOpenProblem(const std::string& FileName);
// True when FileName names a regular file that can be opened for reading.
bool IsReadableFile(const std::string& FileName);

// Lines of a text file with LF or CR LF ends; a final line end adds no empty
// line. False when the file cannot be read (a directory neither).
bool ReadLines(const std::string& fileName, std::vector<std::string>& lines);

// A line of only + - . 0-9 E e, blank and tab with at least one character
// that is not blank or tab; with SeparatorRequired it must also hold a blank
// or tab.
bool IsNumericLine(std::string_view Line, bool SeparatorRequired);

// Converts the first Length(A) words of Line (separated by blanks and tabs)
// into A. False with A untouched when Line has fewer words; false at the
// first word that is no number (later elements untouched); further words
// are ignored.
bool StringToDoubleArray(std::string_view Line, std::span<double> A);

// --- Files and directories ---------------------------------------------------

// Copies Source to Dest, replacing an existing Dest. Dest is written under a
// temporary name in its folder and renamed into place, so a failed copy never
// damages an existing Dest.
bool CopyFile(const std::string& Source, const std::string& Dest);
// Moves Source to Dest, replacing an existing Dest; across file systems by
// copying (as CopyFile) and removing Source.
bool MoveFile(const std::string& Source, const std::string& Dest);

// True when a new file can be created in Dir (nothing remains of it). The
// test file gets a unique name, so an existing file or another instance
// testing at the same moment does not change the answer.
bool IsDirectoryWriteable(const std::string& Dir);

// The system's folder for temporary files ($TMPDIR, else /tmp) in its full
// form with a trailing "/"; empty when there is none.
std::string CreateTempPath();
// Full name of a new empty file with a unique name ("tmp" prefix) in that
// folder. Throws std::system_error when it cannot be created.
std::string CreateTempFileName();
// The folder of the original platform's system libraries has no counterpart
// here; this is the system library folder, "/usr/lib". Throws
// std::system_error when it does not exist.
std::string WinSysDir();

// Full names of the files in Dir and all its sub-folders that match Pattern
// ("*" and "?", letters in any case) and were created at or after Date. The
// creation (birth) time is used where the file system records it, else the
// time of the last change. Files of a folder come before those of its
// sub-folders, each group in name order; symbolic links to folders are not
// followed.
std::vector<std::string> FilesCreatedAfterDate(const std::string& Dir, const std::string& Pattern,
                                               std::chrono::system_clock::time_point Date);
// Whether an element equals FileName exactly.
bool FileInList(const std::string& FileName, const std::vector<std::string>& List);

// Copies a text file, writing a carriage return before every line feed that
// does not follow one. False when either file cannot be opened; throws
// std::system_error on a read or write error after that. Dest is replaced in
// one step.
bool Unix2DOS(const std::string& Source, const std::string& Dest);

// FileName ending in "." + Ext: a trailing lone "." gets Ext, a name without
// extension gets "." + Ext, another extension keeps it and gets "." + Ext
// behind it (data.txt -> data.txt.xml); ".xml" in any case is kept.
std::string IncludeFileExtension(const std::string& FileName, const std::string& Ext);

// Number of files matching "*." + Ext in Dir and all its sub-folders; 0 when
// anything fails.
int NumberOfFilesX(const std::string& Dir, const std::string& Ext);
