/*
 * Looks up classes and published properties by name and sets a property from a stored value.
 * SetPropertyValue walks a dotted path through nested objects, finds the last name with
 * FindProperty and calls its Read. Without a caller's context, references are resolved at once
 * among existing components. Registered classes sit in one process-wide map under lower-case
 * names.
 */
#include "platform/components/class_info.h"

#include <map>

#include "platform/components/component.h"
#include "platform/components/persistent.h"
#include "platform/runtime/sysutils.h"

namespace platform {

// A class counts as inheriting from itself. Addresses are compared, not names, so a class must
// have a single ClassInfo, as the static in StaticClass provides.
bool ClassInfo::InheritsFrom(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->Parent)
    if (c == &other) return true;
  return false;
}

const PropInfo* ClassInfo::FindProperty(const std::string& name) const {
  // The search starts at the class itself, so a property published again hides its parent's.
  for (const ClassInfo* c = this; c; c = c->Parent)
    for (const PropInfo& p : c->Properties)
      if (SameText(p.Name, name)) return &p;
  return nullptr;
}

std::vector<const PropInfo*> ClassInfo::AllProperties() const {
  std::vector<const ClassInfo*> chain;
  for (const ClassInfo* c = this; c; c = c->Parent) chain.insert(chain.begin(), c);
  std::vector<const PropInfo*> out;
  for (const ClassInfo* c : chain)
    for (const PropInfo& p : c->Properties) {
      // A class may publish again what its parent declared; the last word counts.
      std::erase_if(out, [&](const PropInfo* q) { return SameText(q->Name, p.Name); });
      // A republished property moves to its new place: a parent with A and B and a child with A
      // give B, A.
      out.push_back(&p);
    }
  return out;
}

namespace {
std::map<std::string, const ClassInfo*>& Registry() {
  // Created on first use, so classes can be registered during static initialisation in whatever
  // order.
  static std::map<std::string, const ClassInfo*> classes;
  return classes;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Used when a value is set outside a reader: references must exist already.
class DirectContext : public PropertyContext {
 public:
  explicit DirectContext(TPersistent& target) : target_(target) {}
  void ResolveComponent(const std::string& name, std::function<void(TComponent*)> later) override {
    auto* comp = dynamic_cast<TComponent*>(&target_);
    // Climbs to the outermost owner and searches from there. A target that is not a component has
    // no root, so a reference on it fails.
    TComponent* root = comp;
    while (root && root->Owner()) root = root->Owner();
    TComponent* found = root ? root->FindComponent(name) : nullptr;
    if (!found) throw EReadError("Component not found: " + name);
    later(found);
  }
  std::any FindMethod(const std::string& name) override {
    throw EReadError("Handler not found: " + name);
  }

 private:
  TPersistent& target_;
};
// Offers a binary value to the properties the object defines itself.
class BinaryReadFiler : public TFiler {
 public:
  // Keeps references only, so the filer must not outlive the name and bytes it was given.
  BinaryReadFiler(const std::string& name, const std::vector<std::uint8_t>& bytes) : name_(name), bytes_(bytes) {}
  void DefineBinaryProperty(const std::string& name, BinaryReader reader, BinaryWriter, bool) override {
    if (!found_ && SameText(name, name_)) {
      found_ = true;
      reader(bytes_);
    }
  }
  bool found() const { return found_; }

 private:
  const std::string& name_;
  const std::vector<std::uint8_t>& bytes_;
  bool found_ = false;
};

bool ReadDefinedProperty(TPersistent& target, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  BinaryReadFiler filer(name, bytes);
  target.DefineProperties(filer);
  return filer.found();
}

}  // namespace

// Keeps the address, so `info` must outlive its use here; a second class of the same name replaces
// the first.
void RegisterClass(const ClassInfo& info) { Registry()[Lower(info.Name)] = &info; }

const ClassInfo* FindClass(const std::string& name) {
  const auto it = Registry().find(Lower(name));
  return it == Registry().end() ? nullptr : it->second;
}

void SetPropertyValue(TPersistent& object, const std::string& path, const FormValue& value,
                      PropertyContext* context) {
  // Built on the outer object, so a reference inside a nested one is still searched from the
  // component that holds it.
  DirectContext direct(object);
  PropertyContext& ctx = context ? *context : direct;
  TPersistent* target = &object;
  std::string rest = path;
  for (;;) {
    const auto dot = rest.find('.');
    // For "Font.Size" the first round takes "Font" and steps into the nested object; the second
    // finds no dot, so `head` is all of "Size" and gets the value.
    const std::string head = rest.substr(0, dot);
    const PropInfo* prop = target->GetClass().FindProperty(head);
    if (dot == std::string::npos) {
      if (!prop && value.kind == FormValue::Kind::Binary && ReadDefinedProperty(*target, head, value.Bytes))
        return;
      // Object and collection properties have no Read, so a path ending at one is refused too.
      if (!prop || !prop->Read) throw EReadError("Property " + path + " does not exist");
      prop->Read(*target, value, ctx);
      return;
    }
    if (!prop || prop->kind != PropInfo::Kind::Object) throw EReadError("Property " + path + " does not exist");
    target = prop->Nested(*target);
    if (!target) throw EReadError("Property " + path + " does not exist");
    rest = rest.substr(dot + 1);
  }
}

bool SameIdentifier(const std::string& a, const std::string& b) { return SameText(a, b); }

// The word "nil" is what a component property reads back as null.
std::string ComponentReferenceName(const TComponent* c) { return c ? c->Name() : std::string("nil"); }

}  // namespace platform
