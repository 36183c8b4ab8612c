/*
 * Reads RUMP spectra in two forms, a binary one made of records of big-endian words and a text one
 * made of keyword lines. ReadRUMP_RBSFile tries the binary form first with the messages only
 * recorded, then the text form, and copies the projectile and set-up to the caller only from an
 * attempt that succeeded; the counts go straight into the caller's spectrum. The binary reader
 * acts on each record by its type and passes the data behind a spectrum header to
 * ReadRUMP_DataRecords. Both forms collect scale, shift and angles in a TRumpFinal and apply them
 * after reading, so their place in the file does not matter.
 */
#include "formats/spectra/RUMPFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>

#include "core/Constants.h"
#include "core/FileUtils.h"
#include "core/MessageDlgX.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "core/Utf8.h"
#include "formats/idf/IDFQuantities.h"

namespace {

constexpr double DegToRad = std::numbers::pi / 180.0;
// Channels kept of a spectrum: 0 .. MaxRumpChannels - 1.
constexpr int MaxRumpChannels = 8192;
// 1024 data words plus the three words for length, type and checksum.
constexpr int MaxRecordLength = 1027;
constexpr int MaxDecodedValues = 1024;

const char* const CorruptError = "File is corrupt.";
const char* const UnknownCompressionError = "Unknown data compression method.";

// Geometry codes of both forms.
enum : int { RumpCornell = 0, RumpIBM = 1, RumpGeneral = 2 };

std::string UpperCase(std::string_view S) {
  std::string u(S);
  // Only a to z are changed, so the bytes of UTF-8 characters pass unaltered and the locale has no
  // influence.
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// Switches the message object to recording for one scope.
class TRecordMessages {
 public:
  // The flag and the error count are saved before the switch, so the destructor can restore both,
  // also when the read throws.
  TRecordMessages() {
    if (MessageDlgX == nullptr) return;
    FShow = MessageDlgX->ShowMessage;
    FErrors = MessageDlgX->ErrorCount();
    MessageDlgX->ShowMessage = false;
  }
  // The errors of the attempt stay in the record only: they count as none.
  ~TRecordMessages() {
    if (MessageDlgX == nullptr) return;
    MessageDlgX->ShowMessage = FShow;
    MessageDlgX->SetErrorCount(FErrors);
  }
  TRecordMessages(const TRecordMessages&) = delete;
  TRecordMessages& operator=(const TRecordMessages&) = delete;

 private:
  bool FShow = true;
  int FErrors = 0;
};

// A real channel shift rounded to whole channels (halves to even); shifts
// beyond the spectrum are held at one spectrum length.
int RoundedShift(double Shift) {
  constexpr double limit = MaxSpectrumChannel + 1;
  // NaN and infinity must go before the cast, and the clamp keeps the rest within int. 2.5 rounds
  // to 2 and 3.5 to 4.
  if (!std::isfinite(Shift)) return 0;
  return static_cast<int>(std::nearbyint(std::clamp(Shift, -limit, limit)));
}

// Shifts the counts by whole channels; those moved beyond the channels a
// RUMP spectrum keeps are dropped.
void ShiftChannels(TSpectrum& Spectrum, double Shift) {
  Spectrum.Shift(RoundedShift(Shift));
  // Cut after the shift, not before, because a count is kept or dropped by the channel where it
  // lands.
  if (Spectrum.HighChannel() > MaxRumpChannels - 1) Spectrum.Set_HighChannel(MaxRumpChannels - 1);
}

// The scale, shift and angles that both forms apply once the file is read.
struct TRumpFinal {
  // The defaults 1 and 0 leave the counts unchanged when the file gives neither scale nor shift.
  double ScaleFactor = 1;
  double ChannelShift = 0;
  double Tilt = 0;      // rad
  double Detector = 0;  // rad, from the direction back along the beam
  double Exit = 0;      // rad, the stored exit angle of the general geometry
  // The text form starts from this default, while the binary reader sets the IBM geometry before
  // its first record.
  int Geometry = RumpGeneral;
};

void SetAngles(const TRumpFinal& V, TSetup& Setup) {
  // The stored exit angle holds only for the general geometry. For tilt 7° and detector 10° the
  // IBM geometry gives 7 + 10 = 17°, and the Cornell geometry arccos(0.9925 * 0.9848), about
  // 12.2°.
  double exit = V.Exit;
  if (V.Geometry == RumpCornell)
    exit = arccosX(std::cos(V.Tilt) * std::cos(V.Detector));
  else if (V.Geometry == RumpIBM)
    exit = V.Tilt + V.Detector;
  // Alpha takes the magnitude of the tilt, but the exit angle above was formed with its sign: a
  // tilt of -7° and a detector at 10° give 3° in the IBM geometry.
  Setup.SetAlpha(std::abs(V.Tilt));
  // A detector angle of 10° becomes a theta of 170°.
  Setup.SetTheta(std::numbers::pi - V.Detector);
  Setup.SetBeta(exit);
}

// End of acquisition from its start and the real time, to whole milliseconds.
void SetEndAcquisition(TSpectrum& Spectrum, double RealTime) {
  // A start of 0 means that none is known. The binary reader calls this after the time record and
  // after the date record, so whichever comes second completes the end time.
  if (Spectrum.StartAcquisition != 0 && RealTime > 0 && std::isfinite(RealTime))
    Spectrum.EndAcquisition =
        Spectrum.StartAcquisition + std::nearbyint(RealTime * 1000.0) / 86400000.0;
}

// Data word i as a finite real; false when the record is too short or the
// word is no finite number.
bool RealAt(const TRumpRecord& R, std::size_t i, double& Value) {
  // Value is written even when the word proves not to be finite, so callers must go by the result.
  if (i >= R.Data.size()) return false;
  Value = Word2Real(R.Data[i]);
  return std::isfinite(Value);
}

bool IntegerAt(const TRumpRecord& R, std::size_t i, int& Value) {
  if (i >= R.Data.size()) return false;
  Value = Word2Integer(R.Data[i]);
  return true;
}

// The bytes of the data words in file order.
std::vector<std::uint8_t> DataBytes(const TRumpRecord& R) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(R.Data.size() * 4);
  // Highest byte first, which undoes Word2Word, so text and packed differences can be walked byte
  // by byte.
  for (std::uint32_t w : R.Data)
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes.push_back(static_cast<std::uint8_t>(w >> shift));
  return bytes;
}

// Stores the values of a plain data record from channel Stored on.
void StoreValues(const TRumpRecord& R, bool Reals, TSpectrum& Spectrum, int& Stored,
                 bool& TooManyPoints) {
  for (std::uint32_t w : R.Data) {
    if (Stored < MaxRumpChannels)
      Spectrum.Set_Data(Stored, Reals ? Word2Real(w) : static_cast<double>(Word2Integer(w)));
    else
      TooManyPoints = true;
    // Counting goes on beyond the kept channels because ReadRUMP_DataRecords compares Stored with
    // the channel count of the header to find the end of the data. The limit prevents an overflow
    // of the int.
    if (Stored < std::numeric_limits<int>::max()) ++Stored;
  }
}

bool AllFinite(const TRumpRecord& R) {
  return std::all_of(R.Data.begin(), R.Data.end(),
                     [](std::uint32_t w) { return std::isfinite(Word2Real(w)); });
}

// Up to three runs of at most four digits separated by Sep: their values
// and lengths; false for any other text.
bool ScanFields(std::string_view S, char Sep, int (&Value)[3], int (&Digits)[3], int& Count) {
  Count = 0;
  std::size_t pos = 0;
  while (Count < 3) {
    const std::size_t start = pos;
    int v = 0;
    // A fifth digit is left to the separator test below and fails it, so "20245" is rejected
    // instead of being split.
    while (pos < S.size() && S[pos] >= '0' && S[pos] <= '9' && pos - start < 4)
      v = v * 10 + (S[pos++] - '0');
    if (pos == start) return false;
    Value[Count] = v;
    Digits[Count++] = static_cast<int>(pos - start);
    if (pos == S.size()) return true;
    if (S[pos++] != Sep) return false;
  }
  // Reached when a separator follows the third field, as in "1-2-3-".
  return false;
}

}  // namespace

