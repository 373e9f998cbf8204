#pragma once

// A click passed on through the X server's test extension, so that it reaches
// whatever window lies under the pointer as a real click would.
namespace X11ClickReplay {

// Presses and releases `button` (1 left, 2 middle, 3 right) where the pointer
// is; false where the application has no X connection or the server lacks the extension.
bool click(int button);

}
