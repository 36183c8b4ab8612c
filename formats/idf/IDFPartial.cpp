/*
 * Reads and writes a single part of a data file, such as a layer, a foil or the setup, by way of
 * the routines for whole files. A complete set of default objects is made, and a small function,
 * the place, puts the caller's part into it. For writing, the document is built from that set and
 * then saved or turned into text; for reading, the file or text is parsed and checked, and
 * whatever does not belong to the part ends in the defaults and is dropped with them. Exceptions
 * derived from std::exception that arise while the set is made or used become a false result.
 */
#include "formats/idf/IDFPartial.h"


#include <exception>
#include <functional>
#include <memory>

#include "core/MessageDlgX.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFFile.h"
#include "formats/idf/IDFQuantities.h"

namespace {

// Default objects of every place of a whole data file, with empty measured,
// smoothed, simulated and pile-up spectra and no regions; the caller's part
// is put in its place afterwards.
struct TDefaults : TIDFObjects {
  // The spectra have to be created here so that every place has an object. Regions is the one
  // pointer set to null: the chi-square routines do nothing without regions.
  TDefaults() {
    Spectra.CreateEmptySpectra();
    P.Regions = nullptr;
  }
};

using TPlace = std::function<void(TIDFParameters&)>;

bool WritePartToDoc(xmlDocPtr& Doc, const std::string& TemplateFileName,
                    const std::string& FileName, const TPlace& Place) {
  // Set to null first so that the handler below has a defined pointer to release. A document that
  // Doc held before is not released, so the caller must have dealt with it.
  Doc = nullptr;
  try {
    TDefaults defaults;
    // Runs after the defaults are complete, so the caller's part takes the place of the default
    // one. The defaults have to live until the document is written, since the parameters refer to
    // them.
    Place(defaults.P);
    return WriteIDFToDoc(Doc, TemplateFileName, FileName, defaults.P);
  } catch (const std::exception&) {
    IDFReleaseDoc(Doc);
    return false;
  }
}

bool WritePartToFile(const std::string& TemplateFileName, const std::string& FileName,
                     const TPlace& Place) {
  xmlDocPtr doc = nullptr;
  bool result = WritePartToDoc(doc, TemplateFileName, FileName, Place);
  // The file is saved only from a document that was written successfully, but the document is
  // released in either case, and a failed save also gives false.
  if (result) result = IDFSaveDocToFile(doc, FileName);
  IDFReleaseDoc(doc);
  return result;
}

bool WritePartToMemory(const std::string& TemplateFileName, std::string& Text,
                       const TPlace& Place) {
  xmlDocPtr doc = nullptr;
  const bool result = WritePartToDoc(doc, TemplateFileName, "", Place);
  // The text is fetched whatever the result was, so callers have to go by the returned value and
  // not by Text.
  IDFGetMemoryFromDoc(doc, Text);
  IDFReleaseDoc(doc);
  return result;
}

// Reads the whole document into temporaries in which only the placed part belongs to the caller.
// The reader works directly on that part, so after a failure it may already be partly changed. Doc
// is not released here; it stays with whoever passed it in.
bool ReadPartFromDoc(xmlDocPtr Doc, const std::string& FileName, const TPlace& Place) {
  try {
    TDefaults temporaries;
    Place(temporaries.P);
    return ReadIDFFromDoc(Doc, FileName, temporaries.P);
  } catch (const std::exception&) {
    return false;
  }
}

using TDocReader = std::function<bool(xmlDocPtr, const std::string&)>;

// Input that is no IDF document gives false without a message.
bool ReadFromParsed(xmlDocPtr Doc, const std::string& FileName, const TDocReader& Reader) {
  // Takes over the document: it is released on return, whether or not it passed the check. A
  // reader must therefore not keep nodes of it.
  bool result = false;
  if (IDFCheckDoc(Doc)) result = Reader(Doc, FileName);
  IDFReleaseDoc(Doc);
  return result;
}

bool ReadFromFile(const std::string& FileName, const TDocReader& Reader) {
  xmlDocPtr doc = nullptr;
  // The outcome of parsing is not looked at here; the check in ReadFromParsed decides whether
  // there is a usable document.
  IDFGetDocFromFile(FileName, doc);
  return ReadFromParsed(doc, FileName, Reader);
}

bool ReadFromMemory(const std::string& Text, const TDocReader& Reader) {
  xmlDocPtr doc = nullptr;
  IDFGetDocFromMemory(Text, doc);
  // Text in memory has no file name, so the reader gets an empty one.
  return ReadFromParsed(doc, "", Reader);
}

TPlace LayerPlace(const TLayer* Layer) {
  // A layer cannot stand alone in the file, so it is added to the default target instead of
  // replacing an object. Reading takes it back as the first layer of the target.
  return [Layer](TIDFParameters& P) { P.Target->AddLayer(Layer); };
}
// The place keeps a reference, so it may be used only while Target exists; the callers here use it
// within one call. The parameters serve both directions and hold non-const pointers, hence the
// cast. The read functions pass an object that is not const, so changing it through this pointer
// is allowed.
TPlace TargetPlace(const TTarget& Target) {
  return [&Target](TIDFParameters& P) { P.Target = const_cast<TTarget*>(&Target); };
}
// Foil and window have the same type as the target and differ only in the pointer they replace, so
// exchanging two of these functions would still compile.
TPlace FoilPlace(const TTarget& Foil) {
  return [&Foil](TIDFParameters& P) { P.Foil = const_cast<TTarget*>(&Foil); };
}
TPlace WindowPlace(const TTarget& Window) {
  return [&Window](TIDFParameters& P) { P.Window = const_cast<TTarget*>(&Window); };
}
TPlace SetupPlace(const TSetup& Setup, const TElement& Projectile) {
  // Setup and projectile are separate objects in the parameters but are stored together as one
  // part, so both are replaced.
  return [&Setup, &Projectile](TIDFParameters& P) {
    P.Setup = const_cast<TSetup*>(&Setup);
    P.Projectile = const_cast<TElement*>(&Projectile);
  };
}
TPlace CalcPlace(const TCalc& Calc) {
  return [&Calc](TIDFParameters& P) { P.Calc = const_cast<TCalc*>(&Calc); };
}

}  // namespace