// --- Words and records -------------------------------------------------------

std::uint32_t Word2Word(const std::uint8_t* Bytes) {
  // The byte order is fixed whatever the machine: 00 00 01 02 gives 258.
  return (std::uint32_t{Bytes[0]} << 24) | (std::uint32_t{Bytes[1]} << 16) |
         (std::uint32_t{Bytes[2]} << 8) | std::uint32_t{Bytes[3]};
}

// The bits are kept and only read differently: 0xFFFFFFFF is -1.
std::int32_t Word2Integer(std::uint32_t Word) { return std::bit_cast<std::int32_t>(Word); }

// Takes the bits as a single-precision number, not the integer's value: 0x3F800000 is 1.0.
double Word2Real(std::uint32_t Word) { return std::bit_cast<float>(Word); }

bool TRumpWordFile::Open(const std::string& FileName) {
  // Cleared first, so a failed open leaves no words of an earlier file behind.
  FWords.clear();
  FPos = 0;
  // A folder opens as a stream whose first read throws: only files are read.
  if (!IsReadableFile(FileName)) return false;
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return false;
  std::vector<std::uint8_t> bytes;
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return false;
  }
  if (in.bad()) return false;
  SetBytes(bytes);
  return true;
}

void TRumpWordFile::SetBytes(const std::vector<std::uint8_t>& Bytes) {
  FWords.clear();
  FPos = 0;
  FWords.reserve(Bytes.size() / 4);
  // One to three bytes left over at the end form no word and are dropped.
  for (std::size_t i = 0; i + 4 <= Bytes.size(); i += 4) FWords.push_back(Word2Word(&Bytes[i]));
}

