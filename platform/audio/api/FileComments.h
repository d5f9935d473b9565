#pragma once

#include <QString>
#include <vector>

namespace varnelo {

// One comment of an OGG file's comment header: a field name and its value,
// as "TITLE" and "Evening News".
struct FileComment {
    QString name;
    QString value;
    bool operator==(const FileComment&) const = default;
};
using FileComments = std::vector<FileComment>;

} // namespace varnelo
