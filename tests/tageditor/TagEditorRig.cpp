#include "TagEditorRig.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

namespace varnelo::test {

void TagEditorRig::SetUp() {
    ASSERT_TRUE(dir.isValid());
    settingsPath = dir.filePath(QStringLiteral("config/Varn.ini"));
    settings = std::make_unique<SettingsFile>(settingsPath);
    editor = std::make_unique<TagEditor>(component, *settings);
    editor->SetJoinList([this] { return selected; });
}

void TagEditorRig::TearDown() {
    editor.reset();
}

QString TagEditorRig::WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
}

void TagEditorRig::Select(const QString& path) {
    selected = TagEditorItem{QFileInfo(path).fileName(), path};
}

void TagEditorRig::ShowEditor() {
    editor->setModal(true);
    editor->show();
    QCoreApplication::processEvents();
}

void TagEditorRig::ClickOk() {
    editor->okButton->click();
    QCoreApplication::processEvents();
    WaitForTheWrite();
}

void TagEditorRig::WaitForTheWrite() {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !editor->Writing(); }, 10000));
}

} // namespace varnelo::test
