/*
 * Shows where answers come from: this computer or a remote server with its address, key and
 * connection test. Controls only pass input to the view model; its change signal runs refresh(),
 * which sets every row from the view model's state. The widget therefore keeps no state of its
 * own, and new state belongs in the view model with a matching step in refresh().
 */
#include "AppView/Screens/AskAISettings/AskAIServerSection.h"

#include "AppView/Screens/Common/SettingsSection.h"
#include "AppView/ViewModels/AskAISettings/AskAIServerSectionVM.h"
#include "Config/APIKeyGenerator.h"
#include "Shared/Localized.h"
#include "Theme/Components/HintLine.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

using Check = AskAIServerSectionVM::ConnectionCheck;

}

// The `vm` argument hides the member of the same name. The callbacks capture only `this`, so they
// have to reach the member as this->vm.
AskAIServerSection::AskAIServerSection(AskAIServerSectionVM& vm, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
{
    setObjectName(QStringLiteral("askai-server-section"));
    // The mode travels as a plain int inside the QVariant and is cast back in the callback.
    // refresh() must select with the same int, or no segment would match.
    const QList<PopupOption> modes{
        {QVariant::fromValue(int(AskAIServerMode::thisMac)), localized("askai.server.this_mac", "This Computer")},
        {QVariant::fromValue(int(AskAIServerMode::remote)), localized("askai.server.remote", "Another server")},
    };
    mode = new Segmented(int(vm.serverMode()), localized("askai.row.server", "Answer with"), modes,
                         [this](const QVariant& value) { this->vm.setServerMode(AskAIServerMode(value.toInt())); });
    mode->setFixedWidth(220);
    modeRow = new Row(localized("askai.row.server", "Answer with"),
                      localized("askai.row.server.sub",
                                "The server on this computer, or another Vorn server on your network."),
                      std::nullopt, false, mode);

    TextInput::Options addressOptions;
    addressOptions.placeholder = AskAIServerSectionVM::exampleAddress();
    addressOptions.mono = true;
    addressOptions.width = 320;
    address = new TextInput(vm.remoteAddress(), addressOptions,
                            [this](const QString& text) { this->vm.setRemoteAddress(text); });
    // Typing updates the address on every change, while the commit waits for editingFinished,
    // which QLineEdit sends on Return or when the field loses focus.
    connect(address->field(), &QLineEdit::editingFinished, this, [this] { this->vm.commitRemoteAddress(); });
    addressRow = new Row(localized("askai.row.server_address", "Address"),
                         localized("askai.row.server_address.sub",
                                   "A host, host:port, or https:// address. The default port is 8000."),
                         std::nullopt, false, address);

    TextInput::Options keyOptions;
    keyOptions.placeholder = APIKeyGenerator::prefix() + QStringLiteral("…");
    keyOptions.mono = true;
    keyOptions.isSecure = true;
    keyOptions.width = 220;
    key = new TextInput(vm.apiKey(), keyOptions, [this](const QString& text) { this->vm.setApiKey(text); });
    eye = new VORNButton(QString(), {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small},
                         [this] { this->vm.toggleShowKey(); });
    eye->setFixedSize(26, 26);
    // A row takes a single control, so the key field and its eye button share one box.
    auto* keyBox = new QWidget;
    auto* keyLineLayout = new QHBoxLayout(keyBox);
    keyLineLayout->setContentsMargins(0, 0, 0, 0);
    keyLineLayout->setSpacing(4);
    keyLineLayout->addWidget(key, 0, Qt::AlignVCenter);
    keyLineLayout->addWidget(eye, 0, Qt::AlignVCenter);
    keyLine = new Row(localized("askai.row.server_key", "API key"),
                      localized("askai.row.server_key.sub", "Saved in the system keyring, not in the Ask AI settings."),
                      std::nullopt, false, keyBox);

    test = new VORNButton(localized("askai.server.test", "Test connection"),
                          {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small}, [this] { this->vm.startTest(); });
    connection = new Row(localized("askai.row.server_test", "Connection"), std::nullopt, std::nullopt, true, test);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(SettingsSection::make(new SectionHeader(localized("askai.section.server", "Server")),
                                            new ListGroup({modeRow, addressRow, keyLine, connection})));
    hintBox = new QWidget;
    auto* hintLayout = new QVBoxLayout(hintBox);
    hintLayout->setContentsMargins(28, 6, 28, 0);
    insecure = new HintLine(QString(), QStringLiteral("exclamationmark.triangle"));
    hintLayout->addWidget(insecure);
    column->addWidget(hintBox);

    // Connected before the first refresh(), which fills in what the constructor left open, such as
    // the eye symbol, the row visibility and the hint.
    connect(&vm, &AskAIServerSectionVM::changed, this, &AskAIServerSection::refresh);
    refresh();
}

void AskAIServerSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The screen may build this section while both assistants are off and keep it hidden, so the
    // start waits until it is really shown. It runs again each time the application shows the
    // section, but not when the window system merely restores the window.
    if (!event->spontaneous())
        vm.start();
}

// Safe to repeat at any time in the sense that it only copies state from the view model into the
// widgets. It runs on every change, including those caused by typing in the fields below.
void AskAIServerSection::refresh()
{
    const bool remote = vm.serverMode() == AskAIServerMode::remote;
    mode->setSelection(int(vm.serverMode()));
    // With this computer selected the three rows below are hidden and the mode row ends the group.
    // With a remote server the connection row does.
    modeRow->setLast(!remote);
    addressRow->setVisible(remote);
    keyLine->setVisible(remote);
    connection->setVisible(remote);
    // Typing comes back here through the change signal with the same text. Setting it again would
    // move the caret to the end, so a correction in the middle of an address would jump after one
    // character. The key field has the same check.
    if (address->text() != vm.remoteAddress())
        address->setText(vm.remoteAddress());

    // Until the stored key is read the field takes no typing, so the read overwrites nothing.
    key->setEnabled(vm.keyLoaded());
    if (key->text() != vm.apiKey())
        key->setText(vm.apiKey());
    // The echo mode changes only what is drawn. The field's text stays the real key, so the
    // comparison above works whether it is hidden or not.
    key->field()->setEchoMode(vm.showKey() ? QLineEdit::Normal : QLineEdit::Password);
    eye->setSymbol(vm.showKey() ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    eye->setToolTip(vm.showKey() ? localized("askai.server_key.hide", "Hide the API key")
                                 : localized("askai.server_key.show", "Show the API key"));
    eye->setAccessibleName(eye->toolTip());
    keyLine->setWarning(vm.keyStoreWarning());

    connection->setSublabel(vm.connectionSublabel());
    connection->setWarning(vm.connectionWarning());
    // The button is off while a check runs, so a second click can't start another one; the change
    // that ends the check turns it on again.
    test->setEnabled(vm.check().kind != Check::Kind::checking);

    const std::optional<QString> hint = vm.insecureHint();
    // Without a hint the whole box is hidden, which also removes its margins. The old text may
    // stay in the line, since it is replaced before the box has a hint to show again.
    hintBox->setVisible(hint.has_value());
    if (hint)
        insecure->setText(*hint);
}
