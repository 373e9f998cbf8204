/*
 * Lists the app's sections under group headers and reports the one the user picks through a
 * callback. groups() is the single source for both the rows built in the constructor and the order
 * the arrow keys walk. Clicks and keys only call choose; the marked row changes when
 * setSelection() is called, which also records the section the next key press starts from.
 */
#include "AppView/SettingsSidebar.h"

#include "AppView/ContentScaffold.h"
#include "AppView/SidebarRow.h"
#include "Shared/Localized.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Widgets/ThinScrollBars.h"

#include <QKeyEvent>
#include <QVBoxLayout>

const QList<SettingsSidebar::Group>& SettingsSidebar::groups()
{
    using S = AppSection;
    // Keep each section in one place: keyPressEvent() finds the selected one by its first
    // occurrence, so a repeat would throw the walk back.
    static const QList<Group> list = {
        {"sidebar.group.server", "Server", {S::status, S::server, S::network, S::performance, S::logs}},
        {"sidebar.group.app", "App", {S::appearance, S::askAI}},
        {"sidebar.group.models", "Models", {S::models, S::downloads, S::integrations, S::quantization}},
        {"sidebar.group.benchmark", "Benchmark", {S::throughputBench, S::accuracyBench, S::contextBench}},
        {"sidebar.group.general", "General", {S::security, S::about}},
    };
    return list;
}

SettingsSidebar::SettingsSidebar(std::function<void(AppSection)> choose, QWidget* parent)
    : QScrollArea(parent), choose(std::move(choose))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(localized("sidebar.accessibility", "Sections", "Accessibility name of the main window's list of sections"));
    viewport()->setAutoFillBackground(false);
    useThinScrollBars(this);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    // At the window's smallest height every row shows without scrolling.
    column->setContentsMargins(0, 2, 0, 6);
    column->setSpacing(0);
    bool firstGroup = true;
    for (const Group& group : groups()) {
        auto* header = new ThemeText(localized(group.headerKey, group.englishHeader, "Sidebar group header"),
                                     themeFont(11, QFont::DemiBold), themeColor(&VORNTheme::textTertiary));
        header->setLines(ThemeText::Lines::single);
        auto* headerRow = new QVBoxLayout;
        // Later groups get 8 pixels above the header to part them from the rows before; the first
        // needs only 2.
        headerRow->setContentsMargins(18, firstGroup ? 2 : 8, 12, 3);
        headerRow->addWidget(header);
        column->addLayout(headerRow);
        firstGroup = false;
        for (AppSection section : group.sections) {
            auto* sectionRow = new SidebarRow(section);
            // Written with this-> because plain choose would name the constructor's parameter,
            // which has already been moved from.
            connect(sectionRow, &QAbstractButton::clicked, this, [this, section] { this->choose(section); });
            rows.insert(section, sectionRow);
            column->addWidget(sectionRow);
        }
    }
    column->addStretch(1);
    // setWidget() turns the content's background fill on; the column's surface shows through.
    setWidget(content);
    widget()->setAutoFillBackground(false);
    // Runs last, since it marks and scrolls to a row and so needs the rows filled and the content
    // set.
    setSelection(selected);
}

// Updates the marks without calling choose, so setting the selection from outside does not report
// back as a user's pick.
void SettingsSidebar::setSelection(AppSection section)
{
    selected = section;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        it.value()->setSelected(it.key() == section);
    // A section without a row yields null here; every row is then unmarked and nothing scrolls.
    if (SidebarRow* shown = rows.value(section))
        ensureWidgetVisible(shown, 0, 8);
}

void SettingsSidebar::keyPressEvent(QKeyEvent* event)
{
    // Page Down and Page Up scroll the page beside, not the short sidebar.
    if (ContentScaffold::pageKeyStep(event)) {
        // An ignored key event passes on to the parent widget, whereas the base class would use it
        // to scroll this area.
        event->ignore();
        return;
    }
    // Up and down walk the rows in sidebar order.
    if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down) {
        QScrollArea::keyPressEvent(event);
        return;
    }
    // Flattening the groups lets the walk cross headers: logs is at index 4, so Down leads to
    // appearance at 5.
    QList<AppSection> order;
    for (const Group& group : groups())
        order << group.sections;
    // Gives -1 when the selected section is in no group; the bound below then turns both Up and
    // Down into index 0.
    const qsizetype at = order.indexOf(selected);
    const qsizetype next = qBound<qsizetype>(0, at + (event->key() == Qt::Key_Down ? 1 : -1), order.size() - 1);
    // At either end the bounded index equals the current one, so pressing Up on the first row does
    // not choose it again.
    if (next != at)
        choose(order[next]);
}
