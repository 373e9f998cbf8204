/*
 * Turns a preset bundle into JSON text and back by way of an AnyCodable tree. parse() walks down
 * from the root, fetches required keys with member(), checks their kind with required() and passes
 * a CodingPath along, so that an error names its place; the first fault ends the reading. pretty()
 * writes the same keys that parse() and entry() read, so a change to one side needs the other.
 */
#include "Net/PresetBundleJson.h"

#include "Net/AnyCodableJson.h"
#include "Net/DecodingError.h"

namespace {

// The reference points into `object`, which must outlive its use. A missing key is reported at the
// path of the enclosing object; a key holding null is found here and left to required() to judge.
const AnyCodable& member(const AnyCodable::Map& object, const QString& key, const CodingPath& path)
{
    const auto found = object.constFind(key);
    if (found == object.constEnd())
        throw DecodingError(path, QStringLiteral("the key \"%1\" is missing").arg(key));
    return *found;
}

// An empty optional here means that the value was of another kind, since the key itself has
// already been found.
template<class T>
T required(const std::optional<T>& value, const CodingPath& path, const char* expected)
{
    if (!value)
        throw DecodingError(path, QStringLiteral("expected %1").arg(QLatin1String(expected)));
    return *value;
}

PresetEntry entry(const AnyCodable& value, const CodingPath& path)
{
    const AnyCodable::Map object = required(value.mapValue(), path, "an object");
    PresetEntry preset;
    preset.name = required(member(object, QStringLiteral("name"), path).stringValue(), path.key(u"name"), "a string");
    preset.displayName = required(member(object, QStringLiteral("display_name"), path).stringValue(),
                                  path.key(u"display_name"), "a string");
    // A missing description and a null one both leave the field empty, but a value of another
    // kind, such as a number, fails the whole bundle.
    const auto description = object.constFind(QStringLiteral("description"));
    if (description != object.constEnd() && !description->isNull())
        preset.description = required(description->stringValue(), path.key(u"description"), "a string");
    preset.settings = required(member(object, QStringLiteral("settings"), path).mapValue(), path.key(u"settings"),
                               "an object");
    return preset;
}

}

namespace PresetBundleJson {

PresetBundleDTO parse(const QByteArray& text)
{
    AnyCodable tree;
    try {
        // Text that is not JSON raises a VornError, which is turned into a DecodingError at the
        // root, so a caller meets the same error type as for a wrong member.
        tree = AnyCodableJson::parse(text);
    } catch (const VornError& error) {
        throw DecodingError(CodingPath(), error.description());
    }
    const CodingPath root;
    const AnyCodable::Map object = required(tree.mapValue(), root, "an object");
    PresetBundleDTO bundle;
    bundle.version = required(member(object, QStringLiteral("version"), root).integerValue(), root.key(u"version"),
                              "a whole number");
    const AnyCodable::Array presets = required(member(object, QStringLiteral("presets"), root).arrayValue(),
                                               root.key(u"presets"), "an array");
    // The index becomes part of the path: a fault in the third preset is reported under index 2 of
    // "presets".
    for (qsizetype i = 0; i < presets.size(); ++i)
        bundle.presets.append(entry(presets.at(i), root.key(u"presets").index(i)));
    return bundle;
}

QByteArray pretty(const PresetBundleDTO& bundle)
{
    AnyCodable::Array presets;
    for (const PresetEntry& preset : bundle.presets) {
        AnyCodable::Map object{{QStringLiteral("name"), preset.name},
                               {QStringLiteral("display_name"), preset.displayName},
                               {QStringLiteral("settings"), preset.settings}};
        // Left out rather than written as null; entry() reads the missing key back as no
        // description.
        if (preset.description)
            object.insert(QStringLiteral("description"), *preset.description);
        presets.append(std::move(object));
    }
    return AnyCodableJson::pretty(AnyCodable::Map{{QStringLiteral("version"), bundle.version},
                                                  {QStringLiteral("presets"), std::move(presets)}});
}

}