bool TRumpWordFile::ReadWord(std::uint32_t& Word) {
  if (Eof()) return false;
  Word = FWords[FPos++];
  return true;
}

void ReadRump_Record(TRumpWordFile& F, TRumpRecord& Record, bool& Error) {
  // Set at the start and cleared only on the last line, so every early return reports a failed
  // read.
  Error = true;
  Record.Data.clear();
  std::uint32_t w = 0;
  if (!F.ReadWord(w)) return;
  Record.RecordLength = Word2Integer(w);
  // The length counts itself, the type and the checksum: 3 is a record without data, 8 one with
  // five data words. Testing it before the resize keeps a foreign file from asking for a huge
  // buffer; a text starting with "BEAM" gives 0x4245414D, far above 1027.
  if (Record.RecordLength < 3 || Record.RecordLength > MaxRecordLength) return;
  if (!F.ReadWord(w)) return;
  Record.RecordType = Word2Integer(w);
  Record.Data.resize(static_cast<std::size_t>(Record.RecordLength - 3));
  for (std::uint32_t& d : Record.Data)
    if (!F.ReadWord(d)) return;
  if (!F.ReadWord(Record.Checksum)) return;
  Error = false;
}

bool Record2String(const TRumpRecord& Record, std::string& Text) {
  Text.clear();
  int count = 0;
  if (!IntegerAt(Record, 0, count) || count < 0) return false;
  const std::vector<std::uint8_t> bytes = DataBytes(Record);
  // IntegerAt has shown that the count word exists, so there are at least 4 bytes and the unsigned
  // subtraction cannot wrap.
  if (static_cast<std::size_t>(count) > bytes.size() - 4) return false;
  std::string text;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t b = bytes[4 + static_cast<std::size_t>(i)];
    // Bytes from 0x80 on are taken as the character of the same code, so 0xB5 becomes the two
    // UTF-8 bytes of µ.
    if (b < 0x80)
      text += static_cast<char>(b);
    else
      text += Utf8Encode(b);
  }
  Text = Trim(text);
  return true;
}

void ParseLTCT(const std::string& Text, double& ClockTime, double& LiveTime) {
  // A missing part sets its time to 0 instead of keeping the earlier value.
  if (!ParseValue(Text, "LT=", LiveTime)) LiveTime = 0;
  if (!ParseValue(Text, "CT=", ClockTime)) ClockTime = 0;
}

