/*
 * Converts between numbers and text for files and for display, and trims, splits and joins
 * strings. Real numbers are read and formatted independently of the process's locale; the user's
 * separator is looked up apart and replaces the point afterwards. StrToSubStr cuts off words for
 * StrToVal and the keyword readers, which hand them to TryStrToNumber, as the free-format reader
 * does with its own words. That reader keeps one position and one line count, so its calls must
 * follow the order of the text.
 */
#include "core/StringUtils.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>

#include "core/Utf8.h"

namespace {

// Without the cast, a signed char would make the UTF-8 bytes from 0x80 up negative, and they would
// be trimmed as blanks.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

// |Value| (finite) rounded to 15 significant digits: the mantissa "d.dddddddddddddd"
// and the decimal exponent. std::to_chars ignores the process's locale.
std::string Scientific15(double Value, int& Exponent) {
  char buf[64];
  const auto end =
      std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::scientific, 14).ptr;
  const std::string sci(buf, end);
  const std::size_t e = sci.find('e');
  // The exponent is taken after rounding: 1234.5 gives "1.23450000000000" and 3, while
  // 999.9999999999999 rounds up to "1.00000000000000" and also gives 3.
  Exponent = std::atoi(sci.c_str() + e + 1);
  return sci.substr(0, e);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The "C" locale for conversions that must not follow the process's locale.
locale_t CLocale() {
  // Created on the first call and kept for the life of the process, so callers must not free it.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// The decimal separator the program set, and the one of the user's locale
// with the environment it was looked up under; shared by the threads that
// format numbers.
struct TSeparatorState {
  // Hold this while touching any of the strings below.
  std::mutex Lock;
  std::string Override;
  // An empty Separator means that no lookup has been made yet.
  std::string Key, Separator;
};

TSeparatorState& SeparatorState() {
  static TSeparatorState state;
  return state;
}

std::string ZeroText(int decimals) {
  return decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0";
}

// Fixed notation of a >= 0 (finite) with the given decimals, rounded to at
// most 15 significant digits. Like ExponentText it formats with
// std::to_chars, which ignores the process's locale (a windowing toolkit sets
// it from the environment): the text has "." and the caller puts in the
// separator of a shown number.
std::string FixedText(double a, int decimals) {
  if (a == 0) return ZeroText(decimals);
  int exponent = 0;
  const std::string mantissa = Scientific15(a, exponent);
  // There are exponent + 1 digits before the point. 1234.5 with 2 decimals needs 3 + 1 + 2 = 6
  // digits and is formatted directly; with 13 decimals it needs 17 and takes the padded path
  // below.
  if (exponent + 1 + decimals <= 15) {
    char buf[400];
    return std::string(
        buf, std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, decimals).ptr);
  }
  // More digits asked than 15 significant ones: the 15 digits, padded.
  std::string digits = mantissa.substr(0, 1) + mantissa.substr(2, 14);
  std::string integer, fraction;
  if (exponent < 0) {
    integer = "0";
    // An exponent of -3 puts two zeros between the point and the first digit, as in 0.00123.
    fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (exponent >= 14) {
    integer = digits + std::string(static_cast<std::size_t>(exponent - 14), '0');
  } else {
    // For 1234.5 the exponent 3 gives "1234" and leaves the eleven digits "50000000000" as the
    // fraction.
    integer = digits.substr(0, static_cast<std::size_t>(exponent) + 1);
    fraction = digits.substr(static_cast<std::size_t>(exponent) + 1);
  }
  // The fraction is never longer than decimals here, because the 15-digit test above failed, so
  // this only adds zeros: 1234.5 with 13 decimals gains two.
  fraction.resize(static_cast<std::size_t>(decimals), '0');
  return decimals > 0 ? integer + "." + fraction : integer;
}

// Exponent notation of a >= 0 (finite) with 1 + decimals significant digits.
std::string ExponentText(double a, int decimals) {
  // The buffer limits decimals; FloatToStrX passes at most 14.
  char buf[64];
  std::string text(
      buf, std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, decimals).ptr);
  if (const std::size_t e = text.find('e'); e != std::string::npos) text[e] = 'E';
  return text;
}

}  // namespace

// --- Trimming -------------------------------------------------------------

std::string TrimLeft(std::string_view S) {
  std::size_t b = 0;
  while (b < S.size() && IsTrimmed(S[b])) ++b;
  return std::string(S.substr(b));
}

