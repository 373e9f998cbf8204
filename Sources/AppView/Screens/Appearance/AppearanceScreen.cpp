/*
 * Builds the appearance settings as a column of sections whose controls are bound to one view
 * model, and keeps the two in step. A user's change goes from the control's callback to setValue()
 * or setFlag(); a change in the model comes back through its changed signal to showState(), which
 * runs the refreshers. Each control that shows a stored value therefore needs two halves: a
 * callback that writes and a refresher that reads. The refreshers hold plain pointers to the
 * controls, so those have to live as long as the screen can receive the signal.
 */
#include "AppView/Screens/Appearance/AppearanceScreen.h"

#include "AppView/Screens/Common/SettingsSection.h"
#include "AppView/ViewModels/Appearance/AppearanceScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/VORNButton.h"

#include <QGuiApplication>
#include <QVBoxLayout>

using VM = AppearanceScreenVM;

// Text and target of one switch row. The preference is held by reference, and switchRow() puts
// that reference into closures that outlive this struct, so the object it names has to live as
// long as the screen. The struct itself may be a local.
struct AppearancePreferenceRow {
    const VM::Preference& preference;
    QString label;
    QString sublabel;
};

namespace {

// Native Wayland lets the compositor alone decide what the task bar lists.
std::optional<QString> taskBarWarning()
{
    // The test is for Qt's platform plugin, not the session: under XWayland the name is xcb and
    // there is no warning. An empty optional means that the row is given no warning text; the
    // switch is built in both cases.
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return std::nullopt;
    return localized("appearance.row.show_dock_icon.unsupported",
                     "This desktop decides by itself whether Vorn shows in the taskbar.",
                     "Warning under the taskbar toggle where the desktop cannot honour it");
}

}

// The view model has to exist before the body runs, because the section builders read their
// controls' starting values from it. The signal is connected last, once all refreshers are
// registered; no first showState() is needed, as each control was made with the current value.
AppearanceScreen::AppearanceScreen(AppServices& services, QWidget* parent)
    : QWidget(parent)
    , vm(new AppearanceScreenVM(services, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeGeneralSection());
    column->addSpacing(18);
    column->addWidget(makeModelLibrarySection());
    column->addSpacing(18);
    column->addWidget(makeItemsSection());
    column->addSpacing(8);
    column->addWidget(makeReadabilitySection());
    column->addStretch(1);
    connect(vm, &AppearanceScreenVM::changed, this, &AppearanceScreen::showState);
}

// Ties one switch to one preference in both directions and returns it wrapped in its row. The
// caller says which row is last, as this method sees one row at a time.
QWidget* AppearanceScreen::switchRow(const AppearancePreferenceRow& row, bool isLast)
{
    const VM::Preference& preference = row.preference;
    auto* control = new RowSwitch(vm->flag(preference), [this, &preference](bool on) { vm->setFlag(preference, on); });
    refreshers << [this, control, &preference] { control->setOn(vm->flag(preference)); };
    return new Row(row.label, row.sublabel, std::nullopt, isLast, control);
}

