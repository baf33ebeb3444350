/*
 * Checks how a TBitmap32 keeps its pixels, when it reports a change and what it stores in a form.
 * Counted counts the change events, while CaptureFiler takes the read and write callbacks from
 * DefineProperties so that a test can run them on a plain byte vector. The last test goes the
 * whole way instead: a list of pictures is written as component text, read into a new root and
 * written again.
 */
#include "imaging/bitmap32.h"

#include <gtest/gtest.h>

#include "imaging/bitmaps32_list.h"
#include "platform/runtime/errors.h"
#include "platform/components/form_resource.h"
#include "platform/graphics/image_decoder.h"
#include "test_pictures.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// Captures what an object declares for the stored form.
class CaptureFiler : public platform::TFiler {
 public:
  // Keeps the callbacks instead of running them, so the test decides when to write and read. A
  // second property would overwrite the first one's callbacks; the names show whether that
  // happened.
  void DefineBinaryProperty(const std::string& name, BinaryReader reader, BinaryWriter writer, bool hasData) override {
    names.push_back(name);
    read = std::move(reader);
    write = std::move(writer);
    always = hasData;
  }
  std::vector<std::string> names;
  BinaryReader read;
  BinaryWriter write;
  bool always = false;
};

// The callback holds this, so a Counted has to stay where it was built: a copy would go on
// counting in the original.
struct Counted {
  TBitmap32 bitmap;
  int changes = 0;
  Counted() { bitmap.OnChange = [this] { ++changes; }; }
};

// Stands for a source that Assign has no conversion for; assigning it must neither throw nor alter
// the target.
class Unrelated : public platform::TPersistent {};

}  // namespace

TEST(TBitmap32, SetSize) {
  Counted c;
  c.bitmap.SetSize(3, 2);
  EXPECT_EQ(c.changes, 1);
  EXPECT_EQ(PixelOf(c.bitmap, 2, 1), 0u);
  SetPixelOf(c.bitmap, 1, 1, 0x11223344);
  c.bitmap.SetSize(3, 2);  // same size: no event, pixels kept
  EXPECT_EQ(c.changes, 1);
  EXPECT_EQ(PixelOf(c.bitmap, 1, 1), 0x11223344u);
  // 3 x 2 and 2 x 3 both hold six pixels, so comparing pixel counts would miss this change; width
  // and height each matter.
  c.bitmap.SetSize(2, 3);  // new size: fresh transparent-black pixels
  EXPECT_EQ(c.changes, 2);
  EXPECT_EQ(PixelOf(c.bitmap, 1, 1), 0u);

  // A size that can't be given pixels is still reported as asked, so Width and Height don't prove
  // that there is an image. The last pair would need 400 million pixels, 1.6 billion bytes at four
  // bytes each.
  for (auto [w, h] : {std::pair{0, 4}, std::pair{-3, 2}, std::pair{5, -1}, std::pair{20000, 20000}}) {
    c.bitmap.SetSize(w, h);
    EXPECT_EQ(c.bitmap.Width(), w);
    EXPECT_EQ(c.bitmap.Height(), h);
    EXPECT_TRUE(c.bitmap.Image().Empty()) << w << " x " << h;
  }
}

TEST(TBitmap32, AssignCopiesPixelsAndFiresOnlyOnSizeChange) {
  TBitmap32 source;
  source.SetSize(5, 4);
  Paint(source);
  Counted same;
  same.bitmap.SetSize(5, 4);
  // Opaque white would show through wherever a transparent source pixel was blended rather than
  // copied.
  FillWith(same.bitmap, 0xFFFFFFFF);
  same.changes = 0;
  same.bitmap.Assign(&source);
  EXPECT_TRUE(SamePixels(same.bitmap, source));  // transparent source pixels too: a copy, not a blend
  EXPECT_EQ(same.changes, 0);

  Counted other;
  // The target starts at 0 x 0, so taking on 5 x 4 is a size change and fires once. AssignImage
  // below also reports the assignment itself.
  other.bitmap.Assign(&source);
  EXPECT_TRUE(SamePixels(other.bitmap, source));
  EXPECT_EQ(other.changes, 1);

  same.bitmap.Assign(&same.bitmap);  // itself: unchanged
  EXPECT_TRUE(SamePixels(same.bitmap, source));

  Unrelated unrelated;
  same.bitmap.Assign(&unrelated);
  EXPECT_TRUE(SamePixels(same.bitmap, source));
  try {
    same.bitmap.Assign(nullptr);
    FAIL() << "no error";
  } catch (const platform::EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a nil to a TBitmap32");
  }
}

TEST(TBitmap32, AssignImage) {
  Counted c;
  // A null image is ignored without an event, whereas Assign throws on null.
  c.bitmap.AssignImage(nullptr);
  EXPECT_EQ(c.changes, 0);
  TBitmap32 source;
  source.SetSize(3, 3);
  Paint(source, 7);
  c.bitmap.AssignImage(&source.Image());
  EXPECT_TRUE(SamePixels(c.bitmap, source));
  EXPECT_EQ(c.changes, 2);  // the size, then the assignment
  // The size is already 3 x 3, so only the assignment fires: 2 + 1 = 3.
  c.bitmap.AssignImage(&source.Image());
  EXPECT_EQ(c.changes, 3);
  platform::graphics::Image empty;
  c.bitmap.AssignImage(&empty);
  EXPECT_EQ(c.bitmap.Width(), 0);
  EXPECT_EQ(c.bitmap.Height(), 0);
}

