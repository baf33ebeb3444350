/*
 * Turns a FormObject tree into live components and back, and finds form texts built into the
 * executable. Reading runs through a Reader, which creates components depth first, sets their
 * properties, and holds back references to names not met yet until the whole tree exists. Writing
 * is a pair of recursive functions that ask each object's ClassInfo for its properties and rebuild
 * the nesting from parent links, since the root holds its components in one flat list. The text
 * versions add the parser or printer from form_text around the same two paths.
 */
#include "platform/components/form_resource.h"

#include <cstring>
#include <functional>
#include <vector>

#include "platform/components/class_info.h"
#include "platform/components/collection.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/sysutils.h"

// One entry of the built-in resource table. An entry whose name is null ends the table, so
// FindResource needs no count.
struct DockEmbeddedResource {
  const char* name;
  const unsigned char* data;
  std::size_t size;
};
extern const DockEmbeddedResource dock_embedded_resources[];

namespace platform {
namespace {

// Holds the state of a single read: loaded_ and fixups_ only grow, so ReadComponent makes a fresh
// Reader for each call. It passes itself to SetPropertyValue as the context through which
// component references and method names are looked up.
class Reader : public PropertyContext {
 public:
  explicit Reader(TComponent& root) : root_(root) {}

  void Read(const FormObject& stored) {
    root_.SetLoading(true);
    // The root goes in first and ReadChild appends before it recurses, so parents precede their
    // children. For Form1 holding Panel1 (holding Button1) and Edit1, Loaded runs on Form1,
    // Panel1, Button1, Edit1.
    loaded_.push_back(&root_);
    if (!stored.Name.empty()) root_.SetName(stored.Name);
    ReadProperties(root_, stored.Properties, stored.Name);
    for (const FormObject& child : stored.Children) ReadChild(child, &root_);
    // All components exist by now, so a name still not found is an error rather than a forward
    // reference. This has to come before the Loaded calls, which may rely on the references being
    // set.
    for (auto& fixup : fixups_) {
      TComponent* found = Find(fixup.name);
      if (!found) throw EReadError("Component " + fixup.name + " not found");
      fixup.apply(found);
    }
    // Loaded may create or destroy components: walk by index.
    for (size_t i = 0; i < loaded_.size(); ++i) loaded_[i]->Loaded();
  }

  // Calls `later` at once when the component already exists, otherwise queues it for the end of
  // Read. A property naming a later sibling therefore gets its value after all ordinary properties
  // have been set.
  void ResolveComponent(const std::string& name, std::function<void(TComponent*)> later) override {
    if (TComponent* found = Find(name)) later(found);
    else fixups_.push_back({name, std::move(later)});
  }

  std::any FindMethod(const std::string& name) override {
    // Searches from the root's own class towards its bases, so a method registered in a derived
    // class hides one of the same name in a base. The entry is called with the root, which binds
    // the handler to this instance.
    for (const ClassInfo* c = &root_.GetClass(); c; c = c->Parent) {
      const auto it = c->Methods.find(name);
      if (it != c->Methods.end()) return it->second(root_);
    }
    throw EReadError("Method " + name + " not found in " + root_.ClassName());
  }

 private:
  struct Fixup {
    std::string name;
    std::function<void(TComponent*)> apply;
  };

  TComponent* Find(const std::string& name) {
    // Lets a stored reference name the root itself, not just the components it owns.
    if (SameText(name, root_.Name())) return &root_;
    return root_.FindComponent(name);
  }

  void ReadChild(const FormObject& stored, TComponent* parent) {
    const ClassInfo* info = FindClass(stored.ClassName);
    // A class that is registered but has no Create function is reported like an unknown one.
    if (!info || !info->Create) throw EReadError("Class " + stored.ClassName + " not found");
    // The root is the owner at every depth; nesting is expressed by the parent alone. `made` holds
    // the new component until InsertComponent takes it over, so a throw from SetName does not leak
    // it, and `c` stays in use after the move.
    ComponentPtr<TComponent> made(info->Create(&root_));
    TComponent* c = made.get();
    c->SetName(stored.Name);
    c->SetLoading(true);
    root_.InsertComponent(std::move(made));
    // Direct children of the root get no explicit parent here. WriteObject matches this by
    // counting a null parent as belonging to the root.
    if (parent != &root_) c->SetParentComponent(parent);
    loaded_.push_back(c);
    // Points the root's registered field of the same name at the new component. The most derived
    // class declaring the field wins, and a component without a field is fine. It happens before
    // the properties are read, so code run by setters already finds the field filled.
    for (const ClassInfo* rc = &root_.GetClass(); rc; rc = rc->Parent) {
      const auto it = rc->Fields.find(stored.Name);
      if (it != rc->Fields.end()) {
        it->second(root_, c);
        break;
      }
    }
    ReadProperties(*c, stored.Properties, stored.Name);
    for (const FormObject& child : stored.Children) ReadChild(child, c);
  }

  // Wraps failures with the owner and property name. For a collection the name is that of the
  // collection property, so a bad value inside an item of Images is reported as "Error reading
  // Form1.Images: ...".
  void ReadProperties(TPersistent& target, const std::vector<FormProperty>& props, const std::string& owner) {
    for (const FormProperty& p : props) {
      try {
        if (p.Value.kind == FormValue::Kind::Collection) ReadCollection(target, p);
        else SetPropertyValue(target, p.Name, p.Value, this);
      } catch (const Exception& e) {
        // A value its setter refuses (out of range, say) makes the stored form as bad as a
        // value of the wrong kind: the caller sees one error type for every bad form.
        throw EReadError("Error reading " + owner + "." + p.Name + ": " + e.what());
      }
    }
  }

