// The frame's pinned banner on every kind of screen, at the window's default
// 920×600: a message of three lines shows whole, and what is under the pointer
// keeps its place on screen when the banner comes and when it goes. The first
// rows of a page scrolled under the banner can still be brought into view
// below it. Renders (light and dark) land in the build tree for review.
#include "AppView/OpenedAppView.h"

#include "AppView/AppViewVM.h"
#include "AppView/Common/TypedRefusal.h"
#include "AppView/ContentScaffold.h"
#include "AppView/Screens/Server/ServerScreen.h"
#include "AppView/ViewModels/Server/ServerScreenVM.h"
#include "Support/SyncReply.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/Components/MessageBanner.h"
#include "Theme/Components/PinnedBanner.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QCursor>
#include <QScrollArea>
#include <QScrollBar>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Three lines at the column's width: the reason a full disk gives.
const QString longFailure = QStringLiteral(
    R"(HTTP 500: {"detail": "Could not write /home/vorn/.local/share/vorn/models/mlx-community/)"
    R"(Qwen3-30B-A3B-Instruct-2507-4bit/model-00003-of-00004.safetensors.part: No space left on device. )"
    R"(Free at least 4.2 GB on the volume that holds the models folder, or pick another folder in Server )"
    R"(settings, then try the download again."})");

struct Screen {
    const char* name;
    AppSection section;
    std::optional<QString> modelDetail;
    std::optional<ModelSettingsPage> page;
    std::optional<TypedRefusal> typing = {};
};

// Long pages, pages that fit the window (Security, Network), a screen with a
// scroll view of its own (model settings, each of its sub-pages, opened from
// its top page) and one without any (Logs). On the typed rows the banner comes
// the way the user meets it there: a refused value typed into a field, with
// the pointer resting on that field.
const Screen screens[] = {
    {"server", AppSection::server, {}, {}},
    {"models", AppSection::models, {}, {}},
    {"integrations", AppSection::integrations, {}, {}},
    {"security", AppSection::security, {}, {}},
    {"network", AppSection::network, {}, {}},
    {"performance", AppSection::performance, {}, {}},
    {"logs", AppSection::logs, {}, {}},
    {"model-settings", AppSection::models, QStringLiteral("m1"), {}},
    {"model-settings-advanced", AppSection::models, QStringLiteral("m1"), ModelSettingsPage::advanced},
    {"model-settings-acceleration", AppSection::models, QStringLiteral("m1"), ModelSettingsPage::acceleration},
    {"model-settings-memory", AppSection::models, QStringLiteral("m1"), ModelSettingsPage::memory},
    {"model-settings-experimental", AppSection::models, QStringLiteral("m1"), ModelSettingsPage::experimental},
    {"model-settings-advanced-typed", AppSection::models, QStringLiteral("typed"), ModelSettingsPage::advanced,
     TypedRefusal::negativeThinkingBudget()},
    {"model-settings-acceleration-typed", AppSection::models, QStringLiteral("typed"), ModelSettingsPage::acceleration,
     TypedRefusal::emptiedDraftWindow()},
};

void PrintTo(const Screen& screen, std::ostream* out)
{
    *out << screen.name;
}

void settle()
{
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::processEvents();
}

// The field a typed row's keys go to.
TextInput* typedField(ContentScaffold& scaffold, const Screen& shown)
{
    return shown.typing && scaffold.screen() ? shown.typing->input(*scaffold.screen()) : nullptr;
}

// The widget a pointer resting on the page would be over: on a typed row, the
// field the user typed into; else a spot well below where the banner lies, in
// the middle of the column.
QPoint pointerSpot(QWidget& window, ContentScaffold& scaffold, const Screen& shown)
{
    if (TextInput* field = typedField(scaffold, shown))
        return field->field()->mapTo(&window, field->field()->rect().center());
    const QPoint spot = scaffold.mapTo(&window, QPoint(scaffold.width() / 2, 230));
    // A page that ends above the spot leaves the pointer on its bare canvas,
    // which scrolls by the banner's room by design: it rests on the page's
    // last control instead.
    QWidget* hit = window.childAt(spot);
    auto* area = hit && hit->parentWidget() ? qobject_cast<QScrollArea*>(hit->parentWidget()->parentWidget()) : nullptr;
    if (!area || area->widget() != hit)
        return spot;
    QWidget* last = nullptr;
    for (QWidget* control : hit->findChildren<QWidget*>()) {
        const bool input = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control)
            || qobject_cast<QComboBox*>(control);
        if (input && control->isVisible() && (!last || control->mapTo(hit, QPoint()).y() > last->mapTo(hit, QPoint()).y()))
            last = control;
    }
    return last ? last->mapTo(&window, last->rect().center()) : spot;
}

