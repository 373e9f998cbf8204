#pragma once

#include "AskAI/CompositorWatch.h"
#include "Support/EndsWithTest.h"
#include "Support/RunTask.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

// A compositing manager on the test's desktop while a row runs, and the rows:
// none, the plain forms, and the usual forms with shadows and fading.
class RunningCompositor {
public:
    struct Row {
        const char* name;
        QStringList command;  // empty: none runs
    };

    static Row none() { return {"none", {}}; }
    static Row xcompmgrShadowsAndFading() { return {"xcompmgr_cfF", {QStringLiteral("xcompmgr"), QStringLiteral("-cfF")}}; }
    static Row picomShadowsAndFading()
    {
        return {"picom_xrender_c_f",
                {QStringLiteral("picom"), QStringLiteral("--backend"), QStringLiteral("xrender"), QStringLiteral("-c"),
                 QStringLiteral("-f"), QStringLiteral("--config"), QStringLiteral("/dev/null")}};
    }

    static auto everyRow()
    {
        return testing::Values(
            none(), Row{"xcompmgr", {QStringLiteral("xcompmgr")}},
            Row{"picom", {QStringLiteral("picom"), QStringLiteral("--backend"), QStringLiteral("xrender"),
                          QStringLiteral("--config"), QStringLiteral("/dev/null")}},
            xcompmgrShadowsAndFading(), picomShadowsAndFading());
    }
    // The rows that draw shadows and fade windows.
    static auto shadowsAndFading() { return testing::Values(xcompmgrShadowsAndFading(), picomShadowsAndFading()); }
    // The window manager alone, then the rows that draw shadows and fade windows.
    static auto noneAndShadowsAndFading()
    {
        return testing::Values(none(), xcompmgrShadowsAndFading(), picomShadowsAndFading());
    }
    static std::string rowName(const testing::TestParamInfo<Row>& row) { return row.param.name; }

    explicit RunningCompositor(const QStringList& command)
    {
        if (command.isEmpty())
            return;
        m_process.emplace();
        endWithTest(*m_process);
        m_process->start(command.first(), command.mid(1));
    }
    ~RunningCompositor()
    {
        if (!m_process)
            return;
        m_process->terminate();
        if (!m_process->waitForFinished(5000))
            m_process->kill();
        m_process->waitForFinished();
        waitUntil([] { return !CompositorWatch::instance().isRunning(); }, std::chrono::seconds(10));
    }
    RunningCompositor(const RunningCompositor&) = delete;
    RunningCompositor& operator=(const RunningCompositor&) = delete;

    // Whether the screen's compositing-manager selection is owned as the row asks.
    bool ready() const
    {
        const bool wanted = m_process.has_value();
        return waitUntil([&] { return CompositorWatch::instance().isRunning() == wanted; }, std::chrono::seconds(10));
    }

private:
    std::optional<QProcess> m_process;
};
