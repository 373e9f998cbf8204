#pragma once

// A click passed on through the X server's test extension, so that it reaches
// whatever window lies under the pointer as a real click would.
namespace X11ClickReplay {

// Presses and releases `button` (1 left, 2 middle, 3 right) where the pointer
// is; false where the application has no X connection or the server lacks the extension.
bool click(int button);

// Whether a click passed on a moment ago has yet to be taken, which this
// call does. A window of the application's own under the pointer (its icon
// in an XEmbed tray) gets it as the second click of a double click, since
// it follows the user's press that closed the popover so closely.
bool takeClick();

}
