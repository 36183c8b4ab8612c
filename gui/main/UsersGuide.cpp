/*
 * Turns the guide's source text into a PDF and a list that ties window names to destinations.
 * ParseUsersGuide splits the text into sections; WriteUsersGuide draws them into a memory buffer
 * and notes the page on which each destination starts. AddNamedDestinations then appends these
 * names to the finished PDF bytes, because they need the object numbers of the pages. Files are
 * written only after all of this has succeeded.
 */
#include "gui/main/UsersGuide.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "core/StringUtils.h"
#include "platform/AtomicFile.h"

namespace zorvik::gui {

namespace {

// Measuring and drawing a paragraph must use the same flags, or the measured height would not fit
// the drawn text.
constexpr int kParagraphFlags =
    static_cast<int>(Qt::TextWordWrap) | static_cast<int>(Qt::AlignJustify);

// Names go unescaped into the PDF and line by line into the list, so a space, slash or bracket
// would break either. The unsigned char matters because isalnum is undefined for negative values.
bool ValidName(const std::string& S) {
  if (S.empty()) return false;
  for (unsigned char c : S)
    if (!(std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ':')) return false;
  return true;
}

// The number that follows Key in Text ("/Root 12 0 R" gives 12); -1 when absent.
long NumberAfter(const QByteArray& Text, const char* Key, int From = 0) {
  // Key goes into the pattern unescaped and so must hold no special characters of a regular
  // expression. White space has to follow it directly.
  const QRegularExpression re(QString::fromLatin1(Key) + R"(\s+(\d+))");
  const QRegularExpressionMatch m =
      re.match(QString::fromLatin1(Text.constData(), Text.size()), From);
  return m.hasMatch() ? m.captured(1).toLong() : -1;
}

// The dictionary of object Number ("N 0 obj << ... >>"), last definition.
QByteArray ObjectText(const QByteArray& Pdf, long Number) {
  const QByteArray head = QByteArray::number(static_cast<qlonglong>(Number)) + " 0 obj";
  int at = -1;
  for (int from = 0;;) {
    const int next = Pdf.indexOf(head, from);
    if (next < 0) break;
    // Only a match at the start of a line counts: a search for "2 0 obj" also hits the tail of "12
    // 0 obj".
    if (next == 0 || Pdf[next - 1] == '\n' || Pdf[next - 1] == '\r') at = next;
    from = next + 1;
  }
  if (at < 0) return {};
  const int end = Pdf.indexOf("endobj", at);
  return end < 0 ? QByteArray() : Pdf.mid(at + head.size(), end - at - head.size()).trimmed();
}

// Appends an incremental update to the writer's file: the catalog again,
// with a dictionary of named destinations, each at the top of its page.
bool AddNamedDestinations(QByteArray& Pdf, const std::vector<std::pair<std::string, int>>& Dests,
                          std::string& Error) {
  // The last trailer and the last startxref describe the file's current state, hence the searches
  // from the end.
  const int startxref = Pdf.lastIndexOf("startxref");
  const int trailerAt = Pdf.lastIndexOf("trailer");
  if (startxref < 0 || trailerAt < 0) {
    Error = "no trailer in the PDF writer's output";
    return false;
  }
  const QByteArray trailer = Pdf.mid(trailerAt, startxref - trailerAt);
  const long prev = NumberAfter(Pdf.mid(startxref), "startxref");
  const long root = NumberAfter(trailer, "/Root");
  const long size = NumberAfter(trailer, "/Size");
  const long info = NumberAfter(trailer, "/Info");
  QByteArray catalog = ObjectText(Pdf, root);
  const long pagesObj = NumberAfter(catalog, "/Pages");
  const QByteArray pages = ObjectText(Pdf, pagesObj);
  const int kidsAt = pages.indexOf("/Kids");
  // A missing /Pages needs no test of its own: its number is then -1, no such object is found and
  // pages is empty.
  if (prev < 0 || root < 0 || size < 0 || catalog.isEmpty() || pages.isEmpty() || kidsAt < 0) {
    Error = "unexpected structure of the PDF writer's output";
    return false;
  }
  std::vector<long> kids;
  // The references are collected up to the first closing bracket, in page order, so that kids[n]
  // is the object of page n counted from 0. This takes the entries as the pages themselves, not as
  // nodes of a deeper page tree.
  const QByteArray list = pages.mid(kidsAt, pages.indexOf(']', kidsAt) - kidsAt);
  const QRegularExpression ref(R"((\d+)\s+0\s+R)");
  for (auto it = ref.globalMatch(QString::fromLatin1(list.constData(), list.size())); it.hasNext();)
    kids.push_back(it.next().captured(1).toLong());

  // The last ">>" closes the outer dictionary; an earlier one may belong to a dictionary nested in
  // it.
  const int close = catalog.lastIndexOf(">>");
  if (close < 0) {
    Error = "unexpected catalog in the PDF writer's output";
    return false;
  }
  // /Size is one more than the highest object number, so it is the first free number: with /Size
  // 40 the new object is 40 and the new /Size 41.
  const long destsObj = size;
  catalog.insert(close,
                 "/Dests " + QByteArray::number(static_cast<qlonglong>(destsObj)) + " 0 R\n");
  if (!Pdf.endsWith('\n')) Pdf += '\n';
  // Offsets are taken just before each object is appended, so they point at its number; the line
  // break above must come first.
  const long catalogAt = Pdf.size();
  // The catalog keeps its number, so this later definition replaces the old one and /Root stays
  // the same.
  Pdf += QByteArray::number(static_cast<qlonglong>(root)) + " 0 obj\n" + catalog + "\nendobj\n";
  const long destsAt = Pdf.size();
  QByteArray dests = "<<\n";
  for (const auto& [name, page] : Dests) {
    // On this failure Pdf already holds the new catalog without a cross-reference table, so the
    // caller must discard it.
    if (page < 0 || page >= static_cast<int>(kids.size())) {
      Error = "destination " + name + " on a missing page";
      return false;
    }
    dests += "/" + QByteArray::fromStdString(name) + " [" +
             QByteArray::number(static_cast<qlonglong>(kids[page])) + " 0 R /XYZ null null null]\n";
  }
  dests += ">>";
  Pdf += QByteArray::number(static_cast<qlonglong>(destsObj)) + " 0 obj\n" + dests + "\nendobj\n";
  const long xrefAt = Pdf.size();
  char entry[32];
  Pdf += "xref\n";
  // Each entry must be exactly 20 bytes: 10 digits, a blank, 5 digits, a blank, the letter n, a
  // blank and the line feed. The blank before the line feed is therefore needed.
  std::snprintf(entry, sizeof entry, "%ld 1\n%010ld 00000 n \n", root, catalogAt);
  Pdf += entry;
  std::snprintf(entry, sizeof entry, "%ld 1\n%010ld 00000 n \n", destsObj, destsAt);
  Pdf += entry;
  Pdf += "trailer\n<<\n/Size " + QByteArray::number(static_cast<qlonglong>(destsObj + 1)) +
         "\n/Root " + QByteArray::number(static_cast<qlonglong>(root)) + " 0 R\n";
  if (info >= 0) Pdf += "/Info " + QByteArray::number(static_cast<qlonglong>(info)) + " 0 R\n";
  // /Prev leads to the older table, where readers find the objects that this update does not
  // repeat.
  Pdf += "/Prev " + QByteArray::number(static_cast<qlonglong>(prev)) + "\n>>\nstartxref\n" +
         QByteArray::number(static_cast<qlonglong>(xrefAt)) + "\n%%EOF\n";
  return true;
}

}  // namespace

// Works line by line and collects paragraph text until a blank line, a directive, a new section or
// the end closes it. After a failure Sections holds what was read so far.
bool ParseUsersGuide(const std::string& Text, std::vector<TGuideSection>& Sections,
                     std::string& Error) {
  Sections.clear();
  std::istringstream in(Text);
  std::string line, paragraph;
  int number = 0;
  auto endParagraph = [&] {
    if (!paragraph.empty() && !Sections.empty()) Sections.back().Paragraphs.push_back(paragraph);
    paragraph.clear();
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = "line " + std::to_string(number) + ": ";
    if (line.rfind("= ", 0) == 0) {
      // Must run before the new section is added, or the open paragraph would land in that one.
      endParagraph();
      Sections.push_back({Trim(line.substr(2)), {}, {}, {}});
    } else if (line.rfind("@", 0) == 0) {
      endParagraph();
      // A directive without a space gets an empty value, which ValidName refuses.
      const std::string value =
          Trim(line.substr(line.find(' ') == std::string::npos ? line.size() : line.find(' ')));
      if (Sections.empty() || !ValidName(value)) {
        Error = where + "a directive needs a section and a name";
        return false;
      }
      // The blank belongs to the keyword, so "@destination x" is unknown. A repeated @dest
      // replaces the earlier name, while @form lines add up.
      if (line.rfind("@dest ", 0) == 0)
        Sections.back().Destination = value;
      else if (line.rfind("@form ", 0) == 0)
        Sections.back().Forms.push_back(value);
      else {
        Error = where + "unknown directive";
        return false;
      }
    } else if (Trim(line).empty()) {
      endParagraph();
    } else {
      if (Sections.empty()) {
        Error = where + "text before the first section";
        return false;
      }
      paragraph = ConcatWords(paragraph, Trim(line));
    }
  }
  // The last paragraph may have no blank line after it.
  endParagraph();
  // Checked only here because @dest may come after @form within a section.
  for (const TGuideSection& s : Sections)
    if (!s.Forms.empty() && s.Destination.empty()) {
      Error = "section \"" + s.Title + "\" names windows but no destination";
      return false;
    }
  return true;
}

bool WriteUsersGuide(const std::vector<TGuideSection>& Sections, const std::string& PdfFile,
                     const std::string& DestinationFile, std::string& Error) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  std::vector<std::pair<std::string, int>> dests;
  {
    // The block ends the painter and the writer before the buffer is read, so that the PDF is
    // complete by then.
    QPdfWriter writer(&buffer);
    writer.setTitle("ZORVIK User's Guide");
    writer.setCreator("ZORVIK");
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    // Drawing coordinates are in these dots: A4 less two margins of 20 mm is 170 mm wide, about
    // 2008 dots.
    writer.setResolution(300);
    QPainter painter;
    if (!painter.begin(&writer)) {
      Error = "the PDF writer cannot start";
      return false;
    }
    const QRect page = painter.viewport();
    QFont body("DejaVu Serif", 11);
    QFont title("DejaVu Sans", 18, QFont::Bold);
    int page_index = 0, y = 0;
    for (std::size_t i = 0; i < Sections.size(); ++i) {
      const TGuideSection& s = Sections[i];
      // The painter starts on a first page, so only later sections ask for a new one. page_index
      // must follow every newPage, or destinations would point to wrong pages.
      if (i > 0) {
        writer.newPage();
        ++page_index;
      }
      y = 0;
      if (!s.Destination.empty()) dests.emplace_back(s.Destination, page_index);
      painter.setFont(title);
      QRect r = painter.boundingRect(QRect(0, y, page.width(), page.height()), Qt::TextWordWrap,
                                     QString::fromStdString(s.Title));
      painter.drawText(r, Qt::TextWordWrap, QString::fromStdString(s.Title));
      // The metrics are taken for the writer, so that spacing is in its dots and not in those of
      // the screen.
      y = r.bottom() + QFontMetrics(title, &writer).height();
      painter.setFont(body);
      const int gap = QFontMetrics(body, &writer).height() / 2;
      for (const std::string& p : s.Paragraphs) {
        const QString text = QString::fromStdString(p);
        r = painter.boundingRect(QRect(0, 0, page.width(), page.height()), kParagraphFlags, text);
        // A paragraph that does not fit moves whole to the next page: with 3035 dots of height,
        // one of 200 at y = 2900 does. The test of y avoids leaving an empty page behind.
        if (y + r.height() > page.height() && y > 0) {
          writer.newPage();
          ++page_index;
          y = 0;
        }
        painter.drawText(QRect(0, y, page.width(), r.height()), kParagraphFlags, text);
        y += r.height() + gap;
      }
    }
    painter.end();
  }
  QByteArray pdf = buffer.data();
  if (!AddNamedDestinations(pdf, dests, Error)) return false;

  std::string list;
  // Three lines make a record: section title, window name, destination.
  for (const TGuideSection& s : Sections)
    for (const std::string& form : s.Forms)
      list += s.Title + "\n" + form + "\n" + s.Destination + "\n";
  // The list is written only after the PDF succeeded, so code belongs to the write that failed; if
  // that is the list, the new PDF is already in place.
  int code = 0;
  if (!zorvik::platform::WriteFileAtomically(PdfFile, std::string_view(pdf.constData(), pdf.size()),
                                             &code) ||
      (!DestinationFile.empty() &&
       !zorvik::platform::WriteFileAtomically(DestinationFile, list, &code))) {
    Error = "cannot write the guide: " + std::string(std::strerror(code));
    return false;
  }
  return true;
}

}  // namespace zorvik::gui
