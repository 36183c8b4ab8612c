/*
 * Reads and writes text records under Fortran-style format descriptions, and also in list-directed
 * form. Parser turns a format text into a tree of items; Execute and Walk then run that tree
 * against ReadOps or WriteOps, which hold the current record, the scale factor and the index of
 * the next list element. On input a field is first normalised to a plain number text and then
 * converted. On output the Edit functions build fields of fixed width and fill them with asterisks
 * when the value does not fit. ListRead and ListWrite need no format and work on separated values.
 * Bad formats, bad fields and type mismatches surface as FormatError.
 */
#include "engines/reaction/runtime/FormatIO.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

// ---------------------------------------------------------------------------
// Input lists

InList& InList::Add(Kind k, void* p, std::size_t len) {
  // Only the raw pointer is kept, so the variable must stay alive and in place until the read has
  // finished.
  targets_.push_back({k, p, len});
  return *this;
}
// An array becomes n separate targets, so a format or a list may break off between any two
// elements.
InList& InList::operator()(int* p, int n) {
  for (int i = 0; i < n; ++i) Add(Kind::Int, p + i);
  return *this;
}
InList& InList::operator()(float* p, int n) {
  for (int i = 0; i < n; ++i) Add(Kind::Float, p + i);
  return *this;
}
InList& InList::operator()(double* p, int n) {
  for (int i = 0; i < n; ++i) Add(Kind::Double, p + i);
  return *this;
}

namespace {

// ---------------------------------------------------------------------------
// Format parser

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  Format Run() {
    Format f;
    SkipBlanks();
    Expect('(');
    f.items = List();
    SkipBlanks();
    if (pos_ != s_.size()) Fail("text after the closing parenthesis");
    // The last top-level group is where a format resumes when values are left over: in
    // (I5,2(F8.2)) the reversion is item 1, and the later records hold only the F8.2 fields, two
    // each.
    for (std::size_t i = 0; i < f.items.size(); ++i)
      if (f.items[i].kind == FormatItem::Kind::Group) f.reversion = i;
    f.hasData = HasData(f.items);
    return f;
  }

 private:
  // Looks into nested groups as well. Execute needs the answer because a format without data
  // descriptors could never use up its list.
  static bool HasData(const std::vector<FormatItem>& items) {
    for (const auto& it : items) {
      switch (it.kind) {
        case FormatItem::Kind::I:
        case FormatItem::Kind::F:
        case FormatItem::Kind::E:
        case FormatItem::Kind::D:
        case FormatItem::Kind::A:
          return true;
        case FormatItem::Kind::Group:
          if (HasData(it.items)) return true;
          break;
        default:
          break;
      }
    }
    return false;
  }

