// Fuzz target: arbitrary bytes imported as a measured spectrum in every
// format, the CAM reading server and the import plug-in being stand-ins of
// the fuzz build. Nothing may crash or hang; a refused or cancelled import
// leaves the setup, the incident ion and the spectrum exactly as they were;
// an import that is taken holds only possible values: counts whole enough,
// finite and not negative, times that form a valid pair, channels within
// the model's limits.

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "formats/spectra/CAMFile.h"
#include "formats/spectra/SpectrumImportFile.h"
#include "formats/spectra/SpectrumValues.h"
#include "physics/nuclear/Element.h"
#include "simulation/Setup.h"

namespace {

std::string FileName;
TListOfElements Elements;
TPath FuzzPath;

void Check(bool Condition) {
  if (!Condition) std::abort();
}

// The CAM server over a text stand-in: "CAM", real time, live time, counts.
class TTextCAMRuvanto : public TCAMRuvantoObject {
 public:
  bool OpenFileDataSource(const std::string& Name) override {
    std::ifstream in(Name, std::ios::binary);
    // Opening a directory for reading can succeed on Linux, so it is refused explicitly.
    if (!in || std::filesystem::is_directory(Name)) return false;
    std::vector<std::string> words;
    // At most 9000 words are kept, which bounds the work on long inputs yet still allows counts
    // beyond channel 8192.
    for (std::string w; in >> w && words.size() < 9000;) words.push_back(w);
    // Both times must be present, but the counts may be missing.
    if (words.size() < 3 || words[0] != "CAM") return false;
    // The leading "CAM" is dropped, so index 0 is the real time, 1 the live time and the counts
    // start at 2.
    FWords.assign(words.begin() + 1, words.end());
    return true;
  }
  std::string GetLastError() override { return "The file is no CAM file."; }
  bool GetParam_Double(std::uint32_t Code, double& Value) override {
    // FWords holds at most 8999 entries, so 9999 fails the range test below and any other code is
    // refused.
    const std::size_t i = Code == CAMRealTime ? 0 : Code == CAMLiveTime ? 1 : 9999;
    return i < FWords.size() && TryStrToNumber(FWords[i], Value);
  }
  bool GetParam_Float(std::uint32_t, float&) override { return false; }
  bool GetParam_Long(std::uint32_t, std::int32_t&) override { return false; }
  // A zero is put before the counts: "CAM 120 100 5 7" gives the values 0, 5, 7 with lower bound
  // 0, so the first count lands at index 1. One word that is no number refuses the whole spectrum.
  bool GetSpectrum(std::vector<double>& Values, std::int32_t& LowerBound) override {
    Values.assign(1, 0.0);
    for (std::size_t i = 2; i < FWords.size(); ++i) {
      double v = 0;
      if (!TryStrToNumber(FWords[i], v)) return false;
      Values.push_back(v);
    }
    LowerBound = 0;
    return true;
  }
  bool CloseFileDataSource() override { return true; }

 private:
  std::vector<std::string> FWords;
};

// State of setup, ion and spectrum before or after an import. It holds copies, so the import
// cannot alter the earlier snapshot.
struct TSnapshot {
  std::vector<double> Values;
  std::string Name;
  std::vector<double> Counts;
  std::string SpectrumName;
  bool Same(const TSnapshot& O) const {
    if (Values.size() != O.Values.size()) return false;
    // NaN matches NaN, so an untouched NaN in the setup or ion is no change. The counts below are
    // compared with plain ==, where a NaN would differ.
    for (std::size_t i = 0; i < Values.size(); ++i)
      if (!(Values[i] == O.Values[i] || (std::isnan(Values[i]) && std::isnan(O.Values[i]))))
        return false;
    return Name == O.Name && Counts == O.Counts && SpectrumName == O.SpectrumName;
  }
};

// Only what is listed here is guarded against a refused import; a further field that an import may
// set has to be added.
TSnapshot Snapshot(const TSetup& S, const TElement& P, const TSpectrum& Spectrum) {
  return {{S.E0, S.Alpha(), S.Beta(), S.Theta(), S.Calibration.Geta(), S.Calibration.Getb(),
           S.Calibration.Getc(), S.NdO, S.TReal, S.TLive,
           static_cast<double>(S.CalculateLiveTimeCorrection), static_cast<double>(P.Z), P.M,
           static_cast<double>(Spectrum.HighChannel())},
          P.Name,
          Spectrum.GetVarArray(),
          Spectrum.Name};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MessageDlgXInitialization();
  MessageDlgX->ShowMessage = false;
  if (!Elements.ReadData(ZORVIK_FUZZ_ATOMDATA)) std::abort();
  ListOfElements = &Elements;
  // The plug-in format looks for "user.so" in this folder.
  FuzzPath.UserDllPath = std::string(ZORVIK_FUZZ_PLUGIN_DIR) + "/";
  Path = &FuzzPath;
  // Each call of the creator returns a new server, so no words of an earlier file remain in it.
  RegisterCAMRuvantoCreator([](std::string&) -> std::unique_ptr<TCAMRuvantoObject> {
    return std::make_unique<TTextCAMRuvanto>();
  });
  char dir[] = "/tmp/zorvik-import-fuzz-XXXXXX";
  if (::mkdtemp(dir) == nullptr) std::abort();
  FileName = std::string(dir) + "/spectrum";
  // FileName was constructed before this registration, so the handler runs before its destructor
  // and can still use it. The parent path is the temporary folder itself, which goes with the file
  // in it.
  std::atexit([] { std::filesystem::remove_all(std::filesystem::path(FileName).parent_path()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  std::ofstream(FileName, std::ios::binary | std::ios::trunc)
      << std::string(reinterpret_cast<const char*>(Data), Size);
  // The file is written once and offered to every format, so most formats meet data meant for
  // another one.
  for (int format = 0; format < NumSpectrumDataFormats; ++format) {
    TSetup setup;
    // Times, ion, name and one filled channel are set beforehand, so an import that clears them
    // before it refuses the file shows up in the comparison.
    setup.TReal = 100;
    setup.TLive = 90;
    TElement projectile(2, true);
    TSpectrum spectrum("earlier");
    spectrum.Set_Data(3, 9);
    const TSnapshot before = Snapshot(setup, projectile, spectrum);
    int change = 0;
    const TImportResult result =
        ImportSpectrumFile(FileName, format, setup, projectile, spectrum, change);
    // Covers every result other than Imported, a cancelled import included. The change code is
    // checked too, so that a caller is not told of a setup change that did not happen.
    if (result != TImportResult::Imported) {
      Check(Snapshot(setup, projectile, spectrum).Same(before));
      Check(change == NoSetupChange);
    } else {
      Check(spectrum.HighChannel() >= 0 && spectrum.HighChannel() <= MaxSpectrumChannel);
      // The value -1 means that no channel holds an impossible count.
      Check(FirstImpossibleChannel(spectrum) == -1);
      Check(TimesProblem(setup.TReal, setup.TLive).empty());
    }
    MessageDlgX->GetLastMessage();
  }
  return 0;
}
