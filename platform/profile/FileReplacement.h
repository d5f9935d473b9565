#pragma once

#include <QByteArray>
#include <QString>

namespace varnelo {

// Replaces the file at `path` (the target, when it is a symbolic link) with
// `data`: the bytes go to a new file in the same folder, which is synced and
// then renamed over the old one, so the file holds either its old or its new
// contents, never a part. Returns false when any step fails, a full disk
// included, whether it shows at a write, at the sync or at the close; the new
// file is then removed and the old one is untouched. The new file keeps the
// old one's permissions. Not for concurrent writers of the same path.
bool replaceFileContents(const QString& path, const QByteArray& data);

} // namespace varnelo