  [[noreturn]] void Fail(const char* what) const {
    throw FormatError("bad format \"" + std::string(s_) + "\": " + what);
  }
  void SkipBlanks() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }
  // Blanks between items carry no meaning and letters count in either case. The end of the text
  // gives a null character, which matches no descriptor.
  char Peek() {
    SkipBlanks();
    return pos_ < s_.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s_[pos_])))
                            : '\0';
  }
  void Expect(char c) {
    if (Peek() != c) Fail("unexpected character");
    ++pos_;
  }
  // When no digit follows, the position goes back to where it stood, so a lone sign is left for
  // the caller to reject as an unknown descriptor.
  std::optional<int> Number(bool allowSign) {
    SkipBlanks();
    std::size_t start = pos_;
    if (allowSign && pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) ++pos_;
    std::size_t digits = pos_;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    if (pos_ == digits) {
      pos_ = start;
      return std::nullopt;
    }
    return std::atoi(std::string(s_.substr(start, pos_ - start)).c_str());
  }
  int Required() {
    auto n = Number(false);
    if (!n) Fail("width missing");
    return *n;
  }

  // Commas are skipped wherever they stand, so they are optional between items. The closing
  // parenthesis is consumed here, for the outer list and for each nested group.
  std::vector<FormatItem> List() {
    std::vector<FormatItem> items;
    while (true) {
      char c = Peek();
      if (c == ')') {
        ++pos_;
        return items;
      }
      if (c == '\0') Fail("missing closing parenthesis");
      if (c == ',') {
        ++pos_;
        continue;
      }
      items.push_back(Item());
    }
  }

  FormatItem Item() {
    FormatItem it;
    // The leading number is a repeat count, except before P, where it is the scale factor and may
    // be negative or zero. Zero is also accepted before X.
    std::optional<int> n = Number(true);
    char c = Peek();
    if (n && *n < 0 && c != 'P') Fail("negative count");
    if (n && *n == 0 && c != 'P' && c != 'X') Fail("zero count");
    using K = FormatItem::Kind;
    if (c == '\'' || c == '"') {
      if (n) Fail("count before a quoted text");
      it.kind = K::Literal;
      char q = s_[pos_++];
      while (true) {
        if (pos_ >= s_.size()) Fail("unterminated text");
        char ch = s_[pos_++];
        // A doubled quote stands for one quote inside the text: 'don''t' gives don't. The
        // characters are taken straight from the source, so blanks and case survive.
        if (ch == q) {
          if (pos_ < s_.size() && s_[pos_] == q) {
            it.text += q;
            ++pos_;
            continue;
          }
          break;
        }
        it.text += ch;
      }
      return it;
    }
    ++pos_;
    switch (c) {
      case '(':
        it.kind = K::Group;
        it.repeat = n.value_or(1);
        it.items = List();
        return it;
      // The scale factor is an item of its own: 1PE12.4 parses as Scale 1 followed by E12.4, with
      // no comma needed.
      case 'P':
        if (!n) Fail("scale factor without a count");
        it.kind = K::Scale;
        it.w = *n;
        return it;
      case 'X':
        it.kind = K::X;
        it.w = n.value_or(1);
        return it;
      case '/':
        it.kind = K::Slash;
        it.repeat = n.value_or(1);
        return it;
      case 'I':
        it.kind = K::I;
        it.w = Required();
        if (Peek() == '.') {  // Iw.m: the minimum digits are not used by the engines
          ++pos_;
          Required();
        }
        break;
      case 'F':
      case 'E':
      case 'D':
        it.kind = c == 'F' ? K::F : (c == 'E' ? K::E : K::D);
        it.w = Required();
        if (Peek() != '.') Fail("decimals missing");
        ++pos_;
        it.d = Required();
        if (c == 'E' && Peek() == 'E') {
          ++pos_;
          it.e = Required();
        }
        break;
      case 'A':
        it.kind = K::A;
        // Width 0 marks an A without a width: input then takes the length of the variable, output
        // the whole text.
        it.w = Number(false).value_or(0);
        break;
      default:
        Fail("unknown descriptor");
    }
    it.repeat = n.value_or(1);
    if (it.w <= 0 && it.kind != K::A) Fail("zero width");
    return it;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

// Runs the items of a format; Ops supplies the data transfers and record control.
// Returns false once the list is exhausted at a data descriptor.
template <class Ops>
bool Walk(const std::vector<FormatItem>& items, std::size_t from, Ops& ops) {
  using K = FormatItem::Kind;
  // A false result passes up through all nested groups at once, which ends the transfer at the
  // first data descriptor that finds no value.
  for (std::size_t i = from; i < items.size(); ++i) {
    const FormatItem& it = items[i];
    for (int r = 0; r < it.repeat; ++r) {
      switch (it.kind) {
        case K::Group:
          if (!Walk(it.items, 0, ops)) return false;
          break;
        case K::Scale:
          // The factor lives in ops, not in the item, so it holds for the later fields and records
          // until another P replaces it.
          ops.scale = it.w;
          break;
        case K::X:
          ops.Skip(it.w);
          break;
        case K::Slash:
          ops.NewRecord();
          break;
        case K::Literal:
          ops.Literal(it.text);
          break;
        default:
          // The test stands at the data descriptor and not after the last value, so text in
          // between is still written: (I3,' cm',I3) with the single value 7 gives "  7 cm".
          if (!ops.More()) return false;
          ops.Data(it);
          break;
      }
    }
  }
  return true;
}

template <class Ops>
void Execute(const Format& f, Ops& ops) {
  if (!Walk(f.items, 0, ops)) return;
  if (!ops.More()) return;
  if (!f.hasData) throw FormatError("format has no data descriptor for the list");
  // Each further pass opens a new record and starts at the reversion point. Three integers under
  // (I5) therefore take three records.
  while (true) {
    ops.NewRecord();
    const std::size_t before = ops.k;
    if (!Walk(f.items, f.reversion, ops) || !ops.More()) return;
    // A pass that moved no value would repeat forever. This happens with (I5,('x')) and two
    // values: the format has a data descriptor, but its repeated group has none.
    if (ops.k == before)
      throw FormatError("the repeated part of the format has no data descriptor");
  }
}

// ---------------------------------------------------------------------------
// Input fields

std::string Squeeze(std::string_view field) {
  // Blanks inside a field vanish too, so "1 2" reads as 12 and a blank field becomes empty, which
  // the number readers take as 0.
  std::string s;
  for (char c : field)
    if (c != ' ' && c != '\t') s += c;
  return s;
}

std::string Quote(std::string_view field) { return "\"" + std::string(field) + "\""; }

long long ParseIntegerText(const std::string& s, std::string_view field) {
  if (s.empty()) return 0;
  std::size_t i = 0;
  if (s[0] == '+' || s[0] == '-') i = 1;
  if (i == s.size()) throw FormatError("field " + Quote(field) + " is not an integer");
  // The digits are checked first because from_chars would stop quietly at the first foreign
  // character and accept the part before it.
  for (std::size_t k = i; k < s.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(s[k])))
      throw FormatError("field " + Quote(field) + " is not an integer");
  long long v = 0;
  auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
  // The negative side reaches one further, so -2147483648 is accepted while 2147483648 is refused.
  if (r.ec != std::errc() || v > INT_MAX + (s[0] == '-' ? 1LL : 0LL))
    throw FormatError("field " + Quote(field) + " is out of the integer range");
  return s[0] == '-' ? -v : v;
}

