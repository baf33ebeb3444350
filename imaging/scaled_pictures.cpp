/*
 * Looks up a scaled picture by source stamp, size and style, and scales on a miss. A rising use
 * counter tells DropOldest what to remove, and FBytes must stay equal to the summed Width * Height
 * * 4 of the entries.
 */
#include "imaging/scaled_pictures.h"

#include <algorithm>

namespace imaging {

const TBitmap32& TScaledPictures::Get(const TBitmap32& Source, int Width, int Height, TInterpolationStyle Style) {
  ++FUses;
  for (Entry& e : FEntries)
    if (e.Is(Source, Width, Height, Style)) {
      e.LastUse = FUses;
      return *e.Picture;
    }
  const std::size_t bytes =
      Width > 0 && Height > 0 ? static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) * 4 : 0;
  auto picture = std::make_unique<TBitmap32>();
  // Refusing what exceeds the budget also keeps FBudget - bytes below from wrapping around.
  if (!StretchBitmap32(Source, *picture, Width, Height, Style) || bytes == 0 || bytes > FBudget) {
    FUnkept = std::move(picture);
    return *FUnkept;
  }
  DropOldest(FBudget - bytes);
  FBytes += bytes;
  FEntries.push_back(Entry{Source.Stamp(), Width, Height, Style, FUses, std::move(picture)});
  // The entry owns its picture by pointer, so the picture stays put when the vector moves its
  // entries.
  return *FEntries.back().Picture;
}

bool TScaledPictures::Holds(const TBitmap32& Source, int Width, int Height, TInterpolationStyle Style) const {
  return std::any_of(FEntries.begin(), FEntries.end(),
                     [&](const Entry& e) { return e.Is(Source, Width, Height, Style); });
}

void TScaledPictures::SetBudget(std::size_t BudgetBytes) {
  FBudget = BudgetBytes;
  DropOldest(FBudget);
}

void TScaledPictures::DropOldest(std::size_t Keep) {
  // Kept entries have at least 4 bytes, so a nonzero FBytes means the list has an oldest.
  while (FBytes > Keep) {
    const auto oldest = std::min_element(FEntries.begin(), FEntries.end(),
                                         [](const Entry& a, const Entry& b) { return a.LastUse < b.LastUse; });
    FBytes -= static_cast<std::size_t>(oldest->Width) * static_cast<std::size_t>(oldest->Height) * 4;
    std::swap(*oldest, FEntries.back());
    FEntries.pop_back();
  }
}

void TScaledPictures::Clear() {
  FEntries.clear();
  FBytes = 0;
  FUnkept.reset();
}

}  // namespace imaging