TEST(TBitmap32, IsTransparent) {
  TBitmap32 b;
  b.SetSize(4, 3);
  FillWith(b, 0x01000000);
  // Alpha alone decides: this pixel is white with alpha 0 and counts as transparent, while the
  // fill's alpha of 1 already does not.
  SetPixelOf(b, 2, 1, 0x00FFFFFF);
  struct Case { int x, y; bool transparent; };
  // (4, 0) and (0, 3) lie one step outside the 4 x 3 picture. For the last case an offset y * 4 +
  // x would be 5 * 2^30, beyond a 32-bit int, so the bounds have to be checked before any offset
  // is computed.
  for (const Case c : {Case{2, 1, true}, Case{1, 1, false}, Case{4, 0, false}, Case{0, 3, false},
                       Case{-1, 0, false}, Case{0, -1, false}, Case{1 << 30, 1 << 30, false}})
    EXPECT_EQ(b.IsTransparent(c.x, c.y), c.transparent) << c.x << "," << c.y;
  TBitmap32 empty;
  EXPECT_FALSE(empty.IsTransparent(0, 0));
}

TEST(TBitmap32, StoredFormIsExactlyAPngFile) {
  TBitmap32 b;
  CaptureFiler filer;
  b.DefineProperties(filer);
  ASSERT_EQ(filer.names, std::vector<std::string>{"Bitmap"});
  EXPECT_TRUE(filer.always);

  std::vector<std::uint8_t> payload;
  filer.write(payload);
  EXPECT_TRUE(payload.empty());  // empty image: empty payload

  b.SetSize(100, 600);
  Paint(b, 3);
  filer.write(payload);
  // A PNG signature takes 8 bytes, the header chunk 25 and the end chunk 12. The assertion also
  // keeps the iterator steps below inside the payload.
  ASSERT_GT(payload.size(), 8u + 25 + 12);
  const std::uint8_t signature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  EXPECT_TRUE(std::equal(signature, signature + 8, payload.begin()));
  const std::uint8_t iend[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  EXPECT_TRUE(std::equal(iend, iend + 12, payload.end() - 12));  // nothing of ours follows

  Counted back;
  CaptureFiler reader;
  back.bitmap.DefineProperties(reader);
  reader.read(payload);
  EXPECT_EQ(back.bitmap.Width(), 100);
  EXPECT_EQ(back.bitmap.Height(), 600);
  EXPECT_TRUE(SamePixels(back.bitmap, b));
  // As with AssignImage, one event for the size and one for the picture.
  EXPECT_EQ(back.changes, 2);

  Counted fresh;
  // An empty payload leaves the size at 0 x 0, so only the assignment fires.
  fresh.bitmap.ReadData({});
  EXPECT_EQ(fresh.bitmap.Width(), 0);
  EXPECT_EQ(fresh.bitmap.Height(), 0);
  EXPECT_EQ(fresh.changes, 1);
  // Bytes that can't be decoded must leave the bitmap empty and let no exception out.
  fresh.bitmap.ReadData({'n', 'o', 't', ' ', 'p', 'n', 'g'});
  EXPECT_EQ(fresh.bitmap.Width(), 0);
}

TEST(TBitmap32, ListRoundTripThroughTheStoredForm) {
  auto root = platform::MakeComponent<platform::TComponent>(nullptr);
  root->SetName("Form1");
  auto* list = platform::NewComponent<TBitmaps32List>(*root);
  list->SetName("Bitmaps32List1");
  const std::pair<int, int> sizes[] = {{100, 600}, {0, 0}, {206, 38}};
  for (auto [w, h] : sizes) {
    TBitmap32* b = list->Images()->Add()->Bitmap32();
    b->SetSize(w, h);
    // Seeding with the width gives the pictures different content, so a swapped order would be
    // noticed.
    Paint(*b, static_cast<std::uint32_t>(w));
  }
  const std::string text = platform::WriteComponentText(*root);
  EXPECT_NE(text.find("Bitmap32.Bitmap = {"), std::string::npos);
  EXPECT_NE(text.find("89504E470D0A1A0A"), std::string::npos);

  auto copyRoot = platform::MakeComponent<platform::TComponent>(nullptr);
  copyRoot->SetName("Form1");
  platform::ReadComponentText(*copyRoot, text);
  ASSERT_EQ(copyRoot->ComponentCount(), 1);
  auto* copy = dynamic_cast<TBitmaps32List*>(copyRoot->Components(0));
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->Images()->Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SamePixels(*copy->GetBitmap(i), *list->GetBitmap(i))) << i;
  // Writing the copy again also catches losses that the pixel comparison can't see, such as a
  // component's name.
  EXPECT_EQ(platform::WriteComponentText(*copyRoot), text);
}