// Decimal text "[-]digits e exponent" of a real field: implied decimals d when the
// field has no point, the scale factor when it has no exponent.
std::string RealText(const std::string& s, std::string_view field, int d, int scale) {
  // With d = 2 and no scale, "12345" becomes 12345e-2, that is 123.45, while "1.5E3" becomes 15e2
  // because its own point overrides d. With scale factor 1, "3.5" becomes 35e-2, that is 0.35.
  if (s.empty()) return "0";
  std::size_t i = 0;
  std::string out;
  if (s[i] == '+' || s[i] == '-') {
    if (s[i] == '-') out += '-';
    ++i;
  }
  std::string digits;
  bool point = false;
  int fraction = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
      if (point) ++fraction;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits.empty()) throw FormatError("field " + Quote(field) + " is not a number");
  long long exponent = 0;
  bool hasExponent = false;
  if (i < s.size()) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    // The exponent letter may be missing if a sign is there: "1.5+3" is 1500. EditExponent writes
    // three-digit exponents in this form, so such fields can be read back.
    if (c == 'E' || c == 'D' || c == 'Q') ++i;
    std::size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t ds = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i != s.size() || i == ds) throw FormatError("field " + Quote(field) + " is not a number");
    exponent = std::atoll(s.substr(start).c_str());
    hasExponent = true;
  }
  long long e10 = point ? -fraction : -d;
  e10 += hasExponent ? exponent : -scale;
  return out + digits + "e" + std::to_string(e10);
}

// Converts straight to T, so a float is rounded once from the decimal text and not a second time
// by way of a double.
template <class T>
T ToReal(const std::string& text, std::string_view field) {
  T v{};
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Below the smallest subnormal reads as 0; above the largest is an error.
    std::size_t e = text.find('e');
    if (e != std::string::npos && text[e + 1] == '-') return T(0);
    throw FormatError("field " + Quote(field) + " is out of the real range");
  }
  if (r.ec != std::errc() || r.ptr != text.data() + text.size())
    throw FormatError("field " + Quote(field) + " is not a number");
  return v;
}

