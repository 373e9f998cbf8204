// The built application ended by a termination signal just after the user
// typed in a model's settings (real keys through the X server): what was
// typed still reaches the server, a refused value is named in the log, and the
// process ends with the signal's status. Where the fields are is read from the
// same screen opened in this process first; the application then runs on the
// same X desktop, with a tray on a private bus, and opens the screen from its
// tray menu.
#include "App/AppDelegateHarness.h"

#include "AppView/Screens/ModelSettings/BasicSection.h"
#include "AppView/Screens/ModelSettings/GenerationSection.h"
#include "AppView/Screens/ModelSettings/ModelSettingsScreen.h"
#include "AppView/Screens/ModelSettings/TopPage.h"
#include "AppView/ViewModels/ModelSettings/GenerationSectionRows.h"
#include "Menubar/TrayBus.h"
#include "Support/TestFiles.h"
#include "Support/X11/X11Input.h"
#include "Theme/Components/TextInput.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QProcess>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ostream>

using namespace AppDelegateHarness;
using namespace std::chrono_literals;

namespace {

const QString modelID = QStringLiteral("org/plain");
const QString settingsPath = QStringLiteral("/admin/api/models/org/plain/settings");

void addModel(const TempHome& home)
{
    TestFiles::writeText(home.file(QStringLiteral("base/models/") + modelID + QStringLiteral("/config.json")),
                         R"({"model_type": "llama"})");
}

// How a user reaches the two fields of the main window opened on the model's
// settings (from the tray's "Model Settings…"): a click on the alias field,
// at the top of the page, then Tab presses.
struct FieldPath {
    QImage picture;  // the window before the click
    QPoint alias;
    int tabsToContextWindow = 0;
    int tabsToTopP = 0;
};

bool samePixels(const QImage& one, const QImage& other)
{
    if (one.size() != other.size() || one.isNull())
        return false;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            if ((one.pixel(x, y) ^ other.pixel(x, y)) & RGB_MASK)
                return false;
    return true;
}

// Tab presses from the alias field until `target` has the keyboard.
int tabsTo(ModelSettingsScreen& screen, QLineEdit* target)
{
    QLineEdit* alias = screen.topPage()->basicSection()->aliasInput()->field();
    alias->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == alias; }));
    int presses = 0;
    EXPECT_TRUE(tabUntil([&] {
        ++presses;
        return QApplication::focusWidget() == target;
    })) << "Tab never reached the field";
    return presses;
}

FieldPath measureFields()
{
    TempHome home;
    configure(home, true);
    useDevelopmentScript(home);
    addModel(home);
    RecordedSeams recorded;
    Launched launched(recorded.seams());
    EXPECT_TRUE(launched.serverRuns());
    AppServices& services = launched.delegate.services();
    services.setModelDetailID(modelID);
    services.setRequestedSection(AppSection::models);
    launched.delegate.presentAppView();
    QWidget* window = launched.delegate.mainWindow();
    const auto screen = [&] { return window->findChild<ModelSettingsScreen*>(); };
    EXPECT_TRUE(waitUntil([&] {
        ModelSettingsScreen* shown = screen();
        return shown && shown->viewModel().model() && shown->viewModel().model()->id == modelID;
    }, 20s));
    xdotool({QStringLiteral("windowactivate"), QString::number(window->winId())});
    EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    const auto field = [&](const char* row) {
        return screen()->topPage()->generationSection()->input(QLatin1String(row))->field();
    };
    QLineEdit* alias = screen()->topPage()->basicSection()->aliasInput()->field();
    FieldPath path {window->grab().toImage().convertToFormat(QImage::Format_RGB888),
                    alias->mapTo(window, alias->rect().center()),
                    tabsTo(*screen(), field(GenerationSectionRows::contextWindow)),
                    tabsTo(*screen(), field(GenerationSectionRows::topP))};
    launched.delegate.requestTermination(QuitGate::Reason::reallyLogOut);
    waitUntil([&] { return launched.exited.has_value(); }, 20s);
    return path;
}

enum class Field { contextWindow, topP };