std::string TrimRight(std::string_view S) {
  std::size_t e = S.size();
  while (e > 0 && IsTrimmed(S[e - 1])) --e;
  return std::string(S.substr(0, e));
}

std::string Trim(std::string_view S) { return TrimLeft(TrimRight(S)); }

// --- Scripts and lookup ---------------------------------------------------

char32_t SuperScript(char32_t C) {
  // A table is needed because the superscripts 1, 2 and 3 lie apart from the others in Unicode,
  // whereas the subscripts are contiguous and SubScript can add an offset.
  static constexpr char32_t digits[10] = {0x2070, 0x00B9, 0x00B2, 0x00B3, 0x2074,
                                          0x2075, 0x2076, 0x2077, 0x2078, 0x2079};
  if (C >= U'0' && C <= U'9') return digits[C - U'0'];
  if (C == U'+') return 0x207A;
  if (C == U'-') return 0x207B;
  return C;
}

std::string SuperScript(std::string_view S) {
  std::string out;
  for (std::size_t i = 0; i < S.size();) {
    // Utf8Next moves i past the character, so start and i enclose its bytes.
    const std::size_t start = i;
    const char32_t c = Utf8Next(S, i);
    const char32_t s = SuperScript(c);
    // Unchanged characters keep their bytes, malformed ones included.
    out += s == c ? std::string(S.substr(start, i - start)) : Utf8Encode(s);
  }
  return out;
}

char32_t SubScript(char32_t C) {
  if (C >= U'0' && C <= U'9') return 0x2080 + (C - U'0');
  if (C == U'+') return 0x208A;
  if (C == U'-') return 0x208B;
  return C;
}

std::string StringFromStrings(const std::vector<std::string>& Strings, int Index) {
  // Index counts from 0; the negative test comes before the conversion to an unsigned type.
  if (Index < 0 || static_cast<std::size_t>(Index) >= Strings.size()) return "Unknown";
  return Strings[static_cast<std::size_t>(Index)];
}

int AddStringToDynArray(std::vector<std::string>& Strings, const std::string& S) {
  Strings.push_back(S);
  return static_cast<int>(Strings.size()) - 1;
}

// --- Search and split -----------------------------------------------------

int PosX(std::string_view SubStr, std::string_view S, int N) {
  if (N <= 0 || SubStr.empty()) return 0;
  std::size_t from = 0;
  // For "aa" in "aaa" with N = 2, the first match is at byte 0, from moves to 1, and the match at
  // byte 1 is the second.
  for (int found = 0;;) {
    const std::size_t at = S.find(SubStr, from);
    if (at == std::string_view::npos) return 0;
    // The search works on bytes, but the result is a position in characters; 0 stands for no such
    // match.
    if (++found == N) return static_cast<int>(Utf8PositionOfByte(S, at));
    from = at;
    Utf8Next(S, from);  // overlapping: the next one may start one character later
  }
}

void SplitString(std::string_view Sep, std::string_view S, std::string& Left, std::string& Middle,
                 std::string& Right) {
  // An empty Sep counts as not found, since find would report it at the start of every text.
  // Otherwise the first match splits: "a=b=c" at "=" gives "a", "=" and "b=c". S must not view
  // Left or Middle, which are overwritten before S is read for Right.
  const std::size_t at = Sep.empty() ? std::string_view::npos : S.find(Sep);
  if (at == std::string_view::npos) {
    Left = std::string(S);
    Middle.clear();
    Right.clear();
    return;
  }
  Left = std::string(S.substr(0, at));
  Middle = std::string(Sep);
  Right = std::string(S.substr(at + Sep.size()));
}

bool ContainsStr(std::string_view S, const std::vector<std::string>& List, int& Index,
                 int& Position) {
  for (std::size_t i = 0; i < List.size(); ++i) {
    // An empty entry would be found in any text and hide the entries after it.
    if (List[i].empty()) continue;
    const std::size_t at = S.find(List[i]);
    if (at != std::string_view::npos) {
      // The order of the list decides, not the place in the text: "b a" with the list "a", "b"
      // gives Index 0.
      Index = static_cast<int>(i);
      Position = static_cast<int>(Utf8PositionOfByte(S, at));
      return true;
    }
  }
  Index = -1;
  Position = 0;
  return false;
}

bool ContainsStr(std::string_view S, const std::vector<std::string>& List) {
  int index, position;
  return ContainsStr(S, List, index, position);
}