// Leaves exactly len characters. A wider field keeps its rightmost ones, so "ABCDE" into length 3
// gives "CDE"; a narrower field is filled with blanks on the right.
void StoreText(const InList::Target& t, std::string_view field) {
  auto& s = *static_cast<std::string*>(t.p);
  std::size_t len = t.len;
  if (field.size() >= len)
    s = std::string(field.substr(field.size() - len));
  else
    s = std::string(field) + std::string(len - field.size(), ' ');
}

const char* KindName(FormatItem::Kind k) {
  switch (k) {
    case FormatItem::Kind::I:
      return "I";
    case FormatItem::Kind::F:
      return "F";
    case FormatItem::Kind::E:
      return "E";
    case FormatItem::Kind::D:
      return "D";
    default:
      return "A";
  }
}

// Supplies what Walk and Execute expect of Ops: scale, k, More, Data, Skip, NewRecord and Literal.
// It refers to the source and the list without owning them, so both must outlive it.
struct ReadOps {
  ReadOps(const RecordSource& n, const InList& l) : next(n), list(l) {}
  const RecordSource& next;
  const InList& list;
  std::size_t k = 0;
  int scale = 0;
  std::string rec;
  std::size_t pos = 0;

  void Fetch() {
    auto r = next();
    if (!r) throw FormatError("end of file");
    rec = std::move(*r);
    pos = 0;
  }
  bool More() const { return k < list.Targets().size(); }
  void Skip(int n) { pos += n; }
  void NewRecord() { Fetch(); }
  void Literal(const std::string&) { throw FormatError("quoted text in an input format"); }
  // A short record behaves as if blanks followed it: under (I2,I3) the record "12" gives 12 and 0.
  // The test on pos is needed because Skip may have moved past the end, where substr would throw.
  std::string Field(std::size_t w) {
    std::string f;
    if (pos < rec.size()) f = rec.substr(pos, w);
    if (f.size() < w) f.append(w - f.size(), ' ');
    pos += w;
    return f;
  }
  void Data(const FormatItem& it) {
    // The list position moves on before the type checks, so one descriptor uses exactly one
    // target.
    const InList::Target& t = list.Targets()[k++];
    using K = FormatItem::Kind;
    using T = InList::Kind;
    if (it.kind == K::A) {
      if (t.kind != T::Text) throw FormatError("A descriptor for a numeric variable");
      StoreText(t, Field(it.w ? it.w : t.len));
      return;
    }
    std::string field = Field(it.w);
    std::string s = Squeeze(field);
    if (it.kind == K::I) {
      if (t.kind != T::Int)
        throw FormatError(std::string("I descriptor for a ") +
                          (t.kind == T::Text ? "text" : "real") + " variable");
      *static_cast<int*>(t.p) = static_cast<int>(ParseIntegerText(s, field));
      return;
    }
    if (t.kind == T::Float)
      *static_cast<float*>(t.p) = ToReal<float>(RealText(s, field, it.d, scale), field);
    else if (t.kind == T::Double)
      *static_cast<double*>(t.p) = ToReal<double>(RealText(s, field, it.d, scale), field);
    else
      throw FormatError(std::string(KindName(it.kind)) + " descriptor for a " +
                        (t.kind == T::Text ? "text" : "integer") + " variable");
  }
};

// ---------------------------------------------------------------------------
// Output fields

std::string Stars(int w) { return std::string(static_cast<std::size_t>(w), '*'); }

