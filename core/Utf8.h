#pragma once
// Code-point helpers for UTF-8 text. Positions and counts are in code points;
// positions are 1-based like the program's other text operations. A byte
// that does not start a valid sequence counts as one code point of its own
// (decoded as U+FFFD), so malformed text never makes a routine fail.

#include <cstddef>
#include <string>
#include <string_view>

// Number of code points in S.
std::size_t Utf8Length(std::string_view S);

// The N-th code point of S (1-based); 0 when N lies outside 1 .. Utf8Length(S).
char32_t Utf8CodePointAt(std::string_view S, std::size_t N);

// Up to Count code points of S starting at code point Index (1-based), like
// the copy operation of the program's strings: an Index below 1 is taken as 1,
// an Index beyond the end gives the empty text.
std::string Utf8Copy(std::string_view S, std::ptrdiff_t Index, std::ptrdiff_t Count);

// UTF-8 form of one code point; invalid code points give U+FFFD.
std::string Utf8Encode(char32_t CodePoint);

// Decodes the code point that starts at byte Offset and advances Offset past
// it. Offset must be below S.size().
char32_t Utf8Next(std::string_view S, std::size_t& Offset);

// The last code point of S (0 for an empty text).
char32_t Utf8Last(std::string_view S);

// 1-based code-point position of the code point that starts at byte Offset.
std::size_t Utf8PositionOfByte(std::string_view S, std::size_t Offset);

// Byte offset of the code point at 1-based Position; S.size() past the end.
std::size_t Utf8ByteOfPosition(std::string_view S, std::size_t Position);
