#include "TagEditorRig.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

namespace varnelo::test {

void TagEditorRig::SetUp() {
    ASSERT_TRUE(dir.isValid());
    previousBox_ = SetInfoBoxHandler([this](QWidget*, const QString& text) { messages << text; });
    settingsPath = dir.filePath(QStringLiteral("config/Varn.ini"));
    settings = std::make_unique<SettingsFile>(settingsPath);
    editor = std::make_unique<Tfm_id3>(component, *settings);
    editor->SetJoinList([this] { return selected; });
}

void TagEditorRig::TearDown() {
    editor.reset();
    SetInfoBoxHandler(previousBox_);
}

QString TagEditorRig::CopyFixture(const QString& fixture, const QString& name) {
    const QString source = QStringLiteral(VARNELO_TEST_DATA "/") + fixture;
    const QString target = dir.filePath(name.isEmpty() ? fixture : name);
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(source, target)) << source.toStdString();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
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
    editor->btnApply->click();
    QCoreApplication::processEvents();
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace varnelo::test