// Right-justifies the text; one that is too long turns the whole field into asterisks instead of
// being cut, so 1234 in width 3 gives "***".
std::string PadLeft(const std::string& s, int w) {
  if (static_cast<int>(s.size()) > w) return Stars(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// Collects one record at a time in rec. NewRecord passes on a finished record; the last one stays
// here until FormattedWrite hands it over.
struct WriteOps {
  WriteOps(const RecordSink& p, const OutList& v) : put(p), values(v) {}
  const RecordSink& put;
  const OutList& values;
  std::size_t k = 0;
  int scale = 0;
  std::string rec;

  bool More() const { return k < values.size(); }
  void Skip(int n) { rec.append(static_cast<std::size_t>(n), ' '); }
  void NewRecord() {
    put(std::move(rec));
    // A moved-from string has no specified content, so it is cleared before the next record is
    // built.
    rec.clear();
  }
  void Literal(const std::string& s) { rec += s; }
  void Data(const FormatItem& it) {
    const OutValue& v = values[k++];
    using K = FormatItem::Kind;
    if (it.kind == K::A) {
      const auto* s = std::get_if<std::string>(&v.v);
      if (!s) throw FormatError("A descriptor for a numeric value");
      // A text too long for its width keeps its leftmost characters, unlike on input; a shorter
      // one is right-justified.
      if (it.w == 0)
        rec += *s;
      else if (static_cast<int>(s->size()) >= it.w)
        rec += s->substr(0, static_cast<std::size_t>(it.w));
      else
        rec += std::string(static_cast<std::size_t>(it.w) - s->size(), ' ') + *s;
      return;
    }
    if (it.kind == K::I) {
      const auto* i = std::get_if<long long>(&v.v);
      if (!i) throw FormatError("I descriptor for a non-integer value");
      rec += EditInteger(*i, it.w);
      return;
    }
    // Widening a float is exact, so the field shows the digits of the stored value: 0.1 held as
    // float prints as 0.100000001 under F12.9.
    double x;
    if (const auto* f = std::get_if<float>(&v.v))
      x = *f;
    else if (const auto* d = std::get_if<double>(&v.v))
      x = *d;
    else
      throw FormatError(std::string(KindName(it.kind)) + " descriptor for a non-real value");
    if (it.kind == K::F)
      rec += EditFixed(x, it.w, it.d, scale);
    else
      rec += EditExponent(x, it.w, it.d, it.e, scale, it.kind == K::E ? 'E' : 'D');
  }
};

// ---------------------------------------------------------------------------
// List-directed input

struct ListReader {
  explicit ListReader(const RecordSource& n) : next(n) {}
  const RecordSource& next;
  std::string rec;
  std::size_t pos = 0;
  bool started = false;
  bool ended = false;  // "/" met

  static bool Sep(char c) { return c == ' ' || c == '\t' || c == ','; }

  // Next value text; nullopt for a null value (empty between commas).
  std::optional<std::string> Token() {
    // The first record is fetched only when a value is wanted; ListRead uses the started flag to
    // see whether that has happened.
    if (!started) {
      Fetch();
      started = true;
    }
    // Blank records are passed over and values may continue on further records; running out of
    // records here is an error.
    while (true) {
      while (pos < rec.size() && (rec[pos] == ' ' || rec[pos] == '\t')) ++pos;
      if (pos < rec.size()) break;
      Fetch();
    }
    // A comma met here has no value before it, since the comma after a value was consumed with
    // that value. "1,,3" thus gives 1, a null value and 3.
    if (rec[pos] == ',') {
      ++pos;
      return std::nullopt;
    }
    if (rec[pos] == '/') {
      ended = true;
      return std::nullopt;
    }
    std::string t;
    if (rec[pos] == '\'' || rec[pos] == '"') {
      char q = rec[pos++];
      while (true) {
        if (pos >= rec.size()) throw FormatError("unterminated text value");
        char c = rec[pos++];
        if (c == q) {
          if (pos < rec.size() && rec[pos] == q) {
            t += q;
            ++pos;
            continue;
          }
          break;
        }
        t += c;
      }
      // Both kinds of quote get the same leading mark. It keeps quoted digits from being read as a
      // number and a quoted asterisk from being taken as a repeat count.
      t = "'" + t;  // marks a quoted value
    } else {
      while (pos < rec.size() && !Sep(rec[pos]) && rec[pos] != '/') t += rec[pos++];
    }
    // One comma after a value (with blanks around it) belongs to that value.
    while (pos < rec.size() && (rec[pos] == ' ' || rec[pos] == '\t')) ++pos;
    if (pos < rec.size() && rec[pos] == ',') ++pos;
    return t;
  }
  void Fetch() {
    auto r = next();
    if (!r) throw FormatError("end of file");
    rec = std::move(*r);
    pos = 0;
  }
};

// The token must not be empty, since its first character is inspected: Token returns at least one
// character for a value, and ListRead skips the empty value of a repeat such as "2*".
void StoreListValue(const InList::Target& t, const std::string& token) {
  using T = InList::Kind;
  if (t.kind == T::Text) {
    std::string s = token[0] == '\'' ? token.substr(1) : token;
    auto& out = *static_cast<std::string*>(t.p);
    // Keeps the leftmost characters, whereas StoreText keeps the rightmost for formatted input.
    out = s.substr(0, t.len);
    out.resize(t.len, ' ');
    return;
  }
  if (token[0] == '\'') throw FormatError("text value " + Quote(token.substr(1)) + " for a number");
  if (t.kind == T::Int) {
    *static_cast<int*>(t.p) = static_cast<int>(ParseIntegerText(token, token));
    return;
  }
  std::string text = RealText(token, token, 0, 0);
  if (t.kind == T::Float)
    *static_cast<float*>(t.p) = ToReal<float>(text, token);
  else
    *static_cast<double*>(t.p) = ToReal<double>(text, token);
}

std::string Shortest(double v, bool single) {
  char buf[64];
  auto r = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v))
                  : std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  // A whole number gets ".0" so that it still looks real. The letter n in the search set keeps nan
  // and inf unchanged.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------

Format ParseFormat(std::string_view text) { return Parser(text).Run(); }

// One record is taken before any item runs, so even an empty list consumes a record.
void FormattedRead(const Format& f, const RecordSource& next, const InList& list) {
  ReadOps ops(next, list);
  ops.Fetch();
  Execute(f, ops);
}

// Finished records go out as soon as they are complete. If a later item throws, those are already
// written and the partial record is not.
void FormattedWrite(const Format& f, const RecordSink& put, const OutList& values) {
  WriteOps ops(put, values);
  Execute(f, ops);
  put(std::move(ops.rec));
}

void ListRead(const RecordSource& next, const InList& list) {
  ListReader r(next);
  const auto& targets = list.Targets();
  std::size_t k = 0;
  while (k < targets.size() && !r.ended) {
    std::optional<std::string> tok = r.Token();
    // A slash ends the read, and the variables not yet reached keep their values.
    if (r.ended) break;
    if (!tok) {  // null value: the variable keeps its value
      ++k;
      continue;
    }
    std::size_t star = tok->find('*');
    // "3*1.5" fills three targets with 1.5, and "2*" leaves two targets as they are. A missing
    // count, as in "*5", reads as 0 and is refused.
    if ((*tok)[0] != '\'' && star != std::string::npos) {
      long long n = ParseIntegerText(tok->substr(0, star), *tok);
      if (n <= 0) throw FormatError("repeat count in " + Quote(*tok) + " is not positive");
      std::string value = tok->substr(star + 1);
      // A repeat count larger than the rest of the list simply stops at its end.
      for (long long i = 0; i < n && k < targets.size(); ++i, ++k)
        if (!value.empty()) StoreListValue(targets[k], value);
      continue;
    }
    StoreListValue(targets[k++], *tok);
  }
  if (!r.started) r.Fetch();  // an empty list still reads one record
}

// Each record starts with one blank and values are separated by one more, so 1 and 2.5 give " 1
// 2.5". Text is written without quotes.
std::string ListWrite(const OutList& values) {
  std::string rec = " ";
  bool first = true;
  for (const auto& v : values) {
    if (!first) rec += ' ';
    first = false;
    if (const auto* i = std::get_if<long long>(&v.v))
      rec += std::to_string(*i);
    else if (const auto* f = std::get_if<float>(&v.v))
      rec += Shortest(*f, true);
    else if (const auto* d = std::get_if<double>(&v.v))
      rec += Shortest(*d, false);
    else
      rec += std::get<std::string>(v.v);
  }
  return rec;
}

std::string EditInteger(long long v, int w) { return PadLeft(std::to_string(v), w); }

// The scale factor multiplies the value itself, so 0.5 under 2P prints as 50.
std::string EditFixed(double v, int w, int d, int scale) {
  if (!std::isfinite(v)) return PadLeft(std::isnan(v) ? "NaN" : (v < 0 ? "-Inf" : "Inf"), w);
  double x = v * std::pow(10.0, scale);
  char buf[512];
  // The # flag keeps the decimal point when d is 0, so 3 prints as "3." and can be told from an
  // integer.
  int n = std::snprintf(buf, sizeof buf, d == 0 ? "%#.*f" : "%.*f", d, x);
  if (n < 0 || n >= static_cast<int>(sizeof buf)) return Stars(w);
  std::string s(buf, static_cast<std::size_t>(n));
  if (static_cast<int>(s.size()) > w) {
    // The zero before the point is given up only when the field is too narrow: 0.25 under F3.2
    // becomes ".25".
    if (s.rfind("0.", 0) == 0)
      s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0)
      s.erase(1, 1);
  }
  return PadLeft(s, w);
}