struct QuitRow {
    const char* name;
    Field field;             // typed in
    QString typed;
    int secondSignal;        // 0: none; else sent right after SIGTERM
    const char* faults;      // the development server's path faults
    bool putArrives;         // the typed value reaches the server
    QString logged;          // a line the application logs, if any
};

void PrintTo(const QuitRow& row, std::ostream* out)
{
    *out << row.name;
}

const QuitRow kRows[] = {
    {"typed_value_is_sent", Field::contextWindow, QStringLiteral("4096"), 0, "{}", true, {}},
    {"refused_value_is_logged", Field::topP, QStringLiteral("1.5"), 0, "{}", false,
     QStringLiteral("unsaved settings changes of org/plain - Top P must be in (0, 1].")},
    // A logout sends SIGHUP right after SIGTERM: the slow save still ends.
    {"second_signal_while_saving", Field::contextWindow, QStringLiteral("4096"), SIGHUP,
     R"({"PUT /admin/api/models/org/plain/settings": {"delay": 1.5}})", true,
     QStringLiteral("received signal 1 while quitting")},
    // A save that is never answered holds the quit up no longer than its bound.
    {"unanswered_save", Field::contextWindow, QStringLiteral("4096"), 0,
     R"({"PUT /admin/api/models/org/plain/settings": {"stall": true}})", true,
     QStringLiteral("quitting before every settings change reached the server")},
};

class SignalQuitX11 : public ::testing::TestWithParam<QuitRow> {
protected:
    static void SetUpTestSuite() { path = measureFields(); }