QWidget* underPointer(QWidget& window, ContentScaffold& scaffold, const Screen& shown)
{
    return window.childAt(pointerSpot(window, scaffold, shown));
}

void pointerOff(QWidget& window)
{
    QCursor::setPos(window.mapToGlobal(QPoint(-200, -200)));
    QCoreApplication::processEvents();
}

// The pointer itself, resting on the page's spot: it comes from off the window,
// so the window sees it enter even when an earlier one left it at that spot.
void restPointer(QWidget& window, ContentScaffold& scaffold, const Screen& shown)
{
    pointerOff(window);
    QCursor::setPos(window.mapToGlobal(pointerSpot(window, scaffold, shown)));
    QCoreApplication::processEvents();
}

// Starts the rig's server with the typed row's model in place.
void start(ServerTestRig& rig, const Screen& shown)
{
    if (shown.typing)
        shown.typing->placeModel(rig, *shown.modelDetail);
    rig.startAndWait();
}

// Opens the window on the screen; a banner already showing stays. A sub-page
// of a model's settings is opened from its top page, as the user does.
void openOn(AppView& window, ServerTestRig& rig, const Screen& shown)
{
    window.resize(920, 600);
    window.show();
    rig.services.setModelDetailID(shown.modelDetail);
    rig.services.setModelDetailPage(std::nullopt);
    window.viewModel().select(shown.section);
    QTest::qWait(1500);  // the screen's first read settles
    if (shown.page) {
        rig.services.setModelDetailPage(shown.page);
        QTest::qWait(500);
    }
    QCoreApplication::processEvents();
}

QPoint onScreen(QWidget* widget, QWidget& window)
{
    return widget->mapTo(&window, QPoint(0, 0));
}

// Posts the three-line failure and waits until the banner shows it.
bool postAndShow(PinnedBanner& banner, const QObject& poster)
{
    banner.post(&poster, {longFailure, std::nullopt, QString()});
    const bool shown = waitUntil([&] { return banner.isVisible() && banner.height() > 0; });
    settle();
    return shown;
}

// Types the row's refused value into its field, the field focused by a click
// as the user's is: the screen's own refusal brings the banner.
bool typeAndShow(QWidget& window, ContentScaffold& scaffold, const Screen& shown)
{
    TextInput* input = typedField(scaffold, shown);
    if (!input)
        return false;
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    QLineEdit* field = input->field();
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
    if (!waitUntil([&] { return field->hasFocus(); }))
        return false;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    if (*shown.typing->keys)
        QTest::keyClicks(QApplication::focusWidget(), QLatin1String(shown.typing->keys), Qt::NoModifier, 40);
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    PinnedBanner& banner = *scaffold.pinnedBanner();
    const bool shownNow = waitUntil([&] { return banner.isVisible() && banner.height() > 0; });
    settle();
    return shownNow;
}

// Below its cap the banner is as tall as its box at its width and the gap
// under it: the box's padding and edge show and nothing scrolls inside it.
void expectWholeBox(PinnedBanner& banner)
{
    auto* box = banner.findChild<MessageBanner*>();
    ASSERT_NE(box, nullptr);
    auto* inner = banner.findChild<QScrollArea*>();
    ASSERT_NE(inner, nullptr);
    const int whole = box->heightForWidth(banner.width()) + PinnedBanner::bottomGap;
    EXPECT_EQ(banner.height(), whole) << "the box's own height at the banner's width, and the gap";
    EXPECT_FALSE(inner->verticalScrollBar()->isVisible()) << "an inner scroll bar below the cap";
    // As laid out: the box at its own width is whole inside the banner, above the gap.
    EXPECT_GE(box->height(), box->heightForWidth(box->width()));
    const QRect placed(box->mapTo(&banner, QPoint(0, 0)), box->size());
    EXPECT_LE(placed.bottom() + 1, banner.height() - PinnedBanner::bottomGap) << "the box's lower part cut";
}

