#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The text rules of the voice card's captions; counts are in user-perceived
// characters. Stateless.
namespace TalkAICaptions {

// The sentences of `text`, one per line, the last `limit` of them (all when negative).
QList<QString> lines(const QString& text, int limit);
// The first `share` (0...1) of `text`, completed to the end of a word
// except in scripts written without spaces.
QString cut(const QString& text, double share);
// How long one character takes to say before a reply has taught the real rate.
double defaultSecondsPerChar(const QString& text);
bool isUnspaced(QStringView character);
bool isHangul(QStringView character);
qsizetype characterCount(const QString& text);

}