// --- Layer ------------------------------------------------------------------

bool WriteIDFLayerToDoc(xmlDocPtr& Doc, const std::string& TemplateFileName,
                        const std::string& FileName, const TLayer* Layer) {
  return WritePartToDoc(Doc, TemplateFileName, FileName, LayerPlace(Layer));
}
bool WriteIDFLayerToFile(const std::string& TemplateFileName, const std::string& FileName,
                         const TLayer* Layer) {
  return WritePartToFile(TemplateFileName, FileName, LayerPlace(Layer));
}
bool WriteIDFLayerToMemory(const std::string& TemplateFileName, std::string& Text,
                           const TLayer* Layer) {
  return WritePartToMemory(TemplateFileName, Text, LayerPlace(Layer));
}

bool ReadIDFLayerFromDoc(xmlDocPtr Doc, const std::string& FileName, TLayer& Layer) {
  // After a failed read, or with a file that has no layer, the caller gets a reset layer and not
  // the former one.
  Layer.Reset();
  // The file is read into a target of its own, because a file may hold many layers while the
  // caller wants one.
  TTarget target(ttTarget);
  const bool result =
      ReadPartFromDoc(Doc, FileName, [&target](TIDFParameters& P) { P.Target = &target; });
  // Layers count from 1, so this is the first one; the others are ignored. It has to be taken over
  // before target goes out of scope.
  if (result && target.NumLayers > 0) Layer.SetEqual(target.Layer[1].get());
  return result;
}
bool ReadIDFLayerFromFile(const std::string& FileName, TLayer& Layer) {
  // The lambda runs only when the file proves to be an IDF document. For other input the reset in
  // ReadIDFLayerFromDoc is not reached, and Layer keeps its content.
  return ReadFromFile(FileName, [&Layer](xmlDocPtr Doc, const std::string& Name) {
    return ReadIDFLayerFromDoc(Doc, Name, Layer);
  });
}
bool ReadIDFLayerFromMemory(const std::string& Text, TLayer& Layer) {
  return ReadFromMemory(Text, [&Layer](xmlDocPtr Doc, const std::string& Name) {
    return ReadIDFLayerFromDoc(Doc, Name, Layer);
  });
}