TDateTime ParseDateTime(const std::string& Text) {
  const std::string s = Trim(Text);
  const std::size_t blank = s.find(' ');
  // Without a blank, find gives npos and substr takes the whole text. The view points into s,
  // which must live as long as date is used.
  const std::string_view date = std::string_view(s).substr(0, blank);
  const std::string time = blank == std::string::npos ? std::string() : Trim(s.substr(blank));
  int v[3] = {}, digits[3] = {}, count = 0;
  int year = 0, month = 0, day = 0;
  // The separator and the place of the four-digit field settle the order: 2004-03-05 is year,
  // month, day and 03/05/2004 is month, day, year. A two-digit year fits neither and gives 0.
  if (ScanFields(date, '-', v, digits, count) && count == 3 && digits[0] == 4) {
    year = v[0], month = v[1], day = v[2];
  } else if (ScanFields(date, '/', v, digits, count) && count == 3 && digits[2] == 4) {
    month = v[0], day = v[1], year = v[2];
  } else {
    return 0;
  }
  int t[3] = {}, tdigits[3] = {}, tcount = 0;
  // ScanFields has to run before tcount and tdigits are looked at, which the order of the || terms
  // ensures. "14:30" leaves the seconds at 0, and an empty time means midnight.
  if (!time.empty() && (!ScanFields(time, ':', t, tdigits, tcount) || tcount < 2 ||
                        std::any_of(tdigits, tdigits + tcount, [](int d) { return d > 2; })))
    return 0;
  TDateTime value = 0;
  if (!TryEncodeDateTime(year, month, day, t[0], t[1], t[2], 0, value)) return 0;
  return value;
}

bool UncompressDifferential(TRumpRecord& Record, int Count) {
  if (Record.Data.empty()) return false;
  // Count is the number of channels still wanted, so with 1500 outstanding one record yields 1024
  // values and the next 476. At least two values are decoded even when fewer are wanted.
  const int n = std::max(std::min(Count, MaxDecodedValues), 2);
  const std::vector<std::uint8_t> bytes = DataBytes(Record);
  std::vector<std::uint32_t> values;
  values.reserve(static_cast<std::size_t>(n));
  // 32-bit arithmetic that wraps, as the words themselves do.
  std::uint32_t value = Record.Data[0];
  values.push_back(value);
  std::size_t p = 4;
  const auto have = [&](std::size_t k) { return p + k <= bytes.size(); };
  while (static_cast<int>(values.size()) < n) {
    if (!have(1)) return false;
    // Any byte but 0x80 is a signed difference from -127 to 127: after 100, the byte 0xFF gives
    // 99.
    if (bytes[p] != 0x80) {
      value += static_cast<std::uint32_t>(static_cast<std::int8_t>(bytes[p]));
      p += 1;
    } else if (!have(2)) {
      return false;
    } else if (bytes[p + 1] != 0x80) {
      if (!have(3)) return false;
      // One 0x80 announces a signed 16-bit difference, high byte first: 80 01 00 adds 256.
      const auto delta = static_cast<std::int16_t>((bytes[p + 1] << 8) | bytes[p + 2]);
      value += static_cast<std::uint32_t>(delta);
      p += 3;
    } else {
      // Two 0x80 bytes and a third byte that is skipped come before a full 32-bit count, which
      // replaces the running value; the whole code takes 7 bytes.
      if (!have(7)) return false;
      value = Word2Word(&bytes[p + 3]);
      p += 7;
    }
    values.push_back(value);
  }
  // The record is changed only now that all values are decoded. It becomes a plain integer record,
  // which the caller stores like any other of type 19.
  Record.RecordType = 19;
  Record.Data = std::move(values);
  Record.RecordLength = static_cast<std::int32_t>(Record.Data.size()) + 3;
  return true;
}

