#pragma once

#include <QDate>
#include <QSize>
#include <QString>

class BoardView;
class QPainter;
class QWidget;

// The board of one building as a sheet: title with the building and the day, the filter shown, totals,
// legend and every tile as the view draws them (dimmed where the filter dims). One building a page: the
// sheet is scaled to fit the page or the picture.

// The sheet's size at zoom 1, in pixels.
QSize boardSheetSize(const BoardView &view);
void paintBoardSheet(QPainter &painter, const BoardView &view, const QString &filterText, const QDate &day);

// Each writes under a temporary name renamed at the end; returns the cause of a failure, or an empty text.
QString saveBoardPdf(const BoardView &view, const QString &filterText, const QDate &day, const QString &path);
// The sheet at zoom 1, scaled down only when it would exceed some 40 million pixels.
QString saveBoardPng(const BoardView &view, const QString &filterText, const QDate &day, const QString &path);

// The print preview, from which the operator prints.
void previewBoard(const BoardView &view, const QString &filterText, QWidget *parent);
