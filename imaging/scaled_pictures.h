#pragma once
// A bounded store of pictures scaled from their sources. A zoom draws the same sizes of a
// picture on its way up, on its way down and again at the next hover: each is scaled once
// while it stays here.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/bitmap32.h"
#include "imaging/stretch.h"

namespace imaging {

class TScaledPictures {
 public:
  static constexpr std::size_t DefaultBudget = std::size_t{1} << 20;

  explicit TScaledPictures(std::size_t BudgetBytes = DefaultBudget) : FBudget(BudgetBytes) {}

  // Source scaled to Width x Height with Style's filter, as StretchBitmap32 makes it onto a
  // fresh picture. Kept under the source's stamp while it fits the budget, the least
  // recently used going first; a picture larger than the budget, or one whose scaling
  // failed, is not kept. The reference holds until the next call or Clear.
  const TBitmap32& Get(const TBitmap32& Source, int Width, int Height, TInterpolationStyle Style);

  // Whether that scaling of Source, as it is now, is kept.
  bool Holds(const TBitmap32& Source, int Width, int Height, TInterpolationStyle Style) const;
  // The pixel bytes kept; never more than the budget.
  std::size_t Bytes() const { return FBytes; }
  std::size_t Budget() const { return FBudget; }
  // A smaller budget lets the least recently used go at once.
  void SetBudget(std::size_t BudgetBytes);
  void Clear();

 private:
  struct Entry {
    bool Is(const TBitmap32& Source, int W, int H, TInterpolationStyle S) const {
      return Stamp == Source.Stamp() && Width == W && Height == H && Style == S;
    }

    std::uint64_t Stamp = 0;
    int Width = 0;
    int Height = 0;
    TInterpolationStyle Style{};
    std::uint64_t LastUse = 0;
    std::unique_ptr<TBitmap32> Picture;
  };

  // Drops the least recently used until at most Keep bytes are kept.
  void DropOldest(std::size_t Keep);

  std::size_t FBudget;
  std::size_t FBytes = 0;
  std::uint64_t FUses = 0;
  std::vector<Entry> FEntries;
  std::unique_ptr<TBitmap32> FUnkept;  // what Get answered last without keeping it
};

}  // namespace imaging