    // xdotool on this test's desktop. The tray's watcher answers from this
    // thread: the event loop runs meanwhile, so an application waiting on it goes on.
    static QStringList onDesktop(const QStringList& arguments)
    {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), arguments);
        waitUntil([&] { return tool.state() == QProcess::NotRunning; }, 10s);
        return QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    // The main window's picture, to see when the opened screen is drawn.
    QImage picture(const QString& window)
    {
        xcb_connection_t* x = xcb_connect(nullptr, nullptr);
        QImage image;
        const auto id = static_cast<xcb_window_t>(window.toULong());
        xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(x, xcb_get_geometry(x, id), nullptr);
        xcb_get_image_reply_t* pixels = size ? xcb_get_image_reply(x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0,
                                                                                    size->width, size->height, ~0u),
                                                                   nullptr)
                                             : nullptr;
        if (pixels && size->height > 0 && pixels->depth == 24)
            image = QImage(xcb_get_image_data(pixels), size->width, size->height,
                           xcb_get_image_data_length(pixels) / size->height, QImage::Format_RGB32)
                        .copy();
        std::free(pixels);
        std::free(size);
        xcb_disconnect(x);
        return image;
    }
    QJsonArray requests()
    {
        QJsonArray all;
        for (const QByteArray& line : TestFiles::readText(requestFile).split('\n'))
            if (!line.trimmed().isEmpty())
                all.append(QJsonDocument::fromJson(line).object());
        return all;
    }
    // The bodies of the model's settings saves the server received.
    QStringList puts()
    {
        QStringList bodies;
        for (const QJsonValue& request : requests())
            if (request[QStringLiteral("method")] == QStringLiteral("PUT") && request[QStringLiteral("path")] == settingsPath)
                bodies << request[QStringLiteral("body")].toString();
        return bodies;
    }
    bool contextWindowSaved()
    {
        for (const QString& body : puts())
            if (QJsonDocument::fromJson(body.toUtf8()).object().value(QStringLiteral("max_context_window")) == 4096)
                return true;
        return false;
    }

    void launch(const char* faults)
    {
        const int port = freeLoopbackPort();
        const QString base = home.file(QStringLiteral("base"));
        TestFiles::writeText(base + QStringLiteral("/settings.json"),
                             QJsonDocument(QJsonObject {{"server", QJsonObject {{"host", "127.0.0.1"}, {"port", port}}}})
                                 .toJson());
        addModel(home);
        requestFile = home.file(QStringLiteral("requests.jsonl"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORN_BASE_PATH"), base);
        env.insert(QStringLiteral("VORN_DEV_SERVER_SCRIPT"), QStringLiteral(VORN_DEVSERVER_DIR "/vorn_dev_server.py"));
        env.insert(QStringLiteral("VORN_DEV_REQUEST_FILE"), requestFile);
        env.insert(QStringLiteral("VORN_DEV_PATH_FAULTS"), QString::fromLatin1(faults));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(qgetenv("DISPLAY")));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("VORN_TEST_HARNESS"), QStringLiteral("1"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        vorn.setProcessEnvironment(env);
        vorn.setProcessChannelMode(QProcess::MergedChannels);
        vorn.start(QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/vorn"), {});
    }
    QString log()
    {
        output += QString::fromUtf8(vorn.readAll());
        return output;
    }
    // Opens the model's settings from the tray menu; the main window's X id.
    QString openModelSettings()
    {
        if (!waitUntil([&] { return bus.itemService().has_value(); }, 20s))
            return {};
        const QString service = *bus.itemService();
        const QString label = QStringLiteral("Model Settings\u2026");
        if (!waitUntil([&] {
                bus.aboutToShow(service, 0);
                const std::optional<DBusMenuRow> menu = bus.layout(service);
                return menu && menu->find(label);
            }, 30s))
            return {};
        bus.click(service, bus.layout(service)->find(label)->id);
        QStringList windows;
        waitUntil([&] {
            windows = onDesktop({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                               QString::number(vorn.processId()), QStringLiteral("--name"), QStringLiteral(".")});
            return !windows.isEmpty();
        }, 20s);
        return windows.value(0);
    }
    // Waits until the window shows what the same screen showed in this process.
    bool drawn(const QString& window)
    {
        QImage shown;
        if (waitUntil([&] { return samePixels(shown = picture(window), path.picture); }, 20s))
            return true;
        // What differs, for the one who reads the failure.
        QDir().mkpath(QStringLiteral(VORN_APP_RENDER_DIR));
        shown.save(QStringLiteral(VORN_APP_RENDER_DIR "/signal-quit-shown.png"));
        path.picture.save(QStringLiteral(VORN_APP_RENDER_DIR "/signal-quit-expected.png"));
        return false;
    }

    static inline FieldPath path;
    TempHome home;
    TrayBus bus;
    QProcess vorn;
    QString output;
    QString requestFile;
};

}

TEST_P(SignalQuitX11, TypedEditsAreSavedOrNamedAndTheStatusIsTheSignals)
{
    const QuitRow& row = GetParam();
    ASSERT_TRUE(bus.ready()) << "Xvfb, dbus-daemon or the watcher did not come up";
    launch(row.faults);
    const QString window = openModelSettings();
    ASSERT_FALSE(window.isEmpty()) << log().toStdString();
    ASSERT_TRUE(drawn(window)) << log().toStdString();

    const int tabs = row.field == Field::topP ? path.tabsToTopP : path.tabsToContextWindow;
    QStringList keys {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window,
                      QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                      QString::number(path.alias.x()), QString::number(path.alias.y()),
                      QStringLiteral("click"), QStringLiteral("1"),
                      QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")};
    for (int press = 0; press < tabs; ++press)
        keys << QStringLiteral("Tab");
    keys << QStringLiteral("ctrl+a") << QStringLiteral("type") << QStringLiteral("--delay") << QStringLiteral("40") << row.typed;
    onDesktop(keys);
    waitUntil([] { return false; }, 200ms);
    ::kill(static_cast<pid_t>(vorn.processId()), SIGTERM);
    if (row.secondSignal) {
        waitUntil([&] { return log().contains(QStringLiteral("received signal 15")); }, 5s);
        ::kill(static_cast<pid_t>(vorn.processId()), row.secondSignal);
    }
    // The tray's watcher answers in this process: its event loop runs while the application ends.
    ASSERT_TRUE(waitUntil([&] { return vorn.state() == QProcess::NotRunning; }, 20s)) << log().toStdString();
    EXPECT_EQ(vorn.exitStatus(), QProcess::NormalExit) << log().toStdString();
    EXPECT_EQ(vorn.exitCode(), 143) << log().toStdString();
    EXPECT_EQ(contextWindowSaved(), row.putArrives) << puts().join('\n').toStdString() << "\n" << log().toStdString();
    if (!row.logged.isEmpty()) {
        EXPECT_TRUE(log().contains(row.logged)) << log().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SignalQuitX11, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });
