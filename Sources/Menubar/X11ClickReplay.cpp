#include "Menubar/X11ClickReplay.h"

#include "AskAI/X11Keyboard.h"

#include <QElapsedTimer>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace X11ClickReplay {

namespace {

// Long enough for a busy application to handle the click it passed on itself.
constexpr qint64 kClickTakenWithinMs = 2000;

QElapsedTimer& lastClick()
{
    static QElapsedTimer timer;
    return timer;
}

} // namespace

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
    lastClick().start();
    return true;
}

bool takeClick()
{
    const bool pending = lastClick().isValid() && lastClick().elapsed() < kClickTakenWithinMs;
    lastClick().invalidate();
    return pending;
}

}
