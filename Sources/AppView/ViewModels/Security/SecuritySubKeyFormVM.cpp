/*
 * Checks a sub-key while it is typed, words the reason it is refused, creates it on the server and
 * formats creation times for the list. canCreate() and keyProblem() rest on the same APIKeyRules
 * check, so a key that can be created has no message. Errors of a creation go to the screen's view
 * model, which also reloads the list; the form itself keeps just its open flag and the two texts.
 */
#include "AppView/ViewModels/Security/SecuritySubKeyFormVM.h"

#include "AppView/ViewModels/Security/SecurityScreenVM.h"
#include "Config/APIKeyGenerator.h"
#include "Config/APIKeyRules.h"
#include "Net/DTO/CreateSubKeyResponse.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Localized.h"
#include "Shared/UnicodeText.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>

namespace {

// An internet date-time: date, "T", time with optional fraction, and a zone
// that must be there ("Z" or an offset).
std::optional<QDateTime> internetDateTime(const QString& text)
{
    // Qt would read a time without a zone as local time and so could show a wrong moment.
    // "2024-05-01T10:20:30Z" passes; the same text without "Z" does not.
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}[Tt]\d{2}:\d{2}:\d{2}(\.\d+)?([Zz]|[+-]\d{2}:\d{2})$)"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    // Qt reads at most milliseconds: longer fractions are cut, not refused.
    QString normalised = text.toUpper();
    static const QRegularExpression longFraction(QStringLiteral(R"((\.\d{3})\d+)"));
    // ".123456" becomes ".123"; a fraction of three digits or fewer does not match and stays.
    normalised.replace(longFraction, QStringLiteral("\\1"));
    const QDateTime parsed = QDateTime::fromString(normalised, Qt::ISODateWithMs);
    // The pattern checks the shape alone: month 13 matches it and is stopped here.
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QString blanksProblem()
{
    return localized("security.sub_keys.key_blanks",
                     "A key cannot hold spaces, tabs, line breaks or other control characters.",
                     "Message under the sub-key field when the key holds white space or control characters");
}

// An invisible character leaves no gap a user could look for: the warning
// names the first one by its code point.
QString invisibleProblem(char32_t point)
{
    // At least four hexadecimal digits, padded with zeros: 0x200B gives "U+200B" and 0xAD gives
    // "U+00AD".
    return localized("security.sub_keys.key_invisible",
                     "A key cannot hold invisible characters, and this one holds %1.",
                     "Message under the sub-key field when the key holds a character that draws nothing; "
                     "the placeholder is its code point, such as U+200B")
        .arg(QStringLiteral("U+%1").arg(uint(point), 4, 16, QLatin1Char('0')).toUpper());
}

std::optional<char32_t> firstInvisible(const QString& text)
{
    // Walks whole code points, since one outside the basic plane takes two QChars and neither half
    // could be judged alone.
    for (const char32_t point : text.toUcs4())
        if (UnicodeText::isInvisible(point))
            return point;
    return std::nullopt;
}

QString shortProblem()
{
    return localized("security.sub_keys.key_short", "A key needs at least 4 characters.",
                     "Message under the sub-key field when the key is too short");
}

}

SecuritySubKeyFormVM::SecuritySubKeyFormVM(SecurityScreenVM& vm, QObject* parent)
    : QObject(parent)
    , vm(vm)
{
}

void SecuritySubKeyFormVM::setNewName(const QString& name)
{
    if (name == m_newName)
        return;
    m_newName = name;
    emit changed();
}

void SecuritySubKeyFormVM::setNewKey(const QString& key)
{
    if (key == m_newKey)
        return;
    m_newKey = key;
    emit changed();
}

bool SecuritySubKeyFormVM::canCreate() const
{
    return APIKeyRules::isAcceptable(m_newKey);
}

std::optional<QString> SecuritySubKeyFormVM::keyProblem() const
{
    if (m_newKey.isEmpty() || APIKeyRules::isAcceptable(m_newKey))
        return std::nullopt;
    // The order decides which message wins: a key with both a space and an invisible character
    // gets the one about blanks. Whatever passes these two checks without being acceptable is
    // reported as too short, such as "ab".
    if (APIKeyRules::hasWhiteSpace(m_newKey) || APIKeyRules::hasControlCharacter(m_newKey))
        return blanksProblem();
    if (const std::optional<char32_t> invisible = firstInvisible(m_newKey))
        return invisibleProblem(*invisible);
    return shortProblem();
}

// Uses the same helpers as keyProblem(), so a new message there must be added here as well.
// 0x10FFFF prints six digits, the longest a code point needs.
QStringList SecuritySubKeyFormVM::keyProblems()
{
    // The widest code point stands for any.
    return {blanksProblem(), invisibleProblem(0x10FFFF), shortProblem()};
}

void SecuritySubKeyFormVM::open()
{
    if (m_showCreate)
        return;
    m_showCreate = true;
    emit changed();
}

void SecuritySubKeyFormVM::close()
{
    if (!m_showCreate && m_newName.isEmpty() && m_newKey.isEmpty())
        return;
    m_showCreate = false;
    m_newName.clear();
    m_newKey.clear();
    emit changed();
}

void SecuritySubKeyFormVM::cancel()
{
    close();
}

void SecuritySubKeyFormVM::generate()
{
    setNewKey(APIKeyGenerator::random());
}

QCoro::Task<> SecuritySubKeyFormVM::create(VORNClient& client)
{
    if (!canCreate())
        co_return;
    QPointer<SecuritySubKeyFormVM> self = this;
    try {
        auto request = client.createSubKey(m_newKey, m_newName);
        co_await request;
    } catch (const std::exception& error) {
        // The form stays open with both texts, so the user can correct them and try again.
        if (self)
            vm.setLastError(vornDescription(error));
        co_return;
    }
    if (!self)
        co_return;
    // The list is reloaded before the form closes. load() handles its own failure, so the form
    // closes even when the reload fails, the sub-key having been created.
    auto reload = vm.load(client);
    co_await reload;
    if (self)
        close();
}

QString SecuritySubKeyFormVM::formatCreatedAt(const QString& createdAt)
{
    if (createdAt.isEmpty())
        return localized("security.sub_keys.created_unknown", "Created · unknown",
                         "Sub-key created-at text when the timestamp is unavailable");
    if (const std::optional<QDateTime> moment = internetDateTime(createdAt))
        return localized("security.sub_keys.created_at", "Created · %1",
                         "Sub-key created-at text; placeholder is the formatted date and time")
            .arg(QLocale().toString(moment->toLocalTime(), QLocale::ShortFormat));
    return localized("security.sub_keys.created_raw", "Created · %1",
                     "Sub-key created-at text when the timestamp can't be parsed; placeholder is the raw ISO string")
        .arg(createdAt);
}
