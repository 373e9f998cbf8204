#pragma once

#include <QString>

// The address at which outside clients reach the server's `path`: http, the
// host (an IPv6 address in brackets, its zone's "%" written %25), the port in
// plain digits. A host that forms no address gives "http://host:port" + path
// as received.
QString serverEndpointURL(const QString& host, qint64 port, const QString& path);