// The banner's lower edge is drawn, so the row cut under it reads as covered.
void expectEdgeDrawn(PinnedBanner& banner)
{
    const QImage shot = banner.grab().toImage();
    const QColor edge = shot.pixelColor(shot.width() / 2, shot.height() - 1);
    EXPECT_NE(edge.rgb(), vornTheme().windowBg.rgb()) << "no edge under the banner";
}

// A screen that does not scroll keeps its header's controls (Logs: Lines,
// Reload, Copy) out from under the banner.
void expectHeaderControlsClear(QWidget& window, ContentScaffold& scaffold)
{
    auto* header = scaffold.screen()->findChild<SectionHeader*>(QString(), Qt::FindDirectChildrenOnly);
    if (scaffold.layout() != ContentScaffold::Layout::logs || !header)
        return;
    const QRect covered(onScreen(scaffold.pinnedBanner(), window), scaffold.pinnedBanner()->size());
    const QList<QWidget*> controls = header->findChildren<QWidget*>();
    int checked = 0;
    for (QWidget* control : controls) {
        if (control->focusPolicy() == Qt::NoFocus || !control->isVisible())
            continue;
        ++checked;
        EXPECT_FALSE(covered.intersects(QRect(onScreen(control, window), control->size())))
            << control->metaObject()->className() << " under the banner";
    }
    EXPECT_GE(checked, 3) << "Lines, Reload and Copy";
}

class PinnedBannerPlacement : public testing::TestWithParam<Screen> {};

}

TEST_P(PinnedBannerPlacement, AThreeLineMessageShowsWholeAndNothingMovesUnderThePointer)
{
    const Screen& shown = GetParam();
    ServerTestRig rig;
    start(rig, shown);
    for (const Appearance::Scheme scheme : bothSchemes) {
        const SchemePass pass(scheme);
        AppView window(rig.services);
        openOn(window, rig, shown);
        ContentScaffold& scaffold = *window.scaffold();
        settle();
        restPointer(window, scaffold, shown);
        QWidget* pointed = underPointer(window, scaffold, shown);
        ASSERT_NE(pointed, nullptr);
        const QPoint before = onScreen(pointed, window);

        QObject poster;
        PinnedBanner* banner = scaffold.pinnedBanner();
        ASSERT_TRUE(shown.typing ? typeAndShow(window, scaffold, shown) : postAndShow(*banner, poster));
        renderWindow(window, QStringLiteral("pinned-banner-%1-%2").arg(QLatin1String(shown.name),
                                                                      pass.name));
        EXPECT_EQ(onScreen(pointed, window), before) << "moved as the banner came";
        // On a page whose last control sits where the banner lies, the banner is what is under the pointer.
        if (!QRect(onScreen(banner, window), banner->size()).contains(pointerSpot(window, scaffold, shown))) {
            EXPECT_EQ(underPointer(window, scaffold, shown), pointed);
        }

        // The message is whole: every line of it inside the banner, none cut.
        auto* text = banner->findChild<ThemeText*>(QStringLiteral("messageText"));
        ASSERT_NE(text, nullptr);
        const int lines = text->heightForWidth(text->width()) / text->fontMetrics().lineSpacing();
        if (!shown.typing) {
            EXPECT_GE(lines, 3) << "the test's message should run to three lines";
        }
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        const QRect textArea(text->mapTo(banner, QPoint(0, 0)), text->size());
        EXPECT_TRUE(banner->rect().contains(textArea))
            << "text " << textArea.y() << "+" << textArea.height() << " in a banner " << banner->height() << " high";
        expectWholeBox(*banner);
        expectEdgeDrawn(*banner);
        expectHeaderControlsClear(window, scaffold);

        // The top of a page scrolled under the banner comes into view below it.
        if (scaffold.layout() == ContentScaffold::Layout::scroll) {
            QScrollBar* bar = scaffold.scrollArea()->verticalScrollBar();
            const int kept = bar->value();
            bar->setValue(0);
            settle();
            EXPECT_GE(onScreen(scaffold.screen(), window).y(), onScreen(banner, window).y() + banner->height());
            bar->setValue(kept);
            settle();
        }

        // A refusal the user typed goes by their Dismiss.
        if (shown.typing)
            banner->dismiss(banner->shownErrors().value(0));
        else
            banner->withdraw(&poster);
        ASSERT_TRUE(waitUntil([&] { return !banner->isVisible(); }));
        settle();
        EXPECT_EQ(onScreen(pointed, window), before) << "moved as the banner went";
    }
}

