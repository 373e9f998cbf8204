#include "Menubar/X11ClickReplay.h"

#include "AskAI/X11Keyboard.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace X11ClickReplay {

bool click(int button)
{
    xcb_connection_t* x11 = X11Keyboard::connection();
    if (!x11 || button < 1)
        return false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x11, &xcb_test_id);
    if (!extension || !extension->present)
        return false;
    // No window and no place: the click goes where the pointer is, at the server's time.
    xcb_test_fake_input(x11, XCB_BUTTON_PRESS, quint8(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(x11, XCB_BUTTON_RELEASE, quint8(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(x11);
    return true;
}

}
