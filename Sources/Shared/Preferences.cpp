/*
 * Reads and writes settings through one QSettings object and announces real changes. The typed
 * readers fetch through value() and then interpret what they get, because a number or flag may
 * come back as text. Both writers keep one order: return if nothing would change, then write,
 * sync, raise the revision and emit the signal.
 */
#include "Shared/Preferences.h"

#include "Shared/CLocaleNumber.h"

#include <QSettings>

#include <cmath>

namespace {

// Values compare by their stored text where they have one, so a number read
// back from the file as "2" equals the 2 about to be written.
bool sameStoredValue(const QVariant& stored, const QVariant& incoming)
{
    // An invalid value and an empty string both turn into empty text, so validity is compared
    // first.
    if (stored.isValid() != incoming.isValid())
        return false;
    if (stored.canConvert<QString>() && incoming.canConvert<QString>())
        return stored.toString() == incoming.toString();
    return stored == incoming;
}

} // namespace

Preferences::Preferences()
    : m_settings(std::make_unique<QSettings>())
{
}

Preferences::~Preferences() = default;

Preferences& Preferences::shared()
{
    static Preferences* preferences = new Preferences;
    return *preferences;
}

QVariant Preferences::value(const QString& key, const QVariant& fallback) const
{
    return m_settings->value(key, fallback);
}

bool Preferences::contains(const QString& key) const
{
    return m_settings->contains(key);
}

// Text is tried as true or false in any letter case, then as a number: "2" gives true, "0" gives
// false, and text that is neither gives the fallback.
bool Preferences::flag(const QString& key, bool fallback) const
{
    const QVariant stored = value(key);
    if (!stored.isValid())
        return fallback;
    if (stored.typeId() == QMetaType::QString) {
        const QString raw = stored.toString().trimmed().toLower();
        if (raw == QLatin1String("true"))
            return true;
        if (raw == QLatin1String("false"))
            return false;
        const std::optional<double> asNumber = cLocaleParse(raw.toUtf8());
        return asNumber ? *asNumber != 0 : fallback;
    }
    return stored.toBool();
}

std::optional<double> Preferences::number(const QString& key) const
{
    const QVariant stored = value(key);
    if (!stored.isValid())
        return std::nullopt;
    std::optional<double> parsed;
    if (stored.typeId() == QMetaType::QString) {
        parsed = cLocaleParse(stored.toString().trimmed().toUtf8());
    } else {
        bool isNumber = false;
        const double number = stored.toDouble(&isNumber);
        if (isNumber)
            parsed = number;
    }
    // Infinities and NaN count as no number, so a caller that gets a value can calculate with it.
    if (!parsed || !std::isfinite(*parsed))
        return std::nullopt;
    return parsed;
}

QString Preferences::text(const QString& key, const QString& fallback) const
{
    const QVariant stored = value(key);
    // The fallback stands in for a missing key only; a stored empty text is returned as it is.
    return stored.isValid() ? stored.toString() : fallback;
}

void Preferences::setValue(const QString& key, const QVariant& newValue)
{
    // Without the contains() test, an invalid value written to an absent key would compare equal
    // and be skipped.
    if (m_settings->contains(key) && sameStoredValue(m_settings->value(key), newValue))
        return;
    m_settings->setValue(key, newValue);
    m_settings->sync();
    ++m_revision;
    emit changed(key);
}

void Preferences::remove(const QString& key)
{
    if (!m_settings->contains(key))
        return;
    // QSettings also removes the keys nested below this one, while the signal names this key
    // alone.
    m_settings->remove(key);
    m_settings->sync();
    ++m_revision;
    emit changed(key);
}