// --- Target, foil, window ---------------------------------------------------

bool WriteIDFTargetToDoc(xmlDocPtr& Doc, const std::string& TemplateFileName,
                         const std::string& FileName, const TTarget& Target) {
  return WritePartToDoc(Doc, TemplateFileName, FileName, TargetPlace(Target));
}
bool WriteIDFTargetToFile(const std::string& TemplateFileName, const std::string& FileName,
                          const TTarget& Target) {
  return WritePartToFile(TemplateFileName, FileName, TargetPlace(Target));
}
bool WriteIDFTargetToMemory(const std::string& TemplateFileName, std::string& Text,
                            const TTarget& Target) {
  return WritePartToMemory(TemplateFileName, Text, TargetPlace(Target));
}
bool ReadIDFTargetFromDoc(xmlDocPtr Doc, const std::string& FileName, TTarget& Target) {
  // Unlike a layer, the target itself is handed to the reader, without a temporary and without a
  // reset here.
  return ReadPartFromDoc(Doc, FileName, TargetPlace(Target));
}
bool ReadIDFTargetFromFile(const std::string& FileName, TTarget& Target) {
  return ReadFromFile(FileName, [&Target](xmlDocPtr Doc, const std::string& Name) {
    return ReadIDFTargetFromDoc(Doc, Name, Target);
  });
}
bool ReadIDFTargetFromMemory(const std::string& Text, TTarget& Target) {
  return ReadFromMemory(Text, [&Target](xmlDocPtr Doc, const std::string& Name) {
    return ReadIDFTargetFromDoc(Doc, Name, Target);
  });
}

bool WriteIDFFoilToDoc(xmlDocPtr& Doc, const std::string& TemplateFileName,
                       const std::string& FileName, const TTarget& Foil) {
  return WritePartToDoc(Doc, TemplateFileName, FileName, FoilPlace(Foil));
}
bool WriteIDFFoilToFile(const std::string& TemplateFileName, const std::string& FileName,
                        const TTarget& Foil) {
  return WritePartToFile(TemplateFileName, FileName, FoilPlace(Foil));
}
bool WriteIDFFoilToMemory(const std::string& TemplateFileName, std::string& Text,
                          const TTarget& Foil) {
  return WritePartToMemory(TemplateFileName, Text, FoilPlace(Foil));
}
bool ReadIDFFoilFromDoc(xmlDocPtr Doc, const std::string& FileName, TTarget& Foil) {
  // A target or window in the same file is read as well, but into the defaults, so only Foil
  // changes for the caller.
  return ReadPartFromDoc(Doc, FileName, FoilPlace(Foil));
}
bool ReadIDFFoilFromFile(const std::string& FileName, TTarget& Foil) {
  return ReadFromFile(FileName, [&Foil](xmlDocPtr Doc, const std::string& Name) {
    return ReadIDFFoilFromDoc(Doc, Name, Foil);
  });
}
bool ReadIDFFoilFromMemory(const std::string& Text, TTarget& Foil) {
  return ReadFromMemory(Text, [&Foil](xmlDocPtr Doc, const std::string& Name) {
    return ReadIDFFoilFromDoc(Doc, Name, Foil);
  });
}

