// WMF pictures, played by us onto a transparent canvas at the picture's frame size: the
// drawing records a picture file uses (pens, brushes, fonts, lines, shapes, text and
// bitmaps). Every read is bounds-checked, so a damaged file draws less, never crashes.
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <vector>

#include "platform/graphics/image_decoder.h"
#include "platform/graphics/image_decoder_p.h"
#include "platform/graphics/pixel_limits.h"

namespace platform::graphics::decoder {
namespace {

enum : std::uint16_t {
  kEof = 0x0000,
  kSaveDc = 0x001E,
  kRestoreDc = 0x0127,
  kSetBkMode = 0x0102,
  kSetPolyFillMode = 0x0106,
  kSetTextAlign = 0x012E,
  kSetBkColor = 0x0201,
  kSetTextColor = 0x0209,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kRectangle = 0x041B,
  kRoundRect = 0x061C,
  kEllipse = 0x0418,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kPolyPolygon = 0x0538,
  kTextOut = 0x0521,
  kExtTextOut = 0x0A32,
  kDibBitBlt = 0x0940,
  kDibStretchBlt = 0x0B41,
  kStretchDib = 0x0F43,
  kSelectObject = 0x012D,
  kDeleteObject = 0x01F0,
  kCreatePenIndirect = 0x02FA,
  kCreateBrushIndirect = 0x02FC,
  kCreateFontIndirect = 0x02FB,
  kCreatePalette = 0x00F7,
  kCreatePatternBrush = 0x01F9,
  kDibCreatePatternBrush = 0x0142,
  kCreateRegion = 0x06FF,
};

constexpr std::uint32_t kSrcCopy = 0x00CC0020;

// Red sits in the lowest byte: 0x00FF8040 gives red 64, green 128, blue 255.
QColor ColorRef(std::uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// A slot of the picture's object table. `kind` tells which member counts; Other marks an object
// that is not drawn with but still takes up its number.
struct Object {
  enum class Kind { Empty, Pen, Brush, Font, Other } kind = Kind::Empty;
  QPen pen;
  QBrush brush;
  QFont font;
  double escapement = 0;
};

// What a save record copies and a restore record brings back. The selected pen, brush and font are
// held as copies, so emptying or refilling their slot leaves drawing unchanged.
struct State {
  QPen pen{QColor(Qt::black), 0};
  QBrush brush{Qt::white};
  QFont font;
  double escapement = 0;
  QColor textColor{Qt::black};
  QColor bkColor{Qt::white};
  bool opaqueBk = true;
  Qt::FillRule fill = Qt::OddEvenFill;
  std::uint16_t textAlign = 0;
  QPointF org{0, 0};
  // Zero in either direction means no window mapping, and coordinates are taken as pixels.
  QSizeF ext{0, 0};
  QPointF position{0, 0};
};

// Walks the records in file order: Play sets m_p and m_end to bound the current record, Record
// acts on it, and the parameter readers stay inside those bounds. Settings go into m_state and
// reach the painter when something is drawn, except the window mapping, which is applied at once.
class Player {
 public:
  Player(Bytes b, std::size_t first, QPainter& painter, QSize frame, State initial,
         std::size_t objects)
      : m_b(b), m_first(first), m_painter(painter), m_frame(frame), m_state(initial),
        m_objects(objects) {}

  void Play() {
    ApplyTransform();
    std::size_t at = m_first;
    while (m_b.Has(at, 6)) {
      const std::uint64_t words = m_b.U32(at);
      const std::uint16_t function = m_b.U16(at + 4);
      // The size counts 16-bit words including the three of the header: 5 words are 10 bytes with
      // two parameters. A size under 3 would not get past the header, and 0 would loop forever; 64
      // bits keep the doubling from wrapping.
      if (words < 3 || words * 2 > m_b.size - at) return;
      if (function == kEof) return;
      m_p = at + 6;
      m_end = at + static_cast<std::size_t>(words) * 2;
      Record(function);
      at = m_end;
    }
  }

 private:
  // Parameter i (16-bit words) of the current record; 0 past its end.
  std::int16_t P(std::size_t i) const {
    const std::size_t at = m_p + 2 * i;
    return at + 2 <= m_end ? m_b.S16(at) : 0;
  }
  // The low word comes first. Going through uint16_t stops a negative low word from spreading its
  // sign over the high one.
  std::uint32_t P32(std::size_t i) const {
    return static_cast<std::uint16_t>(P(i)) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(P(i + 1))) << 16);
  }
  std::size_t Words() const { return (m_end - m_p) / 2; }

