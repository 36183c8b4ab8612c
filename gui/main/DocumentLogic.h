#pragma once
// What the main window's document commands decide without a widget: which
// readers take a document from memory, which dropped name is opened, and the
// size of a thumbnail.

#include <QList>
#include <QUrl>
#include <string>

namespace zorvik::gui {

// Documents held in memory come as a legacy text (0), an IBA data format
// document (1) or the program's own XML document (2); there is no extension
// to decide by.
bool IsMemoryDocumentType(int FileType);

// The local file of the first dropped URL that names one; "" when none does
// (other files and URLs of other schemes are ignored).
std::string DroppedFileName(const QList<QUrl>& Urls);

// A thumbnail of a picture of SourceWidth x SourceHeight pixels at most
// Width pixels wide: the width clamped to 0 .. SourceWidth, the height
// scaled by the same factor (1 for a picture of no width) and truncated.
struct TThumbnailSize {
  int Width = 0;
  int Height = 0;
};
TThumbnailSize ThumbnailSize(int Width, int SourceWidth, int SourceHeight);

}  // namespace zorvik::gui
