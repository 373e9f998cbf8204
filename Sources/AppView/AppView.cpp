/*
 * Builds the fixed-width window and wires it to the view model. Sidebar choices, typed text and
 * Return go to the view model, whose signals come back to the show functions, and these read its
 * state afresh. Choosing another section, opening a search result and closing the window first ask
 * LeaveGuard about the shown screen, which can hold the step back. The constructor draws the first
 * state itself, while the update sheet waits for the first show event, which also starts the view
 * model.
 */
#include "AppView/AppView.h"

#include "AppView/AppServices.h"
#include "AppView/ContentScaffold.h"
#include "AppView/Screens/Common/LeaveGuard.h"
#include "AppView/Screens/Common/ScreenRegistry.h"
#include "AppView/SettingsSearchResults.h"
#include "AppView/SettingsSidebar.h"
#include "AppView/UpdateConfirmationSheet.h"
#include "Shared/Localized.h"
#include "Theme/FocusKeeper.h"
#include "Theme/SymbolIcon.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The sidebar takes 195 of the 920, which leaves 725 for the content scaffold.
constexpr int windowWidth = 920;
constexpr int windowMinimumHeight = 600;
constexpr int sidebarWidth = 195;

// The left column's surface, with its hairline edge on the right.
class SidebarSurface : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const VORNTheme& theme = vornTheme();
        painter.fillRect(rect(), theme.sidebarBg);
        // In a column 195 wide this fills x = 194, the strip that leftColumn() keeps free of
        // children with its right margin of 1.
        painter.fillRect(QRect(width() - 1, 0, 1, height()), theme.sidebarBorder);
    }
};

QString searchFieldStyle()
{
    const VORNTheme& theme = vornTheme();
    // HexArgb keeps each colour's alpha, which name() drops by default. The colours are fixed in
    // the text, so a theme change needs a newly built style sheet.
    return QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 7px;"
                          " padding: 3px 6px 3px 2px; selection-background-color: %4; }"
                          "QLineEdit:focus { border: 1px solid %5; }")
        .arg(theme.inputBg.name(QColor::HexArgb), theme.text.name(QColor::HexArgb), theme.inputBorder.name(QColor::HexArgb),
             theme.accentSoft.name(QColor::HexArgb), theme.inputBorderFocus.name(QColor::HexArgb));
}

// Sharp at 1x and 2x, in the theme's secondary text colour.
QIcon searchFieldIcon()
{
    QIcon icon;
    for (qreal ratio : {1.0, 2.0})
        icon.addPixmap(SymbolIcon::pixmap(QStringLiteral("magnifyingglass"), 13, vornTheme().textSecondary, ratio));
    return icon;
}

bool isReturn(const QEvent* event)
{
    // The type check has to come first: the cast below is valid only for key events.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isEscape(const QEvent* event)
{
    return event->type() == QEvent::KeyPress && static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

}

AppView::AppView(AppServices& services, QWidget* parent) : QWidget(parent), vm(services)
{
    setObjectName(QStringLiteral("main"));
    setFixedWidth(windowWidth);
    setMinimumHeight(windowMinimumHeight);
    setMaximumHeight(QWIDGETSIZE_MAX);
    resize(windowWidth, windowMinimumHeight);

    content = new ContentScaffold;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(leftColumn());
    row->addWidget(content, 1);

    connect(&vm, &AppViewVM::selectionChanged, this, [this] { sections->setSelection(vm.selection()); });
    connect(&vm, &AppViewVM::screenChanged, this, &AppView::showScreen);
    connect(&vm, &AppViewVM::titlesChanged, this, &AppView::showTitles);
    connect(&vm, &AppViewVM::searchChanged, this, &AppView::showSearch);
    connect(&vm, &AppViewVM::presentedUpdateChanged, this, &AppView::showSheet);
    connect(&services, &AppServices::requestedServerAnchorChanged, this, &AppView::serveAnchor);
    connect(&services, &AppServices::modelDetailIDChanged, this, [this] {
        // The per-model screen stays while the open model changes.
        const std::optional<QString> id = vm.services().modelDetailID();
        QWidget* screen = content->screen();
        // The view model connected to this signal before the window did, so a switch to the
        // per-model screen has already happened here. The lookup by name and signature skips a
        // screen that has no setModelID.
        if (vm.screen().modelDetail && id && screen && screen->metaObject()->indexOfMethod("setModelID(QString)") >= 0)
            QMetaObject::invokeMethod(screen, "setModelID", Q_ARG(QString, *id));
    });
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, [this] {
        search->setStyleSheet(searchFieldStyle());
        searchIcon->setIcon(searchFieldIcon());
        update();
    });
    // No view model signal has reached the window yet, so the first state is drawn by hand.
    showScreen();
    showTitles();
    showSearch();
    sections->setFocus();
}