void ReadRUMP_DataRecords(TRumpWordFile& F, int N, int DataKind, TSpectrum& Spectrum, bool& Error,
                          std::string& ErrorText, bool& TooManyPoints) {
  Spectrum.ResetData();
  int stored = 0;
  TRumpRecord record;
  // At least one data record is read, even when N is 0 or negative.
  do {
    ReadRump_Record(F, record, Error);
    if (Error) return;
    // Type 17 takes its coding from the header: kind 0 makes it 18 (reals), 1 makes it 19
    // (integers) and 2 makes it 20 (differences). This must precede the unpacking, which turns 20
    // into 19 for the tests that follow.
    if (record.RecordType == 17) record.RecordType = 18 + DataKind;
    if (record.RecordType == 20 && !UncompressDifferential(record, N - stored)) {
      Error = true;
      ErrorText = CorruptError;
      return;
    }
    if (record.RecordType == 18) {
      // Checked over the whole record before storing, so a record with an infinite or undefined
      // number adds no counts at all.
      if (!AllFinite(record)) {
        Error = true;
        ErrorText = CorruptError;
        return;
      }
      StoreValues(record, true, Spectrum, stored, TooManyPoints);
    } else if (record.RecordType == 19) {
      StoreValues(record, false, Spectrum, stored, TooManyPoints);
    } else {
      Error = true;
      ErrorText = UnknownCompressionError;
      return;
    }
  } while (stored < N);
}

// --- Binary form -------------------------------------------------------------

