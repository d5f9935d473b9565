#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QPointer>

namespace varnelo {

class SkinItem;
class SkinSurface;

// Makes every skin surface known to screen readers (once per program).
void installSkinAccessibility();

// A skinned window's surface as screen readers see it: a client area whose
// children are the form's buttons, labels and sliders.
class SkinSurfaceAccessible : public QAccessibleWidget {
public:
    explicit SkinSurfaceAccessible(SkinSurface* surface);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text t) const override;

private:
    SkinSurface* surface() const;
};

// One object of a form: a push button named by its tooltip with a press
// action, static text with its current text, or a slider with its value.
// Valid as long as its surface shows the form the object belongs to.
class SkinItemAccessible : public QAccessibleInterface,
                           public QAccessibleActionInterface,
                           public QAccessibleValueInterface {
public:
    SkinItemAccessible(SkinSurface& surface, SkinItem& item);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    // QAccessibleValueInterface (sliders)
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    QPointer<SkinSurface> surface_;
    SkinItem* item_;
};

} // namespace varnelo
