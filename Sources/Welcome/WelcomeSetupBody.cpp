/*
 * Builds the setup form and keeps it in step with the view model in both directions. An edit in a
 * field goes through its callback to the model, and the model's changed signal runs refresh(),
 * which writes back field values that differ and disables the page during a start. The constructor
 * builds the card and its rows first, then connects the signal and calls refresh(), which needs
 * the fields in place. Whether the key is shown is kept here, in showKey, and not taken from the
 * model.
 */
#include "Welcome/WelcomeSetupBody.h"

#include "Config/APIKeyGenerator.h"
#include "Shared/Localized.h"
#include "Theme/Components/TextInput.h"
#include "Theme/ThemeFont.h"
#include "Welcome/SettingRow.h"
#include "Welcome/WelcomeDivider.h"
#include "Welcome/WelcomeIcon.h"
#include "Welcome/WelcomeNotice.h"
#include "Welcome/WelcomeSettingsCard.h"
#include "Welcome/WelcomeStyle.h"
#include "Welcome/WelcomeSymbolButton.h"
#include "Welcome/WelcomeText.h"
#include "Welcome/WelcomeViewModel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kColumnWidth = 560;
constexpr int kPathWidth = 232;

// The key prefix of APIKeyGenerator, then an ellipsis.
QString keyPlaceholder()
{
    // Taking the prefix from a generated key keeps the placeholder in line with the generator; the
    // rest of that key is thrown away.
    return APIKeyGenerator::random().left(8) + QChar(0x2026);
}

QString showHideTooltip(bool visible)
{
    return visible ? localized("welcome.api_key.hide", "Hide key", "Tooltip on the eye-slash button that masks the API key field")
                   : localized("welcome.api_key.show", "Show key", "Tooltip on the eye button that unmasks the API key field");
}

}

WelcomeSetupBody::WelcomeSetupBody(WelcomeViewModel& vm, QWidget* parent)
    : QWidget(parent), vm(vm)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(48, 18, 48, 6);
    // Tighter than the other pages: desktop fonts wrap the row subtitles onto two
    // lines, and the fixed-height window must still show every line of them.
    page->setSpacing(16);
    page->addWidget(new WelcomeIcon(70), 0, Qt::AlignHCenter);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    auto* title = new WelcomeText(localized("welcome.setup.title", "Set up your local server", "Heading on the Welcome setup page"),
                                  themeFont(24, QFont::DemiBold), WelcomeStyle::color(&WelcomeStyle::text));
    title->setAlignment(Qt::AlignHCenter);
    auto* intro = new WelcomeText(
        localized("welcome.intro",
                  "Choose where models live, pick a port, and create the API key you'll use from apps and the web dashboard.",
                  "Intro paragraph at the top of the Welcome wizard's setup body"),
        themeFont(13), WelcomeStyle::color(&WelcomeStyle::muted));
    intro->setAlignment(Qt::AlignHCenter);
    intro->setExtraLineSpacing(2);
    intro->setMaxTextWidth(480);
    heading->addWidget(title);
    heading->addWidget(intro);
    page->addLayout(heading);

    auto* column = new QWidget;
    column->setFixedWidth(kColumnWidth);
    auto* items = new QVBoxLayout(column);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(14);
    items->addWidget(new WelcomeNotice(
        QStringLiteral("memorychip.fill"),
        localized("welcome.setup.local.title", "Local server", "Title for the local server setup card"),
        localized("welcome.setup.local.body",
                  "Vorn binds to 127.0.0.1 on first run, so clients on this computer can use it without exposing the server to your network.",
                  "Body for the local server setup card")), 0, Qt::AlignLeft);
    items->addWidget(buildCard());
    hint = new WelcomeText(vm.settingsHint(), themeFont(11), WelcomeStyle::color(&WelcomeStyle::faint));
    hint->setAlignment(Qt::AlignHCenter);
    items->addWidget(hint);
    page->addWidget(column, 0, Qt::AlignHCenter);
    page->addStretch(1);

    // The connection and the first refresh() come last, because refresh() uses port, key, path and
    // hint without a null check, and buildCard() and the lines after it set them.
    connect(&vm, &WelcomeViewModel::changed, this, &WelcomeSetupBody::refresh);
    refresh();
}

