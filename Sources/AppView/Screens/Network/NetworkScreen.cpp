/*
 * Builds the proxy and CA bundle form and keeps it in step with the view model. An edit in an
 * input goes to the view model through setText, and the view model's changed signal comes back to
 * showState, which corrects inputs that differ and puts a new footer in place. A load starts from
 * a show event, so until then the form shows the texts the view model was created with. The fields
 * map ties both directions together: makeRow fills it and showState walks it.
 */
#include "AppView/Screens/Network/NetworkScreen.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/Common/SettingsResetFooter.h"
#include "AppView/Screens/Common/SettingsSection.h"
#include "Shared/Localized.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/TextInput.h"

#include <QMessageBox>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

using Field = NetworkScreenVM::Field;

// Shared by the HTTP and HTTPS rows. It is passed as a placeholder, not as text, so an unset proxy
// still reads as empty.
const QString proxyExample = QStringLiteral("http://proxy.local:8080");

}

NetworkScreen::NetworkScreen(AppServices& services, QWidget* parent)
    : QWidget(parent)
    , services(services)
    , vm(new NetworkScreenVM(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(SettingsSection::make(
        new SectionHeader(localized("network.section.proxies.title", "Proxies", "Network section header"),
                          localized("network.section.proxies.subtitle",
                                    "Outbound HTTP routing. Empty = no proxy. Applied via HTTP_PROXY / HTTPS_PROXY / "
                                    "NO_PROXY env vars.",
                                    "Network proxies section subtitle")),
        new ListGroup({
            makeRow(Field::httpProxy, localized("network.row.http_proxy.label", "HTTP proxy", "Network row label"),
                    std::nullopt, false, proxyExample),
            makeRow(Field::httpsProxy, localized("network.row.https_proxy.label", "HTTPS proxy", "Network row label"),
                    std::nullopt, false, proxyExample),
            makeRow(Field::noProxy, localized("network.row.no_proxy.label", "No proxy", "Network row label"),
                    localized("network.row.no_proxy.sub", "Comma-separated host/CIDR list to bypass the proxy.",
                              "Network row sublabel"),
                    true, QStringLiteral("localhost,127.0.0.1,*.internal.example")),
        })));
    column->addSpacing(8);
    column->addWidget(SettingsSection::make(
        new SectionHeader(localized("network.section.tls.title", "TLS", "Network section header"),
                          localized("network.section.tls.subtitle",
                                    "Custom root CA for environments with TLS-inspecting proxies.",
                                    "Network TLS section subtitle")),
        new ListGroup({makeRow(Field::caBundle, localized("network.row.ca_bundle.label", "CA bundle", "Network row label"),
                               localized("network.row.ca_bundle.sub",
                                         "Absolute path to a PEM-encoded CA bundle. Empty = system trust store.",
                                         "Network row sublabel"),
                               true, QStringLiteral("/etc/ssl/certs/ca-bundle.pem"))})));
    column->addStretch(1);
    // The footer gets a layout of its own so that showState can swap it without touching the
    // sections above.
    footerSlot = new QVBoxLayout;
    footerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(footerSlot);

    // The rows and footerSlot have to exist by now, because showState uses both. The direct call
    // gives the screen its first footer without waiting for a signal.
    connect(vm, &NetworkScreenVM::changed, this, &NetworkScreen::showState);
    showState();
}

// Creates the input and registers it under its Field, which is how showState and field() find it.
// Use a Field for one row only: a second insert with the same key would replace the pointer, and
// the earlier input would no longer be refreshed.
QWidget* NetworkScreen::makeRow(Field which, const QString& label, const std::optional<QString>& sublabel, bool isLast,
                                const QString& placeholder)
{
    TextInput::Options options;
    options.placeholder = placeholder;
    options.mono = true;
    options.width = 320;
    options.field = NetworkScreenVM::fieldKey(which);
    auto* input = new TextInput(vm->text(which), options, [this, which](const QString& text) { vm->setText(which, text); });
    fields.insert(which, input);
    return new Row(label, sublabel, std::nullopt, isLast, input);
}

void NetworkScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. They start no load here.
    if (!event->spontaneous())
        vm->load(services.client());
}

void NetworkScreen::showState()
{
    for (auto entry = fields.constBegin(); entry != fields.constEnd(); ++entry) {
        // While the user types, the view model already holds the same text, so the input being
        // edited is not written to.
        if (entry.value()->text() != vm->text(entry.key()))
            entry.value()->setText(vm->text(entry.key()));
    }
    const SettingsResetFooter::State state{
        vm->lastError(), !vm->isSaving() && !vm->isLoading() && !vm->isResetting(),
        vm->hasPendingChanges() && !vm->isSaving() && !vm->isResetting(), vm->refusedField()};
    SettingsSection::replace(
        footerSlot, footer,
        SettingsResetFooter::make(state, localized("network.button.apply", "Apply", "Network screen apply button"),
                                  [this] { vm->resetDefaults(services.client()); },
                                  [this] { vm->save(services.client()); }, [this] { vm->dismissError(); }));
    // showState runs on each change, so the check on notice prevents a second box for the same
    // reset. The QPointer turns null when the box is destroyed, which lets a later reset ask
    // again.
    if (vm->showResetNotice() && !notice)
        notice = SettingsResetFooter::askAfterReset(this, [this] { vm->undoReset(); }, [this] { vm->confirmReset(); });
}
