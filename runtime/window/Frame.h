#pragma once
// The top-level widget of a window, by its kind (inside the window runtime only): the application
// frame (a main window with its MDI area, menu bar and toolbar area), a work window inside the
// frame's MDI area, or a window of its own.

namespace rt::win {

class Window;
struct Builder;

// Builds the window's top-level widget and client area, with the filter of its close requests and
// activations, and points the builder at the widget that holds the controls.
void buildTopLevel(Window& window, Builder& b);
// Shows the top-level widget of a window that has just opened, at its place.
void showTopLevel(Window& window);

}  // namespace rt::win
