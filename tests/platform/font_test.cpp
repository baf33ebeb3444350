/*
 * Checks that a font reports only real changes through OnChange, whether they come from a setter
 * or from Assign, and that values stored by property name reach the same fields as the setters.
 */
#include "platform/components/font.h"

#include <gtest/gtest.h>

#include "platform/components/class_info.h"
#include "platform/runtime/errors.h"

namespace platform {
namespace {

TEST(Font, ChangesAreAnnouncedOnlyWhenAValueChanges) {
  TFont font;
  int changes = 0;
  // Counts announcements; the setters below that repeat the current height and name must leave it
  // at zero.
  font.OnChange = TNotifyEvent([&](TObject*) { ++changes; });
  font.SetHeight(-11);  // the value it has
  font.SetName("MS Sans Serif");
  EXPECT_EQ(changes, 0);
  font.SetHeight(-13);
  // Two styles set in one call are one change, which makes two together with the height.
  font.SetStyle(FontStyleBit(fsBold) | FontStyleBit(fsItalic));
  EXPECT_EQ(changes, 2);

  TFont other;
  other.Assign(&font);
  EXPECT_EQ(other.Height(), -13);
  EXPECT_EQ(other.Style(), 3u);
  font.Assign(&other);  // equal: nothing to announce
  EXPECT_EQ(changes, 2);
  EXPECT_THROW(font.Assign(nullptr), EConvertError);
}

TEST(Font, StoredValuesGoThroughTheSetters) {
  TFont font;
  SetPropertyValue(font, "Style", FormValue::OfSet({"fsUnderline", "fsStrikeOut"}));
  SetPropertyValue(font, "Name", FormValue::OfString("Tahoma"));
  SetPropertyValue(font, "Height", FormValue::OfInteger(-16));
  SetPropertyValue(font, "Color", FormValue::OfInteger(0xFFFFFF));
  EXPECT_EQ(font.Style(), FontStyleBit(fsUnderline) | FontStyleBit(fsStrikeOut));
  EXPECT_EQ(font.Name(), "Tahoma");
  EXPECT_EQ(font.Height(), -16);
  EXPECT_EQ(font.Color(), 0xFFFFFF);
  // A style name that the property does not declare is a read error, not a value to be skipped.
  EXPECT_THROW(SetPropertyValue(font, "Style", FormValue::OfSet({"fsWide"})), EReadError);
}

}  // namespace
}  // namespace platform