bool WriteIDFWindowToDoc(xmlDocPtr& Doc, const std::string& TemplateFileName,
                         const std::string& FileName, const TTarget& Window) {
  return WritePartToDoc(Doc, TemplateFileName, FileName, WindowPlace(Window));
}
bool WriteIDFWindowToFile(const std::string& TemplateFileName, const std::string& FileName,
                          const TTarget& Window) {
  return WritePartToFile(TemplateFileName, FileName, WindowPlace(Window));
}
bool WriteIDFWindowToMemory(const std::string& TemplateFileName, std::string& Text,
                            const TTarget& Window) {
  return WritePartToMemory(TemplateFileName, Text, WindowPlace(Window));
}
bool ReadIDFWindowFromDoc(xmlDocPtr Doc, const std::string& FileName, TTarget& Window) {
  return ReadPartFromDoc(Doc, FileName, WindowPlace(Window));
}
bool ReadIDFWindowFromFile(const std::string& FileName, TTarget& Window) {
  return ReadFromFile(FileName, [&Window](xmlDocPtr Doc, const std::string& Name) {
    return ReadIDFWindowFromDoc(Doc, Name, Window);
  });
}
bool ReadIDFWindowFromMemory(const std::string& Text, TTarget& Window) {
  return ReadFromMemory(Text, [&Window](xmlDocPtr Doc, const std::string& Name) {
    return ReadIDFWindowFromDoc(Doc, Name, Window);
  });
}

// --- Setup ------------------------------------------------------------------

bool WriteIDFSetupToDoc(xmlDocPtr& Doc, const std::string& TemplateFileName,
                        const std::string& FileName, const TSetup& Setup,
                        const TElement& Projectile) {
  // Everything in the file other than the setup and the projectile comes from the default objects.
  return WritePartToDoc(Doc, TemplateFileName, FileName, SetupPlace(Setup, Projectile));
}
bool WriteIDFSetupToFile(const std::string& TemplateFileName, const std::string& FileName,
                         const TSetup& Setup, const TElement& Projectile) {
  return WritePartToFile(TemplateFileName, FileName, SetupPlace(Setup, Projectile));
}
bool WriteIDFSetupToMemory(const std::string& TemplateFileName, std::string& Text,
                           const TSetup& Setup, const TElement& Projectile) {
  return WritePartToMemory(TemplateFileName, Text, SetupPlace(Setup, Projectile));
}
bool ReadIDFSetupFromDoc(xmlDocPtr Doc, const std::string& FileName, TSetup& Setup,
                         TElement& Projectile) {
  // The acquisition times belong to the measurement, not to the setup.
  const double real = Setup.TReal;
  const double live = Setup.TLive;
  // The whole setup is read, including both times, so they are saved before and put back after.
  // With a TReal of 600 before and 1200 in the file, it is 600 again on return. As ReadPartFromDoc
  // turns exceptions into false, the times are also restored after such a failure.
  const bool result = ReadPartFromDoc(Doc, FileName, SetupPlace(Setup, Projectile));
  Setup.TReal = real;
  Setup.TLive = live;
  return result;
}
bool ReadIDFSetupFromFile(const std::string& FileName, TSetup& Setup, TElement& Projectile) {
  // Setup and Projectile are captured by reference, which is enough because the reader is called
  // before this function returns.
  return ReadFromFile(FileName, [&](xmlDocPtr Doc, const std::string& Name) {
    return ReadIDFSetupFromDoc(Doc, Name, Setup, Projectile);
  });
}
bool ReadIDFSetupFromMemory(const std::string& Text, TSetup& Setup, TElement& Projectile) {
  return ReadFromMemory(Text, [&](xmlDocPtr Doc, const std::string& Name) {
    return ReadIDFSetupFromDoc(Doc, Name, Setup, Projectile);
  });
}

// --- Calculation settings -----------------------------------------------------

