#pragma once
// Reading and writing components in their stored text form, and the form resources built
// into the executable.
#include <optional>
#include <string>
#include <string_view>

#include "platform/components/component.h"
#include "platform/components/form_text.h"

namespace platform {

// Reads `stored` into `root`, which already exists: sets the root's properties, creates the
// stored components owned by it (classes must be registered), resolves references to
// components that did not exist yet at the end in reading order, then calls Loaded on the
// root and on every created component in creation order. Throws EReadError.
void ReadComponent(TComponent& root, const FormObject& stored);
void ReadComponentText(TComponent& root, const std::string& text);

// The stored form of `root` and the components it owns; values equal to their declared
// defaults are left out.
FormObject WriteComponent(const TComponent& root);
std::string WriteComponentText(const TComponent& root);

// A file compiled in from resources/, by its path there (e.g. "forms/Unit1.form").
std::optional<std::string_view> FindResource(const std::string& name);
// Reads the form resource `name` into `root`; throws EReadError when it is missing.
void InitComponentFromResource(TComponent& root, const std::string& name);

}  // namespace platform
