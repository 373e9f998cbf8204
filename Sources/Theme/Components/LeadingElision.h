#pragma once

class QLineEdit;

// A line edit showing the end of a value too long for it (its caret after the
// end, as a loaded, generated or chosen value is shown) starts at whatever pixel
// the end leaves, mostly inside a glyph. While such a field is not being edited,
// its text is drawn here instead: "…" and then the last whole characters that
// fit, each exactly where the line edit draws it, so the click that starts
// editing moves nothing under the pointer; the value itself is untouched.
namespace LeadingElision {

// Paints `field`'s text so, inside the field's paint event, and says true; says
// false (painting nothing) where the line edit's own drawing is right.
bool paint(QLineEdit& field);

}
