#pragma once
// Class descriptions: a name, a parent, how to build one, and the published properties by
// name with their setters. The form reader and writer and SetPropertyValue work from these.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/runtime/errors.h"
#include "platform/components/color.h"
#include "platform/components/event.h"
#include "platform/components/form_text.h"

namespace platform {

class TPersistent;
class TComponent;
class TCollection;

// What the reader offers a property while it sets a stored value.
class PropertyContext {
 public:
  virtual ~PropertyContext() = default;
  // The component named `name` (dotted names reach into other roots), or null when it does
  // not exist yet. `later` is called with it once loading ends.
  virtual void ResolveComponent(const std::string& name, std::function<void(TComponent*)> later) = 0;
  // The handler named `name` of the root being read, as a std::any holding a TEvent.
  virtual std::any FindMethod(const std::string& name) = 0;
};

struct PropInfo {
  enum class Kind { Integer, Float, Boolean, Enumeration, Set, String, List, Component, Event, Object, Collection };
  std::string Name;
  Kind kind = Kind::Integer;
  // Sets a stored value through the property's setter; throws EReadError on a wrong value.
  std::function<void(TPersistent&, const FormValue&, PropertyContext&)> Read;
  // The value to store, or nothing when it equals the declared default.
  std::function<std::optional<FormValue>(const TPersistent&)> Write;
  // Object and Collection kinds: the nested object.
  std::function<TPersistent*(TPersistent&)> Nested;
  // Object and Collection kinds: whether the writer stores it at all (unset: always).
  std::function<bool(const TPersistent&)> Stored;
};

struct ClassInfo {
  std::string Name;
  const ClassInfo* Parent = nullptr;
  std::vector<PropInfo> Properties;
  // Components only: builds an instance with the given owner.
  std::function<TComponent*(TComponent* owner)> Create;
  // Roots (forms) only: handlers by name, and fields that receive the components by name.
  std::map<std::string, std::function<std::any(TPersistent& root)>> Methods;
  std::map<std::string, std::function<void(TPersistent& root, TComponent*)>> Fields;

  bool InheritsFrom(const ClassInfo& other) const;
  const PropInfo* FindProperty(const std::string& name) const;  // own or inherited, any case
  // Published properties from the root class down, in declaration order.
  std::vector<const PropInfo*> AllProperties() const;
};

// Classes the form reader can build by name.
void RegisterClass(const ClassInfo& info);
const ClassInfo* FindClass(const std::string& name);

// Sets a published property by name (a dotted path goes through nested objects).
void SetPropertyValue(TPersistent& object, const std::string& path, const FormValue& value,
                      PropertyContext* context = nullptr);

namespace detail {
template <class T>
T* AsClass(TPersistent& p) {
  return static_cast<T*>(&p);
}
template <class M>
struct MemberFn;
template <class C, class... Args>
struct MemberFn<void (C::*)(Args...)> {
  using Event = TEvent<Args...>;
};
}  // namespace detail

// Describes class C. Getters are const member functions returning the value; setters are
// member functions taking it. Defaults: a value equal to the default is not stored. A stored
// integer outside the range of its property's type is a read error naming the property.
template <class C>
class ClassBuilder {
 public:
  ClassBuilder(std::string name, const ClassInfo* parent) {
    info_.Name = std::move(name);
    info_.Parent = parent;
  }

  ClassBuilder& Creatable() {
    info_.Create = [](TComponent* owner) -> TComponent* { return new C(owner); };
    return *this;
  }

  template <class G, class S>
  ClassBuilder& Integer(const std::string& name, G get, S set, std::optional<std::int64_t> def = {}) {
    using T = std::decay_t<decltype((std::declval<const C&>().*get)())>;
    Add(name, PropInfo::Kind::Integer,
        [get, set, name](TPersistent& o, const FormValue& v, PropertyContext&) {
          if (v.kind != FormValue::Kind::Integer) BadValue(name);
          // A value the property's type cannot hold is refused, never cut to fit.
          if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) {
            if (!std::in_range<T>(v.Integer))
              throw EReadError("Invalid property value: " + name + " = " + std::to_string(v.Integer));
          }
          (detail::AsClass<C>(o)->*set)(static_cast<T>(v.Integer));
        },
        [get, def](const TPersistent& o) -> std::optional<FormValue> {
          const auto value = static_cast<std::int64_t>((static_cast<const C&>(o).*get)());
          if (def && *def == value) return std::nullopt;
          return FormValue::OfInteger(value);
        });
    return *this;
  }

