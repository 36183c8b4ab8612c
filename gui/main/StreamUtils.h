#pragma once
// Documents and bitmaps between the program's strings and images and the
// streams and byte arrays that automation clients pass. A stream is our own
// small interface (size, seek, read, write); a byte array is the content of
// an automation variant of unsigned bytes, with nullopt for Null. Text is
// UTF-8 both ways, so degree signs, micro signs and superscripts survive.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QImage;

namespace zorvik::gui {

class TStream {
 public:
  virtual ~TStream() = default;
  virtual std::uint64_t Size() const = 0;
  // Moves to Position bytes from the beginning; false when it cannot.
  virtual bool Seek(std::uint64_t Position) = 0;
  // Reads up to Count bytes from the position; returns how many were read.
  virtual std::size_t Read(void* Buffer, std::size_t Count) = 0;
  // Writes Count bytes at the position; returns how many were written.
  virtual std::size_t Write(const void* Buffer, std::size_t Count) = 0;
};

class TMemoryStream : public TStream {
 public:
  std::uint64_t Size() const override { return FData.size(); }
  bool Seek(std::uint64_t Position) override;
  std::size_t Read(void* Buffer, std::size_t Count) override;
  std::size_t Write(const void* Buffer, std::size_t Count) override;

  std::uint64_t Position() const { return FPosition; }
  const std::vector<std::uint8_t>& Data() const { return FData; }

 private:
  std::vector<std::uint8_t> FData;
  std::size_t FPosition = 0;
};

// The whole stream from its beginning, in one read, decoded as UTF-8 (a
// sequence that is no UTF-8 becomes U+FFFD). A read that delivers fewer
// bytes than the size throws std::runtime_error "Stream could not be read".
std::string StreamToString(TStream& Stream);
// The same without exceptions: false and an empty S on any error.
bool StreamToString(TStream& Stream, std::string& S);

// A new memory stream holding S (UTF-8), positioned at its start; it is
// freed with its last reference. False, with Stream cleared, when it cannot
// be made.
bool StringToStream(std::string_view S, std::shared_ptr<TStream>& Stream);

// The whole stream, rewound first, as bytes 0 .. size - 1; nullopt on any
// failure.
std::optional<std::vector<std::uint8_t>> MemoryStreamToVariant(TMemoryStream& Stream);
// The bitmap as a complete BMP file (file header included); nullopt when it
// cannot be written.
std::optional<std::vector<std::uint8_t>> BMPToVariant(const QImage& Bitmap);

}  // namespace zorvik::gui
