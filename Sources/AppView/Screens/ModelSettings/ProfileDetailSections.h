#pragma once

#include "Net/DTO/AnyCodable.h"

#include <QStringList>
#include <QWidget>

// What a profile's settings map sets, digested into up to six titled
// sections: sampling and penalty meters, capacity figures, and chips for
// behaviour, acceleration and templates. Keys of no section are not shown;
// a value of a kind a line cannot use leaves that line out.
class ProfileDetailSections : public QWidget {
    Q_OBJECT
public:
    explicit ProfileDetailSections(const AnyCodable::Map& settings, QWidget* parent = nullptr);

    // The titles of the sections shown, in order (empty: the placeholder shows).
    const QStringList& sectionTitles() const { return titles; }

    // The (label, on) chips of the chip sections, for a settings map.
    struct Chip {
        QString label;
        bool on = false;
        bool operator==(const Chip&) const = default;
    };
    static QList<Chip> behaviorChips(const AnyCodable::Map& settings);
    static QList<Chip> accelerationChips(const AnyCodable::Map& settings);
    static QList<Chip> templateChips(const AnyCodable::Map& settings);
    // The (label, value) figures of the capacity section.
    static QList<std::pair<QString, QString>> capacityFigures(const AnyCodable::Map& settings);

private:
    void addSection(const QString& title, QWidget* content);

    QStringList titles;
};