  void ApplyTransform() {
    QTransform t;
    if (m_state.ext.width() != 0 && m_state.ext.height() != 0) {
      // Qt applies the last call first, so a point is moved by the origin and then scaled. With
      // origin 100, extent 1000 and a frame 200 wide, x = 600 becomes (600 - 100) * 0.2 = 100. A
      // negative extent mirrors the axis.
      t.scale(m_frame.width() / m_state.ext.width(), m_frame.height() / m_state.ext.height());
      t.translate(-m_state.org.x(), -m_state.org.y());
    }
    m_painter.setTransform(t);
  }
  void UseStroke() { m_painter.setPen(m_state.pen); m_painter.setBrush(Qt::NoBrush); }
  void UseFill() { m_painter.setPen(m_state.pen); m_painter.setBrush(m_state.brush); }

  QPolygonF Points(std::size_t from, std::size_t count) const {
    QPolygonF poly;
    // All points or none: an empty polygon comes back if the record is too short for the count.
    if (from + 2 * count > Words()) return poly;
    poly.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) poly << QPointF(P(from + 2 * i), P(from + 2 * i + 1));
    return poly;
  }
  QRectF Box(std::size_t at) const {  // bottom, right, top, left
    return QRectF(QPointF(P(at + 3), P(at + 2)), QPointF(P(at + 1), P(at))).normalized();
  }

  // Records name objects by slot number, so the lowest free slot must be taken to keep later
  // numbers right. A full table drops the object.
  void AddObject(Object object) {
    for (auto& slot : m_objects)
      if (slot.kind == Object::Kind::Empty) {
        slot = std::move(object);
        return;
      }
  }