  template <class G, class S>
  ClassBuilder& Float(const std::string& name, G get, S set, std::optional<double> def = {}) {
    using T = std::decay_t<decltype((std::declval<const C&>().*get)())>;
    Add(name, PropInfo::Kind::Float,
        [get, set, name](TPersistent& o, const FormValue& v, PropertyContext&) {
          double d;
          if (v.kind == FormValue::Kind::Float) d = v.Float;
          else if (v.kind == FormValue::Kind::Integer) d = static_cast<double>(v.Integer);
          else BadValue(name);
          (detail::AsClass<C>(o)->*set)(static_cast<T>(d));
        },
        [get, def](const TPersistent& o) -> std::optional<FormValue> {
          const double value = static_cast<double>((static_cast<const C&>(o).*get)());
          if (def && *def == value) return std::nullopt;
          return FormValue::OfFloat(value);
        });
    return *this;
  }

  template <class G, class S>
  ClassBuilder& Boolean(const std::string& name, G get, S set, std::optional<bool> def = {}) {
    Add(name, PropInfo::Kind::Boolean,
        [set, name](TPersistent& o, const FormValue& v, PropertyContext&) {
          if (v.kind != FormValue::Kind::Identifier) BadValue(name);
          if (SameName(v.Text, "True")) (detail::AsClass<C>(o)->*set)(true);
          else if (SameName(v.Text, "False")) (detail::AsClass<C>(o)->*set)(false);
          else BadValue(name);
        },
        [get, def](const TPersistent& o) -> std::optional<FormValue> {
          const bool value = (static_cast<const C&>(o).*get)();
          if (def && *def == value) return std::nullopt;
          return FormValue::OfIdentifier(value ? "True" : "False");
        });
    return *this;
  }

  // Stored by the value names, ordinal = index in `names`.
  template <class G, class S>
  ClassBuilder& Enumeration(const std::string& name, G get, S set, std::vector<std::string> names,
                            std::optional<int> def = {}) {
    using T = std::decay_t<decltype((std::declval<const C&>().*get)())>;
    Add(name, PropInfo::Kind::Enumeration,
        [set, names, name](TPersistent& o, const FormValue& v, PropertyContext&) {
          if (v.kind != FormValue::Kind::Identifier) BadValue(name);
          for (size_t i = 0; i < names.size(); ++i)
            if (SameName(names[i], v.Text)) return (detail::AsClass<C>(o)->*set)(static_cast<T>(i));
          BadValue(name);
        },
        [get, names, def](const TPersistent& o) -> std::optional<FormValue> {
          const int value = static_cast<int>((static_cast<const C&>(o).*get)());
          if (def && *def == value) return std::nullopt;
          if (value < 0 || value >= static_cast<int>(names.size())) return FormValue::OfInteger(value);
          return FormValue::OfIdentifier(names[static_cast<size_t>(value)]);
        });
    return *this;
  }

  // A set of up to 32 elements held as bits, element i = bit i.
  template <class G, class S>
  ClassBuilder& Set(const std::string& name, G get, S set, std::vector<std::string> names,
                    std::optional<unsigned> def = {}) {
    using T = std::decay_t<decltype((std::declval<const C&>().*get)())>;
    Add(name, PropInfo::Kind::Set,
        [set, names, name](TPersistent& o, const FormValue& v, PropertyContext&) {
          if (v.kind != FormValue::Kind::Set) BadValue(name);
          unsigned bits = 0;
          for (const std::string& n : v.Names) {
            size_t i = 0;
            while (i < names.size() && !SameName(names[i], n)) ++i;
            if (i == names.size()) BadValue(name);
            bits |= 1u << i;
          }
          (detail::AsClass<C>(o)->*set)(static_cast<T>(bits));
        },
        [get, names, def](const TPersistent& o) -> std::optional<FormValue> {
          const auto bits = static_cast<unsigned>((static_cast<const C&>(o).*get)());
          if (def && *def == bits) return std::nullopt;
          std::vector<std::string> out;
          for (size_t i = 0; i < names.size(); ++i)
            if (bits & (1u << i)) out.push_back(names[i]);
          return FormValue::OfSet(out);
        });
    return *this;
  }

