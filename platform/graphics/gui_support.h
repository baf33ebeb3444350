#pragma once
// Glyphs need the GUI side of Qt. Programs have their application object long before they
// draw text; tools and tests without one get an offscreen GUI application made here.

namespace platform::graphics {

// Makes sure a GUI application exists (an offscreen one when there is no display).
// Answers false when another, non-GUI, application object is in the way.
bool EnsureGuiApplication();

}  // namespace platform::graphics
