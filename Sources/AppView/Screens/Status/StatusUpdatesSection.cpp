/*
 * Builds the updates block once, then only refreshes it. Input from the button, popup and switches
 * goes through lambdas into the view model, and the view model's changed signal comes back to
 * showState, which copies its whole state into the widgets. No value is read back from a widget
 * here, so a new control needs both a lambda that writes and a line in showState.
 */
#include "AppView/Screens/Status/StatusUpdatesSection.h"

#include "AppView/AppServices.h"
#include "AppView/ViewModels/Status/StatusUpdatesVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/Squircle.h"
#include "Theme/Components/SquircleGradient.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ReadableColor.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

StatusUpdatesSection::StatusUpdatesSection(AppServices& services, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    UpdateControlling* updates = services.updates();
    // With no controller the section stays an empty layout, and vm and the control pointers keep
    // their null initialisers, so callers must not use viewModel() then.
    if (!updates)
        return;
    // Has to come before the controls, whose initial values are read from it below.
    vm = new StatusUpdatesVM(*updates, this);

    auto* status = new QWidget;
    auto* line = new QHBoxLayout(status);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(new Squircle(QStringLiteral("arrow.down.circle.fill"), 32, SquircleGradient::update()));
    auto* lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    primary = new ThemeText(QString(), themeFont(13, QFont::Medium), themeColor(&VORNTheme::text));
    notice = new ThemeText(QString(), themeFont(11), readableColor(&VORNTheme::redDot));
    secondary = new ThemeText(QString(), themeFont(11), themeColor(&VORNTheme::textSecondary));
    lines->addWidget(primary);
    lines->addWidget(notice);
    lines->addWidget(secondary);
    // Stretch 1 gives the texts the spare width, which keeps the button at the far edge however
    // short they are.
    line->addLayout(lines, 1);
    line->addSpacing(8);
    // Label and style are placeholders until showState sets them. The click passes no action
    // along, so the view model picks what to do at the time of the click.
    action = new VORNButton(QString(), {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                            [this] { vm->performAction(); });
    line->addWidget(action, 0, Qt::AlignVCenter);

    QList<PopupOption> channels;
    for (const auto& option : StatusUpdatesVM::channelOptions())
        channels.append({option.value, option.label});
    channel = new Popup(vm->channel(), QStringLiteral("status.updates.channel"), channels,
                        [this](const QVariant& value) { vm->setChannel(value.toString()); }, 220);
    autoCheck = new RowSwitch(vm->autoCheck(), [this](bool on) { vm->setAutoCheck(on); });
    backgroundDownload = new RowSwitch(vm->backgroundDownload(), [this](bool on) { vm->setBackgroundDownload(on); });
    autoNotify = new RowSwitch(vm->autoNotify(), [this](bool on) { vm->setAutoNotify(on); });

    // The key status.updates.auto_download labels the notify switch; the switch that downloads
    // uses status.updates.background_download.
    column->addWidget(new ListGroup({
        new FreeRow(false, 10, status),
        new Row(localized("status.updates.channel", "Update Channel", "Row label for selecting the app update channel"),
                localized("status.updates.channel.sub", "Stable, release candidate, or dev builds",
                          "Sublabel for the update channel picker"),
                std::nullopt, false, channel),
        new Row(localized("status.updates.auto_check", "Automatically Check",
                          "Row label for the auto-check updates toggle"),
                localized("status.updates.auto_check.sub", "Look for updates daily in the background",
                          "Sublabel for the auto-check toggle"),
                std::nullopt, false, autoCheck),
        new Row(localized("status.updates.background_download", "Download Automatically",
                          "Row label for the toggle that downloads found updates in the background"),
                localized("status.updates.background_download.sub",
                          "Download in the background, then ask before installing",
                          "Sublabel for the background update download toggle"),
                std::nullopt, false, backgroundDownload),
        new Row(localized("status.updates.auto_download", "Notify About Updates",
                          "Row label for the automatic update notification toggle"),
                localized("status.updates.auto_download.sub", "Show the release notes when an update is found",
                          "Sublabel for the automatic update notification toggle"),
                std::nullopt, true, autoNotify),
    }));

    connect(vm, &StatusUpdatesVM::changed, this, &StatusUpdatesSection::showState);
    showState();
}

void StatusUpdatesSection::showState()
{
    primary->setText(vm->primaryLine());
    const std::optional<QString> warning = vm->notice();
    notice->setText(warning.value_or(QString()));
    // Presence decides, not the text: without a warning the line is hidden and the layout closes
    // the gap between the other two.
    notice->setVisible(warning.has_value());
    secondary->setText(vm->secondaryLine());
    // Set in both cases, or the red of an earlier error would stay after it has gone.
    secondary->setColor(vm->secondaryIsError() ? readableColor(&VORNTheme::redDot)
                                               : themeColor(&VORNTheme::textSecondary));
    // Taken once, so label, style and enabled state belong to the same action.
    const StatusUpdatesVM::Action button = vm->action();
    action->setText(button.label);
    action->setButtonStyle({button.primary ? VORNButtonStyle::Kind::primary : VORNButtonStyle::Kind::normal,
                            VORNButtonStyle::Size::small});
    action->setEnabled(button.enabled);
    // A new label can need another width; this makes the layout ask for the size hint again.
    action->updateGeometry();
    // Written back even if the change began at these controls, so they end up showing what the
    // view model holds, whether or not it took the requested value.
    channel->setSelection(vm->channel());
    autoCheck->setOn(vm->autoCheck());
    backgroundDownload->setOn(vm->backgroundDownload());
    autoNotify->setOn(vm->autoNotify());
}
