#pragma once
// Streamable objects: published properties described once per class, plus binary
// properties an object defines itself.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/components/event.h"

namespace platform {

struct ClassInfo;

// Declares the properties an object stores beyond its published ones. The reader and the
// writer each pass their own filer.
class TFiler {
 public:
  using BinaryReader = std::function<void(const std::vector<std::uint8_t>&)>;
  using BinaryWriter = std::function<void(std::vector<std::uint8_t>&)>;
  virtual ~TFiler() = default;
  // `hasData` false: the writer leaves the property out.
  virtual void DefineBinaryProperty(const std::string& name, BinaryReader reader, BinaryWriter writer,
                                    bool hasData) = 0;
};

class TPersistent : public TObject {
 public:
  static const ClassInfo& StaticClass();
  virtual const ClassInfo& GetClass() const { return StaticClass(); }
  const std::string& ClassName() const;

  // Copies Source into this object. Null fails with "Cannot assign a nil to a <class>";
  // a source this class does not know is offered AssignTo, whose default fails the same way.
  virtual void Assign(const TPersistent* Source);
  virtual void DefineProperties(TFiler& Filer);

 protected:
  virtual void AssignTo(TPersistent* Dest) const;
};

// Stores `value` in `field` and answers whether it changed: the one shape of every
// property setter (`if (!SetField(FX, v)) return; ...react...`).
template <class T, class U>
bool SetField(T& field, U&& value) {
  if (field == value) return false;
  field = std::forward<U>(value);
  return true;
}

}  // namespace platform
