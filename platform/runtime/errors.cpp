/*
 * Builds the exceptions whose message carries a value, so that their wording stands in one place.
 * The functions only return the exception; throwing it is left to the caller.
 */
#include "platform/runtime/errors.h"

namespace platform {

EConvertError EConvertError::CannotAssign(const std::string& source, const std::string& dest) {
  return EConvertError("Cannot assign a " + source + " to a " + dest);
}

EListError EListError::IndexOutOfBounds(long long index) {
  return EListError("List index out of bounds (" + std::to_string(index) + ")");
}

EIniFileException EIniFileException::UnableToWrite(const std::string& path) {
  return EIniFileException("Unable to write to " + path);
}

}  // namespace platform
