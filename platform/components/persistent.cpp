/*
 * Gives streamable objects their class name and a two-sided copy. Assign offers the source its own
 * AssignTo, so either class can supply the copy; when neither does, AssignTo throws.
 */
#include "platform/components/persistent.h"

#include "platform/components/class_info.h"
#include "platform/runtime/errors.h"

namespace platform {

const ClassInfo& TPersistent::StaticClass() {
  static const ClassInfo info = ClassBuilder<TPersistent>("TPersistent", nullptr).Build();
  return info;
}

// Goes through the virtual GetClass, so a derived object reports its own class.
const std::string& TPersistent::ClassName() const { return GetClass().Name; }

void TPersistent::Assign(const TPersistent* Source) {
  if (!Source) throw EConvertError::CannotAssign("nil", ClassName());
  Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) const {
  throw EConvertError::CannotAssign(ClassName(), Dest ? Dest->ClassName() : "nil");
}

void TPersistent::DefineProperties(TFiler&) {}

}  // namespace platform
