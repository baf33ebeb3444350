#pragma once
// The error kinds the system raises, with the platform's fixed messages.
#include <stdexcept>
#include <string>

namespace platform {

// The general error kind: construction and property checks raise it with a fixed message.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "Cannot assign a %s to a %s"
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  static EConvertError CannotAssign(const std::string& source, const std::string& dest);
};

// "List index out of bounds (%d)"
class EListError : public Exception {
 public:
  using Exception::Exception;
  static EListError IndexOutOfBounds(long long index);
};

// "Unable to write to %s"
class EIniFileException : public Exception {
 public:
  using Exception::Exception;
  static EIniFileException UnableToWrite(const std::string& path);
};

// A stored form that cannot be read: unknown class, property, value or syntax.
class EReadError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace platform
