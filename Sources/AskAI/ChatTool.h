#pragma once

#include <QList>
#include <QString>

// A tool offered to the model; every argument is a required text argument,
// names unique within the tool.
struct ChatTool {
    struct Argument {
        QString name;
        QString description;

        bool operator==(const Argument&) const = default;
    };

    QString name;
    QString description;
    QList<Argument> arguments;

    bool operator==(const ChatTool&) const = default;
};
