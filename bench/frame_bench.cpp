// The composed frame: surface cleared, eight pictures blended source-over, the result
// premultiplied for the window's layered update; against the same frame with pixman and
// with QPainter, and memcpy of the surface as the floor.
#include <QImage>
#include <QPainter>
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "bench_table.h"
#include "frame_scene.h"
#include "ours.h"
#include "redraw_bench.h"

namespace bench {

// Layers go in bottom to top, so the bubble, pushed last, lies over the buttons. The buttons start
// 100 rows apart but are 125 high, so neighbours overlap by 25 rows and their order matters; the
// last one covers rows 512 to 636, still inside the surface's 652.
FrameScene MakeFrameScene() {
  FrameScene scene;
  scene.layers.push_back({MakePanel(73, 591), 0, 30, 255});
  for (int i = 0; i < 6; ++i) scene.layers.push_back({MakeIcon(125, 125, 10 + i), 18, 12 + i * 100, 255});
  scene.layers.push_back({MakeBubble(208, 38), 140, 262, 220});
  return scene;
}

namespace {

// Premultiplied libraries keep their pictures premultiplied: converted once, outside the
// timed frame.
struct PixmanFrame {
  // Owns the pixels that the entries of images point to: pixman does not copy bits handed to it.
  // Growing the outer vector moves the inner ones without reallocating their buffers, so addresses
  // taken earlier in the constructor's loop stay valid.
  std::vector<std::vector<std::uint32_t>> pictures;
  std::vector<pixman_image_t*> images;
  pixman_image_t* mask = nullptr;
  explicit PixmanFrame(const FrameScene& scene) {
    for (const Placed& l : scene.layers) {
      pictures.emplace_back(l.picture.px.size());
      Premultiply(l.picture.px.data(), pictures.back().data(), l.picture.px.size());
      images.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, l.picture.width, l.picture.height,
                                                pictures.back().data(), l.picture.stride()));
    }
    // Multiplying by 257 widens 8 bits to 16 exactly: 255 becomes 65535 and 220 becomes 56540. The
    // mask holds this one alpha, so it fits only scenes whose translucent layers use 220, as both
    // scenes used here do.
    const pixman_color_t c{0, 0, 0, static_cast<std::uint16_t>(220 * 257)};
    mask = pixman_image_create_solid_fill(&c);
  }
  // The images go before the pixel buffers they refer to, because members are destroyed after this
  // body has run.
  ~PixmanFrame() {
    for (auto* i : images) pixman_image_unref(i);
    pixman_image_unref(mask);
  }
  void Compose(const FrameScene& scene, Picture& surface, Picture& dib) {
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, surface.width, surface.height,
                                                 surface.px.data(), surface.stride());
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, dib.width, dib.height, dib.px.data(), dib.stride());
    // pixman_fill takes its stride in 32-bit units, hence width, whereas the image constructors
    // take bytes. Without the clear, source-over would blend onto the previous frame.
    pixman_fill(surface.px.data(), surface.width, 32, 0, 0, surface.width, surface.height, 0);
    for (std::size_t i = 0; i < scene.layers.size(); ++i) {
      const Placed& l = scene.layers[i];
      pixman_image_composite32(PIXMAN_OP_OVER, images[i], l.alpha == 255 ? nullptr : mask, s, 0, 0, 0, 0, l.x, l.y,
                               l.picture.width, l.picture.height);
    }
    // The surface already is the premultiplied bitmap: one copy into the DIB.
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, dib.width, dib.height);
    pixman_image_unref(s);
    pixman_image_unref(d);
  }
};

struct QtFrame {
  std::vector<QImage> pictures;
  QImage surface, dib;
  QtFrame(const FrameScene& scene)
      : surface(scene.width, scene.height, QImage::Format_ARGB32_Premultiplied),
        dib(scene.width, scene.height, QImage::Format_ARGB32_Premultiplied) {
    for (const Placed& l : scene.layers) {
      // This QImage only refers to the scene's pixels; the conversion to another format allocates
      // its own, so the stored pictures do not depend on that memory.
      const QImage straight(l.picture.bytes(), l.picture.width, l.picture.height, l.picture.stride(),
                            QImage::Format_ARGB32);
      pictures.push_back(straight.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
  }
  void Compose(const FrameScene& scene) {
    surface.fill(Qt::transparent);
    {
      // The block ends the painter before the surface is read, since painting is complete only
      // once the painter is ended or destroyed.
      QPainter p(&surface);
      for (std::size_t i = 0; i < scene.layers.size(); ++i) {
        // Set for each layer because the painter keeps its opacity: after a layer at 220 / 255.0,
        // about 0.863, a following opaque one would otherwise be faded too.
        p.setOpacity(scene.layers[i].alpha / 255.0);
        p.drawImage(scene.layers[i].x, scene.layers[i].y, pictures[i]);
      }
    }
    std::memcpy(dib.bits(), surface.constBits(), surface.sizeInBytes());
  }
};

// Largest channel distance between two premultiplied frames.
int MaxDiff(const std::uint32_t* a, const std::uint32_t* b, std::size_t n) {
  // Compares byte by byte: 0xFF102030 against 0xFF102233 gives distances 3, 2, 0 and 0, so 3. The
  // conversion to int comes before the subtraction, which in unsigned arithmetic would wrap
  // around.
  int worst = 0;
  for (std::size_t i = 0; i < n; ++i)
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int((a[i] >> (8 * c)) & 0xFF) - int((b[i] >> (8 * c)) & 0xFF)));
  return worst;
}

}  // namespace

