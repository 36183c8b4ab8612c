#pragma once
// Text helpers shared by the whole program: superscript and subscript forms,
// search and split operations, readers of numbers and keyword lines, the
// joining rule of messages (ConcatWords), quoting of names and file names,
// the number formats shown to the user (FloatToStrX) and written to files
// (FormatReal23), and the free-format reader of text files.
//
// Strings are UTF-8; positions are 1-based and count code points. Trimming
// removes every character with a code up to 32 (blank and control characters).
// Numbers in text are always read with "." as decimal point, whatever the
// user's locale.

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// --- Trimming -------------------------------------------------------------

std::string Trim(std::string_view S);
std::string TrimLeft(std::string_view S);
std::string TrimRight(std::string_view S);

// --- Scripts and lookup ---------------------------------------------------

// Superscript and subscript forms of 0-9, + and -; other characters unchanged.
char32_t SuperScript(char32_t C);
std::string SuperScript(std::string_view S);
char32_t SubScript(char32_t C);

// Strings[Index] for 0 <= Index <= High, else "Unknown".
std::string StringFromStrings(const std::vector<std::string>& Strings, int Index);

// Appends S and returns its index (the new length - 1).
int AddStringToDynArray(std::vector<std::string>& Strings, const std::string& S);

// --- Search and split -----------------------------------------------------

// Position of the N-th (possibly overlapping) occurrence of SubStr in S;
// 0 when there are fewer than N, when N <= 0 or when SubStr is empty.
int PosX(std::string_view SubStr, std::string_view S, int N);

// Splits S at the first occurrence of Sep; without one Left = S and Middle =
// Right = empty.
void SplitString(std::string_view Sep, std::string_view S, std::string& Left, std::string& Middle,
                 std::string& Right);

// The first element of List (in list order) that occurs in S: true, its
// 0-based Index and the Position of its first occurrence. None: false,
// Index = -1, Position = 0. An empty element never matches.
bool ContainsStr(std::string_view S, const std::vector<std::string>& List, int& Index,
                 int& Position);
bool ContainsStr(std::string_view S, const std::vector<std::string>& List);

// S trimmed and split at its first blank: First before it, Rest the
// left-trimmed text after it; without a blank First = trimmed S, Rest = "".
void StrToSubStr(std::string_view S, std::string& First, std::string& Rest);

// --- Number and keyword readers -------------------------------------------

// Converts a number word: leading blanks, an optional sign, digits with an
// optional fraction after ".", an optional exponent (E or e, optional sign,
// digits); nothing may follow. False for anything else and on overflow.
bool TryStrToNumber(std::string_view S, double& Value);

// Up to five numbers from one line. Tabs, line feeds, vertical tabs,
// carriage returns, commas and semicolons count as blanks. Count is the
// number converted; only the first Count outputs are written. Returns -1
// when reading stopped at a word that is not a number (an empty line
// included), else 0.
int StrToVal(std::string_view S, double& V1, double& V2, double& V3, double& V4, double& V5,
             int& Count);

// Keyword = first word; Value = second word as a number. Error is set when
// it is not a number, and Value is then 0.
void StrToKeywordParam(std::string_view S, std::string& Keyword, double& Value, bool& Error);
// The same with the second and third words; each value that converts is set,
// the other is 0.
void StrToKeywordParam2(std::string_view S, std::string& Keyword, double& Value1, double& Value2,
                        bool& Error);

// The number that follows Key in S (runs of blanks count as one; one blank
// right after the key is allowed). False when Key is absent or no number
// follows.
bool ParseValue(std::string_view S, std::string_view Key, double& Value);

// --- Messages -------------------------------------------------------------

// Whether one blank goes between the already trimmed parts A and B: not when
// either is empty, when B begins with one of ! , . : ; ? % ) ] ° × or when
// A ends with one of ( [ ×.
bool DoAddBlank(std::string_view A, std::string_view B);

// A right-trimmed and B left-trimmed, joined by the rule of DoAddBlank.
std::string ConcatWords(std::string_view A, std::string_view B);

// Three to seven parts, joined from the left: ((p1 + p2) + p3) + ...
template <class... Rest>
requires(sizeof...(Rest) >= 1 && sizeof...(Rest) <= 5 &&
         (std::convertible_to<const Rest&, std::string_view> && ...)) std::string
    ConcatWords(std::string_view A, std::string_view B, const Rest&... More) {
  std::string result = ConcatWords(A, B);
  ((result = ConcatWords(result, std::string_view(More))), ...);
  return result;
}

// Prefix, the trimmed Quoted between apostrophes, and Suffix, joined by
// ConcatWords; an empty (or blank) Quoted is left out with its apostrophes.
std::string DQuotedStr(std::string_view Prefix, std::string_view Quoted, std::string_view Suffix);
// Nested to the right: DQuotedStr(A, Q1, DQuotedStr(B, Q2, C)), and so on.
std::string DQuotedStr(std::string_view A, std::string_view Q1, std::string_view B,
                       std::string_view Q2, std::string_view C);
