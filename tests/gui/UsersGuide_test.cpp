// The user's guide written from its source text: sections, the destination
// list that the Help buttons read, and the named destinations in the PDF.

#include "gui/main/UsersGuide.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <fstream>
#include <iterator>

#include "gui/main/Help.h"
#include "tests/common/TestEnvironment.h"

namespace {

using namespace zorvik::gui;

// Binary mode keeps line ends and byte offsets as they are in the file, which the cross-reference
// check relies on. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Four of the errors name the offending line. The last one concerns a section as a whole, so it
// names the section instead.
TEST(UsersGuide, MalformedSourcesAreRefusedWithTheirLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"text first\n= A\n", "line 1: text before the first section"},
      {"= A\n@dest\n", "line 2: a directive needs a section and a name"},
      {"= A\n@dest a b\n", "line 2: a directive needs a section and a name"},
      {"= A\n@page 3\n", "line 2: unknown directive"},
      {"= A\n@form FitForm\n", "section \"A\" names windows but no destination"},
  };
  for (const auto& c : cases) {
    std::vector<TGuideSection> sections;
    std::string error;
    EXPECT_FALSE(ParseUsersGuide(c.text, sections, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  std::vector<TGuideSection> sections;
  std::string error;
  // Mixes both kinds of line end on purpose. Adjacent lines join with a space and an empty line
  // starts a new paragraph; a section with neither destination nor text is still accepted.
  ASSERT_TRUE(ParseUsersGuide("= One\r\n@dest one\r\nfirst\r\nline\r\n\r\nsecond\n= Two\n",
                              sections, error))
      << error;
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].Destination, "one");
  EXPECT_EQ(sections[0].Paragraphs, (std::vector<std::string>{"first line", "second"}));
  EXPECT_TRUE(sections[1].Paragraphs.empty());
}

TEST(UsersGuide, TheProjectsGuideHasADestinationPerSectionOnItsPage) {
  const std::string source = ReadAll(std::string(ZORVIK_SOURCE_DIR) + "/docs/users-guide.txt");
  std::vector<TGuideSection> sections;
  std::string error;
  ASSERT_TRUE(ParseUsersGuide(source, sections, error)) << error;
  zorvik::test::TTestFolder out("guide");
  const std::string pdf = out.Dir() + "ZORVIK-Users-Guide.pdf";
  const std::string list = out.Dir() + "destination.txt";
  ASSERT_TRUE(WriteUsersGuide(sections, pdf, list, error)) << error;

  // The Help buttons find their sections through the list.
  THelpDestinations dests;
  EXPECT_EQ(dests.GetHelpDestination(list, "PreferencesForm", 1), "preferences");
  EXPECT_EQ(dests.GetHelpDestination(list, "RebinForm", 1), "rebin");

  // Each section starts a page; its destination names that page's object.
  const std::string bytes = ReadAll(pdf);
  // Latin-1 maps each byte to one character, so positions in the text are byte offsets in the
  // file.
  const QString text = QString::fromLatin1(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(text.startsWith("%PDF-"));
  // The Kids array lists the page objects in page order, so "[5 0 R 9 0 R]" gives the list 5, 9
  // and an object's index is its page.
  const QRegularExpression kidsRe(R"(/Kids\s*\[([^\]]*)\])");
  const QString kids = kidsRe.match(text).captured(1);
  QStringList pages;
  for (auto it = QRegularExpression(R"((\d+) 0 R)").globalMatch(kids); it.hasNext();)
    pages << it.next().captured(1);
  ASSERT_GE(pages.size(), static_cast<int>(sections.size()));
  int previous = -1;
  for (const TGuideSection& s : sections) {
    // The name is escaped because it may hold pattern characters; the capture is the number of the
    // page object it points to.
    const QRegularExpressionMatch m =
        QRegularExpression("/" + QRegularExpression::escape(QString::fromStdString(s.Destination)) +
                           R"( \[(\d+) 0 R /XYZ)")
            .match(text);
    ASSERT_TRUE(m.hasMatch()) << s.Destination;
    const int page = static_cast<int>(pages.indexOf(m.captured(1)));
    // Pages must strictly rise, so no two sections share one. A destination outside the list has
    // index -1 and fails here too.
    EXPECT_GT(page, previous) << s.Destination;
    previous = page;
  }
  // The last cross-reference section is where the file says it is.
  const int at = text.lastIndexOf("startxref");
  const int xref = text.mid(at + 9).trimmed().section('\n', 0, 0).toInt();
  EXPECT_EQ(text.mid(xref, 4), "xref");
  EXPECT_TRUE(text.contains(QRegularExpression(R"(/Root \d+ 0 R\s*/Dests|/Dests \d+ 0 R)")));
}

}  // namespace