QWidget* WelcomeSetupBody::buildCard()
{
    TextInput::Options portOptions;
    portOptions.mono = true;
    portOptions.width = 90;
    // Must exist before buildKeyContent() runs further down, since that method connects the Return
    // key of both fields and reads port.
    port = new TextInput(vm.portText(), portOptions, [this](const QString& text) { vm.setPortText(text); });
    auto* card = new WelcomeSettingsCard;
    auto* rows = new QVBoxLayout(card);
    // With no margins or spacing the dividers reach the card's right edge and the rows meet them
    // without a gap.
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(new SettingRow(
        QStringLiteral("number"), localized("welcome.storage.port.label", "Port", "Row label for the server port field in Welcome wizard"),
        localized("welcome.storage.port.sub", "Default 8000. Change this only if the port is already in use.",
                  "Sublabel for the port field with the recommended default"),
        port));
    rows->addWidget(new WelcomeDivider);
    rows->addWidget(new SettingRow(
        QStringLiteral("folder"),
        localized("welcome.storage.model_dir.label", "Model Directory", "Row label for the Model Directory picker in Welcome wizard"),
        localized("welcome.storage.model_dir.sub", "Where downloaded models are stored.", "Sublabel explaining the model directory"),
        buildModelDirContent()));
    rows->addWidget(new WelcomeDivider);
    rows->addWidget(new SettingRow(
        QStringLiteral("key"), localized("welcome.api_key.label", "API Key", "Row label for the primary API key field in Welcome wizard"),
        localized("welcome.api_key.sub", "This key is also your Web Dashboard login password.", "Sublabel explaining API key usage"),
        buildKeyContent()));
    return card;
}

QWidget* WelcomeSetupBody::buildModelDirContent()
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Starts empty; refresh() fills it. The fixed width keeps the button beside it in place, and a
    // path too long for 232 loses its middle, so its start and its last folder stay readable.
    path = new WelcomeText(QString(), themeFont(11, QFont::Normal, true), WelcomeStyle::color(&WelcomeStyle::muted));
    path->setSingleLine(Qt::ElideMiddle);
    path->setAlignment(Qt::AlignRight);
    path->setFixedWidth(kPathWidth);
    row->addWidget(path, 0, Qt::AlignVCenter);
    // The click just asks the model to browse; a new path shows up here through refresh().
    browse = new WelcomeSymbolButton(QStringLiteral("folder"), 13, QString(), {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                                     localized("welcome.button.browse", "Browse...", "Folder picker trigger button in Welcome wizard"),
                                     [this] { vm.browseModelDirectory(); });
    row->addWidget(browse, 0, Qt::AlignVCenter);
    return content;
}

QWidget* WelcomeSetupBody::buildKeyContent()
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    TextInput::Options keyOptions;
    keyOptions.titleKey = QStringLiteral("welcome.api_key.placeholder");
    keyOptions.placeholder = keyPlaceholder();
    keyOptions.isSecure = true;
    keyOptions.mono = true;
    keyOptions.width = 220;
    key = new TextInput(vm.apiKey(), keyOptions, [this](const QString& text) { vm.setApiKey(text); });
    // Return in any field is the footer's Start Server (which checks the form first).
    for (const TextInput* input : {port, key})
        connect(input->field(), &QLineEdit::returnPressed, this, [this] { vm.startFromSetup(); });
    row->addWidget(key, 0, Qt::AlignVCenter);
    const VORNButtonStyle quiet {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small};
    // The eye and the tooltip for a hidden key match showKey, which starts false. The lambda reads
    // showKey at the click, so one button serves both directions.
    showHide = new WelcomeSymbolButton(QStringLiteral("eye"), 13, QString(), quiet, showHideTooltip(false),
                                       [this] { setKeyVisible(!showKey); });
    regenerate = new WelcomeSymbolButton(QStringLiteral("arrow.triangle.2.circlepath"), 11.5, QString(), quiet,
                                         localized("security.api_key.generate", "Generate a random key",
                                                   "Tooltip on the API key regenerate button"),
                                         [this] { regenerateKey(); });
    row->addWidget(showHide, 0, Qt::AlignVCenter);
    row->addWidget(regenerate, 0, Qt::AlignVCenter);
    return content;
}

// The check for a running start matters although the page is disabled then, because this method is
// public and can be called without a click. The flag, the field's echo mode and the button's
// symbol and tooltip change together here, which keeps them in agreement.
void WelcomeSetupBody::setKeyVisible(bool visible)
{
    if (vm.isStarting())
        return;
    showKey = visible;
    key->field()->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    showHide->setSymbol(visible ? QStringLiteral("eye.slash") : QStringLiteral("eye"), showHideTooltip(visible));
}

// Hands the new key to the model and does not touch the field's text, which arrives through
// refresh(). The key is then unmasked even if it was hidden before, so the user can see what
// replaced the old one.
void WelcomeSetupBody::regenerateKey()
{
    if (vm.isStarting())
        return;
    vm.setApiKey(APIKeyGenerator::random());
    setKeyVisible(true);
}

void WelcomeSetupBody::refresh()
{
    // Setting a line edit's text moves its cursor to the end, so the field is written just when it
    // differs. When the model holds what the user has typed, the two are equal and the cursor
    // stays where it is.
    if (port->text() != vm.portText())
        port->setText(vm.portText());
    // A regenerated key differs from the field and so replaces its text here.
    if (key->text() != vm.apiKey())
        key->setText(vm.apiKey());
    path->setText(vm.modelDirDisplay());
    hint->setText(vm.settingsHint());
    // While the server starts, nothing on the page takes input.
    setEnabled(!vm.isStarting());
}
