#pragma once
// The launcher window's three built-in pictures, drawn by our own integer code so that every
// machine produces the same bytes: the stored form holds them at scale 1, and a test redraws
// them to catch a stale form (scripts/draw-pictures writes them into the form). On a screen
// of another scale the program draws them at that scale (sizes below times Scale, rounded):
// sharp, never a 1x picture stretched.
#include "imaging/bitmap32.h"
#include "imaging/bitmaps32_list.h"

namespace builtin_pictures {

// 100 x 600: the dock's backdrop, a brown bar against the left screen edge with rounded
// right corners; its visible part spans columns 0..67 and rows 9..596, the rest alpha 0.
void DrawWidePanel(imaging::TBitmap32& Bitmap, double Scale = 1.0);
// 100 x 600: the bar shown away from the mouse, columns 0..18 and rows 12..595.
void DrawNarrowStrip(imaging::TBitmap32& Bitmap, double Scale = 1.0);
// 206 x 38: the light brown bubble behind a button's hint, rounded at its four corners.
void DrawHintBubble(imaging::TBitmap32& Bitmap, double Scale = 1.0);

// 6 x 18: the mark beside a button whose application has a window, a light pill with a
// dark rim over columns 1..4 and rows 1..16. Not part of the stored form: drawn at run time
// at Scale, which becomes its density.
void DrawRunningIndicator(imaging::TBitmap32& Bitmap, double Scale = 1.0);

// Replaces the list's pictures with the three above, in that order, at Scale (their density).
void DrawBuiltinPictures(imaging::TBitmaps32List& List, double Scale = 1.0);

}  // namespace builtin_pictures