void ReadRUMP_Binary_RBSFile(TElement& Projectile, TSetup& Setup, TSpectrum& Spectrum,
                             bool& Error) {
  TRumpFinal final;
  final.Geometry = RumpIBM;
  // The two factors of NdO come from different records. Each of those cases forms the product
  // anew, so it is complete once both have been read, in either order, and 0 until then.
  double particles = 0, solidAngle = 0;
  bool tooManyPoints = false;
  std::string errorText;
  Error = false;

  TRumpWordFile f;
  if (!f.Open(Spectrum.Name)) {
    Error = true;
    if (MessageDlgX) MessageDlgX->ShowReadFileError(Spectrum.Name, FileOpenProblem(Spectrum.Name));
    return;
  }
  // Only notes the failure: the case must still break, and the loop condition then ends the
  // reading.
  const auto fail = [&](const char* Text) {
    Error = true;
    errorText = Text;
  };

  TRumpRecord r;
  do {
    ReadRump_Record(f, r, Error);
    if (Error) break;
    switch (r.RecordType) {
      case 0: {
        if (r.Data.empty() || r.Data[0] != RumpIdentification)
          fail("RUMP data file format is not valid.");
        break;
      }
      // Known types whose contents are not used; listing them keeps them out of the warning in the
      // default case.
      case 1:
      case 2:
      case 257:
        break;
      case 16:
      case 32: {
        int kind = 0, n = 0, spectra = 1;
        // Only type 32 states the number of spectra in a third word; for type 16 the preset 1
        // holds.
        if (!IntegerAt(r, 0, kind) || !IntegerAt(r, 1, n) ||
            (r.RecordType == 32 && !IntegerAt(r, 2, spectra))) {
          fail(CorruptError);
          break;
        }
        if (n > MaxRumpChannels) tooManyPoints = true;
        if (kind > 2) {
          fail("The data compression method is not known.");
          break;
        }
        if (spectra > 1) {
          fail("More than one spectrum per file is not possible.");
          break;
        }
        // Takes the data records from the same file position, so the loop goes on with the record
        // behind the spectrum.
        ReadRUMP_DataRecords(f, n, kind, Spectrum, Error, errorText, tooManyPoints);
        break;
      }
      // ReadRUMP_DataRecords consumes the data records behind a header until its channels are
      // read, so one met here belongs to no header.
      case 17:
      case 18:
      case 19:
      case 20:
      case 21:
        fail(CorruptError);
        break;
      case 121:
      case 288: {
        int geometry = 0;
        double tilt = 0, detector = 0, exit = 0, omega = 0;
        if (!IntegerAt(r, 0, geometry) || !RealAt(r, 1, tilt) || !RealAt(r, 2, detector) ||
            !RealAt(r, 3, exit) || !RealAt(r, 4, omega)) {
          fail(CorruptError);
          break;
        }
        final.Geometry = geometry == 0 ? RumpCornell : geometry == 1 ? RumpIBM : RumpGeneral;
        final.Tilt = tilt * DegToRad;
        final.Detector = detector * DegToRad;
        final.Exit = exit * DegToRad;
        solidAngle = omega * 0.001;
        Setup.NdO = particles * solidAngle;
        break;
      }
      case 258:
      case 259: {
        std::string text;
        if (!Record2String(r, text)) {
          fail(CorruptError);
          break;
        }
        if (r.RecordType == 258)
          ParseLTCT(text, Setup.TReal, Setup.TLive);
        else
          Spectrum.StartAcquisition = ParseDateTime(text);
        SetEndAcquisition(Spectrum, Setup.TReal);
        break;
      }
      case 272:
        if (!RealAt(r, 0, final.ScaleFactor)) fail(CorruptError);
        break;
      case 273: {
        double energy = 0, mass = 0, charge = 0;
        int z = 0, chargeState = 0;
        if (!RealAt(r, 0, energy) || !IntegerAt(r, 1, z) || !RealAt(r, 2, mass) ||
            !IntegerAt(r, 3, chargeState) || !RealAt(r, 4, charge)) {
          fail(CorruptError);
          break;
        }
        Setup.E0 = energy * 1000.0;
        Projectile.Z = z;
        Projectile.Name = ListOfElements ? ListOfElements->ElementName(z) : "XX";
        Projectile.M = 0;
        // RealAt has made sure that the mass is finite and the bound keeps the cast within int; a
        // mass of 4.0026 asks for isotope 4.
        if (ListOfElements && std::abs(mass) < 1e6)
          Projectile.M = ListOfElements->IsotopeM(z, static_cast<int>(std::nearbyint(mass)));
        if (IsUnknownElement(Projectile.Name)) {
          fail("Accelerator parameters are corrupt.");
          break;
        }
        // Without a charge state the collected charge gives no particle count.
        if (chargeState > 0) particles = charge * 1e-6 / kElementaryCharge / chargeState;
        Setup.NdO = particles * solidAngle;
        break;
      }
      case 274: {
        double a = 0, b = 0, fwhm = 0;
        if (!RealAt(r, 0, a) || !RealAt(r, 1, b) || !RealAt(r, 2, final.ChannelShift) ||
            !RealAt(r, 3, fwhm)) {
          fail(CorruptError);
          break;
        }
        Setup.Calibration.Seta(a);
        Setup.Calibration.Setb(b);
        Setup.SSDEnergyResolution.SetFWHM(fwhm);
        break;
      }
      default:
        if (MessageDlgX)
          MessageDlgX->ShowWarning(
              "Unknown data record encountered",
              ConcatWords("An unknown data record was encountered in file", Spectrum.Name, ".") +
                  "\r\n" +
                  ConcatWords("Record number:", std::to_string(r.RecordType),
                              ". This record is ignored."));
        break;
    }
  } while (!Error && !f.Eof());

  // Waits for the last record because ReadRUMP_DataRecords resets the counts when it starts, which
  // would undo anything applied earlier. It runs after a failure too; ReadRUMP_RBSFile then clears
  // the spectrum before the text attempt.
  Spectrum.Scale(final.ScaleFactor);
  ShiftChannels(Spectrum, final.ChannelShift);
  SetAngles(final, Setup);

  if (!MessageDlgX) return;
  if (Error) MessageDlgX->ShowReadFileError(Spectrum.Name, errorText);
  if (tooManyPoints) MessageDlgX->ShowTooManyPointsWarning(Spectrum.Name, MaxRumpChannels);
}

// --- ASCII form ----------------------------------------------------------------