std::string EditExponent(double v, int w, int d, int e, int scale, char letter) {
  if (!std::isfinite(v)) return PadLeft(std::isnan(v) ? "NaN" : (v < 0 ? "-Inf" : "Inf"), w);
  // Significant digits and their place around the point for the scale factor.
  int sig = scale > 0 ? d + 1 : d + scale;
  // Beyond these limits no significant digit would be left, or more digits would be needed before
  // the point than are formed.
  if (sig <= 0 || scale > d + 1) return Stars(w);
  char buf[64];
  // Rounding is done here, on exactly sig digits and without the sign. With 1234.56 and d = 4,
  // scale 0 gives digits 1235 and x = 3, scale 1 gives 12346 and x = 3.
  std::snprintf(buf, sizeof buf, "%.*e", sig - 1, std::fabs(v));
  std::string m(buf);
  std::size_t epos = m.find('e');
  int x = std::atoi(m.c_str() + epos + 1);
  std::string digits;
  for (std::size_t i = 0; i < epos; ++i)
    if (m[i] != '.') digits += m[i];
  bool zero = v == 0.0;
  std::string body;
  int expOut;
  // A positive scale puts that many digits before the point and lowers the exponent to match: the
  // 12346 above becomes 1.2346E+03. Otherwise the digits follow "0." and -scale zeros, so 1235
  // becomes 0.1235E+04. Zero takes exponent 0 in both cases.
  if (scale > 0) {
    body = digits.substr(0, static_cast<std::size_t>(scale)) + "." +
           digits.substr(static_cast<std::size_t>(scale));
    expOut = zero ? 0 : x - scale + 1;
  } else {
    body = "0." + std::string(static_cast<std::size_t>(-scale), '0') + digits;
    expOut = zero ? 0 : x + 1 - scale;
  }
  std::string ex;
  int ax = std::abs(expOut);
  char sign = expOut < 0 ? '-' : '+';
  // An explicit exponent width is binding: the exponent is filled with zeros up to e digits, and
  // one that needs more turns the field into asterisks.
  if (e > 0) {
    std::string digs = std::to_string(ax);
    if (static_cast<int>(digs.size()) > e) return Stars(w);
    ex = std::string(1, letter) + sign +
         std::string(static_cast<std::size_t>(e) - digs.size(), '0') + digs;
  } else if (ax <= 99) {
    std::snprintf(buf, sizeof buf, "%c%c%02d", letter, sign, ax);
    ex = buf;
  } else if (ax <= 999) {
    // Three exponent digits take the place of the letter, so the length stays the same: 1e-120
    // with d = 4 gives 0.1000-119.
    std::snprintf(buf, sizeof buf, "%c%03d", sign, ax);
    ex = buf;
  } else {
    return Stars(w);
  }
  std::string s = (std::signbit(v) && !zero ? "-" : "") + body + ex;
  // For a scale of zero or less the leading 0 carries no digit of the value and may be dropped to
  // save a column: 0.1235E+04 fits width 9 as .1235E+04.
  if (static_cast<int>(s.size()) > w && scale <= 0) {
    std::size_t z = s.find("0.");
    if (z != std::string::npos) s.erase(z, 1);
  }
  return PadLeft(s, w);
}

}  // namespace engine