QWidget* AppView::leftColumn()
{
    auto* column = new SidebarSurface;
    column->setFixedWidth(sidebarWidth);
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 14, 1, 0);
    lines->setSpacing(8);

    search = new QLineEdit;
    search->setObjectName(QStringLiteral("settings-search-field"));
    search->setPlaceholderText(localized("settings.search.prompt", "Search Settings", "Placeholder for the global settings search field"));
    search->setAccessibleName(search->placeholderText());
    search->setClearButtonEnabled(true);
    search->setFont(themeFont(13));
    search->setStyleSheet(searchFieldStyle());
    searchIcon = search->addAction(searchFieldIcon(), QLineEdit::LeadingPosition);
    search->installEventFilter(this);
    connect(search, &QLineEdit::textChanged, &vm, &AppViewVM::setQuery);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(10, 0, 10, 0);
    searchRow->addWidget(search);
    lines->addLayout(searchRow);

    sections = new SettingsSidebar([this](AppSection section) { selectSection(section); });
    results = new SettingsSearchResults([this](const SettingsSearchEntry& entry) {
                                            // The entry is captured by copy, because a screen that
                                            // asks first may run this after the reference is gone.
                                            leaveScreenThen([this, entry] { vm.openSetting(entry); });
                                        },
                                        [this](const QString& id) { vm.setHighlightedSettingID(id); });
    results->installEventFilter(this);
    leftStack = new QStackedWidget;
    leftStack->addWidget(sections);
    leftStack->addWidget(results);
    lines->addWidget(leftStack, 1);
    return column;
}

void AppView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started)
        return;
    // Set before start(), whose presentedUpdateChanged would otherwise be turned away by
    // showSheet().
    started = true;
    vm.start();
    // An offer mirrored before the first show makes start() emit nothing, so it is presented here.
    // If start() already opened the sheet, this call finds the same version and changes nothing.
    showSheet();
}

bool AppView::leaveScreenThen(const std::function<void()>& leave)
{
    if (!LeaveGuard::letsGo(content->screen(), leave))
        return false;
    leave();
    return true;
}

void AppView::selectSection(AppSection section)
{
    const auto select = [this, section] { vm.select(section); };
    // Choosing the shown section again replaces no screen, so the guard is not asked: with a model
    // open, choosing Models keeps its settings open. When another section is held back, the
    // sidebar's mark returns to the current one.
    if (section == vm.selection())
        select();
    else if (!leaveScreenThen(select))
        sections->setSelection(vm.selection());  // the screen stays while it asks
}

void AppView::closeEvent(QCloseEvent* event)
{
    // The callback calls close() again, which comes back through this handler and asks the guard
    // anew. So closed() is emitted just on the pass that lets the window go.
    if (LeaveGuard::letsGo(content->screen(), [this] { close(); })) {
        QWidget::closeEvent(event);
        emit closed();
    } else
        event->ignore();
}

void AppView::showScreen()
{
    const AppViewVM::Screen screen = vm.screen();
    const ScreenContext context{vm.services(), vm.services().modelDetailID().value_or(QString())};
    // Keys on the screen that goes would fall to the head of the window's chain
    // (the search field): the new screen's first control takes them instead.
    const bool keysOnScreen = FocusKeeper::holdsKeys(content);
    // Where the keys are must be read before this call, while the old screen is still in place.
    content->setScreen(ScreenRegistry::makeScreen(screen, context), screen.section, vm.ownsScrollView());
    // A new screen with no control to focus leaves the keys to the sidebar.
    if (keysOnScreen && !FocusKeeper::focusFirstControl(content->screen()))
        sections->setFocus(Qt::OtherFocusReason);
    sections->setSelection(vm.selection());
    // An anchor requested while another section was shown is still waiting, and can be served once
    // the Server screen is in place.
    serveAnchor();
}

