/*
 * Takes windows off the screen by emptying their bounding shape on the X server, and puts them
 * back from a record. The constructor notes each frame's outline and the properties it overwrites
 * before hideAgain() empties the outlines, since afterwards the server no longer has the old
 * values. stillAway() asks the server whether an outline has come back, and hideAgain() may then
 * be repeated. restore() replays the record once, from the caller or from the destructor. Without
 * a connection or the shape extension the record stays empty and nothing is changed.
 */
#include "AskAI/OwnWindowsHidden.h"

#include "AskAI/X11Atom.h"
#include "AskAI/X11Keyboard.h"
#include "AskAI/X11Reply.h"

#include <QGuiApplication>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// Counts objects that hold windows away, not windows: with two at once, isActive() stays true
// until both have restored.
int awayCount = 0;


std::optional<quint32> cardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // A property that is not set comes back with format 0 and so gives no value, which
    // restoreProperties() later turns into a deletion.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const quint32*>(xcb_get_property_value(reply.get()));
}

void setCardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, quint32 value)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_CARDINAL, 32, 1, &value);
}

// The ancestor of `window` that is a child of the root: the window manager's frame where one manages it.
xcb_window_t outermost(xcb_connection_t* connection, xcb_window_t window)
{
    // Climbs parent by parent until the next one up is the root. The bound ends the walk after
    // eight levels, and a failed query returns the last window reached.
    for (int depth = 0; depth < 8; ++depth) {
        X11Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!tree || tree->parent == XCB_WINDOW_NONE || tree->parent == tree->root)
            return window;
        window = tree->parent;
    }
    return window;
}

bool hasShapes(xcb_connection_t* connection)
{
    // This answer belongs to xcb's own cache and must not be freed, hence the plain pointer
    // instead of an X11Reply.
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    return shape && shape->present;
}

}

bool OwnWindowsHidden::isActive() { return awayCount > 0; }

QList<QWindow*> OwnWindowsHidden::shownWindows()
{
    QList<QWindow*> shown;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && window->type() != Qt::Desktop && !(window->windowStates() & Qt::WindowMinimized))
            shown << window;
    return shown;
}

OwnWindowsHidden::OwnWindowsHidden(bool transparent)
{
    xcb_connection_t* connection = X11Keyboard::connection();
    if (!connection || !hasShapes(connection))
        return;
    // Otherwise both atoms stay XCB_ATOM_NONE, and the loop below leaves the properties alone.
    if (transparent) {
        m_opacityAtom = x11Atom(connection, "_NET_WM_WINDOW_OPACITY");
        m_shadowAtom = x11Atom(connection, "_COMPTON_SHADOW");
    }
    for (QWindow* window : shownWindows()) {
        Away away;
        away.outer = outermost(connection, xcb_window_t(window->winId()));
        if (m_opacityAtom != XCB_ATOM_NONE) {
            makeTransparent(connection, away, away.outer);
            // An unmanaged window is its own outermost one. A second pass over it would record the
            // 0 just written as its old value, and restoring in order would end on that 0.
            if (away.outer != xcb_window_t(window->winId()))
                makeTransparent(connection, away, xcb_window_t(window->winId()));
        }
        X11Reply<xcb_shape_query_extents_reply_t> extents(
            xcb_shape_query_extents_reply(connection, xcb_shape_query_extents(connection, away.outer), nullptr));
        // Tells an outline set explicitly from the default rectangle; the two are restored in
        // different ways.
        away.wasShaped = extents && extents->bounding_shaped;
        if (away.wasShaped) {
            X11Reply<xcb_shape_get_rectangles_reply_t> shape(xcb_shape_get_rectangles_reply(
                connection, xcb_shape_get_rectangles(connection, away.outer, XCB_SHAPE_SK_BOUNDING), nullptr));
            if (shape) {
                away.ordering = shape->ordering;
                const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(shape.get());
                for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(shape.get()); ++i)
                    away.outline.push_back({rectangles[i].x, rectangles[i].y, rectangles[i].width,
                                            rectangles[i].height});
            }
        }
        m_windows.push_back(std::move(away));
    }
    // restore() returns early on the same test, so the count is raised and lowered by the same
    // objects.
    if (m_windows.empty())
        return;
    ++awayCount;
    hideAgain();
}

