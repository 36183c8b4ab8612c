#pragma once
// Writes the user's guide "ZORVIK-Users-Guide.pdf" and its destination list
// "destination.txt" from the guide's source text.
//
// Source text: lines "= Title" start a section; "@dest name" gives the
// section's named destination (letters, digits, "-", "_", ".", ":"); each
// "@form FormName" line adds a record FormName -> name to the destination
// list, in order (a window's n-th record is its destination number n).
// Other lines are paragraph text; a blank line ends a paragraph. Each
// section starts on a new page.

#include <string>
#include <vector>

namespace zorvik::gui {

struct TGuideSection {
  std::string Title;
  std::string Destination;
  std::vector<std::string> Forms;
  std::vector<std::string> Paragraphs;
};

// False with a message in Error for a malformed source.
bool ParseUsersGuide(const std::string& Text, std::vector<TGuideSection>& Sections,
                     std::string& Error);

// Renders the sections (Qt's PDF writer; a GUI application must exist) and
// adds the named destinations to the file; writes the destination list
// unless DestinationFile is empty.
// Both files are written to temporary names and renamed into place.
bool WriteUsersGuide(const std::vector<TGuideSection>& Sections, const std::string& PdfFile,
                     const std::string& DestinationFile, std::string& Error);

}  // namespace zorvik::gui