void AppView::showTitles()
{
    content->setTitles(vm.title(), vm.detailSubtitle());
    setWindowTitle(vm.title());
}

void AppView::showSearch()
{
    // The cast gives both branches one type, since the two widget classes are unrelated pointers
    // to the conditional operator.
    leftStack->setCurrentWidget(vm.showsResults() ? static_cast<QWidget*>(results) : sections);
    if (vm.showsResults())
        results->setResults(vm.results(), vm.highlightedSettingID());
}

void AppView::serveAnchor()
{
    AppServices& services = vm.services();
    const std::optional<ServerAnchor> anchor = services.requestedServerAnchor();
    // Returning here leaves the request set, so showScreen() can try it again later.
    if (!anchor || content->section() != AppSection::server)
        return;
    // The callback may outlive the services, hence the guarded pointer. The request is cleared
    // there and not here, so it stays set until the scaffold calls back.
    QPointer<AppServices> owner = &services;
    content->scrollToAnchor(ServerAnchors::rawValue(*anchor), [owner] {
        if (owner && owner->requestedServerAnchor())
            owner->setRequestedServerAnchor(std::nullopt);
    });
}

void AppView::showSheet()
{
    if (!started)
        return;
    const std::optional<AvailableUpdate>& offer = vm.presentedUpdate();
    // The sheet stays when the offer still has its version. With a sheet for 1.2 and an offer of
    // 1.3, the old one is closed here and a new one opened below.
    if (presentedSheet && (!offer || presentedSheet->update().version != offer->version)) {
        // Closed by the offer going away, or replaced by another version: not a dismissal.
        UpdateConfirmationSheet* old = presentedSheet;
        presentedSheet = nullptr;
        // Without this, closing would emit finished into the handler below. Together with the
        // cleared pointer it keeps sheetDismissed() from wiping the offer that replaces this one.
        old->disconnect(this);
        old->close();
        // Deletion is deferred because this can run inside the sheet's own Later or Install
        // callback, through mirrorConfirmation().
        old->deleteLater();
    }
    if (!offer || presentedSheet || !vm.services().updates())
        return;
    auto* sheet = new UpdateConfirmationSheet(*offer, *vm.services().updates(), [this] { vm.later(); },
                                              [this] { vm.confirm(); }, this);
    sheet->setWindowFlag(Qt::Sheet);
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (presentedSheet != sheet)
            return;
        // Cleared before sheetDismissed(), whose signal leads back to showSheet(): that call must
        // not find this finished sheet and close it again.
        presentedSheet = nullptr;
        sheet->deleteLater();
        vm.sheetDismissed();
    });
    // Stored before open(), so the finished handler can recognise the sheet as the current one.
    presentedSheet = sheet;
    sheet->open();
}

bool AppView::eventFilter(QObject* watched, QEvent* event)
{
    // Return in the search field or the results list opens the highlighted result.
    if ((watched == search || watched == results) && isReturn(event)) {
        // The key is consumed even if nothing matches, in which case openHighlightedSetting() does
        // nothing.
        leaveScreenThen([this] { vm.openHighlightedSetting(); });
        return true;
    }
    // Esc clears a typed query, as a desktop's search field does: the sidebar
    // comes back and the keys stay in (or come back to) the field. With
    // nothing typed it is left to whatever else takes it.
    if ((watched == search || watched == results) && isEscape(event) && !search->text().isEmpty()) {
        // Clearing emits textChanged, and the empty query brings the sidebar back. The test is on
        // the untrimmed text, so a field holding two spaces is cleared too, though it shows no
        // results.
        search->clear();
        search->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Up and down in the search field walk the results.
    if (watched == search && event->type() == QEvent::KeyPress && vm.showsResults()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // The results list has this same filter, so the event passes through here again with
            // results as the watched object. This block accepts just the search field, so the
            // second pass goes on to the list and does not loop.
            QCoreApplication::sendEvent(results, event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AppView::keyPressEvent(QKeyEvent* event)
{
    // Page Down and Page Up that no control took (the sidebar, the search
    // field, a button) scroll the shown page.
    if (const int pages = ContentScaffold::pageKeyStep(event)) {
        // A step of zero means another key, which goes to the base class instead.
        content->scrollByPages(pages);
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), vornTheme().windowBg);
}
