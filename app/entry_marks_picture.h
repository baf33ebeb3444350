#pragma once
// A button's picture with what its application tells through its launcher entry: a count
// badge (a rounded red label at the picture's top-right) and a progress bar along the
// picture's bottom. Drawn into the picture, so that every zoom of the button scales them
// with it and they cost nothing while they do not change.
#include "app/launcher_entries.h"
#include "imaging/bitmap32.h"

namespace app {

// `Out` becomes `Plain` with `Marks` drawn over it. The marks are drawn at `DevicePerLogical`
// device pixels per logical pixel at least (the largest zoom at the screen's scale): a
// picture of fewer pixels is scaled up first, so that the text stays sharp. Marks with
// nothing to show give an exact copy of `Plain`. `Out` keeps the picture's logical size.
void DrawEntryMarks(const imaging::TBitmap32& Plain, const TEntryMarks& Marks, double DevicePerLogical,
                    imaging::TBitmap32& Out);

}  // namespace app
