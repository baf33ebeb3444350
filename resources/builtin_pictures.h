#pragma once
// The launcher window's three built-in pictures, drawn by our own integer code so that every
// machine produces the same bytes: the stored form holds them, and a test redraws them to
// catch a stale form. scripts/draw-pictures writes them into the form.
#include "imaging/bitmap32.h"
#include "imaging/bitmaps32_list.h"

namespace builtin_pictures {

// 100 x 600: the dock's backdrop, a brown bar against the left screen edge with rounded
// right corners; its visible part spans columns 0..67 and rows 9..596, the rest alpha 0.
void DrawWidePanel(imaging::TBitmap32& Bitmap);
// 100 x 600: the bar shown away from the mouse, columns 0..18 and rows 12..595.
void DrawNarrowStrip(imaging::TBitmap32& Bitmap);
// 206 x 38: the light brown bubble behind a button's hint, rounded at its four corners.
void DrawHintBubble(imaging::TBitmap32& Bitmap);

// Replaces the list's pictures with the three above, in that order.
void DrawBuiltinPictures(imaging::TBitmaps32List& List);

}  // namespace builtin_pictures
