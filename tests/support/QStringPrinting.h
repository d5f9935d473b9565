#pragma once

#include <QString>
#include <ostream>

// Readable QString values in test failure messages.
inline void printTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