  template <class G, class S>
  ClassBuilder& String(const std::string& name, G get, S set, std::optional<std::string> def = {}) {
    Add(name, PropInfo::Kind::String,
        [set, name](TPersistent& o, const FormValue& v, PropertyContext&) {
          if (v.kind != FormValue::Kind::String) BadValue(name);
          (detail::AsClass<C>(o)->*set)(v.Text);
        },
        [get, def](const TPersistent& o) -> std::optional<FormValue> {
          std::string value = (static_cast<const C&>(o).*get)();
          if (def && *def == value) return std::nullopt;
          return FormValue::OfString(std::move(value));
        });
    return *this;
  }

  // A list of strings, stored as ( 'first' 'second' ); not stored while empty.
  template <class G, class S>
  ClassBuilder& StringList(const std::string& name, G get, S set) {
    Add(name, PropInfo::Kind::List,
        [set, name](TPersistent& o, const FormValue& v, PropertyContext&) {
          if (v.kind != FormValue::Kind::List) BadValue(name);
          (detail::AsClass<C>(o)->*set)(v.Strings);
        },
        [get](const TPersistent& o) -> std::optional<FormValue> {
          std::vector<std::string> value = (static_cast<const C&>(o).*get)();
          if (value.empty()) return std::nullopt;
          return FormValue::OfList(std::move(value));
        });
    return *this;
  }

  // A colour: read as a number or as a colour name (clSilver); written by its name when it
  // has one, unless `names` is false (then always as a number).
  template <class G, class S>
  ClassBuilder& Color(const std::string& name, G get, S set, std::optional<TColor> def = {}, bool names = true) {
    Add(name, PropInfo::Kind::Integer,
        [set, name](TPersistent& o, const FormValue& v, PropertyContext&) {
          if (v.kind == FormValue::Kind::Integer) {
            if (!std::in_range<TColor>(v.Integer) && !std::in_range<std::uint32_t>(v.Integer))
              throw EReadError("Invalid property value: " + name + " = " + std::to_string(v.Integer));
            return (detail::AsClass<C>(o)->*set)(static_cast<TColor>(static_cast<std::uint32_t>(v.Integer)));
          }
          if (v.kind != FormValue::Kind::Identifier) BadValue(name);
          const std::optional<TColor> named = IdentToColor(v.Text);
          if (!named) throw EReadError("Invalid property value: " + name + " = " + v.Text);
          (detail::AsClass<C>(o)->*set)(*named);
        },
        [get, def, names](const TPersistent& o) -> std::optional<FormValue> {
          const TColor value = (static_cast<const C&>(o).*get)();
          if (def && *def == value) return std::nullopt;
          if (names)
            if (auto ident = ColorToIdent(value)) return FormValue::OfIdentifier(*ident);
          return FormValue::OfInteger(value);
        });
    return *this;
  }

  // A reference to another component, by name; resolved when loading ends if the component
  // does not exist yet. Not stored while empty.
  template <class T, class G, class S>
  ClassBuilder& Component(const std::string& name, G get, S set) {
    Add(name, PropInfo::Kind::Component,
        [set, name](TPersistent& o, const FormValue& v, PropertyContext& ctx) {
          if (v.kind != FormValue::Kind::Identifier) BadValue(name);
          if (SameName(v.Text, "nil")) return (detail::AsClass<C>(o)->*set)(nullptr);
          C* self = detail::AsClass<C>(o);
          ctx.ResolveComponent(v.Text, [self, set, name, text = v.Text](TComponent* found) {
            T* typed = dynamic_cast<T*>(found);
            if (!typed) throw EReadError("Invalid property value: " + name + " = " + text);
            (self->*set)(typed);
          });
        },
        [get](const TPersistent& o) -> std::optional<FormValue> {
          const auto* value = (static_cast<const C&>(o).*get)();
          if (!value) return std::nullopt;
          return FormValue::OfIdentifier(ComponentName(value));
        });
    return *this;
  }

