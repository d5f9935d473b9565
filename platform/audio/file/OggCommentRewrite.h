#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace varnelo {

// Adds comment fields ("KEY=value") to the finished OGG Vorbis file `path`,
// keeping the ones it has. Its comment header grows, so the rest of the file
// moves: for fields that did not fit the room the writer left for them.
// Throws AppError naming the file when it cannot be read or written.
void AddOggComments(const QString& path, const std::vector<QByteArray>& fields);

} // namespace varnelo
