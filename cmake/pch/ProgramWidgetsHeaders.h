// Headers nearly every windowed part of the program parses (its sources and
// their moc files), compiled once per build and reused by each library.
#pragma once

#include "cmake/pch/ProgramCoreHeaders.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>
