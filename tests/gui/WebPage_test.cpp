// Web pages open in the desktop's browser only for http and https addresses.

#include "gui/main/WebPage.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include "tests/gui/GuiTestEnvironment.h"

namespace {

// Takes the addresses the desktop would open.
class TUrlRecorder : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> Urls;

 public slots:
  // setUrlHandler finds this slot by its name at run time, so the name must match the string given
  // in SetUp, and the class needs Q_OBJECT and the .moc include at the end.
  void Open(const QUrl& Url) { Urls.push_back(Url); }
};

class WebPageTest : public zorvik::test::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // The refused schemes get the recorder too. Should a file or javascript address pass the
    // check, it lands in Urls and fails the test instead of starting a program on the desktop.
    for (const char* scheme : {"http", "https", "file", "javascript"})
      QDesktopServices::setUrlHandler(scheme, &Recorder, "Open");
  }
  void TearDown() override {
    // URL handlers are global to the process. They are taken out here because the recorder dies
    // with the fixture, and a later test must not reach it.
    for (const char* scheme : {"http", "https", "file", "javascript"})
      QDesktopServices::unsetUrlHandler(scheme);
    GuiTest::TearDown();
  }
  TUrlRecorder Recorder;
};

TEST_F(WebPageTest, WebAddressesOpen) {
  zorvik::gui::TWebPage page;
  EXPECT_TRUE(page.URL.empty());
  for (const char* url : {"https://zorvik.halvern-vodaduvo.example/news", "http://example.org/"}) {
    page.URL = url;
    EXPECT_TRUE(page.Open()) << url;
  }
  ASSERT_EQ(Recorder.Urls.size(), 2);
  EXPECT_EQ(Recorder.Urls[0].toString(), "https://zorvik.halvern-vodaduvo.example/news");
  EXPECT_TRUE(Presenter.Boxes().empty());
}

TEST_F(WebPageTest, OtherAddressesAreRefused) {
  zorvik::gui::TWebPage page;
  for (const char* url : {"file:///etc/passwd", "javascript:x", "", "https://", "/usr/bin/xterm"}) {
    // Emptied for each address, so that the count of 1 below belongs to this address alone.
    Presenter.Clear();
    page.URL = url;
    EXPECT_FALSE(page.Open()) << url;
    ASSERT_EQ(Presenter.Boxes().size(), 1u) << url;
    EXPECT_EQ(Presenter.Boxes()[0].Title, "Problem opening web page");
    EXPECT_EQ(Presenter.Boxes()[0].Text, "Unable to open web page \"" + std::string(url) +
                                             "\".\r\nError code: 1.\r\nOperation not permitted.");
  }
  EXPECT_TRUE(Recorder.Urls.empty());
}

TEST_F(WebPageTest, TheHelpMenuAddressesAreSettings) {
  // Checked before StoreUserString, so these are the addresses used when the user has set none.
  EXPECT_TRUE(zorvik::gui::IsWebAddress(zorvik::gui::HomePageURL()));
  EXPECT_TRUE(zorvik::gui::IsWebAddress(zorvik::gui::IBANDLPageURL()));
  StoreUserString("Home Page", "https://zorvik.example/home");
  StoreUserString("IBANDL Page", "https://nds.example/ibandl");
  EXPECT_EQ(zorvik::gui::HomePageURL(), "https://zorvik.example/home");
  EXPECT_EQ(zorvik::gui::IBANDLPageURL(), "https://nds.example/ibandl");
}

}  // namespace

#include "WebPage_test.moc"
