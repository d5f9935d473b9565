#pragma once

#include <QString>

namespace varnelo {

// What the join engine sees of the join list: its items in order, where
// each file lies, and the status column it writes into while it works.
// GUI thread only.
class IJoinList {
public:
    virtual ~IJoinList() = default;
    virtual int count() const = 0;
    virtual QString itemPath(int index) const = 0;
    // The text of the item's status column (its duration while idle).
    virtual QString itemStatus(int index) const = 0;
    virtual void setItemStatus(int index, const QString& text) = 0;
    // How far the item has been joined, 0..100; -1 shows no progress.
    virtual void setItemProgress(int index, int percent) = 0;
    // The caption of the status column's header.
    virtual void setStatusHeader(const QString& caption) = 0;
};

} // namespace varnelo