// The scenes, frames and pictures are static because the registered lambdas use them without
// capturing, and main runs the measurements only after this function has returned. Declaration
// order matters: scene precedes ours, which keeps a reference to it.
void RegisterFrameRows() {
  static const FrameScene scene = MakeFrameScene();
  static OursFrame ours(scene);
  static Picture oursSurface(scene.width, scene.height), oursDib(scene.width, scene.height);
  static Picture pxSurface(scene.width, scene.height), pxDib(scene.width, scene.height);
  static PixmanFrame pixman(scene);
  static QtFrame qt(scene);

  AddMeasurement("frame|ours", [](benchmark::State& state) {
    for (auto _ : state) ours.Compose();
  });
  AddMeasurement("frame|pixman", [](benchmark::State& state) {
    for (auto _ : state) pixman.Compose(scene, pxSurface, pxDib);
  });
  AddMeasurement("frame|QPainter", [](benchmark::State& state) {
    for (auto _ : state) qt.Compose(scene);
  });
  AddMeasurement("floor|memcpy", [](benchmark::State& state) {
    for (auto _ : state) {
      std::memcpy(oursDib.px.data(), oursSurface.px.data(), oursSurface.px.size() * 4);
      // Makes the compiler assume the copied bytes are read, so it cannot drop the memcpy as
      // having no effect.
      benchmark::ClobberMemory();
    }
  });

  // The three frames must agree: ours and the baselines draw the same picture.
  ours.Compose();
  oursDib = ours.Result();
  pixman.Compose(scene, pxSurface, pxDib);
  qt.Compose(scene);
  const std::size_t n = oursDib.px.size();
  Row row{"frame 353x652, 8 pictures, premultiplied", RowKind::Frame, "frame|ours",
          {{"pixman", "frame|pixman"}, {"QPainter", "frame|QPainter"}}, {}};
  row.notes.push_back("max diff vs pixman " + std::to_string(MaxDiff(oursDib.px.data(), pxDib.px.data(), n)) +
                      ", vs QPainter " +
                      std::to_string(MaxDiff(oursDib.px.data(), reinterpret_cast<const std::uint32_t*>(qt.dib.constBits()), n)));
  AddRow(std::move(row));
  AddRow({"floor: memcpy of the surface", RowKind::Floor, "floor|memcpy", {}, {"floor"}});

  // One Redraw of the layer form, against the same stack composed by the anchors.
  static const FrameScene redrawScene = MakeRedrawScene();
  static OursRedraw redraw(redrawScene);
  static Picture redrawPxSurface(redrawScene.width, redrawScene.height), redrawPxDib(redrawScene.width, redrawScene.height);
  static PixmanFrame redrawPixman(redrawScene);
  static QtFrame redrawQt(redrawScene);
  AddMeasurement("redraw|ours", [](benchmark::State& state) {
    for (auto _ : state) redraw.Redraw();
  });
  AddMeasurement("present|ours", [](benchmark::State& state) {
    for (auto _ : state) redraw.Present();
  });
  AddMeasurement("redraw|pixman", [](benchmark::State& state) {
    for (auto _ : state) redrawPixman.Compose(redrawScene, redrawPxSurface, redrawPxDib);
  });
  AddMeasurement("redraw|QPainter", [](benchmark::State& state) {
    for (auto _ : state) redrawQt.Compose(redrawScene);
  });
  redraw.Redraw();
  const Picture shown = redraw.Shown();
  redrawPixman.Compose(redrawScene, redrawPxSurface, redrawPxDib);
  redrawQt.Compose(redrawScene);
  Row redrawRow{"redraw 353x652, panel + 6 buttons, layer form", RowKind::Redraw, "redraw|ours",
                {{"pixman", "redraw|pixman"}, {"QPainter", "redraw|QPainter"}}, {}};
  // Shown takes its size from the desktop's frame and not from the scene, so the counts are
  // checked before MaxDiff reads both buffers to the same length.
  if (shown.px.size() == redrawPxDib.px.size())
    redrawRow.notes.push_back(
        "max diff vs pixman " + std::to_string(MaxDiff(shown.px.data(), redrawPxDib.px.data(), shown.px.size())) +
        ", vs QPainter " +
        std::to_string(MaxDiff(shown.px.data(), reinterpret_cast<const std::uint32_t*>(redrawQt.dib.constBits()),
                               shown.px.size())));
  else
    redrawRow.notes.push_back("the window showed no frame of the surface's size");
  AddRow(std::move(redrawRow));
  AddRow({"  of it: the layered present (copies)", RowKind::Floor, "present|ours", {}, {"share of the redraw"}});
  // One frame of a zoom step: three button cells damaged, against the anchors' whole frame.
  AddMeasurement("zoomframe|ours", [](benchmark::State& state) {
    for (auto _ : state) redraw.RedrawZoomStep();
  });
  // The baselines reuse the keys of the full redraw, as no partial compose is measured for them;
  // the note tells readers that the two sides do different amounts of work.
  AddRow({"zoom-step frame, 3 buttons damaged, layer form", RowKind::ZoomFrame, "zoomframe|ours",
          {{"pixman", "redraw|pixman"}, {"QPainter", "redraw|QPainter"}}, {"against the whole frame"}});
}

}  // namespace bench
