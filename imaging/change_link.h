#pragma once
// A party's registration with an image list: the list calls Change on every change.
#include <functional>

namespace imaging {

class TBitmaps32List;

class TChangeLink {
 public:
  TChangeLink() = default;
  // Leaves the list it is registered with.
  ~TChangeLink();
  TChangeLink(const TChangeLink&) = delete;
  TChangeLink& operator=(const TChangeLink&) = delete;

  void Change();

  // The list it is registered with, or null.
  TBitmaps32List* Sender = nullptr;
  std::function<void()> OnChange;
};

}  // namespace imaging
