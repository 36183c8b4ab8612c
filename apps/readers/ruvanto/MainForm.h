#pragma once
// The data-file reader server's model: one setup, incident ion, target, foil,
// window and list of spectra, filled by the main program's own readers from
// an ".xzvk" or foreign IDF file or a legacy ".zvk" file, by name or from
// the file's bytes. Every read resets the whole model first, so the values
// describe the last file read (or the reset state and whatever a failed read
// got through). It stands in place of the hidden window of the server and
// shows nothing: the readers' messages are recorded by the message object.

#include <memory>
#include <string>

#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "simulation/Setup.h"
#include "simulation/Spectrum.h"

namespace zorvik::ruvanto {

class TMainForm {
 public:
  // Needs the program's start-up (element table, paths, defaults).
  TMainForm();
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  bool ReadIDFFile(const std::string& FileName);
  bool ReadIDFStream(const std::string& Text);
  bool ReadZVKFile(const std::string& FileName);
  bool ReadZVKStream(const std::string& Text);

  TSetup Setup;
  TElement Projectile;
  TTarget Target{ttTarget};
  TTarget Foil{ttFoil};
  TTarget Window{ttWindow};
  TListOfSpectra ListOfSpectra;

 private:
  // Setup, incident ion, the three stacks and the spectra back to their
  // reset state, in that order.
  void ResetModel();
  bool ReadIDF(bool FromMemory, const std::string& Source);
  bool ReadZVK(bool FromMemory, const std::string& Source);
};

}  // namespace zorvik::ruvanto
