#pragma once
// Results of the imaging service: every operation answers one of these, Ok (0) on success.

namespace platform::graphics {

enum class Status : int {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  NotImplemented = 6,
  WrongState = 8,
  FileNotFound = 10,
  ValueOverflow = 11,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
};

}  // namespace platform::graphics
