#pragma once
// The two questions of the file readers as windows: the choice of one of
// several spectra of a file ("Select items") and the channel width for
// re-binning an energy/counts file whose energies are not equidistant
// ("Re-bin channels"). Each derives from the data layer's state of its
// dialog; the readers create them through the factories that
// RegisterReaderDialogs installs.

// The windows themselves: MultipleSelectForm.h and RebinForm.h.

namespace zorvik::gui {

// The readers' dialogs become these windows; Unregister restores the
// headless forms.
void RegisterReaderDialogs();
void UnregisterReaderDialogs();

}  // namespace zorvik::gui