std::string DQuotedStr(std::string_view A, std::string_view Q1, std::string_view B,
                       std::string_view Q2, std::string_view C, std::string_view Q3,
                       std::string_view D);
std::string DQuotedStr(std::string_view A, std::string_view Q1, std::string_view B,
                       std::string_view Q2, std::string_view C, std::string_view Q3,
                       std::string_view D, std::string_view Q4, std::string_view E);

// The file name between double quotes, unchanged inside.
std::string QuotedFileName(std::string_view Name);

// --- Number formats -------------------------------------------------------

// A number as shown to the user, with the user's decimal separator: fixed
// notation with Decimals decimals (at most 15 significant digits); one more
// decimal below 1, two more below 0.1, three more below 0.01 (by magnitude);
// exponent notation with Decimals + 1 significant digits and at least two
// exponent digits at or above 1e6 and below 0.001; exactly 0 with Decimals
// decimals.
std::string FloatToStrX(int Decimals, double Value);
// The same with a given separator: "." for texts that are stored.
std::string FloatToStrX(int Decimals, double Value, std::string_view DecimalSeparator);

// The decimal separator of the user's number format: taken from the
// user's locale (LC_ALL, LC_NUMERIC, LANG) without changing the process's
// own locale, so that file numbers keep their ".". SetUserDecimalSeparator
// fixes it (an empty text returns to the locale's).
std::string UserDecimalSeparator();
void SetUserDecimalSeparator(std::string Separator);

// A number in fixed-point notation with Decimals decimals and "." as
// separator, right-aligned in Width characters (wider when it does not fit):
// the (w:d) numbers of the printed report.
std::string FormatFixedWidth(double Value, int Width, int Decimals);

// The shortest general form of a number with at most 15 significant digits
// and DecimalSeparator as decimal point: fixed notation for magnitudes from
// 1e-5 up to 15 integer digits ("0.0000833333333333333", "1000.5"), else one
// digit, the decimals and an exponent without leading zeros ("4.2E-6",
// "1.5E15"); trailing zeros dropped, 0 as "0". Not finite: "NAN", "INF",
// "-INF".
std::string FloatToStrGeneral(double Value, std::string_view DecimalSeparator = ".");
// The same with Digits (1 to 15) significant digits: fixed notation from 1e-5
// up to Digits integer digits ("2000", "1500.5", "0.00001"), else one digit,
// the decimals and an exponent of at least one digit ("1.23457E6", "1E-6").
std::string FloatToStrGeneral(double Value, int Digits, std::string_view DecimalSeparator = ".");

// The 23-character real of the program's text files: a sign place (blank or
// "-"), one digit, ".", 14 digits, "E", the exponent's sign and four exponent
// digits, e.g. " 1.00000000000000E+0000". Infinite and undefined values are
// "+Inf", "-Inf" and "Nan", right-aligned in 23 characters.
std::string FormatReal23(double Value);

// --- Free-format text reader ----------------------------------------------

// Reads numbers separated by blanks, tabs or line ends, and lines of text,
// from a text file held in memory. Line ends are LF, CR LF or a lone CR.
// Numbers are number words as TryStrToNumber takes them.
class TFreeFormatReader {
 public:
  TFreeFormatReader() = default;
  explicit TFreeFormatReader(std::string Text);

  // Reads the whole file (a leading UTF-8 byte-order mark is dropped); false
  // when it cannot be opened or read, and the reader is then empty.
  bool Open(const std::string& FileName);
  void SetText(std::string Text);

  // Nothing is left to read.
  bool Eof() const;
  // The read position is at a line end or at the end.
  bool Eoln() const;
  // Skips blanks, tabs and line ends; true when nothing else remains.
  bool SeekEof();
  // Skips blanks and tabs; true at a line end or at the end.
  bool SeekEoln();

  // The next word, over blanks, tabs and line ends; false when none remains.
  bool ReadWord(std::string& Word);
  // The next word as a number; false when none remains or the word is not a
  // number (the word is consumed; Value is then unchanged).
  bool ReadReal(double& Value);
  // The next word as a decimal integer; false as for ReadReal.
  bool ReadInteger(int& Value);

  // The rest of the current line; the line end is not consumed.
  std::string ReadString();
  // Skips the rest of the current line and its line end.
  void ReadLn();
  // The rest of the current line, then moves to the next; false at the end.
  bool ReadLine(std::string& Line);

  // 1-based number of the line that holds the read position.
  int LineNumber() const { return FLine; }

 private:
  bool AtLineEnd() const;
  void SkipLineEnd();

  std::string FText;
  std::size_t FPos = 0;
  int FLine = 1;
};