bool WriteIDFCalcToDoc(xmlDocPtr& Doc, const std::string& TemplateFileName,
                       const std::string& FileName, const TCalc& Calc) {
  return WritePartToDoc(Doc, TemplateFileName, FileName, CalcPlace(Calc));
}
bool WriteIDFCalcToFile(const std::string& TemplateFileName, const std::string& FileName,
                        const TCalc& Calc) {
  return WritePartToFile(TemplateFileName, FileName, CalcPlace(Calc));
}
bool WriteIDFCalcToMemory(const std::string& TemplateFileName, std::string& Text,
                          const TCalc& Calc) {
  return WritePartToMemory(TemplateFileName, Text, CalcPlace(Calc));
}
bool ReadIDFCalcFromDoc(xmlDocPtr Doc, const std::string& FileName, TCalc& Calc) {
  // Calc is filled in place, so settings read before a failure remain in it.
  return ReadPartFromDoc(Doc, FileName, CalcPlace(Calc));
}
bool ReadIDFCalcFromFile(const std::string& FileName, TCalc& Calc) {
  return ReadFromFile(FileName, [&Calc](xmlDocPtr Doc, const std::string& Name) {
    return ReadIDFCalcFromDoc(Doc, Name, Calc);
  });
}
bool ReadIDFCalcFromMemory(const std::string& Text, TCalc& Calc) {
  return ReadFromMemory(Text, [&Calc](xmlDocPtr Doc, const std::string& Name) {
    return ReadIDFCalcFromDoc(Doc, Name, Calc);
  });
}

// --- Sensitivity and measured spectrum ---------------------------------------

bool ReadIDFSensitivityFile(const std::string& FileName, TSensitivity& Sensitivity) {
  bool result = false;
  try {
    TDefaults temporaries;
    // Uses the reader for whole files directly, without the document check that the other file
    // readers here go through.
    result = ReadIDFFromFile(FileName, temporaries.P);
    // Copied whatever the result is, so after false Sensitivity holds what the temporaries
    // contained and not its former values. Only an exception during reading leaves it as it was.
    Sensitivity.SetEqual(&temporaries.Setup.DetectorSensitivity);
  } catch (const std::exception&) {
    // Needed because the read may already have set result to true when the copy throws.
    result = false;
  }
  return result;
}

bool ReadIDFSpectrumFromDoc(xmlDocPtr Doc, const std::string& FileName, TSpectrum& Spectrum,
                            double& RealTime, double& LiveTime, double& PulseRiseTime, bool& PUROn,
                            double& PURTime) {
  try {
    TDefaults temporaries;
    // An import takes nothing of a file with a value that is not valid: the
    // refused values are its cause.
    TIDFRefusedValues refused;
    // The refused values are not passed in: the object above has to exist before the read starts
    // and is asked afterwards. Moving it below this call would leave it without them.
    const bool result = ReadIDFFromDoc(Doc, FileName, temporaries.P);
    // A file that was read but has refused values counts as failed. The return comes before the
    // first output is assigned, so the caller's spectrum and times stay unchanged.
    if (result && !refused.Empty()) {
      // The dialog object may be null; the import is then refused without a message.
      if (MessageDlgX) MessageDlgX->ShowReadFileError(FileName, refused.Lines());
      return false;
    }
    // Copied because the temporaries end with this block. This point is also reached when the read
    // gave false, so the outputs are meaningful only with a true result.
    Spectrum.SetEqual(temporaries.Spectra.ExpSpectrum.get());
    const TSetup& s = temporaries.Setup;
    // Here the acquisition times are wanted, as they belong to the measured spectrum; the setup
    // reader deliberately leaves them out.
    RealTime = s.TReal;
    LiveTime = s.TLive;
    PulseRiseTime = s.PulseRiseTime;
    PUROn = s.PUROn;
    PURTime = s.PURTime;
    return result;
  } catch (const std::exception&) {
    return false;
  }
}

bool ReadIDFSpectrumFromFile(const std::string& FileName, TSpectrum& Spectrum, double& RealTime,
                             double& LiveTime, double& PulseRiseTime, bool& PUROn,
                             double& PURTime) {
  return ReadFromFile(FileName, [&](xmlDocPtr Doc, const std::string& Name) {
    return ReadIDFSpectrumFromDoc(Doc, Name, Spectrum, RealTime, LiveTime, PulseRiseTime, PUROn,
                                  PURTime);
  });
}