namespace {

// ASCII reader for one call; Recognised tells whether any keyword was met.
void ReadASCII(TElement& Projectile, TSetup& Setup, TSpectrum& Spectrum, bool& Error,
               bool& Recognised) {
  TRumpFinal final;
  double charge = 0, particles = 0, current = 0, solidAngle = 0;
  // With 1 as the default, a file that names no charge state still gets a particle count from its
  // charge.
  int chargeState = 1;
  bool tooManyPoints = false;
  Error = false;
  Recognised = false;

  TFreeFormatReader f;
  if (!f.Open(Spectrum.Name)) {
    Error = true;
    if (MessageDlgX) MessageDlgX->ShowReadFileError(Spectrum.Name, FileOpenProblem(Spectrum.Name));
    return;
  }

  std::string line;
  while (!Error && f.ReadLine(line)) {
    const std::string key = UpperCase(Trim(line));
    // Compares only the start of the trimmed line, so "Theta 7" meets "THE". A keyword ending in a
    // blank needs a parameter, since trimming has removed any blank at the end of the line.
    const auto is = [&](std::string_view Keyword) {
      if (key.rfind(Keyword, 0) != 0) return false;
      Recognised = true;
      return true;
    };
    std::string keyword;
    double value = 0, value2 = 0;
    bool bad = false;
    // The number after the keyword word; false when there is none.
    const auto number = [&]() {
      // A line with a bad number still counts as recognised, but its setting keeps the earlier
      // value and no error is raised.
      StrToKeywordParam(line, keyword, value, bad);
      return !bad;
    };
    // The word after the keyword word.
    const auto word = [&]() {
      std::string first, rest, second, tail;
      StrToSubStr(line, first, rest);
      StrToSubStr(rest, second, tail);
      return second;
    };

    if (is("BEAM ")) {
      std::string ion = word();
      // Each plus sign is one charge: "4He++" gives state 2 and leaves "4He" for ParseIsotope.
      // Without a plus sign the earlier state stays.
      const auto plus = std::count(ion.begin(), ion.end(), '+');
      ion.erase(std::remove(ion.begin(), ion.end(), '+'), ion.end());
      if (plus >= 1) chargeState = static_cast<int>(plus);
      std::string symbol;
      int a = 0;
      ParseIsotope(ion, symbol, a);
      const int z = ListOfElements && !symbol.empty() ? ListOfElements->ElementZ(symbol) : -1;
      // An unknown symbol gives no positive z, and the projectile then keeps its values.
      if (z > 0) {
        Projectile.Z = z;
        Projectile.Name = ListOfElements->ElementName(z);
        Projectile.M =
            a >= 1 ? ListOfElements->IsotopeM(z, a) : ListOfElements->IsotopeAbundantM(z);
      }
    }
    // The energy is kept in keV: 2 MeV become 2000.
    if (is("MEV ") && number()) Setup.E0 = value * 1000.0;
    if (is("CONV")) {
      StrToKeywordParam2(line, keyword, value, value2, bad);
      if (!bad) {
        Setup.Calibration.Seta(value);
        Setup.Calibration.Setb(value2);
        // The line gives two coefficients, so the third is set to 0 instead of keeping a former
        // value.
        Setup.Calibration.Setc(0);
      }
    }
    if (is("FWHM ") && number()) Setup.SSDEnergyResolution.SetFWHM(value);
    if (is("GEOM")) {
      const std::string g = UpperCase(word());
      if (g.find("CORNELL") != std::string::npos) final.Geometry = RumpCornell;
      if (g.find("IBM") != std::string::npos) final.Geometry = RumpIBM;
      if (g.find("GENERAL") != std::string::npos) final.Geometry = RumpGeneral;
    }
    if (is("THE") && number()) final.Tilt = value * DegToRad;
    if (is("PSI ") && number()) final.Exit = value * DegToRad;
    if (is("PHI ") && number()) final.Detector = value * DegToRad;
    if (is("OMEGA ") && number()) solidAngle = value * 0.001;
    if (is("CHARGE") && number()) {
      charge = value * 1e-6;
      particles = charge / kElementaryCharge;
    }
    if (is("CURR") && number()) current = value * 1e-9;
    if (is("COR") && number()) final.ScaleFactor = value;
    if (is("CHOFF ") && number()) final.ChannelShift = value;
    if (is("SWALLOW")) {
      // The counts follow to the end of the file.
      int j = 0;
      while (!f.SeekEof() && j < MaxRumpChannels) {
        // Nothing but numbers may follow the keyword; any other text makes the whole read fail.
        if (!f.ReadReal(value)) {
          Error = true;
          break;
        }
        Spectrum.Set_Data(j++, value);
      }
      // Something still left after 8192 counts means surplus channels. After an error the rest of
      // the file says nothing about that, so the test is skipped.
      if (!Error && !f.SeekEof()) tooManyPoints = true;
      // Leaves the line loop, so no keyword is looked for behind the counts.
      break;
    }
  }

  SetAngles(final, Setup);
  // Divided by the charge state only here, because the beam line may come after the charge line.
  // When a factor is missing, NdO is left alone.
  if (particles > 0 && solidAngle > 0 && chargeState > 0)
    Setup.NdO = particles * solidAngle / chargeState;
  if (charge > 0 && current > 0) {
    // The text form has no times, so both are derived from charge and current: 10 µC at 20 nA give
    // 1e-5 / 2e-8 = 500 s.
    Setup.TReal = charge / current;
    Setup.TLive = Setup.TReal;
  }
  if (final.ChannelShift != 0) ShiftChannels(Spectrum, final.ChannelShift);
  if (final.ScaleFactor != 1) Spectrum.Scale(final.ScaleFactor);

  if (!MessageDlgX) return;
  if (Error) MessageDlgX->ShowReadFileError(Spectrum.Name);
  if (tooManyPoints) MessageDlgX->ShowTooManyPointsWarning(Spectrum.Name, MaxRumpChannels);
}

}  // namespace

