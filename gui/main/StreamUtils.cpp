/*
 * Moves text and bitmaps through byte streams and byte arrays. TMemoryStream is the growing buffer
 * beneath, and its position never passes the end of its data. The conversions rewind a stream
 * before reading it whole, and most report failure by their result instead of an exception.
 */
#include "gui/main/StreamUtils.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <stdexcept>

#include "core/Utf8.h"

namespace zorvik::gui {

bool TMemoryStream::Seek(std::uint64_t Position) {
  // A position equal to the size is allowed and means the end. Refusing anything beyond it keeps
  // the subtraction in Read from wrapping below zero.
  if (Position > FData.size()) return false;
  FPosition = static_cast<std::size_t>(Position);
  return true;
}

std::size_t TMemoryStream::Read(void* Buffer, std::size_t Count) {
  const std::size_t n = std::min(Count, FData.size() - FPosition);
  if (n > 0) std::memcpy(Buffer, FData.data() + FPosition, n);
  FPosition += n;
  return n;
}

std::size_t TMemoryStream::Write(const void* Buffer, std::size_t Count) {
  if (Count == 0) return 0;
  // Writing overwrites in place and grows the data only as needed: 4 bytes at position 8 of 10
  // give a size of 12.
  if (FPosition + Count > FData.size()) FData.resize(FPosition + Count);
  std::memcpy(FData.data() + FPosition, Buffer, Count);
  FPosition += Count;
  return Count;
}

std::string StreamToString(TStream& Stream) {
  const std::uint64_t size = Stream.Size();
  if (size > std::numeric_limits<std::size_t>::max() / 2 || !Stream.Seek(0))
    throw std::runtime_error("Stream could not be read");
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (Stream.Read(bytes.data(), bytes.size()) < bytes.size())
    throw std::runtime_error("Stream could not be read");
  std::string text;
  text.reserve(bytes.size());
  // Utf8Next moves at forward itself, hence no increment. The text can outgrow the reserved size,
  // since one invalid byte becomes the three bytes of U+FFFD.
  for (std::size_t at = 0; at < bytes.size();) text += Utf8Encode(Utf8Next(bytes, at));
  return text;
}

bool StreamToString(TStream& Stream, std::string& S) {
  try {
    S = StreamToString(Stream);
    return true;
  } catch (const std::exception&) {
    S.clear();
    return false;
  }
}

bool StringToStream(std::string_view S, std::shared_ptr<TStream>& Stream) {
  try {
    auto memory = std::make_shared<TMemoryStream>();
    // Write leaves the position at the end, so the rewind is needed for the receiver to read from
    // the start.
    if (memory->Write(S.data(), S.size()) != S.size() || !memory->Seek(0)) {
      Stream.reset();
      return false;
    }
    Stream = std::move(memory);
    return true;
  } catch (const std::bad_alloc&) {
    Stream.reset();
    return false;
  }
}

std::optional<std::vector<std::uint8_t>> MemoryStreamToVariant(TMemoryStream& Stream) {
  try {
    if (!Stream.Seek(0)) return std::nullopt;
    // An empty stream gives an empty array, which is distinct from the nullopt of a failure.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(Stream.Size()));
    if (Stream.Read(bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
    return bytes;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<std::vector<std::uint8_t>> BMPToVariant(const QImage& Bitmap) {
  if (Bitmap.isNull()) return std::nullopt;
  QByteArray file;
  QBuffer buffer(&file);
  if (!buffer.open(QIODevice::WriteOnly) || !Bitmap.save(&buffer, "BMP")) return std::nullopt;
  TMemoryStream stream;
  if (stream.Write(file.constData(), static_cast<std::size_t>(file.size())) !=
      static_cast<std::size_t>(file.size()))
    return std::nullopt;
  // No rewind is needed after the write, as the callee seeks to 0 itself.
  return MemoryStreamToVariant(stream);
}

}  // namespace zorvik::gui
