#pragma once

#include "platform/audio/api/FileComments.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace varnelo {

struct FileChapter {
    int64_t position; // sample positions at `rate`
    QString name;
};

// The comments that mark `chapters` as players read them, numbered in order
// from 1: CHAPTER001=hh:mm:ss.mmm and CHAPTER001NAME=name.
FileComments chapterComments(const std::vector<FileChapter>& chapters, int rate);

} // namespace varnelo
