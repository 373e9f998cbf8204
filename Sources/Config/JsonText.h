#pragma once

#include <QByteArray>
#include <QCborValue>

// JSON text that keeps what a file says: an integer stays an integer and a
// real stays a real (1.0 is written back as 1.0), and object members keep
// their order. Files shared with the server are read and rewritten through it,
// so a merge never changes the kind of a value it does not touch.
namespace JsonText {

// Parses UTF-8 JSON into a tree of maps, arrays, strings, integers, doubles,
// booleans and nulls. Throws VornError naming the offset and the fault.
QCborValue parse(const QByteArray& text);

// Indented JSON text of a tree built by `parse` (or of the same kinds).
QByteArray pretty(const QCborValue& value);
// The same on one line, without spaces: request bodies.
QByteArray compact(const QCborValue& value);

}
