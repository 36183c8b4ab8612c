#pragma once

// Fixed-format and list-directed record I/O of the engines.
//
// Format literals: Iw, Fw.d, Ew.d (Ew.dEe), Dw.d, kP, A and Aw, nX, "/", quoted text
// ('...'), repeat counts before descriptors and groups, reversion to the last
// top-level group, implied decimals and blank fields as 0 on input, asterisks on
// overflow on output. List-directed input takes values separated by blanks or commas
// (with r*value repeats and "/" ending the list) from as many records as needed;
// list-directed output begins its record with one blank.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// A format that cannot be parsed, a field that does not fit its descriptor, a record
// missing: the caller adds unit and record to the message.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Input list: references to the variables a read fills, in order.
class InList {
 public:
  enum class Kind { Int, Float, Double, Text };
  struct Target {
    Kind kind;
    void* p;
    std::size_t len;  // characters of a text variable
  };

  InList() = default;
  InList& operator()(int& v) { return Add(Kind::Int, &v); }
  InList& operator()(float& v) { return Add(Kind::Float, &v); }
  InList& operator()(double& v) { return Add(Kind::Double, &v); }
  // A text variable of exactly `len` characters (Fortran CHARACTER*len).
  InList& operator()(std::string& v, std::size_t len) { return Add(Kind::Text, &v, len); }
  // n consecutive elements starting at p.
  InList& operator()(int* p, int n);
  InList& operator()(float* p, int n);
  InList& operator()(double* p, int n);

  const std::vector<Target>& Targets() const { return targets_; }

 private:
  InList& Add(Kind k, void* p, std::size_t len = 0);
  std::vector<Target> targets_;
};

// Output value: integer, single or double real, text.
struct OutValue {
  std::variant<long long, float, double, std::string> v;
  OutValue(int x) : v(static_cast<long long>(x)) {}
  OutValue(long long x) : v(x) {}
  OutValue(float x) : v(x) {}
  OutValue(double x) : v(x) {}
  OutValue(std::string x) : v(std::move(x)) {}
  OutValue(const char* x) : v(std::string(x)) {}
};
using OutList = std::vector<OutValue>;

// Parsed format, cached by its text.
struct FormatItem {
  enum class Kind { I, F, E, D, A, X, Slash, Literal, Scale, Group };
  Kind kind = Kind::X;
  int repeat = 1;
  int w = 0;  // 0 for A without width
  int d = 0;
  int e = 0;  // exponent digits, 0 = default
  std::string text;
  std::vector<FormatItem> items;
};

struct Format {
  std::vector<FormatItem> items;
  std::size_t reversion = 0;  // index of the last top-level group (0 when none)
  bool hasData = false;
};

// Parses "(...)"; throws FormatError.
Format ParseFormat(std::string_view text);

// Record source of a read: the next record, or nullopt at the end of the file.
using RecordSource = std::function<std::optional<std::string>()>;
// Record sink of a write.
using RecordSink = std::function<void(std::string)>;

// One formatted read statement: reads at least one record.
void FormattedRead(const Format& f, const RecordSource& next, const InList& list);
// One formatted write statement: writes at least one record.
void FormattedWrite(const Format& f, const RecordSink& put, const OutList& values);
// One list-directed read statement.
void ListRead(const RecordSource& next, const InList& list);
// One list-directed write statement: one record, beginning with a blank.
std::string ListWrite(const OutList& values);

// Single-field editors, exposed for the table tests.
std::string EditInteger(long long v, int w);
std::string EditFixed(double v, int w, int d, int scale);
std::string EditExponent(double v, int w, int d, int e, int scale, char letter);

}  // namespace engine
