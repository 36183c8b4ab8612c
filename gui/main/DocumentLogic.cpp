/*
 * Three stateless helpers that settle a document type, a dropped name and a thumbnail's size from
 * their arguments alone.
 */
#include "gui/main/DocumentLogic.h"

#include <algorithm>
#include <cmath>

namespace zorvik::gui {

bool IsMemoryDocumentType(int FileType) { return FileType >= 0 && FileType <= 2; }

std::string DroppedFileName(const QList<QUrl>& Urls) {
  for (const QUrl& url : Urls)
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return url.toLocalFile().toStdString();
  return "";
}

TThumbnailSize ThumbnailSize(int Width, int SourceWidth, int SourceHeight) {
  TThumbnailSize size;
  size.Width = std::clamp(Width, 0, std::max(SourceWidth, 0));
  // Width 200 on a 300 x 100 source gives 200/300, so the height of 66.67 becomes 66.
  const double scale = SourceWidth > 0 ? static_cast<double>(size.Width) / SourceWidth : 1.0;
  size.Height = static_cast<int>(std::trunc(scale * std::max(SourceHeight, 0)));
  return size;
}

}  // namespace zorvik::gui
