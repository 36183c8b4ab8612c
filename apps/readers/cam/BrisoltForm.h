#pragma once
// The CAM data source of a Brisolt process: the one open source over one
// CAM back end and the text of the last error, shared by every object the
// process hands out. Every operation clears LastError first and leaves the
// title, one blank and the text of its failure there (recorded through the
// message object, which FormCreate switches to recording).

#include <cstdint>
#include <string>
#include <vector>

#include "apps/readers/cam/CAMBackend.h"

class TBrisoltForm {
 public:
  // Element 0 is 0, element k the count of channel k.
  using TSpectrum = std::vector<std::uint32_t>;

  explicit TBrisoltForm(TCAMBackend& Backend);
  TBrisoltForm(const TBrisoltForm&) = delete;
  TBrisoltForm& operator=(const TBrisoltForm&) = delete;

  static constexpr char ObjectName[] = "BrisoltForm";

  std::uint32_t hDSC = 0;
  std::string LastError;
  // Names of the reading libraries, for the texts of a failed binding; the
  // first is set to the executable's folder + "dll/import.dll" before each bind.
  std::string ImportLibName = "import.dll";
  std::string SadLibName = "sad.dll";

  // Switches the message object to recording: no box is ever shown.
  void FormCreate();

  // Opens FileName as the data source; an open source is closed first.
  bool OpenFileDataSource(const std::string& FileName);
  bool CloseFileDataSource();
  // The value of Param into the caller's buffer P of Size bytes.
  bool GetParam(std::uint32_t Param, void* P, std::uint16_t Size);
  bool SetParam(std::uint32_t Param, const void* P, std::uint16_t Size);
  // The channels min(channels, gain), read in blocks of 4000.
  bool GetSpectrum(TSpectrum& Spectrum);

  // Records the back end's last status with the name of the failed routine.
  void ShowSADError(const std::string& FunctionName);
  // Records the text of a failed binding (status 1, 2, 4 or 5).
  void ShowSADLibraryError(int Status);

 private:
  void Record(const char* Title, const std::string& Text);
  // Deletes the descriptor and unbinds, whatever raises.
  void Discard();

  TCAMBackend& FBackend;
  bool FOpen = false;                 // a data source is open
  std::uint32_t FLastStatusCode = 0;  // the code ShowSADError last recorded
};
