#pragma once
// A web page opened in the desktop's browser. Only http and https addresses
// are opened; anything else (files, scripts, other programs' schemes) is
// refused with the same box as a failure.

#include <string>

namespace zorvik::gui {

class TWebPage {
 public:
  std::string URL;

  // False after "Problem opening web page".
  bool Open() const;
};

// True for an http or https address with a host.
bool IsWebAddress(const std::string& URL);

// The addresses of the Help menu, from the settings key of the current user
// ("Home Page", "IBANDL Page"), else the built-in ones.
std::string HomePageURL();
std::string IBANDLPageURL();

}  // namespace zorvik::gui