void StrToSubStr(std::string_view S, std::string& First, std::string& Rest) {
  // The trimmed copy lets S view the same string as First or Rest, which StrToKeywordParam2 relies
  // on when it passes rest twice.
  const std::string t = Trim(S);
  // Only a blank separates here, not a tab: "a\tb c" gives "a\tb" and "c". StrToVal therefore
  // turns its other separators into blanks first.
  const std::size_t blank = t.find(' ');
  if (blank == std::string::npos) {
    First = t;
    Rest.clear();
    return;
  }
  First = t.substr(0, blank);
  Rest = TrimLeft(std::string_view(t).substr(blank + 1));
}

// --- Number and keyword readers -------------------------------------------

bool TryStrToNumber(std::string_view S, double& Value) {
  // The syntax is checked by hand because strtod would also accept forms such as "inf", "nan" and
  // hexadecimal numbers, and would stop quietly at trailing text. Value is written only on
  // success.
  std::size_t i = 0;
  while (i < S.size() && S[i] == ' ') ++i;
  const std::size_t start = i;
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) ++i;
  // Digits on both sides of the point are counted together, so "5." and ".5" pass but "." does
  // not.
  std::size_t digits = 0;
  while (i < S.size() && IsDigit(S[i])) ++i, ++digits;
  if (i < S.size() && S[i] == '.') {
    ++i;
    while (i < S.size() && IsDigit(S[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < S.size() && (S[i] == 'E' || S[i] == 'e')) {
    ++i;
    if (i < S.size() && (S[i] == '+' || S[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < S.size() && IsDigit(S[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  // Anything left over fails, even a trailing blank, so callers must trim the end.
  if (i != S.size()) return false;
  const std::string word(S.substr(start));
  const double v = strtod_l(word.c_str(), nullptr, CLocale());
  if (!std::isfinite(v)) return false;  // overflow; underflow gives 0 or a denormal
  Value = v;
  return true;
}

int StrToVal(std::string_view S, double& V1, double& V2, double& V3, double& V4, double& V5,
             int& Count) {
  // Returns 0 on success and -1 at a word that is no number; Count then tells how many outputs
  // were set. "1, 2;x" sets V1 = 1 and V2 = 2, leaves Count at 2 and returns -1. An empty text
  // fails with Count 0.
  double* outputs[5] = {&V1, &V2, &V3, &V4, &V5};
  std::string rest(S);
  for (char& c : rest)
    if (c == '\t' || c == '\n' || c == '\v' || c == '\r' || c == ',' || c == ';') c = ' ';
  Count = 0;
  std::string word;
  for (;;) {
    StrToSubStr(std::string(rest), word, rest);
    double v;
    if (!TryStrToNumber(word, v)) return -1;
    *outputs[Count++] = v;
    // Separators at the end have been trimmed away with the word, so "1;;" succeeds with Count 1.
    // Words after the fifth are ignored.
    if (Count == 5 || rest.empty()) return 0;
  }
}

void StrToKeywordParam(std::string_view S, std::string& Keyword, double& Value, bool& Error) {
  std::string rest, word, tail;
  StrToSubStr(S, Keyword, rest);
  StrToSubStr(rest, word, tail);
  // Stays 0 when the word is missing or is no number, since TryStrToNumber leaves its output alone
  // on failure. Words after the first value are ignored.
  Value = 0;
  Error = !TryStrToNumber(word, Value);
}

void StrToKeywordParam2(std::string_view S, std::string& Keyword, double& Value1, double& Value2,
                        bool& Error) {
  std::string rest, word1, word2, tail;
  StrToSubStr(S, Keyword, rest);
  StrToSubStr(rest, word1, rest);
  StrToSubStr(rest, word2, tail);
  Value1 = 0;
  Value2 = 0;
  const bool ok1 = TryStrToNumber(word1, Value1);
  // Read separately from the first value, so that Value2 is still set when the first word is bad.
  const bool ok2 = TryStrToNumber(word2, Value2);
  Error = !(ok1 && ok2);
}

bool ParseValue(std::string_view S, std::string_view Key, double& Value) {
  if (Key.empty()) return false;
  std::string s;
  // Runs of blanks shrink to one, so that a single blank at most stands between the key and its
  // value; a Key containing a double blank can't match.
  for (char c : S)
    if (!(c == ' ' && !s.empty() && s.back() == ' ')) s += c;
  const std::size_t at = s.find(Key);
  if (at == std::string::npos) return false;
  const std::size_t start = at + Key.size();
  // Starting one character later steps over a blank right after the key. In "E = 12.5 keV" with
  // the key "E =", start is 3 and the search from 4 finds the blank at 8, so " 12.5" is trimmed
  // and read.
  const std::size_t blank = s.find(' ', start + 1);
  const std::size_t length = blank == std::string::npos ? std::string::npos : blank - start;
  return TryStrToNumber(Trim(std::string_view(s).substr(start, length)), Value);
}

// --- Messages -------------------------------------------------------------

bool DoAddBlank(std::string_view A, std::string_view B) {
  // Punctuation that follows a word without a blank, and marks that a word
  // follows without one.
  static constexpr std::u32string_view kNoBlankBefore = U"!,.:;?%)]\u00B0\u00D7";
  static constexpr std::u32string_view kNoBlankAfter = U"([\u00D7";
  if (A.empty() || B.empty()) return false;
  std::size_t i = 0;
  // Only the two characters that meet matter: "5" and "%" join without a blank. The multiplication
  // sign is in both sets, so it takes no blank on either side.
  return kNoBlankBefore.find(Utf8Next(B, i)) == std::u32string_view::npos &&
         kNoBlankAfter.find(Utf8Last(A)) == std::u32string_view::npos;
}

std::string ConcatWords(std::string_view A, std::string_view B) {
  // Blanks at the seam are removed first, so the parts meet with one blank or none.
  std::string a = TrimRight(A);
  const std::string b = TrimLeft(B);
  if (DoAddBlank(a, b)) a += ' ';
  return a + b;
}

std::string DQuotedStr(std::string_view Prefix, std::string_view Quoted, std::string_view Suffix) {
  const std::string q = Trim(Quoted);
  // An empty quotation disappears together with its quotes: "Cannot open", "" and "!" give "Cannot
  // open!".
  if (q.empty()) return ConcatWords(Prefix, Suffix);
  return ConcatWords(Prefix, "'" + q + "'", Suffix);
}

std::string DQuotedStr(std::string_view A, std::string_view Q1, std::string_view B,
                       std::string_view Q2, std::string_view C) {
  // The tail is built first and becomes the suffix of the first quotation. The longer overloads
  // peel off one quotation each in the same way.
  return DQuotedStr(A, Q1, DQuotedStr(B, Q2, C));
}

std::string DQuotedStr(std::string_view A, std::string_view Q1, std::string_view B,
                       std::string_view Q2, std::string_view C, std::string_view Q3,
                       std::string_view D) {
  return DQuotedStr(A, Q1, DQuotedStr(B, Q2, C, Q3, D));
}

std::string DQuotedStr(std::string_view A, std::string_view Q1, std::string_view B,
                       std::string_view Q2, std::string_view C, std::string_view Q3,
                       std::string_view D, std::string_view Q4, std::string_view E) {
  return DQuotedStr(A, Q1, DQuotedStr(B, Q2, C, Q3, D, Q4, E));
}

std::string QuotedFileName(std::string_view Name) { return "\"" + std::string(Name) + "\""; }

// --- Number formats -------------------------------------------------------

std::string UserDecimalSeparator() {
  // The user's locale comes from the environment; the process's own locale
  // stays "C" so that file numbers keep their point. The answer is kept
  // until the environment names another locale.
  std::string key;
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG", "LOCPATH"}) {
    const char* value = std::getenv(name);
    key += value ? value : "";
    // The line break keeps the values apart; without it, the same value moved from one variable to
    // another could give an equal key.
    key += '\n';
  }
  TSeparatorState& state = SeparatorState();
  const std::lock_guard<std::mutex> lock(state.Lock);
  // A separator set by the program wins, and the cached lookup stays as it is.
  if (!state.Override.empty()) return state.Override;
  if (state.Separator.empty() || key != state.Key) {
    state.Key = std::move(key);
    // The point remains when the user's locale can't be created or names no separator.
    state.Separator = ".";
    // This makes a separate locale object from the environment and leaves the process's locale
    // unchanged.
    if (locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr))) {
      const char* radix = nl_langinfo_l(RADIXCHAR, user);
      // Copied before freelocale, because radix points into the locale's data.
      if (radix && *radix) state.Separator = radix;
      freelocale(user);
    }
  }
  return state.Separator;
}

void SetUserDecimalSeparator(std::string Separator) {
  TSeparatorState& state = SeparatorState();
  const std::lock_guard<std::mutex> lock(state.Lock);
  // An empty Separator removes the override, and the user's locale applies again.
  state.Override = std::move(Separator);
}

std::string FloatToStrX(int Decimals, double Value) {
  return FloatToStrX(Decimals, Value, UserDecimalSeparator());
}

std::string FloatToStrX(int Decimals, double Value, std::string_view DecimalSeparator) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  if (Decimals < 0) Decimals = 0;
  const double a = std::fabs(Value);
  std::string text;
  // Zero is handled first, as it would otherwise fall below 0.001 and be shown with an exponent.
  if (Value == 0) {
    text = ZeroText(Decimals);
  } else if (a >= 1e6 || a < 0.001) {
    // The limits apply to the unrounded value: 999999.9 with no decimals takes the fixed branch
    // and shows "1000000".
    text = ExponentText(a, std::min(Decimals, 14));
  } else {
    int decimals = Decimals;
    // Each extra decimal makes up for a leading zero, so values below 1 keep Decimals + 1
    // significant digits: 0.05 with Decimals 2 gets 4 decimals and shows "0.0500".
    if (a < 1) ++decimals;
    if (a < 0.1) ++decimals;
    if (a < 0.01) ++decimals;
    text = FixedText(a, decimals);
  }
  const std::size_t point = text.find('.');
  // The text has no point when no decimals are shown. The separator may be longer than one byte.
  if (point != std::string::npos) text.replace(point, 1, DecimalSeparator);
  return Value < 0 ? "-" + text : text;
}

std::string FormatFixedWidth(double Value, int Width, int Decimals) {
  // The largest double takes 309 digits before the point; with the sign and the point, 89 decimals
  // still fit.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, Decimals);
  std::string s(buf, r.ptr);
  // Longer numbers are not cut but widen the column: 12345.678 with Width 6 and 2 decimals gives
  // the eight characters "12345.68".
  if (static_cast<int>(s.size()) < Width)
    s.insert(0, static_cast<std::size_t>(Width) - s.size(), ' ');
  return s;
}

std::string FloatToStrGeneral(double Value, std::string_view DecimalSeparator) {
  return FloatToStrGeneral(Value, 15, DecimalSeparator);
}

std::string FloatToStrGeneral(double Value, int Digits, std::string_view DecimalSeparator) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  if (Value == 0) return "0";
  Digits = std::clamp(Digits, 1, 15);
  // The value rounded to Digits significant digits, and its exponent.
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(Value),
                                 std::chars_format::scientific, Digits - 1)
                       .ptr;
  const std::string sci(buf, end);
  const std::size_t e = sci.find('e');
  const int exponent = std::atoi(sci.c_str() + e + 1);
  // With Digits 1 the text is like "5e+00" and has no point, so there is no fraction to take.
  // Trailing zeros are dropped next, down to one digit.
  std::string digits = sci.substr(0, 1) + (e > 2 ? sci.substr(2, e - 2) : std::string());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  const std::string point(DecimalSeparator);
  std::string text = Value < 0 ? "-" : "";
  // Plain notation covers exponents from -5 up to Digits - 1: 0.00001234 keeps it, while
  // 0.000001234 becomes "1.234E-6".
  if (exponent < Digits && exponent >= -5) {
    if (exponent < 0) {
      text += "0" + point + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
      // 1200 has the digits "12" and exponent 3, so two zeros fill up the four integer places;
      // 12.5 has "125" and exponent 1, and is split after "12".
      const std::size_t integer = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= integer)
        text += digits + std::string(integer - digits.size(), '0');
      else
        text += digits.substr(0, integer) + point + digits.substr(integer);
    }
  } else {
    text += digits.substr(0, 1);
    if (digits.size() > 1) text += point + digits.substr(1);
    text += "E" + std::to_string(exponent);
  }
  return text;
}

std::string FormatReal23(double Value) {
  // Each result is 23 characters wide, these padded words included.
  if (std::isnan(Value)) return std::string(20, ' ') + "Nan";
  if (std::isinf(Value)) return std::string(19, ' ') + (Value < 0 ? "-Inf" : "+Inf");
  if (Value == 0) Value = 0;  // no sign for a negative zero
  // std::to_chars ignores the process's locale (which a windowing toolkit
  // may set to the user's), so the file's "." stays.
  int exponent = 0;
  const std::string mantissa = Scientific15(Value, exponent);
  char buf[64];
  // Sign, 16-character mantissa, "E", exponent sign and four digits make up the width: -1234.5
  // gives "-1.23450000000000E+0003".
  std::snprintf(buf, sizeof buf, "%c%sE%c%04d", Value < 0 ? '-' : ' ', mantissa.c_str(),
                exponent < 0 ? '-' : '+', std::abs(exponent));
  return buf;
}

// --- Free-format text reader ----------------------------------------------

TFreeFormatReader::TFreeFormatReader(std::string Text) { SetText(std::move(Text)); }

bool TFreeFormatReader::Open(const std::string& FileName) {
  // The old text goes first, so after a failed Open the reader is at the end of an empty text.
  SetText({});
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  // Only the input is tested: for an empty file the insertion sets the fail state of text, yet the
  // file counts as opened.
  if (in.bad()) return false;
  std::string t = text.str();
  // A UTF-8 byte order mark isn't a blank and would otherwise stick to the first word.
  if (t.compare(0, 3, "\xEF\xBB\xBF") == 0) t.erase(0, 3);
  SetText(std::move(t));
  return true;
}

void TFreeFormatReader::SetText(std::string Text) {
  FText = std::move(Text);
  FPos = 0;
  FLine = 1;
}

bool TFreeFormatReader::Eof() const { return FPos >= FText.size(); }

bool TFreeFormatReader::AtLineEnd() const {
  return FPos < FText.size() && (FText[FPos] == '\n' || FText[FPos] == '\r');
}

bool TFreeFormatReader::Eoln() const { return Eof() || AtLineEnd(); }

// Call this only at a line end. CR LF counts as one line end, and so does a lone CR or LF.
void TFreeFormatReader::SkipLineEnd() {
  if (FText[FPos] == '\r' && FPos + 1 < FText.size() && FText[FPos + 1] == '\n') ++FPos;
  ++FPos;
  ++FLine;
}

// Skips blanks across lines, going through SkipLineEnd so that FLine stays right.
bool TFreeFormatReader::SeekEof() {
  while (!Eof() && IsTrimmed(FText[FPos])) {
    if (AtLineEnd())
      SkipLineEnd();
    else
      ++FPos;
  }
  return Eof();
}

// Skips blanks but never leaves the line, which tells whether another word follows on it.
bool TFreeFormatReader::SeekEoln() {
  while (!Eof() && !AtLineEnd() && IsTrimmed(FText[FPos])) ++FPos;
  return Eoln();
}

bool TFreeFormatReader::ReadWord(std::string& Word) {
  if (SeekEof()) return false;
  // The word ends before the next blank or line end, which stays unread, so Eoln is true right
  // after the last word of a line without trailing blanks.
  const std::size_t start = FPos;
  while (!Eof() && !IsTrimmed(FText[FPos])) ++FPos;
  Word = FText.substr(start, FPos - start);
  return true;
}

bool TFreeFormatReader::ReadReal(double& Value) {
  std::string word;
  // A word that is no number is consumed all the same; the next read starts after it.
  return ReadWord(word) && TryStrToNumber(word, Value);
}

bool TFreeFormatReader::ReadInteger(int& Value) {
  std::string word;
  if (!ReadWord(word)) return false;
  // ReadWord delivers at least one character, so word[0] exists.
  std::size_t i = (word[0] == '+' || word[0] == '-') ? 1 : 0;
  if (i == word.size()) return false;
  // Otherwise strtol would take the 12 of "12.5" and ignore the rest.
  for (std::size_t k = i; k < word.size(); ++k)
    if (!IsDigit(word[k])) return false;
  // strtol sets errno on overflow but doesn't clear it on success, so an old ERANGE would reject a
  // good number.
  errno = 0;
  const long v = std::strtol(word.c_str(), nullptr, 10);
  if (errno == ERANGE || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    return false;
  Value = static_cast<int>(v);
  return true;
}

std::string TFreeFormatReader::ReadString() {
  // Stops before the line end, so a second call returns an empty text until ReadLn moves on.
  const std::size_t start = FPos;
  while (!Eoln()) ++FPos;
  return FText.substr(start, FPos - start);
}

void TFreeFormatReader::ReadLn() {
  ReadString();
  if (!Eof()) SkipLineEnd();
}

bool TFreeFormatReader::ReadLine(std::string& Line) {
  // Only the end of the text gives false: an empty line succeeds with an empty Line, a last line
  // without a line end is still delivered, and "a\n" holds just one line.
  if (Eof()) return false;
  Line = ReadString();
  if (!Eof()) SkipLineEnd();
  return true;
}
