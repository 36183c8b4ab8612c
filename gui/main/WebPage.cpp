/*
 * Opens a web address with the desktop's handler and reports a failure in a dialog. The addresses
 * of two known pages come from the user's settings, with built-in defaults.
 */
#include "gui/main/WebPage.h"

#include <QDesktopServices>
#include <QUrl>
#include <cerrno>
#include <cstring>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "platform/SettingsStore.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

namespace {

std::string SettingOr(const char* Name, const char* Default) {
  pf::TSettings settings(pf::TSettingsScope::CurrentUser);
  std::string value;
  // A missing key, a missing value and a blank one all lead to the default.
  if (settings.OpenKeyReadOnly(ZORVIK_VersionKey())) settings.ReadString(Name, value);
  value = Trim(value);
  return value.empty() ? std::string(Default) : value;
}

}  // namespace

bool IsWebAddress(const std::string& URL) {
  // Strict parsing refuses malformed text instead of repairing it. The host test rejects a bare
  // "http:".
  const QUrl url(QString::fromStdString(URL), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

bool TWebPage::Open() const {
  // openUrl gives no reason, so the codes are chosen here: EPERM for an address refused
  // beforehand, ENOENT when the desktop could not open it.
  int error = EPERM;
  if (IsWebAddress(URL)) {
    if (QDesktopServices::openUrl(QUrl(QString::fromStdString(URL), QUrl::StrictMode))) return true;
    error = ENOENT;
  }
  const std::string text = ConcatWords("Unable to open web page", QuotedFileName(URL), ".") +
                           "\r\n" + ConcatWords("Error code:", std::to_string(error), ".") +
                           "\r\n" + ConcatWords(std::strerror(error), ".");
  if (MessageDlgX) MessageDlgX->ShowError("Problem opening web page", text);
  return false;
}

std::string HomePageURL() {
  return SettingOr("Home Page", "https://zorvik.halvern-vodaduvo.example/");
}

std::string IBANDLPageURL() {
  return SettingOr("IBANDL Page", "https://www-nds.iaea.org/ibandl/");
}

}  // namespace zorvik::gui
