#include "platform/graphics/image_decoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/graphics/image_decoder_p.h"
#include "platform/graphics/pixel_limits.h"

namespace platform::graphics {
namespace decoder {

std::unique_ptr<Image> Failed(Status why, Status* status) {
  if (status) *status = why;
  return std::make_unique<Image>();
}

std::unique_ptr<Image> FromQImage(const QImage& source, Status* status) {
  if (source.isNull()) return Failed(Status::UnknownImageFormat, status);
  const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
  Status created = Status::Ok;
  auto image = Image::CreateFromScan0(argb.width(), argb.height(), &created);
  if (created != Status::Ok) return Failed(created, status);
  const std::size_t rowBytes = static_cast<std::size_t>(argb.width()) * 4;
  for (int y = 0; y < argb.height(); ++y)
    std::memcpy(image->Bits() + y * rowBytes, argb.constScanLine(y), rowBytes);
  if (status) *status = Status::Ok;
  return image;
}

std::unique_ptr<Image> RenderSvg(const QByteArray& svg, int width, int height, Status* status, double scale) {
  QSvgRenderer renderer;
  if (!renderer.load(svg) || !renderer.isValid())
    return Failed(Status::UnknownImageFormat, status);
  if (width == 0 && height == 0) {
    const QSizeF own = renderer.viewBoxF().size();
    const QSize size = renderer.defaultSize();
    width = size.width() > 0 ? size.width() : qRound(own.width());
    height = size.height() > 0 ? size.height() : qRound(own.height());
    if (scale != 1.0) {
      // Checked against the limits before anything is allocated.
      if (!(scale > 0 && scale <= 64)) return Failed(Status::InvalidParameter, status);
      width = static_cast<int>(std::min(std::llround(width * scale), 1LL << 30));
      height = static_cast<int>(std::min(std::llround(height * scale), 1LL << 30));
    }
  }
  if (!SizeAllowed(width, height)) return Failed(Status::ValueOverflow, status);
  QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
  if (canvas.isNull()) return Failed(Status::OutOfMemory, status);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    renderer.render(&painter, QRectF(0, 0, width, height));
  }
  return FromQImage(canvas, status);
}

namespace {

enum class Format { Unknown, Png, Jpeg, Bmp, Ico, Gif, Emf, Wmf, Svg };

bool StartsWith(Bytes b, const char* magic, std::size_t n) {
  return b.size >= n && std::memcmp(b.data, magic, n) == 0;
}

bool LooksLikeSvg(Bytes b) {
  // Text that opens an <svg element within its first kilobytes (after a prolog,
  // comments or a doctype).
  const std::size_t n = std::min<std::size_t>(b.size, 4096);
  std::size_t i = 0;
  if (n >= 3 && std::memcmp(b.data, "\xEF\xBB\xBF", 3) == 0) i = 3;
  while (i < n && (b.data[i] == ' ' || b.data[i] == '\t' || b.data[i] == '\r' || b.data[i] == '\n'))
    ++i;
  if (i >= n || b.data[i] != '<') return false;
  const QByteArray head(reinterpret_cast<const char*>(b.data), static_cast<qsizetype>(n));
  return head.contains("<svg");
}

Format Sniff(Bytes b) {
  if (StartsWith(b, "\x89PNG\r\n\x1A\n", 8)) return Format::Png;
  if (StartsWith(b, "\xFF\xD8\xFF", 3)) return Format::Jpeg;
  if (StartsWith(b, "BM", 2)) return Format::Bmp;
  if (StartsWith(b, "GIF87a", 6) || StartsWith(b, "GIF89a", 6)) return Format::Gif;
  if (StartsWith(b, "\0\0\1\0", 4)) return Format::Ico;
  if (b.Has(0, 44) && b.U32(0) == 1 && b.U32(40) == 0x464D4520) return Format::Emf;
  if (StartsWith(b, "\xD7\xCD\xC6\x9A", 4)) return Format::Wmf;
  if (b.Has(0, 18) && (b.U16(0) == 1 || b.U16(0) == 2) && b.U16(2) == 9 &&
      (b.U16(4) == 0x0100 || b.U16(4) == 0x0300))
    return Format::Wmf;
  if (LooksLikeSvg(b)) return Format::Svg;
  return Format::Unknown;
}

// A JPEG whose end marker is missing was cut short: the reader would fill the lost part
// with grey instead of failing. Behind the first scan marker, FF D9 can only be the end.
bool JpegComplete(Bytes b) {
  std::size_t i = 2;
  bool scan = false;
  for (; i + 1 < b.size; ++i) {
    if (b.data[i] != 0xFF) continue;
    if (b.data[i + 1] == 0xDA) scan = true;
    if (scan && b.data[i + 1] == 0xD9) return true;
  }
  return false;
}

// The blocks of a GIF up to the end of its first frame's data: the reader would show a
// frame that was cut short with its missing rows blank.
bool GifFirstFrameComplete(Bytes b) {
  if (!b.Has(0, 13)) return false;
  std::size_t at = 13;
  if (b.data[10] & 0x80) at += 3u << ((b.data[10] & 7) + 1);
  auto skipSubBlocks = [&]() {
    while (b.Has(at, 1)) {
      const std::size_t n = b.data[at];
      ++at;
      if (n == 0) return true;
      at += n;
    }
    return false;
  };
  while (b.Has(at, 1)) {
    const std::uint8_t kind = b.data[at];
    if (kind == 0x21) {
      at += 2;
      if (!skipSubBlocks()) return false;
    } else if (kind == 0x2C) {
      if (!b.Has(at, 10)) return false;
      const std::uint8_t flags = b.data[at + 9];
      at += 10;
      if (flags & 0x80) at += 3u << ((flags & 7) + 1);
      at += 1;  // minimum code size
      return skipSubBlocks();
    } else {
      return false;
    }
  }
  return false;
}

std::unique_ptr<Image> ReadWithQt(Bytes b, const char* format, int index, Status* status) {
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(b.data),
                                             static_cast<qsizetype>(b.size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  // The format is known from the bytes already. Left to detect it, the reader first loads
  // every image-format plugin Qt has (a dozen libraries) to ask each whether it reads it.
  reader.setAutoDetectImageFormat(false);
  reader.setAllocationLimit(static_cast<int>(kMaxImageBytes >> 20));
  if (index > 0 && !reader.jumpToImage(index)) return Failed(Status::UnknownImageFormat, status);
  const QSize declared = reader.size();
  if (!declared.isValid()) return Failed(Status::UnknownImageFormat, status);
  if (!SizeAllowed(declared.width(), declared.height()))
    return Failed(Status::ValueOverflow, status);
  QImage image;
  if (!reader.read(&image) || image.isNull()) return Failed(Status::UnknownImageFormat, status);
  if (image.size() != declared) return Failed(Status::UnknownImageFormat, status);
  return FromQImage(image, status);
}

}  // namespace
}  // namespace decoder

std::unique_ptr<Image> DecodeImageFromBytes(const std::uint8_t* data, std::size_t size,
                                            Status* status, const DecodeOptions& options) {
  using namespace decoder;
  if (!data || size == 0) return Failed(Status::InvalidParameter, status);
  const Bytes b{data, size};
  const Format format = Sniff(b);
  if (options.Vector) *options.Vector = format == Format::Svg;
  switch (format) {
    case Format::Png:
      return ReadWithQt(b, "png", 0, status);
    case Format::Jpeg:
      if (!JpegComplete(b)) return Failed(Status::UnknownImageFormat, status);
      return ReadWithQt(b, "jpeg", 0, status);
    case Format::Gif:
      if (!GifFirstFrameComplete(b)) return Failed(Status::UnknownImageFormat, status);
      return ReadWithQt(b, "gif", 0, status);
    case Format::Bmp:
      if (!BmpComplete(b)) return Failed(Status::UnknownImageFormat, status);
      if (auto image = DecodeBmp32(b, status)) return image;
      return ReadWithQt(b, "bmp", 0, status);
    case Format::Ico: {
      const int entry = PickIconEntry(b);
      if (entry < 0) return Failed(Status::UnknownImageFormat, status);
      return ReadWithQt(b, "ico", entry, status);
    }
    case Format::Emf:
      return DecodeEmf(b, status);
    case Format::Wmf:
      return DecodeWmf(b, status);
    case Format::Svg:
      return RenderSvg(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                       0, 0, status, options.VectorScale);
    case Format::Unknown:
      break;
  }
  return Failed(Status::UnknownImageFormat, status);
}

std::unique_ptr<Image> DecodeImageFromFile(const std::string& path, Status* status, const DecodeOptions& options) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come; the type is
  // then checked on what was opened, so a device or FIFO is never read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return decoder::Failed(Status::FileNotFound, status);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return decoder::Failed(Status::FileNotFound, status);
  // A picture file beyond this cannot hold an image within the limits in any format we read.
  constexpr off_t kMaxFile = off_t{512} << 20;
  if (st.st_size > kMaxFile) return decoder::Failed(Status::ValueOverflow, status);
  // Read what the file held when it was opened; a file that grows meanwhile is not followed.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return decoder::Failed(Status::FileNotFound, status);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return DecodeImageFromBytes(bytes.data(), bytes.size(), status, options);
}

}  // namespace platform::graphics
