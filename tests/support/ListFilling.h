#pragma once

// Files given to the join list are measured and listed while the event loop
// runs; a test that adds files waits for them as the user does.

#include "joiner/JoinListWindow.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace varnelo::testing {

// Returns once every file given to `list` so far is listed or refused.
inline void waitUntilListed(JoinListWindow& list, int timeoutMs = 60000) {
    QSignalSpy ended(&list, &JoinListWindow::addingEnded);
    if (list.isAdding()) {
        ASSERT_TRUE(ended.wait(timeoutMs)) << "the files were not listed in time";
    }
}

// Adds `paths` as a drop or the command line does and waits until they are listed.
inline void addAndWait(JoinListWindow& list, const QStringList& paths) {
    list.addPaths(paths);
    waitUntilListed(list);
}

} // namespace varnelo::testing