  void ReadCollection(TPersistent& target, const FormProperty& p) {
    const PropInfo* info = target.GetClass().FindProperty(p.Name);
    // The kind is checked before Nested is called, and the cast confirms the object really is a
    // collection; an unknown name, another kind or a null object all end in the error below.
    auto* coll = info && info->kind == PropInfo::Kind::Collection ? dynamic_cast<TCollection*>(info->Nested(target))
                                                                    : nullptr;
    if (!coll) throw EReadError("Property " + p.Name + " is not a collection");
    coll->BeginUpdate();
    try {
      // The stored items replace whatever the collection held before, such as items added by a
      // constructor.
      coll->Clear();
      for (const FormItem& item : p.Value.Items) {
        TCollectionItem* made = coll->Add();
        for (const FormProperty& ip : item.Properties) SetPropertyValue(*made, ip.Name, ip.Value, this);
      }
    } catch (...) {
      // EndUpdate must match BeginUpdate on the failing path too, or the collection would stay in
      // its updating state.
      coll->EndUpdate();
      throw;
    }
    coll->EndUpdate();
  }

  TComponent& root_;
  std::vector<TComponent*> loaded_;
  std::vector<Fixup> fixups_;
};

// Collects the binary data an object offers in DefineProperties as ordinary Binary properties.
// Entries without data or without a writer are skipped, so nothing empty is stored for them.
class BinaryWriteFiler : public TFiler {
 public:
  BinaryWriteFiler(std::vector<FormProperty>& out, std::string prefix) : out_(out), prefix_(std::move(prefix)) {}
  void DefineBinaryProperty(const std::string& name, BinaryReader, BinaryWriter writer, bool hasData) override {
    if (!hasData || !writer) return;
    std::vector<std::uint8_t> bytes;
    writer(bytes);
    out_.push_back({prefix_ + name, FormValue::OfBinary(std::move(bytes))});
  }

 private:
  std::vector<FormProperty>& out_;
  std::string prefix_;
};

// Appends the stored properties of `object` to `out`, flattening nested objects into dotted names:
// with prefix "Font.", a property Style comes out as "Font.Style". Binary data follows the
// declared properties at each level and takes the same prefix.
void WriteProperties(const TPersistent& object, const std::string& prefix, std::vector<FormProperty>& out) {
  auto& mutableObject = const_cast<TPersistent&>(object);  // nested getters are not const
  for (const PropInfo* p : object.GetClass().AllProperties()) {
    if (p->kind == PropInfo::Kind::Object) {
      if (p->Stored && !p->Stored(object)) continue;
      if (TPersistent* nested = p->Nested(mutableObject)) WriteProperties(*nested, prefix + p->Name + ".", out);
    } else if (p->kind == PropInfo::Kind::Collection) {
      if (p->Stored && !p->Stored(object)) continue;
      auto* coll = dynamic_cast<TCollection*>(p->Nested(mutableObject));
      if (!coll) continue;
      std::vector<FormItem> items;
      for (int i = 0; i < coll->Count(); ++i) {
        FormItem item;
        // Names inside an item start afresh, because the item, not the outer object, is the target
        // when they are read back.
        WriteProperties(*coll->Items(i), "", item.Properties);
        items.push_back(std::move(item));
      }
      out.push_back({prefix + p->Name, FormValue::OfCollection(std::move(items))});
    } else if (p->Write) {
      // Write returns an empty optional when the value is to be left out.
      if (auto v = p->Write(object)) out.push_back({prefix + p->Name, std::move(*v)});
    }
  }
  BinaryWriteFiler filer(out, prefix);
  mutableObject.DefineProperties(filer);
}

FormObject WriteObject(const TComponent& c, const TComponent& root) {
  FormObject obj;
  obj.Name = c.Name();
  obj.ClassName = c.ClassName();
  WriteProperties(c, "", obj.Properties);
  for (int i = 0; i < root.ComponentCount(); ++i) {
    const TComponent* child = root.Components(i);
    const TComponent* parent = child->GetParentComponent();
    // Chooses which of the root's components are printed inside `c`. If Form1 owns Panel1 and
    // Button1, and Button1's parent is Panel1, the pass for Form1 takes only Panel1, and the
    // recursion into Panel1 then takes Button1. Siblings keep the order they have in the root's
    // list.
    const bool belongsHere = &c == &root ? (parent == nullptr || parent == &root) : parent == &c;
    if (belongsHere) obj.Children.push_back(WriteObject(*child, root));
  }
  return obj;
}

}  // namespace

void ReadComponent(TComponent& root, const FormObject& stored) { Reader(root).Read(stored); }

// The text is parsed completely before the root is touched, so malformed text leaves the root
// unchanged.
void ReadComponentText(TComponent& root, const std::string& text) { ReadComponent(root, ParseFormText(text)); }

FormObject WriteComponent(const TComponent& root) { return WriteObject(root, root); }

std::string WriteComponentText(const TComponent& root) { return PrintFormText(WriteComponent(root)); }

// Compares names exactly, including case. The returned view points straight into the table's data
// and copies nothing.
std::optional<std::string_view> FindResource(const std::string& name) {
  for (const DockEmbeddedResource* r = dock_embedded_resources; r->name; ++r)
    if (name == r->name) return std::string_view(reinterpret_cast<const char*>(r->data), r->size);
  return std::nullopt;
}

void InitComponentFromResource(TComponent& root, const std::string& name) {
  const auto text = FindResource(name);
  if (!text) throw EReadError("Resource " + name + " not found");
  ReadComponentText(root, std::string(*text));
}

}  // namespace platform