QWidget* AppearanceScreen::makeGeneralSection()
{
    // In each pair the number is what is stored and the string is what is shown. The number is in
    // seconds, so 0.5 stands for half a second, and these labels are not translated.
    const QList<PopupOption> intervals{{0.5, QStringLiteral("0.5 s")}, {1.0, QStringLiteral("1 s")},
                                       {2.0, QStringLiteral("2 s")}, {3.0, QStringLiteral("3 s")}};
    auto* interval = new Popup(vm->value(VM::refreshInterval), QString(), intervals,
                               [this](const QVariant& value) { vm->setValue(VM::refreshInterval, value); }, 130);
    refreshers << [this, interval] { interval->setSelection(vm->value(VM::refreshInterval)); };

    // An action, not a setting: the button shows no stored value, so it gets no refresher.
    restore = new VORNButton(localized("appearance.row.menubar_icon.restore", "Restore",
                                       "Appearance button title that restores the tray icon"),
                             {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                             [this] { vm->restoreMenubarIcon(); });

    // The short words are stored and the translated labels are shown, so the stored choice stays
    // the same in every language.
    const QList<PopupOption> scales{
        {QStringLiteral("compact"), localized("appearance.number_scale.compact", "Higher Units",
                                              "Number scale option that shows large counts in 万 or M and similar units")},
        {QStringLiteral("exact"), localized("appearance.number_scale.exact", "Exact Digits",
                                            "Number scale option that shows every digit of a count")}};
    auto* scale = new Segmented(vm->value(VM::numberScale), QString(), scales,
                                [this](const QVariant& value) { vm->setValue(VM::numberScale, value); });
    refreshers << [this, scale] { scale->setSelection(vm->value(VM::numberScale)); };

    // Written out instead of using switchRow(), because that one passes no warning to its row and
    // this row needs the result of taskBarWarning().
    auto* dock = new RowSwitch(vm->flag(VM::showDockIcon), [this](bool on) { vm->setFlag(VM::showDockIcon, on); });
    refreshers << [this, dock] { dock->setOn(vm->flag(VM::showDockIcon)); };

    // The third argument of each row is its warning and the fourth marks the last row of the
    // group, here the number scale. A row added at the end has to take that flag over.
    return SettingsSection::make(
        new SectionHeader(localized("appearance.section.general", "General",
                                    "Appearance screen section header for the basic options")),
        new ListGroup({
            new Row(localized("appearance.row.refresh_interval", "Refresh Interval",
                              "Appearance row label for the tray refresh cadence picker"),
                    localized("appearance.row.refresh_interval.sub", "How often tray items and their graphs update.",
                              "Appearance row sublabel for the tray refresh cadence picker"),
                    std::nullopt, false, interval),
            new Row(localized("appearance.row.show_dock_icon", "Show in Taskbar",
                              "Appearance row label for the permanent taskbar toggle"),
                    localized("appearance.row.show_dock_icon.sub",
                              "Keep Vorn in the taskbar even when no window is open.",
                              "Appearance row sublabel for the permanent taskbar toggle"),
                    taskBarWarning(), false, dock),
            new Row(localized("appearance.row.menubar_icon", "Tray Icon",
                              "Appearance row label for the tray icon restore action"),
                    localized("appearance.row.menubar_icon.sub",
                              "Bring the Vorn icon back if it went missing from the tray. Separate from the taskbar.",
                              "Appearance row sublabel for the tray icon restore action"),
                    std::nullopt, false, restore),
            new Row(localized("appearance.row.number_scale", "Number Scale",
                              "Appearance row label for the number scale picker"),
                    localized("appearance.row.number_scale.sub",
                              "Applies to counts in the window; the tray stays compact.",
                              "Appearance row sublabel explaining where the number scale applies"),
                    std::nullopt, true, scale),
        }));
}

QWidget* AppearanceScreen::makeModelLibrarySection()
{
    const QList<PopupOption> scopes{
        {QStringLiteral("favorites"), localized("appearance.model_scope.favorites", "Favorites Only",
                                                "Models submenu scope option that lists only favorite models")},
        {QStringLiteral("all"), localized("appearance.model_scope.all", "All Models",
                                          "Models submenu scope option that lists the whole library")}};
    // The scope is a choice between two words rather than a flag, so it goes through value() and
    // setValue() instead of flag() and setFlag().
    auto* scope = new Segmented(vm->value(VM::modelLibraryScope), QString(), scopes,
                                [this](const QVariant& value) { vm->setValue(VM::modelLibraryScope, value); });
    refreshers << [this, scope] { scope->setSelection(vm->value(VM::modelLibraryScope)); };
    return SettingsSection::make(
        new SectionHeader(localized("appearance.section.model_library", "Tray Model Library",
                                    "Appearance screen section header for the Models submenu scope")),
        new ListGroup({new Row(localized("appearance.row.visible_models", "Visible Models",
                                         "Appearance row label for the Models submenu scope picker"),
                               localized("appearance.row.visible_models.sub",
                                         "Which models the tray's Models menu lists. Loaded models always show.",
                                         "Appearance row sublabel for the Models submenu scope picker"),
                               std::nullopt, true, scope)}));
}

QWidget* AppearanceScreen::makeItemsSection()
{
    // One table for the six switches: its order is the order on screen, and a new switch needs an
    // entry here and nothing else in this method. The table dies on return, but the closures made
    // from it refer to the preferences and not to the entries.
    const AppearancePreferenceRow rows[] = {
        {VM::showLiveActivity,
         localized("appearance.row.live_activity", "Live Activity", "Appearance row label for the LIV tray item toggle"),
         localized("appearance.row.live_activity.sub", "Current speeds across running requests (LIV).",
                   "Appearance row sublabel for the LIV tray item toggle")},
        {VM::showAverageActivity,
         localized("appearance.row.average_activity", "Average Session Activity",
                   "Appearance row label for the AVG tray item toggle"),
         localized("appearance.row.average_activity.sub", "Average speeds since the server started (AVG).",
                   "Appearance row sublabel for the AVG tray item toggle")},
        {VM::showAlltimeActivity,
         localized("appearance.row.alltime_activity", "All Time Activity",
                   "Appearance row label for the ALL tray item toggle"),
         localized("appearance.row.alltime_activity.sub", "Average speeds across all sessions (ALL).",
                   "Appearance row sublabel for the ALL tray item toggle")},
        {VM::showCPUItem,
         localized("appearance.row.cpu_item", "CPU", "Appearance row label for the CPU usage bar tray item toggle"),
         localized("appearance.row.cpu_item.sub", "CPU usage as a vertical bar.",
                   "Appearance row sublabel for the CPU usage bar tray item toggle")},
        {VM::showGPUItem,
         localized("appearance.row.gpu_item", "GPU", "Appearance row label for the GPU usage bar tray item toggle"),
         localized("appearance.row.gpu_item.sub", "GPU usage as a vertical bar.",
                   "Appearance row sublabel for the GPU usage bar tray item toggle")},
        {VM::showMemoryItem,
         localized("appearance.row.memory_item", "Memory",
                   "Appearance row label for the memory usage bar tray item toggle"),
         localized("appearance.row.memory_item.sub", "Memory usage as a vertical bar (MEM).",
                   "Appearance row sublabel for the memory usage bar tray item toggle")},
    };
    auto* group = new ListGroup;
    // With six rows the flag is true at i = 5, where 5 + 1 == 6.
    for (std::size_t i = 0; i < std::size(rows); ++i)
        group->addRow(switchRow(rows[i], i + 1 == std::size(rows)));
    return SettingsSection::make(
        new SectionHeader(localized("appearance.section.menubar_items", "Tray Items",
                                    "Appearance screen section header for the metric item toggles"),
                          localized("appearance.section.menubar_items.sub",
                                    "Each item shows prompt-processing and token-generation speed in the tray. "
                                    "Click one for details and a live graph.",
                                    "Appearance screen section subtitle explaining the metric items")),
        group);
}

QWidget* AppearanceScreen::makeReadabilitySection()
{
    const AppearancePreferenceRow row{
        VM::enhancedReadability,
        localized("appearance.row.enhanced_readability", "Enhanced Readability",
                  "Appearance row label for the Enhanced Readability toggle"),
        localized("appearance.row.enhanced_readability.sub",
                  "Raise low-contrast text to the primary color for higher readability.",
                  "Appearance row sublabel describing Enhanced Readability")};
    auto* group = new ListGroup;
    // The group has a single row, so that row is also the last one.
    group->addRow(switchRow(row, true));
    return SettingsSection::make(
        new SectionHeader(localized("appearance.section.readability", "Enhanced Readability",
                                    "Appearance section header for the Enhanced Readability preference")),
        group);
}

// Does not ask which preference changed but reads them all again through eleven refreshers: three
// from the general section, one from the model library, six from the tray items and one from
// readability. They run in the order in which they were registered. A refresher must not add to
// the list, since the loop is walking over it.
void AppearanceScreen::showState()
{
    for (const auto& refresh : refreshers)
        refresh();
}
