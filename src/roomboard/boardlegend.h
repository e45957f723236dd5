#pragma once

#include "roomboard/roomboardstore.h"

#include <QRect>
#include <QString>
#include <QWidget>

class QPainter;

// The key to the board's colours and marks, one line: drawn by the page and on a printed board alike.
void paintBoardLegend(QPainter &painter, const QRect &rect);
int boardLegendWidth();

// The building's totals as one line of text.
QString boardTotalsText(const BoardTotals &totals);

class BoardLegend : public QWidget
{
    Q_OBJECT
public:
    explicit BoardLegend(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
