// Headers nearly every test binary without windows parses, compiled once per
// build and reused by each of them (see GuiTestHeaders.h).
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>