// At the end of a long page (where a footer's Apply sits) the banner's room
// cannot be scrolled by before the page has grown: what is under the pointer
// still keeps its place. A message taken over by another poster (a footer
// built anew) stays drawn.
TEST_P(PinnedBannerPlacement, ATakenOverMessageAtThePagesEndStaysInViewAndNothingMoves)
{
    const Screen& shown = GetParam();
    ServerTestRig rig;
    start(rig, shown);
    AppView window(rig.services);
    openOn(window, rig, shown);
    ContentScaffold& scaffold = *window.scaffold();
    if (scaffold.layout() == ContentScaffold::Layout::scroll) {
        QScrollBar* bar = scaffold.scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
    settle();
    restPointer(window, scaffold, shown);
    QWidget* pointed = underPointer(window, scaffold, shown);
    ASSERT_NE(pointed, nullptr);
    const QPoint before = onScreen(pointed, window);

    QObject poster;
    PinnedBanner* banner = scaffold.pinnedBanner();
    ASSERT_TRUE(postAndShow(*banner, poster));
    // A footer built anew takes over the message a turn later, as a refused
    // Apply does: the banner keeps showing it.
    QObject successor;
    banner->withdraw(&poster);
    banner->post(&successor, {longFailure, std::nullopt, QString()});
    settle();
    QTest::qWait(100);
    renderWindow(window, QStringLiteral("pinned-banner-end-%1").arg(QLatin1String(shown.name)));
    EXPECT_GT(banner->height(), 0) << "the banner shrank to nothing";
    EXPECT_EQ(onScreen(pointed, window), before) << "moved as the banner came";
    auto* text = banner->findChild<ThemeText*>(QStringLiteral("messageText"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    const QRect textArea(text->mapTo(banner, QPoint(0, 0)), text->size());
    EXPECT_TRUE(banner->rect().contains(textArea))
        << "text " << textArea.y() << "+" << textArea.height() << " in a banner " << banner->height() << " high";
}

TEST(PinnedBannerServerApply, ARefusedApplyAtThePagesEndShowsItsMessage)
{
    ServerTestRig rig({{"VORN_DEV_PATH_FAULTS", R"({"POST /admin/api/global-settings": {"status": 500}})"}});
    rig.startAndWait();
    AppView window(rig.services);
    openOn(window, rig, screens[0]);
    ContentScaffold& scaffold = *window.scaffold();
    auto* screen = qobject_cast<ServerScreen*>(scaffold.screen());
    ASSERT_NE(screen, nullptr);
    screen->viewModel().edit(&ServerScreenVM::Settings::samplingTemperatureText, QStringLiteral("0.5"));
    QScrollBar* bar = scaffold.scrollArea()->verticalScrollBar();
    settle();
    bar->setValue(bar->maximum());
    settle();
    VORNButton* apply = screen->applyButton();
    QCursor::setPos(apply->mapToGlobal(apply->rect().center()));
    const QPoint before = onScreen(apply, window);
    QTest::mouseClick(apply, Qt::LeftButton);
    PinnedBanner* banner = scaffold.pinnedBanner();
    ASSERT_TRUE(waitUntil([&] { return screen->viewModel().lastError().has_value(); }));
    QTest::qWait(500);
    renderWindow(window, QStringLiteral("pinned-banner-server-apply"));
    EXPECT_EQ(banner->shownErrors().size(), 1);
    EXPECT_TRUE(banner->isVisible());
    auto* text = banner->findChild<ThemeText*>(QStringLiteral("messageText"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    const QRect textArea(text->mapTo(banner, QPoint(0, 0)), text->size());
    EXPECT_TRUE(banner->rect().contains(textArea))
        << "text " << textArea.y() << "+" << textArea.height() << " in a banner " << banner->height() << " high";
    // The footer is built anew with the error: its Apply is a new button in the old one's place.
    EXPECT_EQ(onScreen(screen->applyButton(), window), before) << "Apply moved under the pointer";
}

// A screen opened while a banner shows starts below it; once the banner has
// gone and the pointer is off the page, the page sits where it would without
// one: no blank strip left at its top.
TEST_P(PinnedBannerPlacement, AScreenOpenedUnderABannerKeepsNoBlankStripOnceItGoes)
{
    const Screen& shown = GetParam();
    ServerTestRig rig;
    start(rig, shown);
    QPoint plainTop;
    {
        AppView window(rig.services);
        openOn(window, rig, shown);
        plainTop = onScreen(window.scaffold()->screen(), window);
    }
    AppView window(rig.services);
    const bool onServer = shown.section == AppSection::server && !shown.modelDetail;
    openOn(window, rig, Screen {"other", onServer ? AppSection::security : AppSection::server, {}, {}});
    ContentScaffold& scaffold = *window.scaffold();
    QObject poster;
    PinnedBanner* banner = scaffold.pinnedBanner();
    ASSERT_TRUE(postAndShow(*banner, poster));
    openOn(window, rig, shown);
    settle();
    restPointer(window, scaffold, shown);
    QWidget* pointed = underPointer(window, scaffold, shown);
    ASSERT_NE(pointed, nullptr);
    const QPoint before = onScreen(pointed, window);

    banner->withdraw(&poster);
    ASSERT_TRUE(waitUntil([&] { return !banner->isVisible(); }));
    settle();
    EXPECT_EQ(onScreen(pointed, window), before) << "moved under the pointer as the banner went";

    pointerOff(window);
    settle();
    EXPECT_EQ(onScreen(scaffold.screen(), window), plainTop) << "a blank strip stayed above the page";
}

// The room of the page's scroll bar is kept while the bar is hidden: a page
// that grows past the window (or shrinks back) does not shift sideways.
TEST_P(PinnedBannerPlacement, APageKeepsItsPlaceSidewaysWhenItsScrollBarComesAndGoes)
{
    const Screen& shown = GetParam();
    ServerTestRig rig;
    start(rig, shown);
    AppView window(rig.services);
    openOn(window, rig, shown);
    ContentScaffold& scaffold = *window.scaffold();
    if (scaffold.layout() == ContentScaffold::Layout::logs)
        GTEST_SKIP() << "Logs has no scroll view of the page";
    QScrollArea* area = scaffold.layout() == ContentScaffold::Layout::scroll
        ? scaffold.scrollArea()
        : [&] {
              const QList<QScrollArea*> areas = scaffold.screen()->findChildren<QScrollArea*>();
              auto found = std::find_if(areas.begin(), areas.end(), [](QScrollArea* a) { return a->isVisible(); });
              return found == areas.end() ? nullptr : *found;
          }();
    ASSERT_NE(area, nullptr);
    // The page's own column: a line added to it makes it longer, not wider.
    QVBoxLayout* column = nullptr;
    for (QWidget* part : area->widget()->findChildren<QWidget*>()) {
        if ((column = qobject_cast<QVBoxLayout*>(part->layout())))
            break;
    }
    ASSERT_NE(column, nullptr);
    QWidget* pointed = underPointer(window, scaffold, shown);
    ASSERT_NE(pointed, nullptr);
    const QPoint before = onScreen(pointed, window);
    const bool barBefore = area->verticalScrollBar()->isVisible();

    // Grown past the window, then back: the bar comes (or goes) and comes back.
    auto* tall = new QWidget;
    tall->setFixedSize(0, 3000);
    column->addWidget(tall);
    ASSERT_TRUE(waitUntil([&] { return area->verticalScrollBar()->isVisible(); }));
    settle();
    EXPECT_EQ(onScreen(pointed, window).x(), before.x()) << "moved sideways as the scroll bar came";
    delete tall;
    ASSERT_TRUE(waitUntil([&] { return area->verticalScrollBar()->isVisible() == barBefore; }));
    settle();
    EXPECT_EQ(onScreen(pointed, window), before) << "moved as the scroll bar went";
}

INSTANTIATE_TEST_SUITE_P(EveryScreenKind, PinnedBannerPlacement, testing::ValuesIn(screens),
                         [](const testing::TestParamInfo<Screen>& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             return name.remove(u'-').toStdString();
                         });


namespace {

// The reason a server gives, its last line ending within a scroll bar's width
// of the edge of a banner `width` wide: laid out that much narrower, it wraps
// to one more line. Such a box fits its banner only if nothing in the banner
// takes room beside it. The request id that ends it is as long as it takes.
QString reasonAtTheEdge(int width, int barWidth)
{
    const QString base = longFailure.section(QLatin1Char('"'), 3, 3);
    const QString id = QStringLiteral("7f3a9c0e5b1d4f2a8e6c0b9d3f7a1e5c2b8d4f0a6e9c3b7d1f5a0e4c8b2d6f9a");
    for (qsizetype length = 8; length <= id.size(); ++length) {
        const QString reason = base + QStringLiteral(" (request ") + id.first(length) + u')';
        MessageBanner box(reason, std::nullopt);
        box.setDismiss([] {});  // as the banner shows it
        if (box.heightForWidth(width - barWidth) > box.heightForWidth(width))
            return reason;
    }
    return base;
}

void setFaults(ServerTestRig& rig, const QJsonObject& faults)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/__dev/faults").arg(rig.port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    ASSERT_EQ(awaitReply(network.post(request, QJsonDocument(faults).toJson())).status, 200);
}

class PinnedBannerServerFault : public testing::TestWithParam<Screen> {};

}

// The server refuses to give the global settings: the screen's own error
// comes up in the banner, as tall as its box at its width and the gap, with
// no scroll bar inside it, on pages that fit the window and on long ones.
TEST_P(PinnedBannerServerFault, TheBannerIsAsTallAsItsBoxAndNothingScrollsInIt)
{
    const Screen& shown = GetParam();
    ServerTestRig rig;
    rig.startAndWait();
    for (const Appearance::Scheme scheme : bothSchemes) {
        const SchemePass pass(scheme);
        AppView window(rig.services);
        openOn(window, rig, shown);
        ContentScaffold& scaffold = *window.scaffold();
        PinnedBanner* banner = scaffold.pinnedBanner();
        // The width the banner takes on this page, measured with a message of the frame's own.
        QObject poster;
        ASSERT_TRUE(postAndShow(*banner, poster));
        const int width = banner->width();
        const int barWidth = banner->findChild<QScrollArea*>()->verticalScrollBar()->sizeHint().width();
        banner->withdraw(&poster);
        ASSERT_TRUE(waitUntil([&] { return !banner->isVisible(); }));

        const QString reason = reasonAtTheEdge(width, barWidth);
        setFaults(rig, {{"GET /admin/api/global-settings", QJsonObject{{"status", 500}, {"body", QJsonObject{{"detail", reason}}}}}});
        // Opened anew, the screen reads the settings and gets the fault.
        openOn(window, rig, Screen {"other", AppSection::appearance, {}, {}});
        openOn(window, rig, shown);
        ASSERT_TRUE(waitUntil([&] { return banner->isVisible() && !banner->shownErrors().isEmpty(); }));
        settle();
        QTest::qWait(200);
        renderWindow(window, QStringLiteral("pinned-banner-fault-%1-%2").arg(QLatin1String(shown.name),
                                                                            pass.name));
        auto* box = banner->findChild<MessageBanner*>();
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(banner->width(), width);
        ASSERT_GT(box->heightForWidth(width - barWidth), box->heightForWidth(width))
            << "the reason should wrap to one more line a scroll bar narrower";
        expectWholeBox(*banner);
        setFaults(rig, {});
    }
}

INSTANTIATE_TEST_SUITE_P(ShortAndLongPages, PinnedBannerServerFault,
                         testing::Values(screens[3], screens[4], screens[0], screens[5]),
                         [](const testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });
