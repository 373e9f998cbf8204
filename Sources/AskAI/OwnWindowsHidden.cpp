#include "AskAI/OwnWindowsHidden.h"

#include "AskAI/X11PanelWindow.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

constexpr auto settleTime = 30ms;
int awayCount = 0;

bool leftAlone(const QWindow* window)
{
    // Pop-ups and tool tips close with the hiding and are not brought back.
    const Qt::WindowType type = window->type();
    return !window->isVisible() || type == Qt::Desktop || (window->windowStates() & Qt::WindowMinimized);
}

bool comesBack(const QWindow* window)
{
    const Qt::WindowType type = window->type();
    return type != Qt::Popup && type != Qt::ToolTip;
}

}

bool OwnWindowsHidden::isActive() { return awayCount > 0; }

OwnWindowsHidden::OwnWindowsHidden()
{
    m_stacking = X11PanelWindow::stackingOrder();
    m_focused = QGuiApplication::focusWindow();
    QList<Away> found;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (!leftAlone(window))
            found.append({window, window->geometry(), quint32(window->winId()),
                          X11PanelWindow::isOnAllWorkspaces(quint32(window->winId()))});
    // Shown again from the bottom of the stack up; windows the window manager does not list first.
    std::stable_sort(found.begin(), found.end(), [this](const Away& a, const Away& b) {
        return m_stacking.indexOf(a.id) < m_stacking.indexOf(b.id);
    });
    m_windows = found;
    if (m_windows.isEmpty())
        return;
    ++awayCount;
    m_counted = true;
    for (const Away& away : m_windows)
        away.window->hide();
}

OwnWindowsHidden::~OwnWindowsHidden()
{
    restore();
    if (m_counted)
        --awayCount;
}

void OwnWindowsHidden::restore()
{
    if (m_restored)
        return;
    m_restored = true;
    QList<quint32> shown;
    for (const Away& away : m_windows) {
        if (!away.window || !comesBack(away.window))
            continue;
        // A window mapped again without a position given is placed anew by the window manager.
        away.window->setGeometry(away.geometry);
        // The window manager drops a window's workspace when it is hidden.
        if (away.allWorkspaces)
            X11PanelWindow::joinAllWorkspaces(away.id);
        away.window->show();
        shown.append(away.id);
    }
    restack(shown);
    if (m_focused && m_focused->isVisible()) {
        m_focused->requestActivate();
        X11PanelWindow::takeFocus(quint32(m_focused->winId()), 0);
    }
}

void OwnWindowsHidden::restack(const QList<quint32>& shownOrder)
{
    // Each window back right above the window that was below it (or right
    // below the one above it, for the lowest), from the bottom up, so each
    // neighbour of ours is already in place.
    for (const quint32 window : shownOrder) {
        const qsizetype at = m_stacking.indexOf(window);
        if (at > 0)
            X11PanelWindow::restack(window, m_stacking[at - 1], true);
        else if (at == 0 && m_stacking.size() > 1)
            X11PanelWindow::restack(window, m_stacking[1], false);
    }
}

QCoro::Task<> OwnWindowsHidden::keyboardBack(std::chrono::milliseconds limit)
{
    QElapsedTimer waited;
    waited.start();
    while (m_focused && m_focused->isVisible() && QGuiApplication::focusWindow() != m_focused &&
           waited.elapsed() < limit.count()) {
        auto changed = qCoro(qGuiApp, &QGuiApplication::focusWindowChanged,
                             limit - std::chrono::milliseconds(waited.elapsed()));
        co_await changed;
    }
    // What the window manager still sends about the hiding arrives before the panels listen again.
    auto settling = QCoro::sleepFor(settleTime);
    co_await settling;
    if (m_counted) {
        m_counted = false;
        --awayCount;
    }
}
