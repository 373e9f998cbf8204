/*
 * Holds the four network texts twice, `working` as edited and `known` as the server has them, and
 * decides what a load, a save or a reset does to each. The requests themselves run in the base
 * class through loadWith, saveWith and resetWith, which get callbacks that touch these fields. A
 * reset fills `working` only, so defaults that differ from `known` remain pending until they are
 * saved.
 */
#include "AppView/ViewModels/Network/NetworkScreenVM.h"

#include "AppView/Utils/SettingsNumberText.h"
#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/DTO/GlobalSettingsPatch.h"

namespace {

using Field = NetworkScreenVM::Field;
constexpr Field allFields[] = {Field::httpProxy, Field::httpsProxy, Field::noProxy, Field::caBundle};
// The CA bundle is left out, so neither a reset nor its undo touches it.
constexpr Field proxyFields[] = {Field::httpProxy, Field::httpsProxy, Field::noProxy};

std::optional<QString>& patchField(GlobalSettingsPatch& patch, Field field)
{
    switch (field) {
    case Field::httpProxy:
        return patch.networkHttpProxy;
    case Field::httpsProxy:
        return patch.networkHttpsProxy;
    case Field::noProxy:
        return patch.networkNoProxy;
    case Field::caBundle:
        break;
    }
    return patch.networkCaBundle;
}

}

QString& NetworkScreenVM::Values::at(Field field)
{
    // Reuses the const overload's switch. Casting const away is allowed because this overload is
    // only called on a non-const object.
    return const_cast<QString&>(std::as_const(*this).at(field));
}

const QString& NetworkScreenVM::Values::at(Field field) const
{
    switch (field) {
    case Field::httpProxy:
        return httpProxy;
    case Field::httpsProxy:
        return httpsProxy;
    case Field::noProxy:
        return noProxy;
    case Field::caBundle:
        break;
    }
    return caBundle;
}

NetworkScreenVM::Values NetworkScreenVM::valuesOf(const GlobalSettingsDTO::NetworkDTO& network)
{
    return {network.httpProxy, network.httpsProxy, network.noProxy, network.caBundle};
}

NetworkScreenVM::NetworkScreenVM(QObject* parent)
    : GlobalSettingsFormVM(parent)
{
}

QString NetworkScreenVM::text(Field field) const
{
    return working.at(field);
}

void NetworkScreenVM::setText(Field field, const QString& text)
{
    if (working.at(field) == text)
        return;
    working.at(field) = text;
    // The text is stored before the base class and the listeners hear of the edit, so whoever
    // reads it back gets the new one.
    fieldEdited(fieldKey(field));
    emit changed();
}

QString NetworkScreenVM::fieldKey(Field field)
{
    switch (field) {
    case Field::httpProxy:
        return QStringLiteral("network_http_proxy");
    case Field::httpsProxy:
        return QStringLiteral("network_https_proxy");
    case Field::noProxy:
        return QStringLiteral("network_no_proxy");
    case Field::caBundle:
        break;
    }
    return QStringLiteral("network_ca_bundle");
}

QString NetworkScreenVM::loaded(Field field) const
{
    return known.at(field);
}

bool NetworkScreenVM::hasPendingChanges() const
{
    for (Field field : allFields) {
        if (SettingsNumberText::trimmedBlanks(working.at(field)) != known.at(field))
            return true;
    }
    return false;
}

QCoro::Task<> NetworkScreenVM::load(VORNClient& client)
{
    return loadWith(client, [this](const GlobalSettingsDTO& settings) {
        // Settings without a network section leave both copies as they were, edits included.
        if (settings.network)
            working = known = valuesOf(*settings.network);
    });
}

QCoro::Task<> NetworkScreenVM::save(VORNClient& client)
{
    GlobalSettingsPatch patch;
    // Becomes the state expected after the save, with all four texts trimmed. Only those that
    // differ from `known` also enter the patch.
    Values sent = known;
    bool anything = false;
    for (Field field : allFields) {
        const QString trimmed = SettingsNumberText::trimmedBlanks(working.at(field));
        sent.at(field) = trimmed;
        if (trimmed != known.at(field)) {
            patchField(patch, field) = trimmed;
            anything = true;
        }
    }
    if (!anything)
        co_return;
    // `sent` is captured by value, so text typed while the request runs does not slip into `known`
    // and still counts as pending.
    auto saving = saveWith(client, patch, [this, sent] { known = sent; });
    co_await saving;
}

QCoro::Task<> NetworkScreenVM::resetDefaults(VORNClient& client)
{
    // Works in two stages: calling `snapshot` copies `working` at that moment, and the function it
    // returns puts the proxies back from that copy.
    const auto snapshot = [this] {
        return [this, before = working] {
            for (Field field : proxyFields)
                working.at(field) = before.at(field);
        };
    };
    return resetWith(client, snapshot, [this](const GlobalSettingsDTO& defaults) {
        if (!defaults.network)
            return;
        const Values fallback = valuesOf(*defaults.network);
        for (Field field : proxyFields)
            working.at(field) = fallback.at(field);
    });
}
