// Headers nearly every GUI test binary parses, compiled once per build and
// reused by each of them. QtTest's headers stay out: they depend on macros
// that differ between test binaries (QT_TESTCASE_BUILDDIR).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>