  // Single points are stored y before x, so P(1) is x and P(0) is y; point lists run x, then y.
  void Record(std::uint16_t function) {
    switch (function) {
      case kSaveDc: m_saved.push_back(m_state); break;
      case kRestoreDc: {
        const int n = P(0);
        // Negative counts go back from the newest: with three saved states, -2 restores index 1
        // and keeps one on the stack.
        const std::size_t back = n < 0 ? static_cast<std::size_t>(-n) : 1;
        if (back <= m_saved.size()) {
          m_state = m_saved[m_saved.size() - back];
          m_saved.resize(m_saved.size() - back);
          // The restored state may have another window, so the painter's transform has to follow.
          ApplyTransform();
        }
        break;
      }
      case kSetBkMode: m_state.opaqueBk = P(0) == 2; break;
      case kSetPolyFillMode: m_state.fill = P(0) == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
      case kSetTextAlign: m_state.textAlign = static_cast<std::uint16_t>(P(0)); break;
      case kSetBkColor: m_state.bkColor = ColorRef(P32(0)); break;
      case kSetTextColor: m_state.textColor = ColorRef(P32(0)); break;
      case kSetWindowOrg: m_state.org = QPointF(P(1), P(0)); ApplyTransform(); break;
      case kSetWindowExt: m_state.ext = QSizeF(P(1), P(0)); ApplyTransform(); break;
      case kMoveTo: m_state.position = QPointF(P(1), P(0)); break;
      case kLineTo: {
        const QPointF to(P(1), P(0));
        UseStroke();
        m_painter.drawLine(m_state.position, to);
        m_state.position = to;
        break;
      }
      case kRectangle: UseFill(); m_painter.drawRect(Box(0)); break;
      // Words 0 and 1 are the height and width of the corner ellipse; Qt takes radii, hence the
      // halves.
      case kRoundRect: UseFill(); m_painter.drawRoundedRect(Box(2), P(1) / 2.0, P(0) / 2.0); break;
      case kEllipse: UseFill(); m_painter.drawEllipse(Box(0)); break;
      case kPolygon: UseFill(); m_painter.drawPolygon(Points(1, static_cast<std::uint16_t>(P(0))), m_state.fill); break;
      case kPolyline: UseStroke(); m_painter.drawPolyline(Points(1, static_cast<std::uint16_t>(P(0)))); break;
      case kPolyPolygon: {
        const std::size_t polys = static_cast<std::uint16_t>(P(0));
        if (1 + polys > Words()) break;
        QPainterPath path;
        // One path for all the polygons lets the fill rule work across them, so an inner outline
        // can cut a hole.
        path.setFillRule(m_state.fill);
        std::size_t at = 1 + polys;
        for (std::size_t i = 0; i < polys; ++i) {
          const std::size_t n = static_cast<std::uint16_t>(P(1 + i));
          const QPolygonF poly = Points(at, n);
          // A polygon that does not fit ends the list; those already added are still drawn.
          if (poly.size() != static_cast<qsizetype>(n)) break;
          path.addPolygon(poly);
          path.closeSubpath();
          at += 2 * n;
        }
        UseFill();
        m_painter.drawPath(path);
        break;
      }
      case kTextOut: {
        const std::size_t n = static_cast<std::uint16_t>(P(0));
        // Text is padded to whole words, 5 characters taking 3, and y and x come after it.
        const std::size_t words = (n + 1) / 2;
        if (1 + words + 2 > Words()) break;
        Text(QPointF(P(1 + words + 1), P(1 + words)), m_p + 2, n);
        break;
      }
      case kExtTextOut: {
        const std::size_t n = static_cast<std::uint16_t>(P(2));
        const std::uint16_t options = static_cast<std::uint16_t>(P(3));
        // Either option bit means a rectangle of four words stands before the text; it is stepped
        // over.
        const std::size_t textAt = 4 + ((options & 0x0006) ? 4 : 0);
        if (textAt + (n + 1) / 2 > Words()) break;
        Text(QPointF(P(1), P(0)), m_p + 2 * textAt, n);
        break;
      }
      case kDibBitBlt: {
        // With a bitmap the record holds rop, sy, sx, h, w, dy, dx and the DIB.
        if (Words() < 8 + 20 || P32(0) != kSrcCopy) break;
        // One height and width serve both rectangles, so any scaling comes from the window
        // mapping. The 20 words asked for above are the 40 bytes of the smallest header Blit
        // accepts.
        const QRectF dest(P(6), P(5), P(4), P(3));
        Blit(dest, QRectF(P(2), P(1), P(4), P(3)), 8);
        break;
      }
      case kDibStretchBlt: {
        if (Words() < 10 + 20 || P32(0) != kSrcCopy) break;
        Blit(QRectF(P(9), P(8), P(7), P(6)), QRectF(P(5), P(4), P(3), P(2)), 10);
        break;
      }
      case kStretchDib: {
        // Word 2 goes unused, which puts the sizes and the bitmap one word later than in the
        // stretch record above.
        if (Words() < 11 + 20 || P32(0) != kSrcCopy) break;
        Blit(QRectF(P(10), P(9), P(8), P(7)), QRectF(P(6), P(5), P(4), P(3)), 11);
        break;
      }
      case kCreatePenIndirect: {
        Object o;
        o.kind = Object::Kind::Pen;
        const int style = P(0) & 0x0F;
        const int width = P(1);
        // Width 0 gives Qt's cosmetic pen, one pixel wide whatever the window mapping.
        o.pen = QPen(ColorRef(P32(3)), width > 0 ? width : 0);
        static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                                   Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen,
                                                   Qt::SolidLine};
        o.pen.setStyle(style <= 6 ? kStyles[style] : Qt::SolidLine);
        AddObject(std::move(o));
        break;
      }
      case kCreateBrushIndirect: {
        Object o;
        o.kind = Object::Kind::Brush;
        const int style = P(0);
        const QColor color = ColorRef(P32(1));
        static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern, Qt::VerPattern,
                                                      Qt::FDiagPattern, Qt::BDiagPattern,
                                                      Qt::CrossPattern, Qt::DiagCrossPattern};
        const int hatch = P(3);
        if (style == 1) o.brush = QBrush(Qt::NoBrush);
        else if (style == 2 && hatch >= 0 && hatch <= 5) o.brush = QBrush(color, kHatches[hatch]);
        else o.brush = QBrush(color);
        AddObject(std::move(o));
        break;
      }
      case kCreateFontIndirect: {
        Object o;
        o.kind = Object::Kind::Font;
        const int height = P(0);
        o.escapement = P(2) / 10.0;
        if (height != 0) o.font.setPixelSize(std::max(1, std::abs(height)));
        const int weight = P(4);
        if (weight >= 600) o.font.setBold(true);
        // Word 5 packs two flags, italic in the low byte and underline in the high one.
        o.font.setItalic((P(5) & 0xFF) != 0);
        o.font.setUnderline(((P(5) >> 8) & 0xFF) != 0);
        o.font.setStrikeOut((P(6) & 0xFF) != 0);
        // Nine words come before the face name, which ends at a zero byte, after 32 bytes or at
        // the end of the record.
        const std::size_t faceAt = m_p + 18;
        std::size_t n = 0;
        while (n < 32 && faceAt + n < m_end && m_b.data[faceAt + n] != 0) ++n;
        if (n) o.font.setFamily(QString::fromLatin1(reinterpret_cast<const char*>(m_b.data + faceAt), static_cast<qsizetype>(n)));
        AddObject(std::move(o));
        break;
      }
      case kCreatePalette:
      case kCreatePatternBrush:
      case kDibCreatePatternBrush:
      case kCreateRegion: {
        // The slot is filled though nothing is drawn with it; otherwise the objects created next
        // could land under the wrong numbers.
        Object o;
        o.kind = Object::Kind::Other;
        AddObject(std::move(o));
        break;
      }
      case kSelectObject: {
        const std::size_t i = static_cast<std::uint16_t>(P(0));
        if (i >= m_objects.size()) break;
        const Object& o = m_objects[i];
        if (o.kind == Object::Kind::Pen) m_state.pen = o.pen;
        else if (o.kind == Object::Kind::Brush) m_state.brush = o.brush;
        else if (o.kind == Object::Kind::Font) { m_state.font = o.font; m_state.escapement = o.escapement; }
        break;
      }
      case kDeleteObject: {
        const std::size_t i = static_cast<std::uint16_t>(P(0));
        if (i < m_objects.size()) m_objects[i] = Object{};
        break;
      }
      default: break;
    }
  }

  void Text(QPointF at, std::size_t bytesAt, std::size_t n) {
    if (bytesAt + n > m_end) return;
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(m_b.data + bytesAt), static_cast<qsizetype>(n));
    // Saving keeps the shift and rotation below from reaching later records.
    m_painter.save();
    m_painter.setFont(m_state.font);
    m_painter.setPen(m_state.textColor);
    const QFontMetricsF metrics(m_state.font);
    const double width = metrics.horizontalAdvance(text);
    m_painter.translate(at);
    // The angle runs counterclockwise, Qt's rotation clockwise, hence the minus.
    if (m_state.escapement != 0) m_painter.rotate(-m_state.escapement);
    double x = 0, y = 0;
    // Centre is 6 and includes the right-align bit 2, so it has to be tested first; baseline 0x18
    // includes bottom 0x08 in the same way.
    if ((m_state.textAlign & 0x06) == 6) x = -width / 2;
    else if (m_state.textAlign & 0x02) x = -width;
    if ((m_state.textAlign & 0x18) == 0x18) y = 0;  // baseline
    else if (m_state.textAlign & 0x08) y = -metrics.descent();
    else y = metrics.ascent();
    if (m_state.opaqueBk)
      m_painter.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()), m_state.bkColor);
    m_painter.drawText(QPointF(x, y), text);
    m_painter.restore();
  }

  // A device-independent bitmap at word `at` of the record, drawn with its source part.
  void Blit(const QRectF& dest, const QRectF& source, std::size_t at) {
    const std::size_t dibAt = m_p + 2 * at;
    // Cannot wrap: the callers have checked that the record holds `at` words and 20 more.
    const std::size_t dibSize = m_end - dibAt;
    if (dibSize < 40) return;
    const Bytes dib{m_b.data + dibAt, dibSize};
    const std::uint32_t headerSize = dib.U32(0);
    if (headerSize < 40 || headerSize > dibSize) return;
    const int bits = dib.U16(14);
    const std::uint32_t compression = dib.U32(16);
    std::size_t colors = dib.U32(32);
    // No colour count means a full table: 16 entries at 4 bits.
    if (colors == 0 && bits <= 8) colors = std::size_t{1} << bits;
    if (colors > 256) return;
    std::size_t extra = colors * 4;
    // A plain 40-byte header is followed by its colour masks for these two compressions, three or
    // four of 4 bytes.
    if (headerSize == 40 && (compression == 3 || compression == 6)) extra += compression == 3 ? 12 : 16;
    // A file header in front makes it a BMP file our decoder reads.
    std::vector<std::uint8_t> file(14 + dibSize);
    file[0] = 'B';
    file[1] = 'M';
    const std::uint32_t total = static_cast<std::uint32_t>(file.size());
    // With a 40-byte header and 256 colours the pixels begin at 14 + 40 + 1024 = 1078.
    const std::uint32_t offset = static_cast<std::uint32_t>(14 + headerSize + extra);
    for (int i = 0; i < 4; ++i) {
      file[2 + i] = static_cast<std::uint8_t>(total >> (8 * i));
      file[10 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
    }
    std::memcpy(file.data() + 14, dib.data, dibSize);
    auto image = DecodeImageFromBytes(file.data(), file.size());
    if (image->Empty()) return;
    // Borrows the decoded pixels, so `image` has to live until the drawing is done.
    const QImage view(image->Bits(), image->Width(), image->Height(), image->Stride(), QImage::Format_ARGB32);
    m_painter.drawImage(dest, view, source.width() > 0 && source.height() > 0 ? source : QRectF(view.rect()));
  }

  Bytes m_b;
  std::size_t m_first;
  QPainter& m_painter;
  QSize m_frame;
  State m_state;
  std::vector<Object> m_objects;
  std::vector<State> m_saved;
  std::size_t m_p = 0;
  std::size_t m_end = 0;
};

}  // namespace

