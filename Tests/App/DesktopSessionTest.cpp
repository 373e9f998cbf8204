// Which platform the application asks Qt for, by desktop session.
#include "Support/TempHome.h"

#include "Shared/DesktopSession.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Checks six combinations of the session variables against DesktopSession, first whether it
// reports Wayland and then what choosePlatform leaves in QT_QPA_PLATFORM. A row holds the
// variables to set and both expected answers, with nullopt for a variable that is absent. The test
// copies the row into the environment of a TempHome before the first call, since the environment
// is the only input it gives.
struct SessionRow {
    const char* name;
    std::optional<QByteArray> sessionType;
    std::optional<QByteArray> waylandDisplay;
    std::optional<QByteArray> display;
    std::optional<QByteArray> chosenPlatform;  // QT_QPA_PLATFORM before
    bool wayland;
    std::optional<QByteArray> platform;        // QT_QPA_PLATFORM after
};

void PrintTo(const SessionRow& row, std::ostream* out)
{
    *out << row.name;
}

class DesktopSessionRows : public ::testing::TestWithParam<SessionRow> {};

}

TEST_P(DesktopSessionRows, RunsOnXwaylandOnlyWhenTheUserChoseNothing)
{
    const SessionRow& row = GetParam();
    TempHome home;
    home.setEnv("XDG_SESSION_TYPE", row.sessionType);
    home.setEnv("WAYLAND_DISPLAY", row.waylandDisplay);
    home.setEnv("DISPLAY", row.display);
    home.setEnv("QT_QPA_PLATFORM", row.chosenPlatform);

    EXPECT_EQ(DesktopSession::isWayland(), row.wayland);
    DesktopSession::choosePlatform();
    // qgetenv returns an empty array both for an unset variable and for an empty one, so the set
    // check comes first. The "x11" row expects nullopt and would fail if the variable were left
    // behind empty.
    const std::optional<QByteArray> platform =
        qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? std::optional(qgetenv("QT_QPA_PLATFORM")) : std::nullopt;
    EXPECT_EQ(platform, row.platform);
}

// "wayland" and "wayland_without_xwayland" differ only in DISPLAY: with ":0" the result is "xcb",
// without it the variable stays unset.
INSTANTIATE_TEST_SUITE_P(
    Sessions, DesktopSessionRows,
    ::testing::Values(
        SessionRow {"x11", "x11", std::nullopt, ":0", std::nullopt, false, std::nullopt},
        SessionRow {"wayland", "wayland", "wayland-0", ":0", std::nullopt, true, "xcb"},
        SessionRow {"wayland_by_display_only", std::nullopt, "wayland-1", ":1", std::nullopt, true, "xcb"},
        SessionRow {"wayland_type_in_capitals", "Wayland", std::nullopt, ":0", std::nullopt, true, "xcb"},
        SessionRow {"wayland_without_xwayland", "wayland", "wayland-0", std::nullopt, std::nullopt, true, std::nullopt},
        SessionRow {"wayland_user_chose", "wayland", "wayland-0", ":0", "wayland", true, "wayland"}),
    [](const auto& info) { return std::string(info.param.name); });
