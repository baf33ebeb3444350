// Anchoring a picture in a layer control (CalcImageRects) and the base DrawImage.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "layer_test_support.h"
#include "tests/imaging/test_pictures.h"

namespace layers_test {
namespace {

using namespace layers;
using imaging::test::PixelOf;

std::string Text(const platform::TRect& r) {
  return "(" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " + std::to_string(r.Right) + ", " +
         std::to_string(r.Bottom) + ")";
}

class ImageStateTest : public LayerFormFixture {
 protected:
  void SetUp() override {
    LayerFormFixture::SetUp();
    MakeLayerForm();
  }
};

TEST_F(ImageStateTest, CalcImageRectsAnchorsByTheTableAndAddsTheShift) {
  struct Case {
    TImageState state;
    int W, H, w, h, shiftX, shiftY;
    platform::TRect dest;
  };
  const Case cases[] = {
      // A 60 x 60 picture in a 125 x 125 control, every anchor.
      {isLeft, 125, 125, 60, 60, 0, 0, {0, 32, 60, 92}},
      {isLeftTop, 125, 125, 60, 60, 0, 0, {0, 0, 60, 60}},
      {isTop, 125, 125, 60, 60, 0, 0, {32, 0, 92, 60}},
      {isTopRight, 125, 125, 60, 60, 0, 0, {65, 0, 125, 60}},
      {isRight, 125, 125, 60, 60, 0, 0, {65, 32, 125, 92}},
      {isRightBottom, 125, 125, 60, 60, 0, 0, {65, 65, 125, 125}},
      {isBottom, 125, 125, 60, 60, 0, 0, {32, 65, 92, 125}},
      {isBottomLeft, 125, 125, 60, 60, 0, 0, {0, 65, 60, 125}},
      {isCenter, 125, 125, 60, 60, 0, 0, {32, 32, 92, 92}},
      // Not square.
      {isLeft, 125, 125, 100, 60, 0, 0, {0, 32, 100, 92}},
      {isCenter, 125, 125, 100, 60, 0, 0, {12, 32, 112, 92}},
      // Larger than the control: -5 div 2 is -2.
      {isCenter, 125, 125, 130, 130, 0, 0, {-2, -2, 128, 128}},
      {isRightBottom, 125, 125, 130, 130, 0, 0, {-5, -5, 125, 125}},
      // 128 x 128 at isLeft, unshifted and pressed by 2 to the right and down.
      {isLeft, 125, 125, 128, 128, 0, 0, {0, -1, 128, 127}},
      {isLeft, 125, 125, 128, 128, 2, 2, {2, 1, 130, 129}},
      {isCenter, 125, 125, 60, 60, -2, 0, {30, 32, 90, 92}},
      // An empty picture still has its anchor.
      {isCenter, 125, 125, 0, 0, 0, 0, {62, 62, 62, 62}},
  };
  TTestControl* c = AddControl("c", {0, 0, 10, 10});
  for (const Case& k : cases) {
    c->SetBounds(0, 0, k.W, k.H);
    c->SetImageState(k.state);
    imaging::TBitmap32 picture;
    picture.SetSize(k.w, k.h);
    platform::TRect dest, source;
    c->CalcImageRects(dest, source, k.shiftX, k.shiftY, picture);
    const std::string name = ImageStateNames()[k.state] + " " + std::to_string(k.w) + "x" + std::to_string(k.h) +
                             " shift " + std::to_string(k.shiftX) + "," + std::to_string(k.shiftY);
    EXPECT_EQ(Text(dest), Text(k.dest)) << name;
    EXPECT_EQ(Text(source), Text(platform::TRect{0, 0, k.w, k.h})) << name;
  }
}

TEST_F(ImageStateTest, ExtremeShiftsSaturateInsteadOfWrapping) {
  TTestControl* c = AddControl("c", {0, 0, 10, 10});
  c->SetImageState(isRightBottom);
  imaging::TBitmap32 picture;
  picture.SetSize(4, 4);
  platform::TRect dest, source;
  c->CalcImageRects(dest, source, INT_MAX, INT_MIN, picture);
  EXPECT_EQ(dest.Left, INT_MAX);
  EXPECT_EQ(dest.Right, INT_MAX);
  EXPECT_EQ(dest.Top, INT_MIN + 6);
  EXPECT_EQ(dest.Bottom, INT_MIN + 10);
}

TEST_F(ImageStateTest, PressDirectionsByTheTable) {
  const platform::TPoint expected[] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                       {1, 1},  {0, 1},   {-1, 1}, {0, 0}};
  for (int s = isLeft; s <= isCenter; ++s) {
    const platform::TPoint d = ImageStatePressDirection(static_cast<TImageState>(s));
    EXPECT_EQ(d.X, expected[s].X) << ImageStateNames()[s];
    EXPECT_EQ(d.Y, expected[s].Y) << ImageStateNames()[s];
  }
}

// The base DrawImage clears everything, then draws the picture unscaled at the anchor; Dest
// keeps its size and parts of the picture outside it are clipped.
TEST_F(ImageStateTest, DrawImageClearsAndDrawsUnscaledAtTheAnchor) {
  struct Case {
    TImageState state;
    int W, H, w, h;
    int left, top;  // where the picture's (0, 0) lands
  };
  const Case cases[] = {
      {isRightBottom, 7, 5, 3, 3, 4, 2},
      {isLeft, 7, 5, 3, 3, 0, 1},
      {isCenter, 3, 3, 5, 5, -1, -1},
      {isTopRight, 4, 6, 6, 2, -2, 0},
  };
  TTestControl* c = AddControl("c", {0, 0, 10, 10});
  for (const Case& k : cases) {
    c->SetBounds(0, 0, k.W, k.H);
    c->SetImageState(k.state);
    imaging::TBitmap32 picture, dest;
    picture.SetSize(k.w, k.h);
    // Opaque and half-transparent pixels: drawn over a cleared destination, each arrives as it is.
    for (int y = 0; y < k.h; ++y)
      for (int x = 0; x < k.w; ++x)
        imaging::test::SetPixelOf(picture, x, y, (x + y) % 2 ? 0x80123456u + 0x10101u * x : 0xFF654321u + 0x20202u * y);
    dest.SetSize(k.W, k.H);
    imaging::test::FillWith(dest, 0xFFFFFFFFu);  // what the last step left
    ASSERT_TRUE(c->DrawImage(picture, dest));
    ASSERT_EQ(dest.Width(), k.W);
    ASSERT_EQ(dest.Height(), k.H);
    for (int y = 0; y < k.H; ++y)
      for (int x = 0; x < k.W; ++x) {
        const int px = x - k.left, py = y - k.top;
        const bool inside = px >= 0 && py >= 0 && px < k.w && py < k.h;
        const std::uint32_t want = inside ? PixelOf(picture, px, py) : 0u;
        EXPECT_LE(imaging::test::Distance(PixelOf(dest, x, y), want), 1)
            << ImageStateNames()[k.state] << " at " << x << "," << y << ": " << imaging::test::Hex(PixelOf(dest, x, y))
            << " expected " << imaging::test::Hex(want);
      }
  }
}

}  // namespace
}  // namespace layers_test