// Settles the picture's size first, from the placeable header or else the first window extent,
// then plays the records onto a canvas of that size. A picture that names no usable size is
// rejected.
std::unique_ptr<Image> DecodeWmf(Bytes b, Status* status) {
  std::size_t header = 0;
  State initial;
  std::int64_t width = 0, height = 0;
  if (b.Has(0, 22) && b.U32(0) == 0x9AC6CDD7u) {
    header = 22;
    const std::int64_t left = b.S16(6), top = b.S16(8), right = b.S16(10), bottom = b.S16(12);
    const int inch = b.U16(14);
    if (inch == 0) return Failed(Status::UnknownImageFormat, status);
    // Units to pixels at 96 an inch, rounded to nearest: 1000 units at 1440 an inch give 96720 /
    // 1440 = 67.
    width = (std::abs(right - left) * 96 + inch / 2) / inch;
    height = (std::abs(bottom - top) * 96 + inch / 2) / inch;
    // The bounds serve as the first window, so the picture fills the canvas even with no window
    // records.
    initial.org = QPointF(static_cast<double>(left), static_cast<double>(top));
    initial.ext = QSizeF(static_cast<double>(right - left), static_cast<double>(bottom - top));
  }
  if (!b.Has(header, 18) || b.U16(header + 2) != 9) return Failed(Status::UnknownImageFormat, status);
  const std::size_t objects = b.U16(header + 10);
  const std::size_t first = header + 18;
  if (header == 0) {
    // Without a placeable header the window extent names the picture's size.
    for (std::size_t at = first; b.Has(at, 6);) {
      const std::uint64_t words = b.U32(at);
      if (words < 3 || words * 2 > b.size - at || b.U16(at + 4) == kEof) break;
      if (b.U16(at + 4) == kSetWindowExt && words >= 5) {
        // Parameters start 6 bytes into the record, height before width; 5 words make sure both
        // are there.
        width = std::abs(b.S16(at + 8));
        height = std::abs(b.S16(at + 6));
        break;
      }
      at += static_cast<std::size_t>(words) * 2;
    }
  }
  if (width <= 0 || height <= 0) return Failed(Status::UnknownImageFormat, status);
  if (!SizeAllowed(width, height)) return Failed(Status::ValueOverflow, status);

  QImage canvas(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
  if (canvas.isNull()) return Failed(Status::OutOfMemory, status);
  // A new QImage starts with undefined pixels.
  canvas.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the canvas is handed on.
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    Player player(b, first, painter, canvas.size(), initial, objects);
    player.Play();
  }
  return FromQImage(canvas, status);
}

}  // namespace platform::graphics::decoder