void ReadRUMP_ASCII_RBSFile(TElement& Projectile, TSetup& Setup, TSpectrum& Spectrum, bool& Error) {
  // The flag is dropped here, so a caller of this function gets no error for a file without
  // keywords; ReadRUMP_RBSFile makes that test.
  bool recognised = false;
  ReadASCII(Projectile, Setup, Spectrum, Error, recognised);
}

// --- Both forms ------------------------------------------------------------------

void ReadRUMP_RBSFile(TElement& Projectile, TSetup& Setup, TSpectrum& Spectrum, bool& Error) {
  {
    // The binary reader fills in fields as it meets the records, so a failure half-way would leave
    // the caller's objects mixed if it worked on them directly.
    TElement projectile;
    TSetup setup;
    {
      // Its scope ends before the text attempt: failing as binary is normal for a text file and
      // stays silent, while messages about the text form are shown again.
      TRecordMessages recording;
      ReadRUMP_Binary_RBSFile(projectile, setup, Spectrum, Error);
    }
    if (!Error) {
      Projectile.SetEqual(&projectile, false);
      Setup.SetEqual(&setup);
      return;
    }
  }
  // Fresh objects, so values set by the failed binary attempt do not get into the result of the
  // text form.
  TElement projectile;
  TSetup setup;
  // Nothing of the failed binary attempt stays in the spectrum.
  Spectrum.ResetData();
  bool recognised = false;
  ReadASCII(projectile, setup, Spectrum, Error, recognised);
  if (Error) return;
  // A file of neither form: no keyword, no counts.
  if (!recognised) {
    Error = true;
    if (MessageDlgX)
      MessageDlgX->ShowReadFileError(
          Spectrum.Name,
          "The file is no RUMP RBS file: it holds neither the records of the binary form nor "
          "a keyword of the text form.");
    return;
  }
  Projectile.SetEqual(&projectile, false);
  Setup.SetEqual(&setup);
}

void ReadRUMP_Spectrum(TSpectrum& Spectrum, double& RealTime, double& LiveTime, bool& Error) {
  TElement projectile;
  TSetup setup;
  // When both forms fail, ReadRUMP_RBSFile does not touch setup, so the caller's times come back
  // as they went in.
  setup.TReal = RealTime;
  setup.TLive = LiveTime;
  ReadRUMP_RBSFile(projectile, setup, Spectrum, Error);
  RealTime = setup.TReal;
  LiveTime = setup.TLive;
}