  // An event field, stored by its handler's name.
  template <class E>
  ClassBuilder& Event(const std::string& name, E C::*field) {
    Add(name, PropInfo::Kind::Event,
        [field, name](TPersistent& o, const FormValue& v, PropertyContext& ctx) {
          if (v.kind != FormValue::Kind::Identifier) BadValue(name);
          std::any handler = ctx.FindMethod(v.Text);
          const E* typed = std::any_cast<E>(&handler);
          if (!typed) throw EReadError("Invalid property value: " + name + " = " + v.Text);
          detail::AsClass<C>(o)->*field = *typed;
        },
        [field](const TPersistent& o) -> std::optional<FormValue> {
          const E& value = static_cast<const C&>(o).*field;
          if (!value || value.Name.empty()) return std::nullopt;
          return FormValue::OfIdentifier(value.Name);
        });
    return *this;
  }

  // A nested persistent object stored as "<name>.<property>".
  template <class G>
  ClassBuilder& Object(const std::string& name, G get) {
    PropInfo p;
    p.Name = name;
    p.kind = PropInfo::Kind::Object;
    p.Nested = [get](TPersistent& o) -> TPersistent* { return (detail::AsClass<C>(o)->*get)(); };
    info_.Properties.push_back(std::move(p));
    return *this;
  }

  // A collection stored as "<name> = < item ... end >".
  template <class G>
  ClassBuilder& Collection(const std::string& name, G get) {
    PropInfo p;
    p.Name = name;
    p.kind = PropInfo::Kind::Collection;
    p.Nested = [get](TPersistent& o) -> TPersistent* { return (detail::AsClass<C>(o)->*get)(); };
    info_.Properties.push_back(std::move(p));
    return *this;
  }

  // The property added last is written only while `stored` (a const member function
  // answering bool) holds: a font or colour the control takes from its parent, say.
  ClassBuilder& StoredIf(bool (C::*stored)() const) {
    PropInfo& p = info_.Properties.back();
    const auto pred = [stored](const TPersistent& o) { return (static_cast<const C&>(o).*stored)(); };
    if (p.kind == PropInfo::Kind::Object || p.kind == PropInfo::Kind::Collection) {
      p.Stored = pred;
    } else {
      p.Write = [write = p.Write, pred](const TPersistent& o) -> std::optional<FormValue> {
        if (!pred(o)) return std::nullopt;
        return write(o);
      };
    }
    return *this;
  }

  // A handler of a root form, found by name when a stored event names it.
  template <class M>
  ClassBuilder& Method(const std::string& name, M method) {
    using E = typename detail::MemberFn<M>::Event;
    info_.Methods[name] = [method, name](TPersistent& root) -> std::any {
      C* self = detail::AsClass<C>(root);
      return E([self, method](auto&&... args) { (self->*method)(std::forward<decltype(args)>(args)...); }, name);
    };
    return *this;
  }

  // A field of a root form that receives the component of that name.
  template <class T>
  ClassBuilder& Field(const std::string& name, T* C::*field) {
    info_.Fields[name] = [field](TPersistent& root, TComponent* c) {
      detail::AsClass<C>(root)->*field = dynamic_cast<T*>(c);
    };
    return *this;
  }

  ClassInfo Build() { return std::move(info_); }

 private:
  void Add(const std::string& name, PropInfo::Kind kind,
           std::function<void(TPersistent&, const FormValue&, PropertyContext&)> read,
           std::function<std::optional<FormValue>(const TPersistent&)> write) {
    PropInfo p;
    p.Name = name;
    p.kind = kind;
    p.Read = std::move(read);
    p.Write = std::move(write);
    info_.Properties.push_back(std::move(p));
  }
  [[noreturn]] static void BadValue(const std::string& name) {
    throw EReadError("Invalid property value: " + name);
  }
  static bool SameName(const std::string& a, const std::string& b);
  static std::string ComponentName(const TComponent* c);

  ClassInfo info_;
};

bool SameIdentifier(const std::string& a, const std::string& b);
std::string ComponentReferenceName(const TComponent* c);

template <class C>
bool ClassBuilder<C>::SameName(const std::string& a, const std::string& b) {
  return SameIdentifier(a, b);
}
template <class C>
std::string ClassBuilder<C>::ComponentName(const TComponent* c) {
  return ComponentReferenceName(c);
}

}  // namespace platform
