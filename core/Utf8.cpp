/*
 * Decodes, counts, slices and encodes UTF-8 text by code points. Counting, slicing and position
 * lookups step through the text with Utf8Next, so they agree on where a code point starts,
 * malformed bytes included. No position is cached: a lookup scans from the first byte, so its cost
 * grows with the position.
 */
#include "core/Utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

// Every failure path moves Offset by exactly one byte, so the scanning loops end and decoding
// resumes at the next byte. For the bytes C3 41 the second is no continuation: U+FFFD is returned
// and 41 is then decoded as "A".
char32_t Utf8Next(std::string_view S, std::size_t& Offset) {
  const auto lead = static_cast<unsigned char>(S[Offset]);
  if (lead < 0x80) {
    ++Offset;
    return lead;
  }
  std::size_t length;
  char32_t cp;
  // Smallest code point that needs this sequence length; a lower result is an overlong form. C0 80
  // decodes to 0, which is below 0x80.
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    ++Offset;
    return kReplacement;
  }
  // A sequence cut off by the end of the text must be caught before the loop below reads its
  // continuation bytes.
  if (Offset + length > S.size()) {
    ++Offset;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(S[Offset + i]);
    if (!IsContinuation(c)) {
      ++Offset;
      return kReplacement;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values beyond U+10FFFF are not valid.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++Offset;
    return kReplacement;
  }
  Offset += length;
  return cp;
}

std::size_t Utf8Length(std::string_view S) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < S.size(); ++n) Utf8Next(S, i);
  return n;
}

std::size_t Utf8ByteOfPosition(std::string_view S, std::size_t Position) {
  std::size_t i = 0;
  for (std::size_t n = 1; n < Position && i < S.size(); ++n) Utf8Next(S, i);
  return i;
}

// An offset inside a sequence gives the position after that code point: in C3 A9 41 offsets 1 and
// 2 both give 2.
std::size_t Utf8PositionOfByte(std::string_view S, std::size_t Offset) {
  std::size_t n = 1;
  for (std::size_t i = 0; i < Offset && i < S.size(); ++n) Utf8Next(S, i);
  return n;
}

char32_t Utf8CodePointAt(std::string_view S, std::size_t N) {
  if (N < 1) return 0;
  std::size_t i = Utf8ByteOfPosition(S, N);
  if (i >= S.size()) return 0;
  return Utf8Next(S, i);
}

std::string Utf8Copy(std::string_view S, std::ptrdiff_t Index, std::ptrdiff_t Count) {
  if (Index < 1) Index = 1;
  if (Count <= 0) return {};
  const std::size_t begin = Utf8ByteOfPosition(S, static_cast<std::size_t>(Index));
  std::size_t end = begin;
  for (std::ptrdiff_t n = 0; n < Count && end < S.size(); ++n) Utf8Next(S, end);
  return std::string(S.substr(begin, end - begin));
}

char32_t Utf8Last(std::string_view S) {
  if (S.empty()) return 0;
  std::size_t start = S.size() - 1;
  // Three steps back are enough because the longest sequence has four bytes.
  for (int back = 0; back < 3 && start > 0 && IsContinuation(static_cast<unsigned char>(S[start]));
       ++back)
    --start;
  std::size_t i = start;
  const char32_t cp = Utf8Next(S, i);
  // The decoded code point must end exactly at the end of the text, else the last byte is a stray.
  // For 41 80 the scan steps back to 41, which ends one byte early, so U+FFFD results.
  return i == S.size() ? cp : kReplacement;
}

std::string Utf8Encode(char32_t CodePoint) {
  if (CodePoint > 0x10FFFF || (CodePoint >= 0xD800 && CodePoint <= 0xDFFF))
    CodePoint = kReplacement;
  std::string out;
  if (CodePoint < 0x80) {
    out += static_cast<char>(CodePoint);
  } else if (CodePoint < 0x800) {
    out += static_cast<char>(0xC0 | (CodePoint >> 6));
    out += static_cast<char>(0x80 | (CodePoint & 0x3F));
  } else if (CodePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (CodePoint >> 12));
    out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (CodePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (CodePoint >> 18));
    out += static_cast<char>(0x80 | ((CodePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (CodePoint & 0x3F));
  }
  return out;
}