bool OwnWindowsHidden::stillAway() const
{
    xcb_connection_t* connection = X11Keyboard::connection();
    if (!connection || m_restored)
        return false;
    // All queries go out before the first answer is read, so the check waits for about one round
    // trip rather than one for each window.
    std::vector<xcb_shape_query_extents_cookie_t> asked;
    asked.reserve(m_windows.size());
    for (const Away& away : m_windows)
        asked.push_back(xcb_shape_query_extents(connection, away.outer));
    bool away = true;
    // Runs to the end even after a frame was found back, so that each answer is collected and
    // freed.
    for (const xcb_shape_query_extents_cookie_t& cookie : asked) {
        X11Reply<xcb_shape_query_extents_reply_t> extents(xcb_shape_query_extents_reply(connection, cookie, nullptr));
        // A frame the server no longer has is not on the screen either.
        if (extents && (!extents->bounding_shaped || (extents->bounding_shape_extents_width > 0 &&
                                                      extents->bounding_shape_extents_height > 0)))
            away = false;
    }
    return away;
}

void OwnWindowsHidden::hideAgain()
{
    xcb_connection_t* connection = X11Keyboard::connection();
    if (!connection || m_restored)
        return;
    // Setting a list of no rectangles makes the outline empty. An absent mask, as in restore(),
    // would instead remove the outline and show the whole window.
    for (const Away& away : m_windows)
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
                             away.outer, 0, 0, 0, nullptr);
    xcb_flush(connection);
}

OwnWindowsHidden::~OwnWindowsHidden() { restore(); }

void OwnWindowsHidden::makeTransparent(xcb_connection_t* connection, Away& away, quint32 window) const
{
    for (const quint32 atom : {m_shadowAtom, m_opacityAtom}) {
        if (atom == XCB_ATOM_NONE)
            continue;
        // The old value has to be read before the next line overwrites it.
        away.properties.push_back({window, atom, cardinal(connection, window, atom)});
        setCardinal(connection, window, atom, 0);
    }
}

void OwnWindowsHidden::restoreProperties(xcb_connection_t* connection, const Away& away) const
{
    for (const Property& property : away.properties) {
        // A recorded value of 0 still counts as a value and is written back; only an absent one is
        // deleted.
        if (property.value)
            setCardinal(connection, property.window, property.atom, *property.value);
        else
            xcb_delete_property(connection, property.window, property.atom);
    }
}

void OwnWindowsHidden::restore()
{
    if (m_restored || m_windows.empty())
        return;
    // Set before the connection is checked, so the count drops exactly once even when the server
    // can't be reached, and the destructor's call then does nothing.
    m_restored = true;
    --awayCount;
    xcb_connection_t* connection = X11Keyboard::connection();
    if (!connection)
        return;
    for (const Away& away : m_windows) {
        restoreProperties(connection, away);
        if (!away.wasShaped) {
            // Removing the shape, rather than setting a rectangle of the old size, lets the frame
            // show whole even if it was resized while away.
            xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, away.outer, 0, 0, XCB_PIXMAP_NONE);
            continue;
        }
        std::vector<xcb_rectangle_t> rectangles;
        for (const Rectangle& r : away.outline)
            rectangles.push_back({r.x, r.y, r.width, r.height});
        // The rectangles go back in the order the server listed them, so the ordering it reported
        // still holds for them.
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, away.ordering, away.outer, 0, 0,
                             quint32(rectangles.size()), rectangles.data());
    }
    // xcb buffers requests; without the flush the windows could stay hidden until something else
    // sends them.
    xcb_flush(connection);
}
